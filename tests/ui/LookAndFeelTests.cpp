/*
 * Checks the kit's look and feel twice over: first its size, dot and colour rules as plain
 * functions fed from tables, then the pixels of real JUCE controls painted into images. The
 * palette is shared state that changes with the skin, so expected colours are read after the skin
 * has been chosen. The painted tests use a fixture that installs the look and feel as JUCE's
 * default, so that controls pick it up without being told. Focus is the exception to painting off
 * screen, as it needs a real window.
 */
#include "UiTestHelpers.h"

#include "ui/KitDrawing.h"
#include "ui/LookAndFeel.h"
#include "ui/ReduceMotion.h"
#include "support/TestSupport.h"

#include <cmath>

namespace orvelui
{
namespace
{
using test::UiKitTest;
using test::closeColour;

// One control height and the size of the tick box expected for it.
struct SizeCase
{
    float input;
    float expected;
};

class ToggleBox : public ::testing::TestWithParam<SizeCase> {};

// The box is 4 px smaller than the control, held between 0 and 16.
TEST_P (ToggleBox, isTheHeightLessFourUpToSixteen)
{
    EXPECT_FLOAT_EQ (toggleBoxSize (GetParam().input), GetParam().expected);
}

// One case per branch: 12 and 20 give height less 4, 40 would give 36 and is held at 16, and 3
// would give -1 and is held at 0.
INSTANTIATE_TEST_SUITE_P (Heights, ToggleBox, ::testing::Values (
    SizeCase { 12, 8 }, SizeCase { 20, 16 }, SizeCase { 40, 16 }, SizeCase { 3, 0 }));

// Height stands before width here, the reverse of the x and y order of the point that faderCapSize
// returns.
struct CapCase
{
    float sliderWidth;
    float capHeight, capWidth;
};

class FaderCap : public ::testing::TestWithParam<CapCase> {};

// The returned point carries the cap's width in x and its height in y.
TEST_P (FaderCap, followsTheSliderWidthWithinItsLimits)
{
    const auto cap = faderCapSize (GetParam().sliderWidth);
    EXPECT_FLOAT_EQ (cap.y, GetParam().capHeight);
    EXPECT_FLOAT_EQ (cap.x, GetParam().capWidth);
}

// At 10 and 20 the cap is 2 px narrower than the slider; at 40 it stops at 26 instead of reaching
// 38.
INSTANTIATE_TEST_SUITE_P (Widths, FaderCap, ::testing::Values (
    CapCase { 10, 18, 8 }, CapCase { 20, 24, 18 }, CapCase { 40, 36, 26 }));

// The diameter is the shorter side less 4: 26 for a 30 px square, 116 for 200 by 120. Dots scale
// with diameter / 80 between limits, so 26 / 80 = 0.325 is raised to 0.6 and 116 / 80 = 1.45 is
// cut to 1.3.
TEST (KnobGeometry, aSmallKnobUsesThinPointersAndTheSmallestDots)
{
    const auto small = knobGeometry ({ 0, 0, 30, 30 });
    EXPECT_FLOAT_EQ (small.diameter, 26.0f);
    EXPECT_NEAR (small.bodyRadius, 9.62f, 0.01f);
    EXPECT_FLOAT_EQ (small.dotRadius, 11.0f);
    EXPECT_FLOAT_EQ (small.dotScale, 0.6f);
    EXPECT_FLOAT_EQ (small.pointerShadowWidth, 3.2f);
    EXPECT_FLOAT_EQ (small.pointerWidth, 1.8f);

    const auto large = knobGeometry ({ 10, 10, 200, 120 });
    EXPECT_FLOAT_EQ (large.diameter, 116.0f);
    // The second area starts at 10, so the centre 10 + 200 / 2 = 110 also shows that the area's
    // origin is counted.
    EXPECT_FLOAT_EQ (large.cx, 110.0f);
    EXPECT_FLOAT_EQ (large.dotScale, 116.0f / 80.0f > 1.3f ? 1.3f : 116.0f / 80.0f);
    EXPECT_FLOAT_EQ (large.pointerShadowWidth, 4.0f);
    EXPECT_FLOAT_EQ (large.pointerWidth, 2.2f);
}

// A knob position from 0 to 1 and the dots that must be lit, in rising order because the test
// collects them that way.
struct DotCase
{
    bool bipolar;
    float proportion;
    std::vector<int> lit; // dots by tenths
};

class KnobDots : public ::testing::TestWithParam<DotCase> {};

// Asks about all eleven dots and compares whole lists, so a dot lit wrongly fails as surely as one
// missing.
TEST_P (KnobDots, lightFromTheStartOrForBipolarFromTheCentre)
{
    const auto& c = GetParam();
    std::vector<int> lit;

    for (int i = 0; i <= 10; ++i)
        if (knobDotLit ((float) i / 10.0f, c.proportion, c.bipolar))
            lit.push_back (i);

    EXPECT_EQ (lit, c.lit);
}

// A dot exactly at the value is lit: at 0.3 dot 3 is on, while at 0.35 dot 4 stays off. Both sides
// of that comparison are the same float, as 3 / 10 rounds to 0.3f. Dot 0 is lit even at 0, and a
// bipolar knob keeps dot 5 lit on either side of the centre.
INSTANTIATE_TEST_SUITE_P (Rules, KnobDots, ::testing::Values (
    DotCase { false, 0.0f, { 0 } },
    DotCase { false, 0.35f, { 0, 1, 2, 3 } },
    DotCase { false, 0.3f, { 0, 1, 2, 3 } },
    DotCase { false, 1.0f, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 } },
    DotCase { true, 0.5f, { 5 } },
    DotCase { true, 0.3f, { 3, 4, 5 } },
    DotCase { true, 0.8f, { 5, 6, 7, 8 } },
    DotCase { true, 0.0f, { 0, 1, 2, 3, 4, 5 } }));

// Text is smaller on a 20 px button than on a 30 px one, and the typeface depends on the button's
// role. Typefaces are compared by pointer, so skinTypeface has to hand out the same object as the
// font holds.
TEST_F (UiKitTest, fontsAndSizesFollowTheControlsHeight)
{
    LookAndFeel lookAndFeel;
    juce::TextButton plain ("Plain"), primary ("Go");
    // The role travels as a component property, so a plain juce::TextButton can be primary without
    // a class of its own.
    primary.getProperties().set ("primary", true);

    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (plain, 20).getHeight(), 11.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (plain, 30).getHeight(), 12.5f);
    EXPECT_EQ (lookAndFeel.getTextButtonFont (plain, 20).getTypefacePtr(), skinTypeface (1));
    EXPECT_EQ (lookAndFeel.getTextButtonFont (primary, 20).getTypefacePtr(), skinTypeface (2));

