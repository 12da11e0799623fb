// The channel strips' steady costs: every tick each strip takes its peaks
// and checks its focus and switches, every tenth tick it reads its chain
// into its insert rows. A quiet mixer must repaint nothing.

#include "engine/AudioEngine.h"
#include "engine/kit/FakePlugins.h"
#include "ui/UiKit.h"
#include "views/ChannelStripView.h"
#include "views/kit/FakeMixerActions.h"

#include <benchmark/benchmark.h>

namespace
{
using tarvik::ChannelStripView;

constexpr int numStrips = 128;

/** 128 channels with three fake plug-ins each, one strip per channel. */
struct Strips
{
    Strips()
    {
        engine.channelCount = numStrips;
        engine.prepare (48000.0, 256, numStrips, 8);

        for (int c = 0; c < numStrips; ++c)
        {
            for (int p = 0; p < 3; ++p)
                engine.channels[c]->chain.insertSlot (tarvik::test::makeFakeSlot (tarvik::test::FakeKind::latency, 64.0 * p), -1);

            strips.push_back (std::make_unique<ChannelStripView> (engine, c, actions));
            strips.back()->setBounds (0, 0, 100, 780);
        }
    }

    int repaints() const
    {
        int total = 0;

        for (auto& strip : strips)
            total += strip->getMeterL().getRepaintRequests() + strip->getFocusUpdates();

        return total;
    }

    tarvik::AudioEngine engine;
    tarvik::test::FakeMixerActions actions;
    std::vector<std::unique_ptr<ChannelStripView>> strips;
};

// One 33 ms tick over 128 strips with a steady signal: the peaks are taken,
// nothing is rewritten.
void pollMetersTick (benchmark::State& state)
{
    Strips mixer;

    for (auto& strip : mixer.strips)
        strip->pollMeters();

    const auto before = mixer.repaints();

    for (auto _ : state)
        for (auto& strip : mixer.strips)
            strip->pollMeters();

    state.counters["strips"] = numStrips;
    state.counters["repaints"] = (double) (mixer.repaints() - before);
}
BENCHMARK (pollMetersTick)->Unit (benchmark::kMicrosecond);

// One tenth tick over 128 strips of three plug-ins: ten rows each read the chain.
void refreshInsertsTenthTick (benchmark::State& state)
{
    Strips mixer;

    for (auto& strip : mixer.strips)
        strip->refreshInserts();

    for (auto _ : state)
        for (auto& strip : mixer.strips)
            strip->refreshInserts();

    state.counters["strips"] = numStrips;
}
BENCHMARK (refreshInsertsTenthTick)->Unit (benchmark::kMicrosecond);

// Painting one whole strip with its children, as its cached image is made.
void stripPaint (benchmark::State& state)
{
    Strips mixer;
    auto& strip = *mixer.strips.front();
    juce::Image image (juce::Image::ARGB, strip.getWidth(), strip.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        strip.paintEntireComponent (g, true);
    }
}
BENCHMARK (stripPaint)->Unit (benchmark::kMicrosecond);
} // namespace
