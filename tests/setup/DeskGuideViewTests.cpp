// The "Desk setup" checklist: its ticks, its layout at any width and its look.
#include "setup/DeskGuideView.h"
#include "support/TestSupport.h"
#include "ui/Skins.h"
#include "ui/Theme.h"
#include "ui/UiKit.h"
#include "views/TarvikLookAndFeel.h"
#include "views/ViewTestHelpers.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
constexpr int bodyWidth = 600;

// Makes the program's look and feel JUCE's default, so that the views built in the tests take
// their fonts and drawing from it.
struct DeskGuideViewTest : testing::Test
{
    DeskGuideViewTest()
    {
        orvelui::initUiKit();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    }

    // This runs before the member lookAndFeel is destroyed. JUCE asserts when a look and feel goes
    // while it is still the default.
    ~DeskGuideViewTest() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    static juce::Point<float> middleOf (juce::Rectangle<float> box) { return box.getCentre(); }

    static std::vector<bool> ticks (const DeskGuideView::Body& body)
    {
        std::vector<bool> t;
        for (int i = 0; i < body.countSteps(); ++i)
            t.push_back (body.isTicked (i));
        return t;
    }

    TarvikLookAndFeel lookAndFeel;
};

/** A guide of many long steps, more than the window can show at once. */
DeskGuide longGuide()
{
    auto guide = makeGeneralGuide ("Long desk");
    for (int i = 0; i < 30; ++i)
        guide.steps.push_back ({ "Step " + juce::String (i), "Patch the channel to the output with the same number, then check it." });
    return guide;
}

TEST_F (DeskGuideViewTest, aStepClickedTicksAndAClickAgainUnticksIt)
{
    const auto guide = makeGeneralGuide ("Desk");
    DeskGuideView::Body body (guide, "Orvel Rack's side is done.");
    body.layOut (bodyWidth);
    ASSERT_EQ (body.countSteps(), 5);

    test::clickAt (body, middleOf (body.getStepBox (2)));
    EXPECT_EQ (ticks (body), (std::vector<bool> { false, false, true, false, false }));
    test::clickAt (body, body.getStepBox (2).getTopLeft() + juce::Point<float> (1.0f, 1.0f));
    EXPECT_EQ (ticks (body), std::vector<bool> (5, false)) << "the whole box is the step, its corner too";
}

TEST_F (DeskGuideViewTest, clicksOutsideTheStepsChangeNothing)
{
    const auto guide = makeGeneralGuide ("Desk");
    DeskGuideView::Body body (guide, "Orvel Rack's side is done.");
    body.layOut (bodyWidth);
    const auto note = body.getNoteBox(), closing = body.getClosingBox(), first = body.getStepBox (0);

    EXPECT_FLOAT_EQ (first.getY(), note.getBottom() + 18.0f);

    // The second place is 9 pixels under the note, the middle of the 18 pixel gap checked above.
    // The last, at x = 10, lies left of the step's box.
    for (const auto& [what, where] : { std::pair { "the note box", middleOf (note) },
                                       std::pair { "the gap under the note", juce::Point<float> (note.getCentreX(), note.getBottom() + 9.0f) },
                                       std::pair { "the closing box", middleOf (closing) },
                                       std::pair { "the margin beside a step", juce::Point<float> (10.0f, first.getCentreY()) } })
    {
        test::clickAt (body, where);
        EXPECT_EQ (ticks (body), std::vector<bool> (5, false)) << what;
    }
}

TEST_F (DeskGuideViewTest, anEmptyNoteLeavesABoxTwentyHighAndNarrowingRewrapsAndGrows)
{
    const auto guide = makeGeneralGuide ("Desk");
    DeskGuideView::Body empty (guide, {});
    empty.layOut (bodyWidth);
    EXPECT_FLOAT_EQ (empty.getNoteBox().getHeight(), 20.0f);
    EXPECT_FLOAT_EQ (empty.getNoteBox().getWidth(), bodyWidth - 48.0f);

    DeskGuideView::Body body (guide, "Orvel Rack's side is done: channel N comes in on input N and goes back on output N (1 to 32), "
                                     "before the fader, with its plugins. Only the desk is left.");
    const auto wide = body.layOut (bodyWidth);
    // Read now, as the next layOut() replaces these boxes.
    const auto wideStep = body.getStepBox (1).getHeight(), wideNote = body.getNoteBox().getHeight();
    const auto narrow = body.layOut (300);

    // layOut() returns the height it has given the body. The body ends 24 pixels below the closing
    // box, rounded up so that no part of a pixel is cut off.
    EXPECT_EQ (body.getHeight(), narrow);
    EXPECT_EQ (body.getWidth(), 300);
    EXPECT_GT (narrow, wide);
    EXPECT_GT (body.getStepBox (1).getHeight(), wideStep);
    EXPECT_GT (body.getNoteBox().getHeight(), wideNote);
    EXPECT_EQ ((int) std::ceil (body.getClosingBox().getBottom() + 24.0f), narrow);
}

