// The learn panel: where its cards go and how far it scrolls, which cards it
// draws, the header, a new lesson's caption and raised card, and the close
// cross's clicks and hover.
#include "ui/LearnPanel.h"

#include "support/ProgramFixture.h"
#include "support/TestSupport.h"
#include "ui/SkinPalette.h"
#include "ui/Typefaces.h"
#include "ui/UiTestHelpers.h"
#include "views/ViewTestHelpers.h"

namespace orvelui
{
namespace
{
using tarvik::test::mouseAt;
using tarvik::test::renderComponent;
using test::closeColour;

// Handed to the panels and joined to the caption drawn for comparison, so the new-lesson test
// holds whatever the number is.
const juce::String version { "0.28.0" };

// The title is fixed, since no test here compares it; summary, steps and the new flag are what
// change a card's height and look.
Lesson makeLesson (const juce::String& summary, juce::StringArray steps, bool isNew)
{
    return { "A lesson", summary, std::move (steps), isNew };
}

// Builds count lessons alike but for the first, which alone is new. The first card is therefore 16
// px taller than the rest and is the raised one with a shadow, which the test of cards under the
// header relies on.
std::vector<Lesson> manyLessons (int count)
{
    std::vector<Lesson> lessons;

    for (int i = 0; i < count; ++i)
        lessons.push_back (makeLesson ("Every strip has a column of slots for plug-ins.", { "Click + Insert.", "Drag it." }, i == 0));

    return lessons;
}

/** The bounds of the pixels of area within tolerance of colour. */
juce::Rectangle<int> inkNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    // Stays empty when no pixel matches, so a caption that was not drawn gives a width of 0 and
    // fails the comparison of widths.
    juce::Rectangle<int> ink;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (tarvik::test::colourDistance (image.getPixelAt (x, y), colour) <= tolerance)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });

    return ink;
}

// Height of a summary for a panel of the given width. The 56 is the 14 px margin on both sides of
// the card plus 14 px on both sides inside it, so a 360 px panel wraps its summary at 304 px.
int summaryHeight (const juce::String& text, int width)
{
    return LearnPanel::wrappedHeight (text, skinFont (0, 12.5f), (float) (width - 56), 1.4f);
}

// Steps wrap 22 px narrower than the summary, in a smaller font with tighter lines: 282 px in a
// 360 px panel. The 8 px that follow each step are not included; the expected heights add them.
int stepHeight (const juce::String& text, int width)
{
    return LearnPanel::wrappedHeight (text, skinFont (0, 12.0f), (float) (width - 78), 1.35f);
}

// An alias of the kit's fixture, so these tests run under their own suite name.
class LearnPanelTest : public test::UiKitTest {};

