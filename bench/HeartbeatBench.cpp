// The main window's 33 ms heartbeat on a full mixer: 128 channels with three
// plug-ins each and 8 buses, meters moving on every tick. The kinds of tick
// are measured apart: an ordinary one (meters and holds), every 10th
// (housekeeping, inserts, the status), every 30th (with the mode band) and
// the 3600th, which autosaves the whole session. Goal: an ordinary tick at
// most 2 ms, every tick but the autosave well inside 33 ms. The phone
// remote's state alone, well under 1 ms; the device check alone, next to nothing.

#include "engine/kit/FakePlugins.h"
#include "mainwindow/kit/MainComponentKit.h"
#include "ui/UiKit.h"

#include <benchmark/benchmark.h>

namespace
{
using tarvik::MainComponent;

constexpr int numChannels = 128;
constexpr int numBuses = 8;
constexpr int pluginsPerChannel = 3;

struct FullMixer
{
    FullMixer()
    {
        for (int b = 0; b < numBuses; ++b)
            kit.engine.mixer().addBus ("Mix " + juce::String (b + 1), b % 2 == 0, false);

        for (int c = 0; c < numChannels; ++c)
            for (int p = 0; p < pluginsPerChannel; ++p)
                kit.engine.channels[c]->chain.insertSlot (tarvik::test::makeFakeSlot (tarvik::test::FakeKind::gain, 1.0), -1);

        component = kit.make();
        component->heartbeat().setHeartbeatRunning (false);
    }

    /** What the audio thread leaves between two ticks. */
    void moveMeters()
    {
        level = level > 0.9f ? 0.01f : level * 1.07f;

        for (int c = 0; c < numChannels; ++c)
        {
            auto& channel = *kit.engine.channels[c];
            channel.peak = level;
            channel.peakLeft = level;
            channel.peakRight = level * 0.9f;
        }

        for (int b = 0; b < numBuses; ++b)
            kit.engine.buses[b]->peakLeft = kit.engine.buses[b]->peakRight = level;

        kit.engine.main.peakLeft = kit.engine.main.peakRight = level;
    }

    /** Runs untimed ticks until the next one is one that wanted accepts. */
    template <typename Wanted>
    void advanceTo (Wanted wanted)
    {
        while (! wanted (component->heartbeat().getTickCount() + 1))
        {
            moveMeters();
            component->heartbeat().heartbeat();
        }
    }

    tarvik::test::MainComponentKit kit { numChannels, numChannels };
    std::unique_ptr<MainComponent> component;
    float level = 0.01f;
};

FullMixer& mixer()
{
    static FullMixer instance;
    return instance;
}

template <typename Wanted>
void measureTick (benchmark::State& state, Wanted wanted)
{
    auto& m = mixer();

    for (auto _ : state)
    {
        state.PauseTiming();
        m.advanceTo (wanted);
        m.moveMeters();
        state.ResumeTiming();
        m.component->heartbeat().heartbeat();
    }
}

void ordinaryTick (benchmark::State& state)
{
    measureTick (state, [] (juce::uint32 t) { return t % 10 != 0 && t % 10 != 5 && t % 5 != 2 && t % 3 != 0; });
}
BENCHMARK (ordinaryTick)->Unit (benchmark::kMicrosecond);

void tenthTick (benchmark::State& state)
{
    measureTick (state, [] (juce::uint32 t) { return t % 10 == 0 && t % 30 != 0 && t % 3600 != 0; });
}
BENCHMARK (tenthTick)->Unit (benchmark::kMicrosecond);

void thirtiethTick (benchmark::State& state)
{
    measureTick (state, [] (juce::uint32 t) { return t % 30 == 0 && t % 3600 != 0; });
}
BENCHMARK (thirtiethTick)->Unit (benchmark::kMicrosecond);

void autosaveTick (benchmark::State& state)
{
    measureTick (state, [] (juce::uint32 t) { return t % 3600 == 0; });
}
BENCHMARK (autosaveTick)->Unit (benchmark::kMillisecond)->Iterations (5);

// The phone remote's state, built and written every third tick while the
// remote runs. Goal: well under 1 ms for 128 channels.
void remoteStatusSnapshot (benchmark::State& state)
{
    auto& m = mixer();

    for (auto _ : state)
        benchmark::DoNotOptimize (m.component->remote().buildStatusSnapshot().toJson());
}
BENCHMARK (remoteStatusSnapshot)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);

// The device check every tick runs while a device plays: it must cost next
// to nothing beside the ordinary tick (no scan while blocks flow).
void deviceCheckWhileBlocksFlow (benchmark::State& state)
{
    auto& m = mixer();
    m.kit.engine.running = true;
    m.component->devices().setCurrentDeviceKey ("ALSA|Studio 18");

    for (auto _ : state)
    {
        m.kit.engine.deviceBlocks.fetch_add (1);
        m.component->devices().getDeviceChanges().tick();
    }

    m.kit.engine.running = false;
    m.component->devices().setCurrentDeviceKey ({});
}
BENCHMARK (deviceCheckWhileBlocksFlow)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);
} // namespace