    juce::MenuBarComponent bar;
    // The width follows the measured text plus 22 px, so the font used here must match the one the
    // menu bar is measured with.
    EXPECT_EQ (lookAndFeel.getMenuBarItemWidth (bar, 0, "Scenes"), textWidth ("Scenes", skinFont (1, 13.0f)) + 22);
    EXPECT_EQ (lookAndFeel.getPopupMenuFont().getTypefacePtr(), skinTypeface (1));
    EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 13.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getAlertWindowTitleFont().getHeight(), 15.0f);
    EXPECT_EQ (lookAndFeel.getAlertWindowTitleFont().getTypefacePtr(), skinTypeface (2));
    EXPECT_EQ (lookAndFeel.getDefaultScrollbarWidth(), 10);

    juce::Slider slider;
    EXPECT_EQ (lookAndFeel.getSliderThumbRadius (slider), 10);
    juce::ComboBox box;
    EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (box).getHeight(), 12.5f);
}

// Holds a pointer to the palette entry, not its colour. The entry is read only when the test
// compares, after setSkin, so one table serves each skin.
struct ColourIdCase
{
    int id;
    const char* name;
    /** The palette entry the id takes, or nullptr for a design colour of its own. */
    const juce::Colour* palette;
    // An ARGB value that the test passes through remapColour for the current skin. It is ignored,
    // and written as 0, when palette is set.
    juce::uint32 design;
};

