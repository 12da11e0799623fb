// The main window's Audio I/O page: one dialog at a time, its tab switched
// by a second request, and the page's requests reaching the window's
// channel and mix commands.
#include "engine/AudioEngine.h"
#include "mainwindow/kit/MainComponentKit.h"
#include "mainwindow/kit/UsageCounts.h"
#include "setup/AudioIOGrid.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
// Opens the Audio I/O page through the main window and calls the page's own callbacks, then looks
// at both ends: the engine's channels and buses, and the rows the page's grid shows. The page, its
// dialog and the window's commands share one engine, held by the kit, so a change asked for on the
// page has to show in the engine and in the rows without reopening the page. Page windows are
// counted by title among the desktop's components, which also finds one the main window no longer
// points to.
int countPageWindows()
{
    int n = 0;

    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
            if (window->getName() == "Audio I/O setup")
                ++n;

    return n;
}

struct MainComponentAudioIO : testing::Test
{
    void SetUp() override
    {
        ORVEL_REQUIRE_DISPLAY();
        component = kit.make();
        component->setSize (1400, 900);
        component->addToDesktop (0);
        component->setVisible (true);
    }

    // The component is destroyed while the kit and the usage counts still live, then the short
    // pump lets messages already posted run before those go too.
    void TearDown() override
    {
        component.reset();
        test::pumpFor (20);
    }

    test::ScopedUsageCounts usage;
    test::MainComponentKit kit { 12, 8 };
    std::unique_ptr<MainComponent> component;
};

TEST_F (MainComponentAudioIO, aSecondRequestSwitchesTheOpenPagesTabAndOpensNoSecondWindow)
{
    component->routing().showAudioIOPage (0);
    // A SafePointer turns null when the dialog is deleted, so the test can watch it close further
    // down; a plain pointer would be left dangling.
    juce::Component::SafePointer<juce::DialogWindow> dialog (component->routing().getAudioIODialog());
    ASSERT_NE (dialog, nullptr);
    auto* page = component->routing().getAudioIOPanel();
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (dialog->getContentComponent(), page);
    EXPECT_EQ (page->getTab(), 0);
    EXPECT_EQ (usage.count ("page_audio_io"), 1);
    EXPECT_TRUE (dialog->isResizable());
    EXPECT_TRUE (dialog->isUsingNativeTitleBar());
    ASSERT_NE (dialog->getConstrainer(), nullptr);
    EXPECT_EQ (dialog->getConstrainer()->getMinimumWidth(), 860);
    EXPECT_EQ (dialog->getConstrainer()->getMinimumHeight(), 420);
    EXPECT_EQ (dialog->getConstrainer()->getMaximumWidth(), 2400);
    EXPECT_EQ (dialog->getConstrainer()->getMaximumHeight(), 1600);

    // The second request keeps the same dialog and the same panel and only changes the tab. The
    // usage count still rises to 2, since it counts requests and not windows.
    component->routing().showAudioIOPage (1);
    EXPECT_EQ (component->routing().getAudioIODialog(), dialog.getComponent());
    EXPECT_EQ (component->routing().getAudioIOPanel(), page);
    EXPECT_EQ (page->getTab(), 1);
    EXPECT_EQ (countPageWindows(), 1);
    EXPECT_EQ (usage.count ("page_audio_io"), 2);

    ASSERT_TRUE (page->onDone);
    page->onDone();
    // The result of the wait is not used; the check on the next line reports a dialog that stayed.
    test::pumpUntil ([&] { return dialog == nullptr; }, 2000);
    EXPECT_EQ (dialog, nullptr);
    EXPECT_EQ (component->routing().getAudioIOPanel(), nullptr);

    component->routing().showAudioIOPage (1);
    EXPECT_NE (component->routing().getAudioIOPanel(), nullptr) << "it opens again once closed";
    EXPECT_EQ (countPageWindows(), 1);
}

