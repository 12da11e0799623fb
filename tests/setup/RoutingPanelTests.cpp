// The routing window's frame and its chips, drawn as the program draws them.
#include "RoutingTestSupport.h"
#include "setup/RoutingPanel.h"
#include "support/TestSupport.h"
#include "ui/Theme.h"
#include "views/ViewTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarvik
{
namespace
{
/** How many pixels of the area lie within tolerance of the colour. */
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int n = 0;

    // getBottom and getRight lie just outside the area, so both loops stop before them.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (orvelui::test::closeColour (image.getPixelAt (x, y), colour, tolerance))
                ++n;

    return n;
}

class RoutingPanelTest : public test::RoutingViewTest
{
protected:
    void SetUp() override
    {
        RoutingViewTest::SetUp();
        // Each test starts from twelve inputs and eight outputs, so the channels decide the
        // table's height unless a test prepares the engine again.
        prepare (12, 8);
    }
};

TEST_F (RoutingPanelTest, aChipRepaintsOnlyWhenItsTextOrFlagsChangeAndDrawsThemInTheirColours)
{
    Chip chip;
    chip.setSize (200, 30);

    chip.setState ("", false, false);
    EXPECT_EQ (chip.getStateChanges(), 0) << "the state it had from the start";

    struct Step
    {
        const char* text;
        bool warning, dimmed;
        // The running total after the step, not the changes of that step alone: a repeated state
        // leaves it where it was.
        int changes;
    };

    for (const auto& s : { Step { "In 1", false, false, 1 }, Step { "In 1", false, false, 1 },
                           Step { "In 1", true, false, 2 }, Step { "In 1", true, false, 2 },
                           Step { "In 1", true, true, 3 }, Step { "In 2", true, true, 4 } })
    {
        chip.setState (s.text, s.warning, s.dimmed);
        EXPECT_EQ (chip.getStateChanges(), s.changes) << s.text << s.warning << s.dimmed;
    }

    // Attention: amber text and an amber outline; quiet: muted text.
    struct Look
    {
        bool warning, dimmed;
        juce::Colour text;
    };

    for (const auto& look : { Look { true, false, Theme::warn }, Look { false, true, Theme::textMuted },
                              Look { false, false, Theme::text } })
    {
        chip.setState ("Nowhere (not heard)", look.warning, look.dimmed);
        const auto image = test::renderComponent (chip);
        const auto textArea = juce::Rectangle<int> (10, 4, 120, 22);
        // The wide tolerance of 40 also counts the softened edges of letters, so thin text still
        // gives more than 15 pixels.
        EXPECT_GT (countNear (image, textArea, look.text, 40), 15) << look.text.toDisplayString (true);

        // (Muted is what the edges of bright text fade through, so only the
        // bright colours are looked for where they don't belong.)
        for (const auto other : { Theme::warn, Theme::text })
            if (other != look.text)
                EXPECT_LT (countNear (image, textArea, other, 12), 3) << other.toDisplayString (true);

        // A point on the chip's top edge, away from the corners. Amber has far more red than blue,
        // which tells the warning outline from the others without naming an exact colour.
        const auto outline = image.getPixelAt (100, 0);
        EXPECT_EQ (look.warning, outline.getRed() > outline.getBlue() + 40) << outline.toDisplayString (true);
    }
}

TEST_F (RoutingPanelTest, thePanelIs1060By720WithItsTableInAScrollingViewAndDoneCallsOnDone)
{
    engine.channels[2]->toMain = false; // Nowhere (not heard)
    RoutingPanel panel (engine, actions);
    auto done = 0;
    panel.onDone = [&] { ++done; };

    EXPECT_EQ (panel.getWidth(), 1060);
    EXPECT_EQ (panel.getHeight(), 720);
    // Works out to x 916 and y 664, leaving 24 to the right of the button and 20 below it.
    EXPECT_EQ (panel.getDoneButton().getBounds(), juce::Rectangle<int> (1060 - 144, 720 - 56, 120, 36));
    EXPECT_TRUE ((bool) panel.getDoneButton().getProperties()["primary"]);
    EXPECT_EQ (panel.getViewport().getBounds(), juce::Rectangle<int> (24, 76, 1012, 720 - 18 - 40 - 76));
    EXPECT_EQ (panel.getViewport().getScrollBarThickness(), 8);
    EXPECT_FALSE (panel.getViewport().isHorizontalScrollBarShown());
    // Ten narrower than the viewport, so the scroll bar of 8 fits beside the table and no sideways
    // scrolling is needed.
    EXPECT_EQ (panel.getContent().getWidth(), 1012 - 10);
    // Twelve channel rows outnumber the eight outputs: 456 plus 42 gives 498.
    EXPECT_EQ (panel.getContent().getHeight(), 12 * 38 + 42);
    // Whole-number arithmetic: 970 * 52 / 100 gives 504, the rest being cut off.
    EXPECT_EQ (panel.getContent().getTableWidth(), (1002 - 32) * 52 / 100);

    EXPECT_TRUE (test::clickAndWait (panel.getDoneButton()));
    EXPECT_EQ (done, 1);

    // The picture, kept for a look; the chip in attention is amber.
    const auto image = test::renderComponent (panel);
    const auto shots = test::buildFolder().getChildFile ("view-shots");
    shots.createDirectory();
    juce::FileOutputStream out (shots.getChildFile ("RoutingPanel.png"));
    // A FileOutputStream opened on an existing file starts at its end. Going back to 0 and
    // truncating keeps an earlier picture from staying in front of the new one.
    out.setPosition (0);
    out.truncate();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));

    EXPECT_TRUE (orvelui::test::closeColour (image.getPixelAt (500, 10), Theme::panel));
    const auto* nowhere = panel.getContent().getDestinationChips()[2];
    // The chip's bounds are relative to the table, so the viewport's corner (24, 76) is added;
    // this holds while the view is scrolled to the top. The trimming leaves the text and cuts off
    // the outline, which is amber too and would be counted.
    const auto chipArea = nowhere->getBounds().translated (24, 76).withTrimmedLeft (8).withWidth (100).reduced (0, 6);
    EXPECT_GT (countNear (image, chipArea, Theme::warn, 40), 15) << "Nowhere (not heard) in amber";
    EXPECT_GT (countNear (image, { 24, 18, 200, 22 }, Theme::text, 40), 10) << "CHANNELS";
}