TEST_F (DeskGuideViewTest, manyStepsScrollWhileTheHeaderAndTheFooterStay)
{
    DeskGuideView view (longGuide(), "A note");
    ASSERT_EQ (view.getBounds(), juce::Rectangle<int> (0, 0, 620, 680));
    auto& viewport = view.getViewport();
    const auto done = view.getDoneButton().getBounds();

    // The header's 104 and the footer's 64 make the 168, which leaves 512 for the steps. Done is
    // 36 high in the footer's 64, so 14 stay free above and below it, and its right edge is 24
    // from the window's.
    EXPECT_EQ (viewport.getBounds(), juce::Rectangle<int> (0, 104, 620, 680 - 168));
    EXPECT_EQ (done, juce::Rectangle<int> (620 - 24 - 110, 680 - 64 + 14, 110, 36));
    // The vertical bar takes its width off the body, so nothing is left to scroll sideways.
    EXPECT_EQ (view.getBody().getWidth(), 620 - viewport.getScrollBarThickness());
    ASSERT_GT (view.getBody().getHeight(), viewport.getHeight());
    EXPECT_TRUE (viewport.getVerticalScrollBar().isVisible());
    EXPECT_FALSE (viewport.getHorizontalScrollBar().isVisible());

    viewport.setViewPosition (0, 900);
    // The position is kept as asked, which needs a body of at least 900 + 512 = 1412 pixels; a
    // shorter one would stop earlier.
    EXPECT_EQ (viewport.getViewPositionY(), 900);
    EXPECT_EQ (view.getBody().getY(), -900);
    EXPECT_EQ (viewport.getBounds(), juce::Rectangle<int> (0, 104, 620, 680 - 168));
    EXPECT_EQ (view.getDoneButton().getBounds(), done);
    EXPECT_TRUE ((bool) view.getDoneButton().getProperties()["primary"]);
}

TEST_F (DeskGuideViewTest, aNarrowWindowKeepsDoneInsideTheFooter)
{
    DeskGuideView view (makeGeneralGuide ("Desk"), "A note");
    auto called = 0;
    view.onDone = [&] { ++called; };

    // 158 is 110 + 48, the narrowest window that can hold the whole button with its margins. At
    // 100 at most 52 are left for it, and at 40 nothing: 40 - 48 is below zero, so the limit is
    // held at 0.
    for (const auto width : { 620, 158, 100, 40 })
    {
        view.setSize (width, 400);
        const auto footer = juce::Rectangle<int> (0, 400 - 64, width, 64);
        const auto done = view.getDoneButton().getBounds();
        EXPECT_TRUE (footer.contains (done)) << width;
        EXPECT_LE (done.getWidth(), juce::jmax (0, width - 48)) << width;
        EXPECT_EQ (done.getRight(), width - 24) << width;
    }

    // The last width in the loop, 40, leaves the button with no width, so the window goes back to
    // its full size before the click.
    view.setSize (620, 680);
    ASSERT_TRUE (test::clickAndWait (view.getDoneButton()));
    EXPECT_EQ (called, 1);
}

/** How many pixels of the area are within tolerance of the colour. */
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 12)
{
    int count = 0;
    // Clipping keeps getPixelAt() inside the image; an area wholly outside it counts 0.
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Red, green and blue each have to be within the tolerance, both ends included; alpha
            // is not looked at.
            if (std::abs (p.getRed() - colour.getRed()) <= tolerance && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (p.getBlue() - colour.getBlue()) <= tolerance)
                ++count;
        }

    return count;
}