// The editor's highlight and background are left out because neither fits the two kinds of row;
// the test checks them on their own.
std::vector<ColourIdCase> colourIdTable()
{
    using P = SkinPalette;
    return {
        { juce::ResizableWindow::backgroundColourId, "window background", &P::bgWindow, 0 },
        { juce::TextButton::buttonColourId, "button", &P::bgControl, 0 },
        { juce::TextButton::buttonOnColourId, "button on", &P::accent, 0 },
        { juce::TextButton::textColourOffId, "button text off", &P::text, 0 },
        { juce::TextButton::textColourOnId, "button text on", &P::onAccent, 0 },
        { juce::ComboBox::backgroundColourId, "combo background", &P::bgControl, 0 },
        { juce::ComboBox::textColourId, "combo text", &P::text, 0 },
        { juce::ComboBox::outlineColourId, "combo outline", &P::outline, 0 },
        { juce::ComboBox::arrowColourId, "combo arrow", &P::textDim, 0 },
        { juce::PopupMenu::backgroundColourId, "menu background", &P::bgPanel, 0 },
        { juce::PopupMenu::textColourId, "menu text", &P::text, 0 },
        { juce::PopupMenu::headerTextColourId, "menu header", &P::textMuted, 0 },
        { juce::PopupMenu::highlightedBackgroundColourId, "menu highlight", nullptr, 0xff2a2416 },
        { juce::PopupMenu::highlightedTextColourId, "menu highlighted text", &P::accentPale, 0 },
        { juce::Label::textColourId, "label text", &P::text, 0 },
        { juce::ListBox::backgroundColourId, "list background", &P::bgPanel, 0 },
        { juce::ListBox::textColourId, "list text", &P::text, 0 },
        { juce::TextEditor::textColourId, "editor text", &P::text, 0 },
        { juce::TextEditor::outlineColourId, "editor outline", &P::outline, 0 },
        { juce::TextEditor::focusedOutlineColourId, "editor focused outline", &P::accent, 0 },
        { juce::CaretComponent::caretColourId, "caret", &P::accent, 0 },
        { juce::AlertWindow::backgroundColourId, "alert background", &P::bgPanel, 0 },
        { juce::AlertWindow::textColourId, "alert text", &P::text, 0 },
        { juce::AlertWindow::outlineColourId, "alert outline", &P::outline, 0 },
        { juce::ScrollBar::thumbColourId, "scroll thumb", &P::bgRaised, 0 },
        { juce::ToggleButton::textColourId, "toggle text", &P::text, 0 },
        { juce::ToggleButton::tickColourId, "tick", &P::accent, 0 },
        { juce::ToggleButton::tickDisabledColourId, "tick disabled", &P::textMuted, 0 },
        { juce::Slider::thumbColourId, "slider thumb", &P::accent, 0 },
        { juce::Slider::trackColourId, "slider track", &P::bgRaised, 0 },
        { juce::Slider::backgroundColourId, "slider background", &P::bgControl, 0 },
        { juce::Slider::textBoxTextColourId, "slider text", &P::text, 0 },
        { juce::Slider::textBoxOutlineColourId, "slider text outline", &P::outline, 0 },
        { juce::GroupComponent::textColourId, "group text", &P::textMuted, 0 },
        { juce::GroupComponent::outlineColourId, "group outline", &P::outline, 0 },
        { juce::TooltipWindow::backgroundColourId, "tooltip background", &P::bgControl, 0 },
        { juce::TooltipWindow::textColourId, "tooltip text", &P::text, 0 },
        { juce::TooltipWindow::outlineColourId, "tooltip outline", &P::outline, 0 },
        { juce::Label::backgroundWhenEditingColourId, "label editing background", nullptr, 0xff0b0b0a },
        { juce::Label::textWhenEditingColourId, "label editing text", &P::text, 0 },
        { juce::Label::outlineWhenEditingColourId, "label editing outline", &P::accent, 0 },
    };
}

// Joins the kit's fixture to a plain int parameter, since TestWithParam would bring its own test
// base class.
class ColourIds : public UiKitTest, public ::testing::WithParamInterface<int> {};

// The look and feel is built before the skin is chosen, so the colours can only be right if
// updateColours reads the palette again. Calling it before setSkin would leave the previous skin's
// colours in place.
TEST_P (ColourIds, comeFromThePaletteOfEachSkin)
{
    const auto skin = GetParam();
    LookAndFeel lookAndFeel;
    setSkin (skin);
    lookAndFeel.updateColours();

    for (const auto& c : colourIdTable())
    {
        // The pointer is followed here, inside the loop, when the palette already belongs to this
        // skin.
        const auto expected = c.palette != nullptr ? *c.palette : juce::Colour (remapColour (skin, c.design));
        EXPECT_EQ (lookAndFeel.findColour (c.id), expected) << c.name;
    }

    EXPECT_EQ (lookAndFeel.findColour (juce::TextEditor::highlightColourId), SkinPalette::accent.withAlpha ((juce::uint8) 89));
    // Skin 1 has a fixed editor background; the others map the design colour.
    EXPECT_EQ (lookAndFeel.findColour (juce::TextEditor::backgroundColourId).getARGB(),
               skin == 1 ? LookAndFeel::brightEditorBackground : remapColour (skin, 0xff0b0b0a));
    // The table compares the window background with the palette itself, which would agree even if
    // the palette were wrong. This line holds it to the mapped design value.
    EXPECT_EQ (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId).getARGB(), remapColour (skin, 0xff111110));
}