TEST_F (MainComponentAudioIO, mixesAddedAndRemovedFromThePageShowOnItAtOnce)
{
    component->routing().showAudioIOPage (1);
    auto* page = component->routing().getAudioIOPanel();
    ASSERT_NE (page, nullptr);

    // The argument is the mix's width: false gives the mono bus 0, true the stereo bus 1. A new
    // mix has no output yet, which is -1 on both sides.
    page->onAddMix (false);
    page->onAddMix (true);
    auto& wedge = *kit.engine.buses[0];
    EXPECT_TRUE (wedge.inUse.load());
    EXPECT_EQ (wedge.name, "Wedge 1");
    EXPECT_FALSE (wedge.stereo.load());
    EXPECT_TRUE (wedge.preFader.load());
    EXPECT_EQ (wedge.outLeft.load(), -1);
    EXPECT_EQ (wedge.outRight.load(), -1);
    EXPECT_EQ (kit.engine.buses[1]->name, "Mix 2") << "named by the bus's number";
    EXPECT_EQ (usage.count ("bus_add"), 2);

    // Counts the rows afresh at each call, so it sees what the grid holds after each command.
    const auto busRows = [&] {
        int n = 0;
        for (const auto& row : page->getGrid().getRows())
            n += row.kind == AudioIOPanel::Grid::busRow ? 1 : 0;
        return n;
    };
    EXPECT_EQ (busRows(), 2);

    page->onRemoveMix (0);
    EXPECT_FALSE (kit.engine.buses[0]->inUse.load());
    EXPECT_EQ (busRows(), 1);

    // Bus 1 is still in use, so 7 of the 8 are free. The loop asks for 8 more: seven fill the
    // buses and the last one brings up the message.
    for (int b = 0; b < engine::numBuses; ++b)
        page->onAddMix (true);

    ASSERT_FALSE (kit.dialogs->shown.empty());
    EXPECT_EQ (kit.dialogs->shown.back().title, "No more mixes");
    EXPECT_EQ (busRows(), engine::numBuses);
    EXPECT_EQ (kit.dialogs->shown.back().text, "Orvel Rack has room for 8 mixes and groups.");
}

TEST_F (MainComponentAudioIO, channelsAddedFromThePageShowOnItAtOnce)
{
    component->routing().showAudioIOPage (0);
    auto* page = component->routing().getAudioIOPanel();
    ASSERT_NE (page, nullptr);
    const auto channelRows = [&] {
        int n = 0;
        for (const auto& row : page->getGrid().getRows())
            n += row.kind == AudioIOPanel::Grid::channelRow ? 1 : 0;
        return n;
    };
    ASSERT_EQ (channelRows(), 12);

    page->onAddChannel (true);
    // The 12 channels become 14 because a stereo channel takes two, here indices 12 and 13, while
    // the page adds one row for the pair.
    EXPECT_EQ (kit.engine.channelsInUse.load(), 14);
    EXPECT_TRUE (kit.engine.channels[12]->stereo.load());
    EXPECT_EQ (channelRows(), 13) << "a pair is one row";
    EXPECT_TRUE (page->getStatusText().startsWith ("13 channels")) << page->getStatusText();
}

TEST_F (MainComponentAudioIO, aChannelPatchedOntoAMixsOutputWinsAndTheWindowSaysSo)
{
    auto& mix = *kit.engine.buses[0];
    // A mono mix on output index 5, with -1 for the right side it does not use.
    mix.inUse = true;
    mix.name = "Wedge 1";
    mix.stereo = false;
    mix.outLeft = 5;
    mix.outRight = -1;
    component->routing().showAudioIOPage (1);
    auto* page = component->routing().getAudioIOPanel();
    ASSERT_NE (page, nullptr);
    auto& grid = page->getGrid();

    // Adds up the heights of the rows above channel index 3. The loop stops before adding that
    // row's own height, so top is its upper edge.
    int top = 0;
    for (const auto& row : grid.getRows())
    {
        if (row.kind == AudioIOPanel::Grid::channelRow && row.index == 3)
            break;
        top += AudioIOPanel::Grid::heightOf (row);
    }

    kit.engine.channels[3]->outWidth = 1;
    // Columns start at x = 0 and are of one width, so five widths plus 10 pixels lands inside
    // column 5, which is output index 5.
    grid.clickCell (5 * AudioIOPanel::Grid::columnWidth + 10, top + 10);
    EXPECT_EQ (kit.engine.channels[3]->directOut.load(), 5);
    // The output the mix had now belongs to the channel, so the mix is left with none instead of
    // both playing into it.
    EXPECT_EQ (mix.outLeft.load(), -1) << "the mix gave way";
    EXPECT_EQ (component->views().banner.getHeadline(), "A mix gave way to a channel");
}

} // namespace
} // namespace tarvik
