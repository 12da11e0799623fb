/*
 * Checks the building blocks of the cards one by one: text measuring, the column that stacks rows,
 * the card's panel and the small controls. Most tests render a component into an image without a
 * window and read single pixels, picked so that each one lies on just one part of the drawing.
 * States such as hover and pressed are set directly on the button. Only keyboard focus needs a
 * real window.
 */
#include "PrivacyTestHelpers.h"

#include "privacy/Card.h"
#include "privacy/PrivacyControls.h"

namespace orvel::privacy
{
namespace
{
using test::PrivacyTest;
using test::closeColour;

// Line spacing counts between lines only, so an empty text has no height at all and a single line
// is as high at 1.55 as at 1.0.
TEST_F (PrivacyTest, wrappedTextHeightIsZeroForNothingAndOneLineCarriesNoSpacing)
{
    const auto font = privacyFont (15.0f, false);
    EXPECT_EQ (wrappedTextHeight ({}, font, 500.0f, 1.55f), 0);

    const auto oneLine = wrappedTextHeight ("Scenes", font, 500.0f, 1.55f);
    EXPECT_EQ (oneLine, wrappedTextHeight ("Scenes", font, 500.0f, 1.0f));
    EXPECT_NEAR (oneLine, font.getHeight(), 1.0f);

    // Three lines: two gaps of (1.55 - 1) x 15.
    const juce::String text ("one two three four five six seven eight nine");
    const auto tight = wrappedTextHeight (text, font, 110.0f, 1.0f);
    const auto loose = wrappedTextHeight (text, font, 110.0f, 1.55f);
    ASSERT_GE (tight, 2 * oneLine);
    // The number of lines is worked back from the tight height, because how many words fit in 110
    // depends on the font. With three lines the difference is 2 x 0.55 x 15 = 16.5, and 1.5 is
    // allowed for rounding.
    const auto lines = juce::roundToInt ((float) tight / font.getHeight());
    EXPECT_NEAR (loose - tight, (lines - 1) * 0.55f * 15.0f, 1.5f);

    EXPECT_GE (wrappedTextHeight (text + " ten eleven twelve", font, 110.0f, 1.55f), loose) << "more text is never shorter";
}

// The column starts at 10 and may not pass 100. The first block takes 10 to 50, the gap leads to
// 70, and the second block gets only 30 of its 40. After that nothing is left, and remaining()
// must stop at 0 rather than go negative.
TEST (CardColumn, cutsBlocksToWhatIsLeftAndNeverMovesThemUp)
{
    CardColumn column (10, 100);
    EXPECT_EQ (column.take (5, 50, 40), juce::Rectangle<int> (5, 10, 50, 40));
    column.gap (20);
    EXPECT_EQ (column.take (5, 50, 40), juce::Rectangle<int> (5, 70, 50, 30)) << "cut at the limit";
    column.gap (20);
    EXPECT_EQ (column.take (5, 50, 40).getHeight(), 0);
    EXPECT_EQ (column.remaining(), 0);
}

TEST_F (PrivacyTest, aCardPaintsItsRoundedPanel)
{
    // Adds nothing but the two sizes, so every pixel checked below is drawn by Card itself.
    struct PlainCard final : Card
    {
        int getPreferredWidth() override { return 200; }
        int getPreferredHeight (int) override { return 100; }
    } card;

    card.setSize (200, 100);
    EXPECT_TRUE (card.getWantsKeyboardFocus());
    const auto image = tarvik::test::renderComponent (card);
    EXPECT_EQ (image.getPixelAt (100, 50), colour (colours::cardPanel));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner";
    // A small tolerance, as the outline is smoothed where it meets the edge. One row further in,
    // the panel colour has to be exact.
    EXPECT_TRUE (closeColour (image.getPixelAt (100, 0), colour (colours::cardOutline), 2)) << "a 1 px outline on the edge";
    EXPECT_EQ (image.getPixelAt (100, 1), colour (colours::cardPanel));
}

// The track is the control less 2 on each side. The knob is 24 wide, so at offset 3 its centre is
// 2 + 3 + 12 = 17 and at offset 25 it is 39, which leaves 52 - 25 - 24 = 3 free on the right as
// well.
TEST_F (PrivacyTest, theSwitchKnobSitsAtThreeOffAndTwentyFiveOn)
{
    Switch control;
    control.setSize (56, 34);
    const auto track = control.getTrack();
    EXPECT_EQ (track, juce::Rectangle<float> (2.0f, 2.0f, 52.0f, 30.0f));

    const auto knobCentreOff = juce::Point<int> ((int) track.getX() + 3 + 12, 17);
    const auto knobCentreOn = juce::Point<int> ((int) track.getX() + 25 + 12, 17);

    auto image = tarvik::test::renderComponent (control);
    EXPECT_EQ (image.getPixelAt (knobCentreOff.x, knobCentreOff.y), colour (colours::brightText));
    // Each of the two points is read in both states: it shows the knob in one and the bare track
    // in the other, so a knob that did not move would fail.
    EXPECT_EQ (image.getPixelAt (knobCentreOn.x, knobCentreOn.y), colour (colours::controlOutline));

    control.setToggleState (true, juce::dontSendNotification);
    image = tarvik::test::renderComponent (control);
    EXPECT_EQ (image.getPixelAt (knobCentreOn.x, knobCentreOn.y), colour (colours::onAccent));
    EXPECT_EQ (image.getPixelAt (knobCentreOff.x, knobCentreOff.y), colour (colours::accent));
}

TEST_F (PrivacyTest, aPrimaryButtonShowsPressedOverHoverOverPlain)
{
    ChoiceButton button ("Yes, share anonymously", true);
    button.setSize (260, 46);
    // Sets the state without a mouse and reads a point near the left end at half height, where the
    // fill shows and not the label.
    const auto pixel = [&] (juce::Button::ButtonState state)
    {
        button.setState (state);
        return tarvik::test::renderComponent (button).getPixelAt (8, 23);
    };

    EXPECT_EQ (pixel (juce::Button::buttonNormal), colour (colours::accent));
    EXPECT_EQ (pixel (juce::Button::buttonOver), colour (colours::accentHover));
    EXPECT_EQ (pixel (juce::Button::buttonDown), colour (colours::accentPressed)) << "down is also under the mouse";
}

TEST_F (PrivacyTest, aSecondaryButtonIsOutlinedAndLightensUnderTheMouse)
{
    ChoiceButton button ("No thanks", false);
    button.setSize (260, 46);

    button.setState (juce::Button::buttonNormal);
    auto image = tarvik::test::renderComponent (button);
    // A secondary button has no fill of its own at rest, so whatever lies behind it shows through.
    EXPECT_EQ (image.getPixelAt (8, 23).getAlpha(), 0);
    EXPECT_TRUE (closeColour (image.getPixelAt (0, 23), colour (colours::controlOutline), 2));

    button.setState (juce::Button::buttonOver);
    image = tarvik::test::renderComponent (button);
    // The hover fill is faint: 13 of 255 is about 5 percent, with 1 allowed for rounding.
    EXPECT_NEAR (image.getPixelAt (8, 23).getAlpha(), 13, 1);

    button.setState (juce::Button::buttonDown);
    image = tarvik::test::renderComponent (button);
    EXPECT_TRUE (closeColour (image.getPixelAt (0, 23), colour (colours::secondaryPressed), 2));
}

/** The row of a link's underline: h / 2 plus 0.6 of the font height. */
int underlineRow (const Link& link, float fontHeight)
{
    // For a link 18 high with a font of 13 this is 9 + 7 = 16, as the cast drops the fraction of
    // 7.8.
    return link.getHeight() / 2 + (int) (0.6f * fontHeight);
}

// Looks for a nearly opaque pixel in one row, from fromX up to but not including toX. The
// threshold of 200 ignores the faint pixels at the smoothed edges of letters.
bool rowHasInk (const juce::Image& image, int y, int fromX, int toX)
{
    for (int x = fromX; x < toX; ++x)
        if (image.getPixelAt (x, y).getAlpha() > 200)
            return true;

    return false;
}

TEST_F (PrivacyTest, aLinkIsUnderlinedUnderTheMouseOnly)
{
    Link link ("See exactly what we collect", 13.0f);
    link.setSize (link.getIdealWidth(), 18);
    // The text width is rounded up and gets 2 more, so the underline is looked for only up to the
    // ideal width less 2.
    EXPECT_EQ (link.getIdealWidth(), (int) std::ceil (privacyFont (13.0f, false).getStringWidthFloat (link.getButtonText())) + 2);

    const auto row = underlineRow (link, 13.0f);
    auto image = tarvik::test::renderComponent (link);
    // Without an underline the row is not empty, since letters such as y and w may reach it. That
    // is why the test counts pixels and allows up to a quarter of the width.
    int inkInRow = 0;
    for (int x = 0; x < link.getWidth(); ++x)
        inkInRow += image.getPixelAt (x, row).getAlpha() > 200 ? 1 : 0;
    EXPECT_LT (inkInRow, link.getWidth() / 4) << "only letters cross the row";

    link.setState (juce::Button::buttonOver);
    image = tarvik::test::renderComponent (link);
    // Every pixel of the row must have the colour, so the line has to run unbroken under the whole
    // text.
    for (int x = 0; x < link.getIdealWidth() - 2; ++x)
        ASSERT_EQ (image.getPixelAt (x, row), colour (colours::accentHover)) << "x " << x;
}

TEST_F (PrivacyTest, aTickedTickShowsItsAccentBoxAndItsTextAfterIt)
{
    Tick tick ("Always send crash reports without asking");
    tick.setSize (400, 22);
    // The box is centred in the height of 22, so it starts at 11 - 9 = 2.
    const auto top = 22 / 2 - 9;

    auto image = tarvik::test::renderComponent (tick);
    EXPECT_EQ (image.getPixelAt (9, top + 2).getAlpha(), 0) << "clear inside when not ticked";
    EXPECT_FALSE (rowHasInk (image, 11, 19, 27)) << "nothing between the box and the text";
    EXPECT_TRUE (rowHasInk (image, 11, 28, 120)) << "the text starts at 28";

    tick.setToggleState (true, juce::dontSendNotification);
    image = tarvik::test::renderComponent (tick);
    // A point in the lower right of the box, clear of the tick mark, so it shows the plain fill.
    EXPECT_EQ (image.getPixelAt (15, top + 15), colour (colours::accent));
    // The mark is a thin smoothed stroke, so its pixels mix with the fill and the tolerance has to
    // be wide.
    EXPECT_TRUE (closeColour (image.getPixelAt (8, top + 11), colour (colours::onAccent), 60)) << "on the tick mark";
}

TEST_F (PrivacyTest, aLinkWithTheFocusButNoMouseIsUnderlinedInTheAccent)
{
    ORVEL_REQUIRE_DISPLAY();

    juce::Component window;
    Link link ("What we collect", 13.0f);
    window.setBounds (40, 40, 200, 60);
    link.setBounds (10, 20, link.getIdealWidth(), 18);
    window.addAndMakeVisible (link);
    // A component can take the keyboard focus only inside a window on the desktop, so the link
    // gets a small temporary one.
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    window.toFront (true);

    ASSERT_TRUE (tarvik::test::grabFocusUntilHeld (link, false));
    // A mouse that happened to rest over the link would give it the hover colour, and the test
    // would then say nothing about focus.
    ASSERT_FALSE (link.isOver());

    const auto image = tarvik::test::renderComponent (link);
    const auto row = underlineRow (link, 13.0f);

    for (int x = 0; x < link.getIdealWidth() - 2; ++x)
        ASSERT_EQ (image.getPixelAt (x, row), colour (colours::accent)) << "x " << x;

    window.removeFromDesktop();
}
} // namespace
} // namespace orvel::privacy
