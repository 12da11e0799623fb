/*
 * Draws real JUCE widgets through TarvikLookAndFeel and checks the pixels, fonts, thumb radii and
 * colours that come out. A shared fixture installs the look as the default before widgets are laid
 * out and drawn, and withdraws it before destroying it. Tests render a whole component, or call
 * the button background drawing directly where the mouse-over state has to be forced. The fader
 * test adds a hand-stepped frame clock to follow a glide. The skin tests change the shared Theme
 * colours, so their loops end on skin 0.
 */
#include "views/TarvikLookAndFeel.h"

#include "support/TestSupport.h"
#include "ui/FrameTicks.h"
#include "ui/KitDrawing.h"
#include "ui/ReduceMotion.h"
#include "ui/SliderMotion.h"
#include "ui/Theme.h"
#include "ui/UiTestHelpers.h"

#include <cmath>

namespace tarvik
{
namespace
{
using orvelui::remapColour;
using orvelui::shown;
using orvelui::test::closeColour;

/** The application's look and feel as start-up installs it, on the Dark skin. */
class AppLookTest : public orvelui::test::UiKitTest
{
protected:
    void SetUp() override
    {
        UiKitTest::SetUp();
        // A remembered answer could outlast the test that caused it. Dropping it lets this test's
        // environment decide, such as the variable SendModeFader sets in a member, which is built
        // before SetUp runs.
        orvelui::forgetReducedMotionAnswer();
        lookAndFeel = std::make_unique<TarvikLookAndFeel>();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    }

    void TearDown() override
    {
        // JUCE does not own the default look, and a look must not be destroyed while still in use,
        // so it is withdrawn before reset().
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();
        orvelui::forgetReducedMotionAnswer();
        UiKitTest::TearDown();
    }

    /** The button's background alone, drawn by the look and feel as the button would be. */
    juce::Image background (juce::TextButton& button, bool highlighted)
    {
        juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        juce::Graphics g (image);
        // A TextButton picks the colour id by its toggle state in the same way; calling the look
        // directly skips that step.
        const auto id = button.getToggleState() ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId;
        lookAndFeel->drawButtonBackground (g, button, button.findColour (id), highlighted, false);
        return image;
    }