// Range leaves out its end, so the skins run from 0 to numSkins - 1.
INSTANTIATE_TEST_SUITE_P (Skins, ColourIds, ::testing::Range (0, numSkins));

/** The kit's look and feel as the default, for controls painted into images. */
class KitPaint : public UiKitTest
{
protected:
    // The base fixture is set up first and torn down last, so the kit's own state surrounds the
    // look and feel for its whole life.
    void SetUp() override
    {
        UiKitTest::SetUp();
        forgetReducedMotionAnswer();
        lookAndFeel = std::make_unique<LookAndFeel>();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    }

    // The default is cleared before the object is deleted; the other way round, JUCE would be left
    // pointing at a dead look and feel.
    void TearDown() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();
        forgetReducedMotionAnswer();
        UiKitTest::TearDown();
    }

    // The fixture owns it, because setDefaultLookAndFeel takes no ownership.
    std::unique_ptr<LookAndFeel> lookAndFeel;
};

// Body and text are dimmed in different ways, so they are measured apart: the body by one pixel of
// the whole button, the text by drawing it alone.
TEST_F (KitPaint, aDisabledPrimaryButtonIsDimmedByTheWindowColourAndItsTextAtSixtyPercent)
{
    juce::TextButton button ("Go");
    button.getProperties().set ("primary", true);
    button.setSize (160, 31);

    const auto enabledImage = tarvik::test::renderComponent (button);
    button.setEnabled (false);
    const auto disabledImage = tarvik::test::renderComponent (button);

    // A pixel of the body away from the text: the accent gradient, then the window colour at alpha 140.
    const int x = 20, y = 18;
    // The button is 31 px high and its body is inset by half a pixel all round, which leaves 30.
    const auto h = 30.0f;
    const auto gradient = accentGradient ({ 0.5f, 0.5f, 159.0f, h });
    // The centre of row 18 is at 18.5, and the body starts at 0.5, so the gradient is read at 18 /
    // 30 = 0.6.
    const auto body = gradient.getColourAtPosition (((double) y + 0.5 - 0.5) / h);
    EXPECT_TRUE (closeColour (enabledImage.getPixelAt (x, y), body));
    EXPECT_TRUE (closeColour (disabledImage.getPixelAt (x, y), body.overlaidWith (SkinPalette::bgWindow.withAlpha ((juce::uint8) 140))));

    // The text alone: its strongest pixel drops to 60 % of the enabled one.
    const auto strongestText = [this, &button]
    {
        // Cleared to transparent, so the alpha found afterwards comes from the text and nothing
        // else.
        juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        juce::Graphics g (image);
        lookAndFeel->drawButtonText (g, button, false, false);
        int strongest = 0;

        for (int py = 0; py < image.getHeight(); ++py)
            for (int px = 0; px < image.getWidth(); ++px)
                strongest = juce::jmax (strongest, (int) image.getPixelAt (px, py).getAlpha());

        return strongest;
    };

    // Measured first because the button is still disabled from the renders above.
    const auto disabledText = strongestText();
    button.setEnabled (true);
    const auto enabledText = strongestText();
    // Alpha is a whole number up to 255, and 3 steps allow for rounding: full text at 255 should
    // fall to about 153.
    EXPECT_NEAR (disabledText, 0.6 * enabledText, 3.0);
}

// Goes through three skins with one editor, in order: the starting one, the one with a fixed
// background, and a mapped one, which shows that the fixed colour does not stick.
TEST_F (KitPaint, theEditorBackgroundIsFixedUnderBrightAndMappedOtherwise)
{
    juce::TextEditor editor;
    editor.setSize (120, 28);
    // The editor is empty, so its centre shows plain background.
    const auto centre = [&] { return tarvik::test::renderComponent (editor).getPixelAt (60, 14); };

    EXPECT_TRUE (closeColour (centre(), juce::Colour (0xff0b0b0a), 1));

    // The editor is passed along with the look and feel, so the change is tested on a control that
    // already exists.
    applySkin (1, *lookAndFeel, { &editor });
    EXPECT_TRUE (closeColour (centre(), juce::Colour (LookAndFeel::brightEditorBackground), 1));

    applySkin (3, *lookAndFeel, { &editor });
    EXPECT_TRUE (closeColour (centre(), juce::Colour (remapColour (3, 0xff0b0b0a)), 1));
}

