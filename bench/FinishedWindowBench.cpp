// A full redraw of the finished window at its default size: 32 channel
// strips, 8 buses, the master panel, the top bar with its scene bar and the
// user-key bar, meters moving between frames. Goal: well under 16 ms, so a
// whole-window repaint fits in one frame of a 60 Hz display.

#include "mainwindow/kit/MainComponentKit.h"
#include "ui/UiKit.h"

#include <benchmark/benchmark.h>

namespace
{
using tarvik::MainComponent;

constexpr int numChannels = 32;
constexpr int numBuses = 8;

struct FinishedWindow
{
    FinishedWindow()
    {
        kit.engine.mixer().setChannelCount (numChannels);

        for (int b = 0; b < numBuses; ++b)
            kit.engine.mixer().addBus ("Mix " + juce::String (b + 1), b % 2 == 0, false);

        kit.engine.sceneManager->readFrom (juce::ValueTree::fromXml (
            "<Scenes current=\"0\"><Scene name=\"Walk in\" fade=\"0\" plugins=\"1\"/>"
            "<Scene name=\"Opener\" fade=\"2\" plugins=\"1\"/><Scene name=\"Speech\" fade=\"0\" plugins=\"1\"/></Scenes>"));
        kit.engine.userKeys.readFrom (juce::ValueTree::fromXml (
            "<UserKeys><Key index=\"0\" name=\"Talk\" kind=\"mute\" channels=\"0\" colour=\"ffe0503c\"/>"
            "<Key index=\"1\" name=\"Band\" kind=\"mute\" channels=\"1 2 3\" colour=\"ff3cb4e0\"/></UserKeys>"));

        component = kit.make();
        component->heartbeat().setHeartbeatRunning (false);
        component->setSize (MainComponent::defaultWidth, MainComponent::defaultHeight);
        component->heartbeat().heartbeat();
    }

    /** What the audio thread and one heartbeat leave between two frames. */
    void moveMeters()
    {
        level = level > 0.9f ? 0.01f : level * 1.07f;

        for (auto* channel : kit.engine.channels)
            channel->peak = channel->peakLeft = channel->peakRight = level;

        for (auto* bus : kit.engine.buses)
            bus->peakLeft = bus->peakRight = level;

        kit.engine.main.peakLeft = kit.engine.main.peakRight = level;
        component->heartbeat().heartbeat();
    }

    tarvik::test::MainComponentKit kit { numChannels, 8 };
    std::unique_ptr<MainComponent> component;
    float level = 0.01f;
};

void BM_FinishedWindowFullRedraw (benchmark::State& state)
{
    FinishedWindow window;
    juce::Image image (juce::Image::ARGB, MainComponent::defaultWidth, MainComponent::defaultHeight, true);

    for (auto _ : state)
    {
        state.PauseTiming();
        window.moveMeters();
        state.ResumeTiming();

        juce::Graphics g (image);
        window.component->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}
BENCHMARK (BM_FinishedWindowFullRedraw)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

// The same redraw with every buffered view's image dropped first, as after
// a new selection, a scene recall or a skin change. Goal: under 16 ms.
void BM_FinishedWindowRedrawWithoutCaches (benchmark::State& state)
{
    FinishedWindow window;
    juce::Image image (juce::Image::ARGB, MainComponent::defaultWidth, MainComponent::defaultHeight, true);

    for (auto _ : state)
    {
        state.PauseTiming();
        window.moveMeters();
        orvelui::dropCachedImages (*window.component);
        state.ResumeTiming();

        juce::Graphics g (image);
        window.component->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}
BENCHMARK (BM_FinishedWindowRedrawWithoutCaches)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

} // namespace