    std::unique_ptr<TarvikLookAndFeel> lookAndFeel;
};

//==============================================================================
struct FontCase
{
    // Name of a boolean property to set on the button, or an empty string for none.
    const char* property;
    int height;
    float expectedSize;
};

class TextButtonFont : public AppLookTest, public ::testing::WithParamInterface<FontCase> {};

TEST_P (TextButtonFont, followsTheHeightUnlessTheButtonIsSmall)
{
    const auto& c = GetParam();
    juce::TextButton button ("Mute");

    if (*c.property != 0)
        button.getProperties().set (c.property, true);

    const auto font = lookAndFeel->getTextButtonFont (button, c.height);
    EXPECT_NEAR (font.getHeight(), c.expectedSize, 1.0e-4) << c.property << " at " << c.height;
    // Typefaces are compared as pointers, so the look has to hand out the skin's own shared
    // object.
    EXPECT_EQ (font.getTypefacePtr(), orvelui::skinTypeface (juce::String (c.property) == "primary" ? 2 : 1));
}

// Without a property the size rises from 11.0 at height 24 to 13.5 at 40. A compact button keeps
// 9.5 at 16, 30 and 60, and smallFont gives 9.5 at 40 as well.
INSTANTIATE_TEST_SUITE_P (Heights, TextButtonFont, ::testing::Values (
    FontCase { "", 30, 11.8f }, FontCase { "", 24, 11.0f }, FontCase { "", 40, 13.5f },
    FontCase { "primary", 30, 11.8f },
    FontCase { "compact", 16, 9.5f }, FontCase { "compact", 30, 9.5f }, FontCase { "compact", 60, 9.5f },
    FontCase { "smallFont", 40, 9.5f }));

struct ThumbCase
{
    juce::Slider::SliderStyle style;
    int radius;
};

class ThumbRadius : public AppLookTest, public ::testing::WithParamInterface<ThumbCase> {};

TEST_P (ThumbRadius, fitsTheTravelToTheStyle)
{
    juce::Slider slider (GetParam().style, juce::Slider::NoTextBox);
    EXPECT_EQ (lookAndFeel->getSliderThumbRadius (slider), GetParam().radius) << (int) GetParam().style;
}

// The bar, two-value and three-value styles are listed beside the plain ones, because the radius
// follows the direction: 21 vertical, 14 horizontal, 8 for the rest.
INSTANTIATE_TEST_SUITE_P (Styles, ThumbRadius, ::testing::Values (
    ThumbCase { juce::Slider::LinearVertical, 21 }, ThumbCase { juce::Slider::LinearBarVertical, 21 },
    ThumbCase { juce::Slider::TwoValueVertical, 21 }, ThumbCase { juce::Slider::ThreeValueVertical, 21 },
    ThumbCase { juce::Slider::LinearHorizontal, 14 }, ThumbCase { juce::Slider::LinearBar, 14 },
    ThumbCase { juce::Slider::TwoValueHorizontal, 14 }, ThumbCase { juce::Slider::ThreeValueHorizontal, 14 },
    ThumbCase { juce::Slider::Rotary, 8 }, ThumbCase { juce::Slider::RotaryHorizontalVerticalDrag, 8 },
    ThumbCase { juce::Slider::IncDecButtons, 8 }));

TEST_F (AppLookTest, aVerticalFadersTravelStopsTwentyOnePixelsShortOfItsEnds)
{
    juce::Slider fader (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    fader.setRange (0.0, 1.0);
    fader.setSize (40, 200);
    // The thumb radius is kept free at both ends, which leaves 200 - 2 * 21 = 158 pixels of
    // travel. Value 1 is at the top and so has the smaller coordinate.
    EXPECT_FLOAT_EQ (fader.getPositionOfValue (1.0), 21.0f);
    EXPECT_FLOAT_EQ (fader.getPositionOfValue (0.0), 179.0f);
}

//==============================================================================
TEST_F (AppLookTest, aCompactToggledButtonIsAFlatFillOfItsOwnColourOutlinedInItsTextColour)
{
    const juce::Colour onColour (0xff3f7fd0), textOff (0xffe0d8c8);
    juce::TextButton button;
    button.getProperties().set ("compact", true);
    button.setColour (juce::TextButton::buttonOnColourId, onColour);
    // The outline takes the off text colour even though the button is on. The button has no text,
    // so the pixels sampled below are background alone.
    button.setColour (juce::TextButton::textColourOffId, textOff);
    button.setClickingTogglesState (true);
    button.setToggleState (true, juce::dontSendNotification);
    button.setSize (60, 41); // h = 40: radius min(12, 6)

    const auto image = tarvik::test::renderComponent (button);
    EXPECT_TRUE (closeColour (image.getPixelAt (30, 4), onColour, 1)) << "flat: top";
    EXPECT_TRUE (closeColour (image.getPixelAt (30, 36), onColour, 1)) << "flat: bottom";

    // The left edge: half the fill's coverage under the whole outline.
    const auto edge = [&] (float alpha) { return onColour.withMultipliedAlpha (0.5f).overlaidWith (textOff.withAlpha (alpha)); };
    EXPECT_TRUE (closeColour (image.getPixelAt (0, 20), edge (0.4f), 4));
    EXPECT_TRUE (closeColour (background (button, true).getPixelAt (0, 20), edge (0.6f), 4)) << "under the mouse";

    // The corner follows radius 6: on row 1 its edge crosses x = 3.2, where radius 8 would cross 4.6.
    EXPECT_LT (image.getPixelAt (2, 1).getAlpha(), 120);
    // The path starts at 0.5, so radius 6 puts the corner's centre at 6.5. Row 1 has its middle at
    // 1.5, which is 5 above that centre, and the edge lies at 6.5 - sqrt (36 - 25), about 3.2.
    // Pixel 2 is then outside and pixel 3 mostly inside.
    EXPECT_GT (image.getPixelAt (3, 1).getAlpha(), 150);
}

TEST_F (AppLookTest, aDisabledPrimaryButtonIsAFaintAccentOutlineWithAccentTextAndNoGradient)
{
    juce::TextButton button ("Start show");
    button.getProperties().set ("primary", true);
    button.setSize (160, 31);
    button.setEnabled (false);

    const auto image = tarvik::test::renderComponent (button);
    int strongest = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            strongest = juce::jmax (strongest, (int) image.getPixelAt (x, y).getAlpha());

    // Text at alpha 191 over the body at 20 comes to 191 + 20 * 64 / 255, about 196. The two
    // bounds enclose that value, while an opaque gradient would reach 255.
    EXPECT_LE (strongest, 200) << "an opaque pixel of the gold gradient";
    EXPECT_GE (strongest, 185) << "the text at alpha 191";

    const auto faint = Theme::accent.withAlpha ((juce::uint8) 20);
    // At alpha 20 one step of a premultiplied channel is worth 255 / 20, about 13, once converted
    // back, so rounding alone can shift a channel by 6.
    EXPECT_TRUE (closeColour (image.getPixelAt (12, 15), faint, 6)) << "the body away from the text (premultiplied at alpha 20)";
    EXPECT_TRUE (closeColour (image.getPixelAt (80, 0), faint.withMultipliedAlpha (0.5f).overlaidWith (Theme::accent.withAlpha ((juce::uint8) 76)), 4))
        << "the outline";

    // The text's own pixels are the accent.
    bool sawAccentText = false;

    // The margins keep the outline out of the search. Alpha above 180 picks pixels well inside a
    // letter, not its softened edges, and they are made opaque so that only the colour is
    // compared. One match is enough.
    for (int x = 6; x < 154 && ! sawAccentText; ++x)
        for (int y = 2; y < 29 && ! sawAccentText; ++y)
            if (image.getPixelAt (x, y).getAlpha() > 180)
                sawAccentText = closeColour (image.getPixelAt (x, y).withAlpha ((juce::uint8) 255), Theme::accent, 4);

    EXPECT_TRUE (sawAccentText);
}

TEST_F (AppLookTest, aButtonWithItsOwnColourIsFlatWithAFaintHighlightLine)
{
    const juce::Colour own (0xff5a3030);
    juce::TextButton button;
    button.setColour (juce::TextButton::buttonColourId, own);
    button.setSize (80, 31); // h = 30: radius min(9, 8)

    const auto image = tarvik::test::renderComponent (button);
    EXPECT_TRUE (closeColour (image.getPixelAt (40, 5), own, 1));
    EXPECT_TRUE (closeColour (image.getPixelAt (40, 25), own, 1));
    EXPECT_TRUE (closeColour (image.getPixelAt (40, 1), own.overlaidWith (shown (0xffffffff).withAlpha (0.07f)), 2));
    EXPECT_TRUE (closeColour (background (button, true).getPixelAt (40, 15), own.brighter (0.08f), 1)) << "under the mouse";

    button.setEnabled (false);
    // Disabling halves the alpha of the background; there is no text that could cover the sampled
    // pixel.
    EXPECT_TRUE (closeColour (tarvik::test::renderComponent (button).getPixelAt (40, 15), own.withMultipliedAlpha (0.5f), 2));
}

//==============================================================================
/** A vertical fader of 40 x 200 at half travel, with motion on and frames stepped by hand. */
class SendModeFader : public AppLookTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first: a slider takes its layout from the look when it is resized,
        // so setSize must find this look installed to get the travel of 21 to 179 that capRow
        // assumes.
        AppLookTest::SetUp();
        fader.setRange (0.0, 1.0);
        fader.setValue (0.5, juce::dontSendNotification);
        fader.setSize (40, 200);
    }