// Card heights are built from the same wrappedHeight the panel offers, so the test pins the fixed
// parts and the wrap widths rather than font metrics. An old card has 52 px besides its text, a
// new one 68, the 16 px more being the caption row, and each step adds its own height plus 8.
TEST_F (LearnPanelTest, cardsStackFromY64TenApartWithTheirSummaryStepsAndTheExtraOfANewOrOldLesson)
{
    const juce::String longSummary = "A plug-in with a sidechain input (a compressor, a ducker, a gate) can now be fed "
                                     "from any channel, group, mix, Main L/R or input.";
    const juce::String longStep = "Anything that would feed back into itself is greyed. The key is lined up with what "
                                  "the plug-in hears, and ticking or unticking fades over 10 ms.";
    struct Case
    {
        const char* what;
        Lesson lesson;
        int width;
        int expectedHeight;
    };

    const int w = 360;
    // The first two cases have no text, so their heights are bare constants. For the second, the
    // cards are 68 high: the first spans 64 to 132, the second 142 to 210, and the content is 210
    // + 10 + 14 = 234.
    const Case cases[] = {
        { "old, no steps, no summary", makeLesson ({}, {}, false), w, 52 },
        { "new, no steps, no summary", makeLesson ({}, {}, true), w, 68 },
        { "old, no steps", makeLesson (longSummary, {}, false), w, summaryHeight (longSummary, w) + 52 },
        { "new, no steps", makeLesson (longSummary, {}, true), w, summaryHeight (longSummary, w) + 68 },
        { "old, two steps", makeLesson (longSummary, { "Short.", longStep }, false), w,
          summaryHeight (longSummary, w) + 52 + stepHeight ("Short.", w) + 8 + stepHeight (longStep, w) + 8 },
        { "narrow, wraps more", makeLesson (longSummary, { longStep }, true), 200,
          summaryHeight (longSummary, 200) + 68 + stepHeight (longStep, 200) + 8 },
    };

    for (const auto& c : cases)
    {
        // The same lesson twice: the first card shows the start and the height, the second the gap
        // between cards and the end of the content.
        LearnPanel panel ("Orvel Rack", version, { c.lesson, c.lesson });
        const auto content = panel.layoutCards (c.width);
        const auto& cards = panel.getCardBounds();
        // An assertion that stops the test, because the lines below index both cards.
        ASSERT_EQ (cards.size(), 2u) << c.what;
        EXPECT_EQ (cards[0], juce::Rectangle<int> (14, 64, c.width - 28, c.expectedHeight)) << c.what;
        EXPECT_EQ (cards[1].getY(), cards[0].getBottom() + 10) << c.what;
        EXPECT_EQ (content, cards[1].getBottom() + 10 + 14) << c.what << ": the offset plus the running y plus 14";
    }

    // A wrapped summary really wraps: two lines at 200 px are taller than one.
    EXPECT_GT (summaryHeight (longSummary, 200), summaryHeight ("Short.", 200));
    // No text takes no height, not one blank line; the cases without a summary depend on this.
    EXPECT_EQ (summaryHeight ({}, 200), 0);
}

// The offset is clamped to 0 and to the content height less the panel height, both when the wheel
// turns and when the panel is resized. A negative deltaY moves down the content.
TEST_F (LearnPanelTest, theWheelScrolls240PerStepWithinTheContentAndAResizeKeepsTheOffsetInRange)
{
    // Zeroed, so that deltaY, set anew on each turn, is the only movement the panel is given.
    juce::MouseWheelDetails wheel {};
    const auto turn = [&] (LearnPanel& panel, float deltaY) {
        wheel.deltaY = deltaY;
        panel.mouseWheelMove (mouseAt (panel, { 100.0f, 300.0f }, {}), wheel);
        return panel.getScrollOffset();
    };

    // Content shorter than the panel never scrolls.
    LearnPanel shortPanel ("Orvel Rack", version, manyLessons (1));
    shortPanel.setSize (360, 800);
    // Checks the premise first: if the content outgrew 800 px, an offset of 0 would no longer be
    // the right answer below.
    ASSERT_LT (shortPanel.getContentHeight(), 800);
    EXPECT_EQ (turn (shortPanel, -3.0f), 0);
    EXPECT_EQ (turn (shortPanel, 1.0f), 0);

    LearnPanel panel ("Orvel Rack", version, manyLessons (12));
    panel.setSize (360, 500);
    const auto range = panel.getContentHeight() - 500;
    // Leaves room for the small steps below to land unclamped, and keeps range - 200 positive for
    // the later resize.
    ASSERT_GT (range, 600);

    struct Step { float deltaY; int expected; };
    // The steps build on one another, so their order matters: 0 + 120 = 120, + 60 = 180, - 24 =
    // 156, then - 240 is held at 0. The two large turns down stop at range, the second from
    // already being there.
    for (const auto& s : { Step { -0.5f, 120 }, Step { -0.25f, 180 }, Step { 0.1f, 156 }, Step { 1.0f, 0 },
                           Step { -100.0f, range }, Step { -1.0f, range } })
        EXPECT_EQ (turn (panel, s.deltaY), s.expected) << s.deltaY;

    // The cards moved with the offset, and the content height did not.
    EXPECT_EQ (panel.getCardBounds().front().getY(), 64 - range);
    // Content height is measured as if unscrolled; were the offset to leak into it, the range
    // would shrink as the panel scrolled.
    EXPECT_EQ (panel.getContentHeight(), range + 500);

    // Taller: the offset comes down to the new end; tall enough: back to 0.
    panel.setSize (360, 700);
    // 200 px more height leave 200 px less to scroll. The panel stood at the end, so the offset
    // has to follow, and the cards are laid out again with it.
    EXPECT_EQ (panel.getScrollOffset(), range - 200);
    EXPECT_EQ (panel.getCardBounds().front().getY(), 64 - (range - 200));
    panel.setSize (360, 5000);
    EXPECT_EQ (panel.getScrollOffset(), 0);
    EXPECT_EQ (panel.getCardBounds().front().getY(), 64);
}