// Finds each dot with the same geometry the drawing uses, then expects the lists that the KnobDots
// cases give for the same values.
TEST_F (KitPaint, theKnobLightsItsDotsUpToTheValueOrFromTheCentre)
{
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setRange (0.0, 1.0);
    knob.setSize (80, 80);

    const auto params = knob.getRotaryParameters();
    const auto geometry = knobGeometry (knob.getLocalBounds().toFloat());
    const auto dotPixel = [&] (const juce::Image& image, int i)
    {
        // Angles run clockwise from the top, hence sine for x and minus cosine for y. The half
        // pixel taken off turns a point into the index of the pixel whose centre is nearest.
        const auto angle = params.startAngleRadians + (float) i / 10.0f * (params.endAngleRadians - params.startAngleRadians);
        return image.getPixelAt (juce::roundToInt (geometry.cx + geometry.dotRadius * std::sin (angle) - 0.5f),
                                 juce::roundToInt (geometry.cy - geometry.dotRadius * std::cos (angle) - 0.5f));
    };

    const auto litDots = [&] (double value, bool bipolar)
    {
        // The property is set before the render, as it decides where the lit run of dots starts.
        knob.getProperties().set ("bipolar", bipolar);
        knob.setValue (value, juce::dontSendNotification);
        const auto image = tarvik::test::renderComponent (knob);
        std::vector<int> lit;

        for (int i = 0; i <= 10; ++i)
        {
            const auto pixel = dotPixel (image, i);
            // Unlit dots must be painted too; without this check a missing dot would pass for an
            // unlit one.
            EXPECT_GT (pixel.getAlpha(), 200) << "dot " << i << " drawn";

            if (pixel.getBrightness() > 0.7f)
                lit.push_back (i);
        }

        return lit;
    };

    // Set before the first render and held to the end of the test, since litDots paints straight
    // after setting the value and waits for no movement.
    tarvik::test::ScopedEnvironment motionOff ("ORVEL_REDUCE_MOTION", "1");
    EXPECT_EQ (litDots (0.3, false), (std::vector<int> { 0, 1, 2, 3 }));
    EXPECT_EQ (litDots (0.3, true), (std::vector<int> { 3, 4, 5 }));
    EXPECT_EQ (litDots (0.8, true), (std::vector<int> { 5, 6, 7, 8 }));
}

// Reads the first two columns at half the editor's height, once without and once with focus, to
// tell a 1 px outline from a 1.5 px one.
TEST_F (KitPaint, aFocusedEditorHasAThickerAccentOutline)
{
    ORVEL_REQUIRE_DISPLAY();

    juce::Component window;
    juce::TextEditor editor, other;
    window.setBounds (50, 50, 300, 100);
    editor.setBounds (10, 10, 200, 30);
    other.setBounds (10, 60, 200, 30);
    window.addAndMakeVisible (editor);
    window.addAndMakeVisible (other);
    // Keyboard focus needs a native window behind the components, which an image alone does not
    // provide.
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    window.toFront (true);

    const auto edge = [&]
    {
        const auto image = tarvik::test::renderComponent (editor);
        return std::make_pair (image.getPixelAt (0, 15), image.getPixelAt (1, 15));
    };

    // Focus goes to the other editor first, so that the unfocused state is certain rather than
    // left to what the window focuses on opening.
    ASSERT_TRUE (tarvik::test::grabFocusUntilHeld (other, true));
    const auto [unfocusedEdge, unfocusedInner] = edge();

    ASSERT_TRUE (tarvik::test::grabFocusUntilHeld (editor, true));
    const auto [focusedEdge, focusedInner] = edge();

    const auto background = juce::Colour (0xff0b0b0a);
    EXPECT_TRUE (closeColour (unfocusedEdge, background.overlaidWith (SkinPalette::outline), 2));
    EXPECT_TRUE (closeColour (unfocusedInner, background, 2)) << "a 1 px outline stays in the first column";
    EXPECT_TRUE (closeColour (focusedEdge, SkinPalette::accent, 2));
    // Only part of the second column is covered, so its colour is a blend; a clear rise in red is
    // asked for instead of an exact match.
    EXPECT_GT (focusedInner.getRed() - background.getRed(), 30) << "1.5 px reaches into the second column";

    window.removeFromDesktop();
}
} // namespace
} // namespace orvelui