TEST_F (DeskGuideViewTest, anX32GuideShowsATickedStepInTheAccentWithItsTick)
{
    InterfaceInfo x32;
    x32.kind = InterfaceKind::desk;
    x32.brand = "Behringer";
    x32.model = "X32";
    DeskGuideView view (getDeskGuide (x32), "Orvel Rack's side is done: channel N comes in on input N and goes back on output N (1 to 32), "
                                            "before the fader, with its plugins. Only the desk is left.");
    // Stops here if the lookup gave another guide, as the rest would then check the wrong picture.
    ASSERT_EQ (view.getGuide().id, "X32");
    auto& body = view.getBody();
    test::clickAt (body, middleOf (body.getStepBox (1)));
    ASSERT_TRUE (body.isTicked (1));

    const auto image = test::renderComponent (view);
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 620, 680));

    const auto keep = test::buildFolder().getChildFile ("setup-desk-guide");
    keep.createDirectory();
    const auto file = keep.getChildFile ("x32-guide.png");
    file.deleteFile();
    {
        // The inner block closes the stream, so the picture is complete before the checks and can
        // be looked at when one of them fails.
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    }

    // The circles in the window: the body starts under the 104 px header.
    const auto circleOf = [&] (int step) {
        // getStepBox() answers in the body's coordinates. The viewport starts at x = 0 and y = 104
        // and is not scrolled, so 104 is added to y and nothing to x. The circle is 28 across and
        // starts 2 below the box's top.
        const auto box = body.getStepBox (step);
        return juce::Rectangle<float> (box.getX(), box.getY() + 2.0f + 104.0f, 28.0f, 28.0f).toNearestInt();
    };
    const auto ticked = circleOf (1), plain = circleOf (0);
    const auto tickArea = juce::Rectangle<int> (ticked.getX() + 8, ticked.getY() + 9, 13, 10);

    // A circle 28 across covers about 616 of the 784 pixels of its square, so 250 leaves plenty of
    // room for the tick and the soft edge.
    EXPECT_GT (pixelsNear (image, ticked, Theme::accent), 250) << "the ticked circle is filled with the accent";
    EXPECT_GT (pixelsNear (image, tickArea, Theme::onAccent, 40), 10) << "with its tick across it";
    EXPECT_EQ (pixelsNear (image, plain, Theme::accent), 0) << "an unticked step stays plain";
    EXPECT_GT (pixelsNear (image, plain, Theme::raised, 4), 250);

    const auto line = Theme::panel.overlaidWith (Theme::outline);
    // Row 103 is the last of the header, and row 680 - 64 = 616 is the first of the footer. More
    // than 600 of the 620 pixels means that the line runs across nearly the whole window.
    EXPECT_GT (pixelsNear (image, { 0, 103, 620, 1 }, line, 4), 600) << "the header's line";
    EXPECT_GT (pixelsNear (image, { 0, 680 - 64, 620, 1 }, line, 4), 600) << "the footer's line";
    EXPECT_GT (pixelsNear (image, view.getDoneButton().getBounds().reduced (6), Theme::accent, 30), 100) << "Done is the accent button";
}
} // namespace
} // namespace tarvik

namespace tarvik
{
namespace
{
TEST_F (DeskGuideViewTest, aSkinChangeRedrawsTheTextsInTheNewSkinsColours)
{
    DeskGuideView view (makeGeneralGuide ("Desk"), "A note");
    // Going 46 to the right gets past the circle, which is 28 wide, and 104 down turns the body's
    // coordinates into the window's.
    const auto titleArea = [&] {
        const auto box = view.getBody().getStepBox (0);
        return juce::Rectangle<float> (box.getX() + 46.0f, box.getY() + 104.0f, 200.0f, 18.0f).toNearestInt();
    };

    orvelui::applySkin (1, lookAndFeel, { &view });
    const auto bright = test::renderComponent (view);
    // Theme::text changes with the skin, so the Bright colour is copied before the Dark skin is
    // put back. The picture above is rendered before that for the same reason.
    const auto brightText = Theme::text;
    orvelui::applySkin (0, lookAndFeel, { &view });

    EXPECT_GT (pixelsNear (bright, titleArea(), brightText, 30), 20) << "the step titles in the Bright skin's text colour";
    EXPECT_GT (pixelsNear (test::renderComponent (view), titleArea(), Theme::text, 30), 20) << "and back in the Dark skin's";
}
} // namespace
} // namespace tarvik
