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
    shown.modeBand = shown.banner = shown.learnPanel = true;
    const auto layout = MainLayout::compute (1000, 720, shown);

    EXPECT_EQ (layout.modeBand, juce::Rectangle<int> (0, 72, 1000, 30));
    EXPECT_EQ (layout.banner, juce::Rectangle<int> (24, 72 + 30 + 12, 1000 - 48, 46));
    EXPECT_EQ (layout.volunteer.getY(), 72 + 30 + 58);
    EXPECT_LE (layout.learnPanel.getWidth(), 333);
    EXPECT_GT (layout.master.getWidth(), 0);
    EXPECT_GT (layout.stripPanel.getHeight(), 0);
    EXPECT_GT (layout.stripPanel.getWidth(), 0);
}
} // namespace
} // namespace tarvik