    /** The cap's centre row for a shown proportion (travel 21..179). */
    static int capRow (float proportion) { return (int) std::floor (21.0f + (1.0f - proportion) * 158.0f); }

    juce::Colour centreAt (int row) { return tarvik::test::renderComponent (fader).getPixelAt (20, row); }

    // The order of these members matters. The variable is set before SetUp runs, ticks exists
    // before useTicks is given it, and the fader is destroyed first, while its frame source is
    // still there.
    tarvik::test::ScopedEnvironment motionOn { "ORVEL_REDUCE_MOTION", "0" };
    orvelui::ManualFrameTicks ticks;
    orvelui::ScopedFrameTicks useTicks { ticks };
    juce::Slider fader { juce::Slider::LinearVertical, juce::Slider::NoTextBox };
};

TEST_F (SendModeFader, anAccentBarCoversTheCentreMarkAndFollowsTheGlide)
{
    // Half travel gives 21 + 0.5 * 158 = row 100.
    const auto row = capRow (0.5f);
    EXPECT_TRUE (closeColour (centreAt (row), orvelui::SkinPalette::accentPale, 3)) << "the kit's centre mark";

    fader.getProperties().set ("sendMode", true);
    EXPECT_TRUE (closeColour (centreAt (row), Theme::accent, 2));
    EXPECT_TRUE (closeColour (centreAt (row - 1), Theme::accent, 2)) << "3 pixels high";
    EXPECT_FALSE (closeColour (centreAt (row - 4), Theme::accent, 20)) << "only across the centre";

    // A jump glides: the bar is drawn where the cap is shown, not at the new value.
    fader.setValue (0.9, juce::dontSendNotification);
    ASSERT_NE (orvelui::SliderMotion::find (fader), nullptr);
    const auto shownNow = orvelui::SliderMotion::find (fader)->getShown();
    // The value is 0.9 at once, but the shown proportion is still near 0.5. Row 36, from 21 + 0.1
    // * 158 = 36.8, must not carry the bar yet.
    EXPECT_LT (shownNow, 0.6f);
    EXPECT_TRUE (closeColour (centreAt (capRow (shownNow)), Theme::accent, 2));
    EXPECT_FALSE (closeColour (centreAt (capRow (0.9f)), Theme::accent, 20));

    // It goes on the first paint, then follows each frame.
    for (int frame = 0; frame < 200; ++frame)
        ticks.advance (1.0 / 60.0);

    // 200 frames of 1/60 second are about 3.3 seconds. A remainder of 0.002 is 0.3 pixel of
    // travel, little against a bar 3 pixels high.
    EXPECT_NEAR (orvelui::SliderMotion::find (fader)->getShown(), 0.9f, 0.002f);
    EXPECT_TRUE (closeColour (centreAt (capRow (0.9f)), Theme::accent, 2));
}

//==============================================================================
struct IdCase
{
    int id;
    const char* name;
    // A pointer, because the colour is read again after each skin switch; a copy would keep the
    // value it had when the parameters were made.
    juce::Colour* themeColour; // null: the combo box's own design colour
};

class AppColourIds : public AppLookTest, public ::testing::WithParamInterface<IdCase> {};

TEST_P (AppColourIds, followTheThemeThroughEverySkin)
{
    const auto& c = GetParam();

    // Going back to 0 tests the return and leaves the shared Theme on that skin. EXPECT, unlike
    // ASSERT, lets the loop reach this last step after a failure.
    for (int skin : { 0, 1, 2, 3, 4, 0 })
    {
        orvelui::applySkin (skin, *lookAndFeel, {});
        const auto expected = c.themeColour != nullptr ? *c.themeColour : juce::Colour (remapColour (skin, 0xff1c1b19));
        EXPECT_EQ (lookAndFeel->findColour (c.id), expected) << c.name << " in skin " << skin;
    }
}

INSTANTIATE_TEST_SUITE_P (Ids, AppColourIds, ::testing::Values (
    IdCase { juce::Slider::rotarySliderFillColourId, "rotary fill", &Theme::accent },
    IdCase { juce::Slider::rotarySliderOutlineColourId, "rotary outline", &Theme::controlHigh },
    IdCase { juce::ListBox::outlineColourId, "list outline", &Theme::outline },
    IdCase { juce::TableHeaderComponent::backgroundColourId, "table header", &Theme::panelHigh },
    IdCase { juce::TableHeaderComponent::textColourId, "table header text", &Theme::textDim },
    IdCase { juce::TableHeaderComponent::outlineColourId, "table header outline", &Theme::outline },
    IdCase { juce::ListBox::backgroundColourId, "list background", &Theme::well },
    IdCase { juce::ProgressBar::backgroundColourId, "progress background", &Theme::well },
    IdCase { juce::ProgressBar::foregroundColourId, "progress bar", &Theme::accent },
    IdCase { juce::HyperlinkButton::textColourId, "link", &Theme::accent },
    IdCase { juce::ComboBox::backgroundColourId, "combo box", nullptr }));

TEST_F (AppLookTest, afterASkinSwitchListBoxesAndProgressBarsDrawTheNewWell)
{
    juce::ListBox list;
    list.setSize (100, 60);
    // ProgressBar keeps a reference to this variable, so it is declared first and outlives the
    // bar. At 0 and without the percentage text, nothing covers the background at the sampled
    // point.
    double progress = 0.0;
    juce::ProgressBar bar (progress);
    bar.setPercentageDisplay (false);
    bar.setSize (100, 20);

    // The same two widgets live through the three skins, so a colour kept from an earlier one
    // would show.
    for (int skin : { 2, 1, 0 })
    {
        orvelui::applySkin (skin, *lookAndFeel, { &list, &bar });
        const juce::Colour well (remapColour (skin, 0xff0b0b0a));
        EXPECT_EQ (Theme::well, well);
        EXPECT_TRUE (closeColour (tarvik::test::renderComponent (list).getPixelAt (50, 30), well, 1)) << "skin " << skin;
        EXPECT_TRUE (closeColour (tarvik::test::renderComponent (bar).getPixelAt (50, 10), well, 1)) << "skin " << skin;
    }
}

} // namespace
} // namespace tarvik