// Compares two panels one pixel apart in scroll, on either side of the limit. Row 57 tells them
// apart because it lies in the 10 px gap below the first card, where only that card's shadow can
// put colour.
TEST_F (LearnPanelTest, aCardScrolledUpUnderTheHeaderIsNotDrawnOnceItsBottomIsAtY56)
{
    // The raised card's shadow lies 2 px below it: drawn, it shows under the header.
    const auto bottomAt = [] (int bottom) {
        auto panel = std::make_unique<LearnPanel> ("Orvel Rack", version, manyLessons (12));
        panel->setSize (360, 400);
        const auto firstHeight = panel->getCardBounds().front().getHeight();
        juce::MouseWheelDetails wheel {};
        // Unscrolled, the first card ends at 64 + firstHeight; the difference to the wanted bottom
        // is the distance to scroll, turned into wheel units. For a card 100 px high and a bottom
        // of 56 that is 108 px.
        wheel.deltaY = -(float) (64 + firstHeight - bottom) / LearnPanel::wheelStep;
        panel->mouseWheelMove (mouseAt (*panel, { 100.0f, 200.0f }, {}), wheel);
        // Guards the conversion to float and back: a bottom off by one pixel would make the two
        // images meaningless.
        EXPECT_EQ (panel->getCardBounds().front().getBottom(), bottom);
        return renderComponent (*panel);
    };

    const auto hidden = bottomAt (56);
    const auto shown = bottomAt (57);

    // The columns from 30 to 310 stay inside the card, which runs from 14 to 346.
    for (int x = 30; x < 320; x += 20)
    {
        EXPECT_TRUE (closeColour (hidden.getPixelAt (x, 57), SkinPalette::bgWindow, 1)) << x;
        EXPECT_FALSE (closeColour (shown.getPixelAt (x, 57), SkinPalette::bgWindow, 1)) << x;
    }

    // The header covers its 56 rows whatever lies under it.
    for (const auto* image : { &hidden, &shown })
        EXPECT_TRUE (closeColour (image->getPixelAt (200, 50), SkinPalette::bgWindow, 1));
}

