/*
 * Pins the window's geometry as numbers, without creating a window or component. Static functions
 * take sizes, counts and flags and return rectangles, row counts and visibility. MainLayout splits
 * the window, StripLayout sizes the strips inside it, and HeaderRowLayout fills the header row.
 * The cases sit on limits where a minimum, a maximum or a scroll bar takes over.
 */
#include "mainwindow/MainLayout.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
TEST (MainLayout, placesTheAlwaysShownRowsAndColumns)
{
    const auto layout = MainLayout::compute (1440, 900, {});
    EXPECT_EQ (layout.topBar, juce::Rectangle<int> (0, 0, 1440, 72));
    // The master column keeps 24 from the right edge and starts 16 below the bar: x is 1186, y is
    // 88 and the height 796. The header row ends 20 before it, which leaves a width of 1142.
    EXPECT_EQ (layout.master, juce::Rectangle<int> (1440 - 24 - 230, 72 + 16, 230, 900 - 72 - 32));
    EXPECT_EQ (layout.headerRow, juce::Rectangle<int> (24, 88, 1440 - 24 - 230 - 20 - 24, 40));
    EXPECT_EQ (layout.userKeys.getY(), 88 + 40 + 8);
    EXPECT_EQ (layout.userKeys.getHeight(), 50);
    EXPECT_EQ (layout.stripPanel.getY(), layout.userKeys.getBottom() + 10);
    EXPECT_EQ (layout.legend.getHeight(), 22);
    EXPECT_EQ (layout.legend.getY(), layout.stripPanel.getBottom() + 10);
    EXPECT_EQ (layout.viewport, layout.stripPanel.reduced (12));
    EXPECT_EQ (layout.openAudioSettings.getWidth(), 220);
    EXPECT_EQ (layout.openAudioSettings.getCentreX(), layout.stripPanel.getCentreX());
    EXPECT_EQ (layout.home, juce::Rectangle<int> (0, 0, 1440, 900));
}

TEST (MainLayout, theOptionalRowsPushTheRestDownAndTheLearnColumnStaysNarrow)
{
    MainLayout::Shown shown;
    // The volunteer flag stays off, yet its row still gets a position that can be checked.
    shown.modeBand = shown.banner = shown.learnPanel = true;
    const auto layout = MainLayout::compute (1000, 720, shown);

    EXPECT_EQ (layout.modeBand, juce::Rectangle<int> (0, 72, 1000, 30));
    EXPECT_EQ (layout.banner, juce::Rectangle<int> (24, 72 + 30 + 12, 1000 - 48, 46));
    // The banner takes 58 in all, a gap of 12 and its height of 46, so the next row starts at 160.
    EXPECT_EQ (layout.volunteer.getY(), 72 + 30 + 58);
    // A third of the 1000 pixels is the most the learn column may take from the strips.
    EXPECT_LE (layout.learnPanel.getWidth(), 333);
    EXPECT_GT (layout.master.getWidth(), 0);
    EXPECT_GT (layout.stripPanel.getHeight(), 0);
    EXPECT_GT (layout.stripPanel.getWidth(), 0);
}
TEST (StripLayout, widthsAndInsertRowsFollowTheStripsAndTheHeight)
{
    // The numbers fit a base of 112 with 106 for each of the 24 strips, and 114 more for each unit
    // of the second argument: 112 + 2544 = 2656, and 228 more is 2884.
    EXPECT_EQ (StripLayout::contentWidthFor (24, 0), 2656);
    EXPECT_EQ (StripLayout::contentWidthFor (24, 2), 2884);
    EXPECT_EQ (StripLayout::contentWidthFor (0, 0), 112);

    struct Case { int height, longestChain, rows; };

    // At 700 high a chain of 8 gets 9 rows, one free after the last insert, and an empty chain
    // still gets 6. At 500 and 617 the height holds a chain of 9 to 6 rows. At 2000 there is room,
    // but a chain of 10 gets 10 and no free row.
    for (const auto& c : { Case { 700, 8, 9 }, Case { 700, 0, 6 }, Case { 500, 9, 6 }, Case { 2000, 10, 10 },
                           Case { 800, 3, 6 }, Case { 617, 9, 6 } })
        EXPECT_EQ (StripLayout::insertRowsFor (c.height, c.longestChain), c.rows)
            << c.height << " high, chain " << c.longestChain;

    // Content wider than the viewport makes room for the scroll bar.
    EXPECT_EQ (StripLayout::compute (1000, 700, 24, 0, 0).containerHeight, 686);
    // The 2656 of content fit into 3000, so the full height stays; at 1000 wide the scroll bar
    // takes 14 of it.
    EXPECT_EQ (StripLayout::compute (3000, 700, 24, 0, 0).containerHeight, 700);
    EXPECT_EQ (StripLayout::compute (1000, 700, 0, 0, 0).containerWidth, 112);
}

TEST (HeaderRowLayout, selectorsStayWithinTheirWidthsAndTheSwatchesHideWhenCrowded)
{
    // A selector is its text plus 30, held between 80 and 160: 10 gives 80, 60 gives 90 and 400
    // gives 160.
    const auto wide = HeaderRowLayout::compute (1200, 40, { 10, 60, 400 }, 150, 12);
    ASSERT_EQ (wide.selectors.size(), 3u);
    EXPECT_EQ (wide.selectors[0], juce::Rectangle<int> (92, 4, 80, 32));
    EXPECT_EQ (wide.selectors[1], juce::Rectangle<int> (92 + 80 + 4, 4, 90, 32));
    EXPECT_EQ (wide.selectors[2].getWidth(), 160);
    EXPECT_EQ (wide.addBus, juce::Rectangle<int> (wide.selectors[2].getRight() + 6, 4, 96, 32));
    EXPECT_EQ (wide.channelCount, juce::Rectangle<int> (1200 - 128, 4, 128, 32));
    EXPECT_EQ (wide.audioIO.getRight(), 1200 - 128 - 8);
    EXPECT_EQ (wide.routingMode.getWidth(), 184);
    EXPECT_EQ (wide.swatches.getWidth(), 21 * 12 + 54);
    EXPECT_EQ (wide.swatches.getRight(), wide.routingMode.getX() - 16);
    EXPECT_FALSE (wide.swatchesVisible); // three selectors leave no room at 1200

    // One short selector puts the right edge of the bus button at 274, and the routing mode falls
    // to its minimum of 120, so the swatches fit between them.
    const auto roomy = HeaderRowLayout::compute (1600, 40, { 40 }, 10, 12);
    EXPECT_EQ (roomy.routingMode.getWidth(), 120);
    EXPECT_TRUE (roomy.swatchesVisible);
    EXPECT_GT (roomy.swatches.getX(), roomy.addBus.getRight() + 16);
}

TEST (MainLayout, theLegendHintNeedsFourHundredAndTwentyAfterTheItems)
{
    // The items end at 580, so the hint appears from a width of exactly 1000.
    EXPECT_FALSE (MainLayout::legendHasHint (580 + 419));
    EXPECT_TRUE (MainLayout::legendHasHint (580 + 420));
    EXPECT_FALSE (MainLayout::legendHasHint (300));
}

} // namespace
} // namespace tarvik
