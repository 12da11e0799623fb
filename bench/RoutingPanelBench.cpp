// The routing window's table refreshes every 400 ms while it is open, and an
// output chip's click builds the menu of every source that may go there:
// both must stay well under a 16 ms frame with 128 channels, on 128 outputs
// (every channel back on its own output) and on 16 (a small interface).

#include "engine/AudioEngine.h"
#include "routing/EngineRouting.h"
#include "setup/RoutingPanel.h"
#include "ui/UiKit.h"
#include "views/MixerActions.h"

#include <benchmark/benchmark.h>

namespace
{
/** Actions that do nothing: the table's channel chips are not clicked here. */
struct NoActions final : tarvik::MixerActions
{
    void selectChannel (int, int) override {}
    bool isChannelSelected (int) override { return false; }
    void showChannelMenu (int, juce::Component*) override {}
    void chainsChanged (int) override {}
    void channelFaderMoved (int, float) override {}
    void channelToggled (int, int, bool) override {}
    int getMixTarget() override { return -1; }
    void slotClicked (int, int, juce::Component*, bool) override {}
    void toggleBypass (int, int) override {}
    void movePlugin (int, int, int, int, bool) override {}
    void showBusMenu (int, juce::Component*) override {}
    void showVocalFocusMenu (int, juce::Component*) override {}
    void showBusOutputMenu (int, juce::Component*) override {}
    void selectBus (int, int) override {}
    bool isBusSelected (int) override { return false; }
    void busFaderMoved (int, float) override {}
    void busToggled (int, int) override {}
    void makeStereo (int) override {}
    void showChannelOutputMenu (int, juce::Component*) override {}
    void showChannelInputMenu (int, juce::Component*) override {}
};

/** 128 channels routed one to one (as far as the outputs go) with four
    buses, in a table 1000 px wide. */
struct Table
{
    explicit Table (int outputs)
    {
        orvelui::initUiKit();
        engine.prepare (48000.0, 256, 128, outputs);
        engine.mixer().setChannelCount (128);
        tarvik::autoRouteOneToOne (engine, 128, outputs);

        for (int b = 0; b < 4; ++b)
            engine.mixer().addBus ("Wedge " + juce::String (b + 1), b > 1, true);

        for (int i = 0; i < 128; ++i)
            engine.channels[i]->name = "Channel " + juce::String (i + 1);

        content = std::make_unique<tarvik::RoutingPanel::Content> (engine, actions, [] {});
        content->showMenu = [this] (juce::PopupMenu menu, juce::PopupMenu::Options, std::function<void (int)>) {
            items += menu.getNumItems();
        };
        content->setSize (1000, 100);
        content->buildChips();
    }

    tarvik::AudioEngine engine;
    NoActions actions;
    std::unique_ptr<tarvik::RoutingPanel::Content> content;
    int items = 0;
};

void routingTableRefresh (benchmark::State& state)
{
    Table table ((int) state.range (0));
    auto flip = false;

    for (auto _ : state)
    {
        // One text moves per refresh, as while a channel is being renamed.
        flip = ! flip;
        table.engine.channels[5]->name = flip ? "Lead Vox" : "Channel 6";
        table.content->rebuild();
    }
}
BENCHMARK (routingTableRefresh)->ArgName ("outputs")->Arg (128)->Arg (16)->Unit (benchmark::kMillisecond);

void routingOutputMenu (benchmark::State& state)
{
    Table table ((int) state.range (0));
    const auto output = (int) state.range (0) - 1;

    for (auto _ : state)
        table.content->showOutputMenu (output, nullptr);

    benchmark::DoNotOptimize (table.items);
}
BENCHMARK (routingOutputMenu)->ArgName ("outputs")->Arg (128)->Arg (16)->Unit (benchmark::kMillisecond);
} // namespace