// The translucent hairline and outline colours are laid over the window colour to get the expected
// pixels. Row 55 is the last of the header's 56 rows, and row 54 shows that the line is one pixel
// thick upwards.
TEST_F (LearnPanelTest, theHeaderHasItsLineAtY55TheMarkAndTheLeftEdgeLine)
{
    LearnPanel panel ("Orvel Rack", version, manyLessons (3));
    panel.setSize (360, 600);
    const auto image = renderComponent (panel);

    EXPECT_TRUE (closeColour (image.getPixelAt (200, 55), SkinPalette::bgWindow.overlaidWith (SkinPalette::hairline), 1));
    EXPECT_TRUE (closeColour (image.getPixelAt (200, 54), SkinPalette::bgWindow, 1));
    EXPECT_TRUE (closeColour (image.getPixelAt (0, 300), SkinPalette::bgWindow.overlaidWith (SkinPalette::outline), 1));
    EXPECT_TRUE (closeColour (image.getPixelAt (0, 30), SkinPalette::bgWindow.overlaidWith (SkinPalette::outline), 1))
        << "the header leaves the edge line";

    // The mark is gold within (14, 16, 24, 24) and nowhere left of it.
    int gold = 0;

    // Gold is told by strong red well above blue, which the greys of the skin fail. 200 of the 576
    // pixels are enough, so the mark's exact shape stays free.
    for (int y = 16; y < 40; ++y)
        for (int x = 14; x < 38; ++x)
            if (const auto p = image.getPixelAt (x, y); p.getRed() > p.getBlue() + 60 && p.getRed() > 150)
                ++gold;

    EXPECT_GT (gold, 200);
    EXPECT_TRUE (closeColour (image.getPixelAt (10, 28), SkinPalette::bgWindow, 1));
    EXPECT_EQ (panel.getTitle(), "Learn Orvel Rack");
}

// Draws a new and an old lesson in one image and compares the same places on both cards, so each
// check on the new card has its opposite on the old one.
TEST_F (LearnPanelTest, aNewLessonIsRaisedWithTheAccentTabAndItsCaptionAndAnOldOneIsNot)
{
    LearnPanel panel ("Orvel Rack", version, { makeLesson ("New things.", { "One." }, true),
                                               makeLesson ("Old things.", { "One." }, false) });
    panel.setSize (360, 600);
    const auto image = renderComponent (panel);
    const auto fresh = panel.getCardBounds()[0];
    const auto old = panel.getCardBounds()[1];

    EXPECT_TRUE (closeColour (image.getPixelAt (fresh.getX() + 27, fresh.getY()), SkinPalette::accent, 12)) << "the tab";
    // The tolerance is wider than for the tab itself, which makes the absence stricter: even a
    // faint accent would fail.
    EXPECT_FALSE (closeColour (image.getPixelAt (old.getX() + 27, old.getY()), SkinPalette::accent, 40));

    // Raised: the new card's fill is lighter than the old one's at the same place.
    const auto freshFill = image.getPixelAt (fresh.getRight() - 8, fresh.getY() + 6);
    // Near the top right corner, clear of the tab and the left-aligned text, so that the card's
    // fill alone is compared.
    const auto oldFill = image.getPixelAt (old.getRight() - 8, old.getY() + 6);
    EXPECT_GT (freshFill.getBrightness(), oldFill.getBrightness());

    // The caption row (16 px from y + 12) holds accent ink; the old card's
    // title sits there instead, in the text colour.
    const auto accentInk = [&] (juce::Rectangle<int> area) { return tarvik::test::countPixels (image, area, SkinPalette::accent, 40); };
    EXPECT_GT (accentInk ({ fresh.getX() + 14, fresh.getY() + 12, 200, 16 }), 10);
    EXPECT_EQ (accentInk ({ old.getX() + 14, old.getY() + 12, 200, 16 }), 0);

    // The caption in upper case: as wide as "WHAT’S NEW IN 0.28.0" drawn as a caption.
    juce::Image alone (juce::Image::ARGB, 300, 16, true);
    {
        // The block ends the Graphics before the image is read.
        juce::Graphics g (alone);
        // The apostrophe is UTF-8, which a juce::String takes through CharPointer_UTF8 and not
        // from a plain literal. The s after it also ends the hex escape; a hex digit there would
        // be swallowed by it.
        drawCaption (g, juce::String (juce::CharPointer_UTF8 ("What\xe2\x80\x99s new in ")) + version, { 0.0f, 0.0f, 300.0f, 16.0f },
                     juce::Colours::white, 9.0f, juce::Justification::centredLeft);
    }
    const auto captionInk = test::inkBounds (alone);
    const auto drawnInk = inkNear (image, { fresh.getX() + 14, fresh.getY() + 12, 300, 16 }, SkinPalette::accent, 60);
    // Widths are compared, not pixels, because one caption is white on nothing and the other
    // accent on a card; 2 px allow for their blended edges.
    EXPECT_NEAR (drawnInk.getWidth(), captionInk.getWidth(), 2);
}