TEST_F (RoutingPanelTest, anEditMadeElsewhereShowsWithinTheRefresh)
{
    RoutingPanel panel (engine, actions);
    const auto& content = panel.getContent();
    ASSERT_EQ (content.getDestinationChips()[4]->getText(), "Main L/R");

    engine.channels[4]->toMain = false;
    juce::String error;
    ASSERT_TRUE (engine.mixer().setChannelStereo (8, true, error)) << error;
    // No rebuild is called here: the panel has to notice the edits by itself while messages run.
    // Pairing two of the twelve channels leaves eleven rows.
    EXPECT_TRUE (test::pumpUntil ([&] { return content.getRows().size() == 11; }, 2000)) << "rows rebuilt";
    // Row 4 is still channel 4, since the pair was made further down at channel 8.
    EXPECT_EQ (content.getDestinationChips()[4]->getText(), "Nowhere (not heard)");
}

TEST_F (RoutingPanelTest, aRenameARecolourOrAPairMadeElsewhereIsPaintedInTheNameColumnAtTheNextRefresh)
{
    struct Edit
    {
        const char* name;
        std::function<void (AudioEngine&)> apply;
    };

    for (const auto& edit : { Edit { "a rename", [] (AudioEngine& e) { e.channels[0]->name = "Pastor"; } },
                              Edit { "a recolour", [] (AudioEngine& e) { e.channels[2]->colour = 0xff3070ff; } },
                              Edit { "a pair", [] (AudioEngine& e) {
                                        juce::String error;
                                        e.mixer().setChannelStereo (4, true, error);
                                    } } })
    {
        // More outputs than channels: pairing leaves the table as tall as it
        // was, so only a repaint can bring its rows up to date.
        prepare (8, 16);
        RoutingPanel panel (engine, actions);
        // Painted once into its cache, as the window shows it; what is not
        // repainted stays as it was.
        panel.getContent().setBufferedToImage (true);
        test::renderComponent (panel);

        edit.apply (engine);
        panel.getContent().rebuild();
        const auto shown = test::renderComponent (panel);

        // Made after the edit, so it has no old pixels and shows what the edited panel should look
        // like.
        RoutingPanel fresh (engine, actions); // drawn through a cache too, for the same pixels
        fresh.getContent().setBufferedToImage (true);
        const auto truth = test::renderComponent (fresh);

        // The name column in window coordinates: the rows start 30 below the viewport's top, the
        // width is that of the space before the destination chips, and eight rows of 38 are
        // covered.
        const auto names = juce::Rectangle<int> (24, 76 + 30, panel.getContent().getDestinationChips()[0]->getX(), 8 * 38);
        int stale = 0;

        for (int y = names.getY(); y < names.getBottom(); ++y)
            for (int x = names.getX(); x < names.getRight(); ++x)
                if (shown.getPixelAt (x, y) != truth.getPixelAt (x, y))
                    ++stale;

        EXPECT_EQ (stale, 0) << edit.name << ": pixels of the name column still show the old rows";
    }
}

} // namespace
} // namespace tarvik
