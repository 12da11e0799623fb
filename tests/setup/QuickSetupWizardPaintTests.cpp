#include "setup/WizardTestSupport.h"

namespace tarvik::test
{
namespace
{
/** Keeps a PNG of the wizard in the build folder, for a look. */
void keepPicture (const juce::Image& image, const juce::String& name)
{
    const auto folder = buildFolder().getChildFile ("setup-wizard");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
}

/** How many pixels of the area are near the colour. */
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (closeColour (image.getPixelAt (x, y), colour, tolerance))
                ++count;

    return count;
}

// Where the layout puts things at 720 by 600: the body of the steps and the
// rows of the outputs panel on step 2.
const juce::Rectangle<int> bodyArea (28, 130, 664, 394);
constexpr int firstOutputLineY = 130 + 14 + 18 + 6;
constexpr int outputLineHeight = 24;
} // namespace

TEST_F (WizardTest, eachStepIsDrawnAtItsSizeWithTheCurrentStepLit)
{
    ASSERT_NE (open (12, 8), nullptr);
    auto& w = make();
    EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (0, 0, 720, 600));

    for (int s = 0; s < 3; ++s)
    {
        goToStep (s);
        const auto image = renderComponent (w);
        keepPicture (image, "step-" + juce::String (s));
        ASSERT_EQ (image.getWidth(), 720);
        ASSERT_EQ (image.getHeight(), 600);

        // The panel shows in the free corner; the step circles sit 190 apart in the step row.
        EXPECT_TRUE (closeColour (image.getPixelAt (4, 4), Theme::panel, 2));

        for (int i = 0; i < 3; ++i)
        {
            // Left of the number inside the circle: accent for the current step, raised for later ones.
            const auto pixel = image.getPixelAt (28 + i * 190 + 4, 22 + 10);
            if (i == s)
                EXPECT_TRUE (closeColour (pixel, Theme::accent, 3)) << "step " << s << ", circle " << i;
            else if (i > s)
                EXPECT_TRUE (closeColour (pixel, Theme::raised, 3)) << "step " << s << ", circle " << i;
            else
                EXPECT_FALSE (closeColour (pixel, Theme::raised, 3)) << "step " << s << ", circle " << i;
        }
    }

    EXPECT_EQ (w.getDeviceSelector().isVisible(), false);
    EXPECT_TRUE (w.getMainBox().isVisible());
    EXPECT_EQ (w.getMainBox().getBounds(), juce::Rectangle<int> (28 + 140, 130, 160, 34));
    EXPECT_EQ (w.getNextButton().getBounds(), juce::Rectangle<int> (720 - 28 - 150, 538, 150, 40));
    EXPECT_EQ (w.getBackButton().getBounds(), juce::Rectangle<int> (720 - 28 - 150 - 8 - 90, 538, 90, 40));
    EXPECT_EQ (w.getSkipButton().getBounds(), juce::Rectangle<int> (28, 538, 110, 40));
}

TEST_F (WizardTest, theMixesStepShowsBuildMyMixInTheAccentAndOutputsThatDoNotExistInTheWarningColour)
{
    prepare (16, 8);
    auto& w = make();
    goToStep (2);
    w.getWedgesBox().setSelectedId (5, juce::sendNotificationSync); // four wedges
    w.getInEarsBox().setSelectedId (4, juce::sendNotificationSync); // three in-ears
    click (w.getLivestreamToggle());                                  // no livestream
    ASSERT_FALSE (w.getLivestreamToggle().getToggleState());

    const auto image = renderComponent (w);
    keepPicture (image, "mixes-short-of-outputs");

    // The gradient passes the accent just above the button's middle.
    const auto next = w.getNextButton().getBounds();
    ASSERT_EQ (w.getNextButton().getButtonText(), "Build my mix");
    const auto probe = image.getPixelAt (next.getX() + 8, next.getY() + (int) (0.45f * (float) next.getHeight()));
    EXPECT_TRUE (closeColour (probe, Theme::accent, 12));

    const auto& lines = w.getOutputLines();
    ASSERT_EQ (lines.size(), 8);
    const auto panelX = bodyArea.getX() + 330;

    for (int i = 0; i < lines.size(); ++i)
    {
        const juce::Rectangle<int> row (panelX, firstOutputLineY + i * outputLineHeight, bodyArea.getRight() - panelX,
                                        outputLineHeight);
        const auto warned = lines[i].contains ("no output left");
        EXPECT_EQ (warned, i >= 1 && i <= 4) << lines[i];
        EXPECT_EQ (pixelsNear (image, row, Theme::warn, 10) > 20, warned) << lines[i];
        EXPECT_EQ (pixelsNear (image, row, Theme::text, 10) > 20, ! warned) << lines[i];
    }
}

TEST_F (WizardTest, theChannelsSummaryIsDrawnInTheWarningColourOnlyWhileThePlanIsShort)
{
    const std::pair<int, bool> cases[] = { { 8, true }, { 32, false } }; // the worship band needs 16 inputs

    for (const auto& [inputs, isShort] : cases)
    {
        prepare (inputs, 8);
        auto& w = make();
        goToStep (1);
        ASSERT_EQ (w.isPlanShort(), isShort);

        const auto image = renderComponent (w);
        keepPicture (image, "channels-" + juce::String (inputs) + "-inputs");
        const auto summary = bodyArea.withTop (bodyArea.getBottom() - 30).withTrimmedRight (240);
        // Small muted text reaches its full colour in few pixels only.
        EXPECT_EQ (pixelsNear (image, summary, Theme::warn, 10) > 20, isShort) << inputs << " inputs";
        EXPECT_EQ (pixelsNear (image, summary, Theme::textMuted, 16) > 5, ! isShort) << inputs << " inputs";
    }
}

} // namespace tarvik::test