// In a 300 px panel the cross starts at 260 and the title's box ends at 246. The strip before 246
// must hold text and the 14 px up to the cross none, which shows a title that fills its box
// without spilling over.
TEST_F (LearnPanelTest, aLongProductNameEndsInAnEllipsisBeforeTheCloseCross)
{
    LearnPanel panel ("Orvel Rack with a product name far too long for any side panel of this width", version, {});
    panel.setSize (300, 400);
    const auto image = renderComponent (panel);
    const auto textInk = [&] (int left, int right) {
        return tarvik::test::countPixels (image, { left, 14, right - left, 28 }, SkinPalette::text, 60);
    };

    EXPECT_GT (textInk (300 - 80, 300 - 54), 5) << "the title runs up to its box";
    EXPECT_EQ (textInk (300 - 54, 300 - 40), 0) << "nothing between the box and the cross";
}

// Both the release and the hover use the bounds of the close area, whose right and bottom edges
// are exclusive: 347 and 41 are inside, 348 and 42 are outside.
TEST_F (LearnPanelTest, onlyAReleaseInsideTheCrossClosesAndOnlyTheMouseInsideItBrightensIt)
{
    LearnPanel panel ("Orvel Rack", version, manyLessons (2));
    panel.setSize (360, 600);
    // The points below are written for exactly this area, so the test stops here if it moves.
    ASSERT_EQ (panel.getCloseArea(), juce::Rectangle<int> (320, 14, 28, 28));
    int closes = 0;
    panel.onClose = [&] { ++closes; };

    struct Case { juce::Point<float> at; bool inside; };
    const Case cases[] = { { { 320.0f, 14.0f }, true }, { { 347.0f, 41.0f }, true }, { { 334.0f, 28.0f }, true },
                           { { 319.0f, 20.0f }, false }, { { 348.0f, 30.0f }, false }, { { 334.0f, 42.0f }, false },
                           { { 100.0f, 300.0f }, false } };

    for (const auto& c : cases)
    {
        // Counting the difference keeps one wrong case from failing those after it.
        const auto before = closes;
        panel.mouseUp (mouseAt (panel, c.at, tarvik::test::leftButton));
        EXPECT_EQ (closes - before, c.inside ? 1 : 0) << c.at.toString();

        panel.mouseMove (mouseAt (panel, c.at, {}));
        EXPECT_EQ (panel.isCloseHot(), c.inside) << c.at.toString();
    }

    // The cross's diagonal crosses its centre: brighter while hot.
    const auto crossCentre = [&] { return renderComponent (panel).getPixelAt (334, 28); };
    panel.mouseMove (mouseAt (panel, { 330.0f, 20.0f }, {}));
    const auto hot = crossCentre();
    // Leaving the panel has to clear the hover too, since no further mouseMove arrives to do it.
    panel.mouseExit (mouseAt (panel, { 500.0f, 20.0f }, {}));
    EXPECT_FALSE (panel.isCloseHot());
    const auto cold = crossCentre();
    EXPECT_TRUE (closeColour (hot, SkinPalette::text, 30)) << hot.toDisplayString (true);
    EXPECT_TRUE (closeColour (cold, SkinPalette::textDim, 30)) << cold.toDisplayString (true);

    // Without a callback a release inside does nothing.
    panel.onClose = nullptr;
    panel.mouseUp (mouseAt (panel, { 334.0f, 28.0f }, tarvik::test::leftButton));
    // Still the three inside cases from the table; the last release added none.
    EXPECT_EQ (closes, 3);
}

} // namespace
} // namespace orvelui
