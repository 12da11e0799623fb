// The mixer views' steady costs: every tenth tick of the main window
// refreshes every insert row of every strip, and every tick hands every
// meter its level. An idle mixer must neither repaint nor allocate much.

#include "engine/chains/PluginChain.h"
#include "engine/kit/FakePlugins.h"
#include "ui/UiKit.h"
#include "views/InsertSlotView.h"
#include "views/LevelLaws.h"
#include "views/MeterBar.h"
#include "views/TopBar.h"

#include <benchmark/benchmark.h>

namespace
{
using tarvik::InsertSlotView;

constexpr int numStrips = 128;
constexpr int rowsPerStrip = 10;

/** 128 chains of three fake plug-ins and ten rows each, shown in 8 rows. */
struct Mixer
{
    Mixer()
    {
        for (int c = 0; c < numStrips; ++c)
        {
            chains.push_back (std::make_unique<tarvik::PluginChain> (2));
            chains.back()->prepare (48000.0, 256);

            for (int p = 0; p < 3; ++p)
                chains.back()->insertSlot (tarvik::test::makeFakeSlot (tarvik::test::FakeKind::latency, 64.0 * p), -1);

            for (int r = 0; r < rowsPerStrip; ++r)
            {
                rows.push_back (std::make_unique<InsertSlotView> (c, r, nullptr));
                rows.back()->shownSlots = 8;
                rows.back()->setSize (140, 24);
            }
        }
    }

    void refreshAll()
    {
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i]->refresh (*chains[i / rowsPerStrip], 48000.0);
    }

    int repaints() const
    {
        int total = 0;

        for (auto& row : rows)
            total += row->getRepaintRequests();

        return total;
    }

    std::vector<std::unique_ptr<tarvik::PluginChain>> chains;
    std::vector<std::unique_ptr<InsertSlotView>> rows;
};

// One tenth tick of an idle mixer: 1280 rows read their slots, nothing changed.
void insertRowsRefreshIdle (benchmark::State& state)
{
    Mixer mixer;
    mixer.refreshAll();
    const auto before = mixer.repaints();

    for (auto _ : state)
        mixer.refreshAll();

    state.counters["rows"] = (double) mixer.rows.size();
    state.counters["repaints"] = (double) (mixer.repaints() - before);
    state.counters["perRow_ns"] = benchmark::Counter ((double) mixer.rows.size(),
                                                      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK (insertRowsRefreshIdle)->Unit (benchmark::kMicrosecond);

// Two meters per strip, each given a steady level: no repaint after the first.
void metersSteadyLevel (benchmark::State& state)
{
    std::vector<std::unique_ptr<tarvik::MeterBar>> meters;

    for (int i = 0; i < 2 * numStrips; ++i)
    {
        meters.push_back (std::make_unique<tarvik::MeterBar>());
        meters.back()->setSize (6, 240);
        meters.back()->setLevel (0.25f);
    }

    const auto repaints = [&meters]
    {
        int total = 0;

        for (auto& meter : meters)
            total += meter->getRepaintRequests();

        return total;
    };

    const auto before = repaints();

    for (auto _ : state)
        for (auto& meter : meters)
            meter->setLevel (0.25f);

    state.counters["meters"] = (double) meters.size();
    state.counters["repaints"] = (double) (repaints() - before);
}
BENCHMARK (metersSteadyLevel)->Unit (benchmark::kMicrosecond);

// Painting one full meter: the gradient, 80 separators and the peak line.
void meterPaint (benchmark::State& state)
{
    tarvik::MeterBar meter;
    meter.setSize (6, 240);
    meter.setLevel (1.0f);
    juce::Image image (juce::Image::ARGB, 6, 240, true);
    juce::Graphics g (image);

    for (auto _ : state)
        meter.paint (g);
}
BENCHMARK (meterPaint)->Unit (benchmark::kMicrosecond);

// The level text every readout shows, 30 times a second per strip.
void levelText (benchmark::State& state)
{
    float dB = -60.0f;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (tarvik::dbText (dB));
        dB = dB > 10.0f ? -60.0f : dB + 0.37f;
    }
}
BENCHMARK (levelText);

tarvik::TopBar::Status showStatus()
{
    tarvik::TopBar::Status status;
    status.sessionName = "Sunday service";
    status.elapsed = "01:02:03";
    status.cpuLoad = 0.31;
    status.latencyMs = 5.3;
    status.deviceName = "Dummy";
    status.routingText = "Mixed in Orvel Rack";
    return status;
}

// The whole top bar at 1440 px, its buttons included: a repaint after a
// change of the session or the device.
void topBarPaint (benchmark::State& state)
{
    tarvik::TopBar bar;
    bar.setSize (1440, 72);
    bar.setStatus (showStatus());
    juce::Image image (juce::Image::ARGB, 1440, 72, true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        bar.paintEntireComponent (g, true);
    }
}
BENCHMARK (topBarPaint)->Unit (benchmark::kMicrosecond);

// The tenth-tick status push with a load that only drifts: no repaint.
void topBarSteadyStatus (benchmark::State& state)
{
    tarvik::TopBar bar;
    bar.setSize (1440, 72);
    auto status = showStatus();
    bar.setStatus (status);
    const auto before = bar.getRepaintRequests();
    double drift = 0.001;

    for (auto _ : state)
    {
        status.cpuLoad = 0.31 + drift;
        drift = -drift;
        bar.setStatus (status);
    }

    state.counters["repaints"] = (double) (bar.getRepaintRequests() - before);
}
BENCHMARK (topBarSteadyStatus);
} // namespace
