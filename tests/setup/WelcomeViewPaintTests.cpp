/*
 * Renders the welcome page and its pills to off-screen images and reads pixels back to check
 * colours, outlines, glow strength, bar counts and the end of the entrance. The fixture fills a
 * page with a complete sample state; tests change a part of it, move the manual clock past the
 * entrance and sample points taken from the page's own layout. Colours are compared with small
 * tolerances because blending rounds. Some pictures are also kept as PNG files, and a failure to
 * write one fails the test.
 */
#include "setup/WelcomeTestSupport.h"
#include "ui/SkinPalette.h"

namespace tarvik::test
{
namespace
{
using orvelui::SkinPalette;

/** Keeps a PNG of the page in the build folder, for a look. */
void keepPicture (const juce::Image& image, const juce::String& name)
{
    const auto folder = buildFolder().getChildFile ("welcome-page");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    // FileOutputStream opens an existing file at its end, so without the delete a second run would
    // append its picture to the old one.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
}

/** colour at alpha over an opaque background, as the renderer blends it. */
juce::Colour over (juce::Colour background, juce::Colour colour, float alpha)
{
    return background.overlaidWith (colour.withAlpha (alpha));
}

/** How many separate runs of pixels near the colour a row crosses between x0 and x1. */
int runsNear (const juce::Image& image, int y, int x0, int x1, juce::Colour colour)
{
    // Counts entries into the colour, so a run cut off by x1 still counts, and two bars count as
    // two only if a pixel between them differs.
    int runs = 0;
    bool inside = false;

    for (int x = x0; x < x1; ++x)
    {
        const auto near = (bool) closeColour (image.getPixelAt (x, y), colour, 6);
        runs += (near && ! inside) ? 1 : 0;
        inside = near;
    }

    return runs;
}

int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += closeColour (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;

    return count;
}

// Supplies one fully filled page and a way to draw it past its entrance, so that tests compare
// settled pixels.
class WelcomePaintTest : public WelcomeTest
{
protected:
    /** A page with a working interface, a last mix, a name, four recent
        sessions and levels on 24 channels. */
    WelcomeView& makeSample (int width = 1440, int height = 900)
    {
        // make replaces the fixture's page, so a reference from an earlier call dangles from here
        // on.
        auto& page = make (width, height);
        page.setVersionText ("0.28.0");
        page.setAudioStatus (readyStatus());

        WelcomeView::LastSession last;
        last.available = true;
        last.title = "Your last mix";
        last.sceneName = "Sermon";
        last.channelCount = 24;
        last.sceneCount = 5;
        last.modifiedMs = clock.wall - 3600000;
        page.setLastSession (last);
        page.setUserName ("Sam");

        juce::StringArray paths;

        for (auto name : { "Sunday service", "Easter 2026", "Youth night", "Christmas Eve" })
        {
            // The files are really written, since the page drops recent paths with no file behind
            // them. Their write time is set relative to the manual clock, which keeps the tiles'
            // date text the same on every run.
            auto file = folder.file ("Shows/" + juce::String (name) + ".orvelrack");
            file.getParentDirectory().createDirectory();
            file.replaceWithText ("<OrvelRackSession/>");
            file.setLastModificationTime (juce::Time (clock.wall - 2 * 86400000));
            paths.add (file.getFullPathName());
        }

        page.setRecentSessions (paths);

        sampleLevels.clear();

        // Every fifth channel is silent, 4, 9, 14 and 19 by index; the others rise from 0.05 to
        // 0.97, which leaves 20 of 24 with sound.
        for (int i = 0; i < 24; ++i)
            sampleLevels.push_back (i % 5 == 4 ? 0.0f : (float) (0.05 + 0.04 * i));

        page.setInputLevels (sampleLevels.data(), (int) sampleLevels.size());
        return page;
    }

    /** The page shown and its entrance over (no timer tick: the glows are at rest). */
    juce::Image renderAtRest (WelcomeView& page)
    {
        page.setVisible (true);
        // 2000 ms is longer than the entrance takes. applyEntrance then brings the page to that
        // time without a timer tick, which would also move the glow.
        clock.monotonic += 2000.0;
        page.applyEntrance();

        // A channel counts as sounding for 1.5 s after its last sound, so the jump of the clock
        // would silence the sample. Levels of another count came from the test and are left alone;
        // a test's own levels for 24 channels would be overwritten.
        if (page.getLevelCount() == (int) sampleLevels.size())
            page.setInputLevels (sampleLevels.data(), (int) sampleLevels.size());

        return renderComponent (page);
    }

    ScopedTempFolder folder;
    std::vector<float> sampleLevels;
};

TEST_F (WelcomePaintTest, thePrimaryPillsOutermostGlowRingFollowsItsGlowAndTheMouse)
{
    auto& page = makeSample();
    auto& pill = page.getContinuePill();
    const auto bounds = pill.getBounds();
    const auto accent = SkinPalette::accent;

    struct Case { float glow; bool highlighted; float alpha; };

    // The mouse multiplies the ring's alpha by 1.4: 0.05 becomes 0.07 and 0.12 becomes 0.168.
    for (const auto& c : { Case { 0.0f, false, 0.05f }, Case { 0.0f, true, 0.07f }, Case { 1.0f, false, 0.12f },
                           Case { 1.0f, true, 0.168f } })
    {
        EXPECT_NEAR (WelcomePill::ringAlpha (c.glow, c.highlighted), c.alpha, 1.0e-6f);
        pill.glow = c.glow;
        pill.setState (c.highlighted ? juce::Button::buttonOver : juce::Button::buttonNormal);
        const auto image = renderAtRest (page);
        keepPicture (image, juce::String ("continue-glow-") + (c.glow > 0.0f ? "1" : "0") + (c.highlighted ? "-over" : ""));

        const auto y = c.highlighted ? bounds.getBottom() - 2 : bounds.getY();
        const auto background = image.getPixelAt (bounds.getX() - 3, y);
        EXPECT_TRUE (closeColour (background, SkinPalette::bgWindow, 1)) << "the card under the pill";

        // The alpha the pixel shows, read from the red channel (where accent and card differ most).
        const auto pixel = image.getPixelAt (bounds.getCentreX(), y);
        // Undoes the blend: a pixel is background + alpha * (accent - background), so the quotient
        // gives alpha back.
        const auto shown = (float) (pixel.getRed() - background.getRed()) / (float) (accent.getRed() - background.getRed());

        // Lifted, the body leaves a bottom row that the outermost ring alone covers; resting, the
        // outermost ring fills the top row and the middle ring's edge reaches a fifth into it.
        const auto quantum = 0.006f;
        // For 0.05 at rest this allows 0.044 to 0.0685, for 0.07 under the mouse 0.064 to 0.076;
        // the quantum covers rounding to whole colour steps.
        const auto most = c.highlighted ? c.alpha + quantum : c.alpha * 1.25f + quantum;
        EXPECT_TRUE (shown >= c.alpha - quantum && shown <= most)
            << "glow " << c.glow << (c.highlighted ? " over" : "") << ": " << shown;
    }
}

TEST_F (WelcomePaintTest, theAudioCardIsOutlinedAmberFromFourMillisecondsAndDarkAccentBelow)
{
    auto& page = makeSample();
    const auto top = page.getLayout().audioCard.getTopLeft() + juce::Point<int> (page.getLayout().audioCard.getWidth() / 2, 0);

    struct Case { double latency; const char* problem; juce::Colour colour; float alpha; };

    // A problem turns the outline amber even at 2.9 ms, which alone would leave it dark accent.
    for (const auto& c : { Case { 2.9, "", SkinPalette::accentDeep, 0.45f }, Case { 4.0, "", SkinPalette::warn, 0.8f },
                           Case { 2.9, "the device isn't running", SkinPalette::warn, 0.8f } })
    {
        auto status = readyStatus();
        status.latencyMs = c.latency;
        status.problem = c.problem;
        page.setAudioStatus (status);
        const auto image = renderAtRest (page);
        EXPECT_TRUE (closeColour (image.getPixelAt (top.x, top.y), over (SkinPalette::bgWindow, c.colour, c.alpha), 2))
            << c.latency << " " << c.problem;
        // The session card keeps its border colour.
        const auto session = page.getLayout().sessionCard;
        EXPECT_TRUE (closeColour (image.getPixelAt (session.getCentreX(), session.getY()), SkinPalette::bgRaised, 2));
    }
}

TEST_F (WelcomePaintTest, theSelectedModePillIsOutlinedInAccentAndTheOtherInFaintDarkAccent)
{
    auto& page = makeSample();
    const auto image = renderAtRest (page);
    keepPicture (image, "page-1440x900");

    const auto desk = page.getDeskModePill().getBounds();
    const auto mix = page.getMixModePill().getBounds();

    // Two rows of accent along the selected body's top, one faint row along the other's.
    EXPECT_TRUE (closeColour (image.getPixelAt (desk.getCentreX(), desk.getY() + 4), SkinPalette::accent, 2));
    EXPECT_TRUE (closeColour (image.getPixelAt (desk.getCentreX(), desk.getY() + 5), SkinPalette::accent, 2));
    // The fill is translucent too, so the expected outline is blended in two steps: 0xeb / 255,
    // about 0.92, of panel over the card, then 0x73 / 255, about 0.45, of dark accent over that.
    const auto fill = over (SkinPalette::bgWindow, SkinPalette::bgPanel, 0xeb / 255.0f);
    EXPECT_TRUE (closeColour (image.getPixelAt (mix.getCentreX(), mix.getY() + 4),
                              over (fill, SkinPalette::accentDeep, 0x73 / 255.0f), 2));
    EXPECT_TRUE (closeColour (image.getPixelAt (mix.getCentreX(), mix.getY() + 5), fill, 2));

    // The selected pill's text is light accent, the other's plain text.
    const auto body = [] (juce::Rectangle<int> r) { return r.reduced (12, 8); };
    // Cutting 12 and 8 pixels off the bounds removes the outline, so that only the text can give
    // these colours.
    EXPECT_GT (pixelsNear (image, body (desk), SkinPalette::accentLight, 8), 10);
    EXPECT_EQ (pixelsNear (image, body (mix), SkinPalette::accentLight, 8), 0);
    EXPECT_GT (pixelsNear (image, body (mix), SkinPalette::text, 8), 10);
}

TEST_F (WelcomePaintTest, theMeterStripDrawsAtMostThirtyTwoBarsAndNoneWithoutLevels)
{
    auto& page = makeSample();
    const auto strip = page.getLayout().meterStrip;
    const auto y = strip.getY() + 4;

    struct Case { int channels; int bars; };

    for (const auto& c : { Case { 40, 32 }, Case { 8, 8 }, Case { 0, 0 } })
    {
        // Silent channels leave the bars unlit in a single colour, which makes them countable as
        // runs along one row.
        std::vector<float> silence ((size_t) c.channels, 0.0f);
        page.setInputLevels (silence.data(), c.channels);
        const auto image = renderAtRest (page);
        keepPicture (image, "meters-" + juce::String (c.channels));
        EXPECT_EQ (runsNear (image, y, strip.getX() + 128, strip.getRight(), SkinPalette::bgControl), c.bars) << c.channels;
    }
}

TEST_F (WelcomePaintTest, underReducedMotionTheFirstFrameIsTheFinalOne)
{
    auto& moving = makeSample();
    moving.setVisible (true);
    // Drawn before the clock moves, so the entrance is at its very start. Both pictures of this
    // page must be taken before the next makeSample, which destroys it.
    const auto entering = renderComponent (moving);
    const auto atRest = renderAtRest (moving);
    keepPicture (entering, "entrance-first-frame");

    setReducedMotion (true);
    auto& still = makeSample();
    still.setVisible (true);
    const auto first = renderComponent (still);
    keepPicture (first, "reduced-motion-first-frame");

    ASSERT_EQ (first.getBounds(), atRest.getBounds());
    int differing = 0, differingWhileEntering = 0;

    for (int y = 0; y < first.getHeight(); ++y)
        for (int x = 0; x < first.getWidth(); ++x)
        {
            differing += closeColour (first.getPixelAt (x, y), atRest.getPixelAt (x, y), 1) ? 0 : 1;
            differingWhileEntering += closeColour (entering.getPixelAt (x, y), atRest.getPixelAt (x, y), 1) ? 0 : 1;
        }

    EXPECT_EQ (differing, 0);
    // 10000 of the page's 1296000 pixels is under one percent, yet far more than stray rounding
    // would give.
    EXPECT_GT (differingWhileEntering, 10000) << "motion on, the first frame is the start of the entrance";
}

TEST_F (WelcomePaintTest, aLowPageCentresTheCardsWithoutTheRecentRow)
{
    // 700 pixels is under the 720 that the recent row needs, so the row is missing although four
    // sessions are set.
    auto& page = makeSample (1000, 700);
    const auto image = renderAtRest (page);
    keepPicture (image, "page-1000x700");

    const auto& l = page.getLayout();
    EXPECT_FALSE (l.recentShown);
    // Below the cards only the backdrop: no tile colour where the tiles would be.
    EXPECT_LT (pixelsNear (image, { l.contentX, l.audioCard.getBottom() + 50, l.contentWidth, 80 }, SkinPalette::bgPanel, 1), 50);
    EXPECT_TRUE (closeColour (image.getPixelAt (l.audioCard.getX() + 40, l.audioCard.getBottom() - 60), SkinPalette::bgWindow, 1));
}

TEST_F (WelcomePaintTest, aPillTooSmallForABodyDrawsNothing)
{
    // A body starts 4 pixels inside the bounds, so 8 pixels leave 8 - 2 * 4 = 0 for it; 60 by 8
    // has width but no height. Glow and selection are turned on so that rings and outline must
    // stay away as well.
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (7, 7), juce::Point<int> (8, 8), juce::Point<int> (60, 8) })
        for (auto style : { WelcomePill::primary, WelcomePill::secondary })
        {
            WelcomePill pill ("Continue", style);
            pill.setSize (size.x, size.y);
            pill.glow = 1.0f;
            pill.selected = true;

            if (size.x == 0)
                continue; // nothing to render into; constructing and sizing must not fail

            const auto image = renderComponent (pill);
            EXPECT_TRUE (orvelui::test::inkBounds (image, 0).isEmpty()) << size.x << "x" << size.y;
        }
}
} // namespace
} // namespace tarvik::test
