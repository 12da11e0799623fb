// The Audio I/O page with the largest session, 128 channels on a device of
// 128 inputs and 128 outputs and eight mixes: a full paint of the page at
// its 1100 by 680 must stay well under 16 ms, the grid drawing only the
// cells inside its viewport. Painted off screen into an image, as the
// window's software renderer does.

#include "engine/AudioEngine.h"
#include "setup/AudioIOGrid.h"
#include "setup/AudioIOPanel.h"
#include "ui/UiKit.h"
#include "views/TarvikLookAndFeel.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int ports = 128;

struct Page
{
    explicit Page (int tab)
    {
        orvelui::initUiKit();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        engine.prepare (48000.0, 256, ports, ports);
        engine.mixer().setChannelCount (ports);

        for (int c = 0; c < ports; ++c)
        {
            auto& channel = *engine.channels[c];
            channel.name = "Channel " + juce::String (c + 1);
            channel.directOut = c;
            channel.peakLeft = (float) (c % 9) * 0.1f;
        }

        for (int b = 0; b < tarvik::engine::numBuses; ++b)
            engine.mixer().addBus ("Mix " + juce::String (b + 1), b % 2 == 0, true);

        page = std::make_unique<tarvik::AudioIOPanel> (engine, tab);
        page->setSize (tarvik::AudioIOPanel::defaultWidth, tarvik::AudioIOPanel::defaultHeight);
    }

    ~Page()
    {
        page.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    void paint()
    {
        juce::Graphics g (image);
        page->paintEntireComponent (g, false);
    }

    tarvik::TarvikLookAndFeel lookAndFeel;
    tarvik::AudioEngine engine;
    std::unique_ptr<tarvik::AudioIOPanel> page;
    juce::Image image { juce::Image::ARGB, tarvik::AudioIOPanel::defaultWidth, tarvik::AudioIOPanel::defaultHeight, true };
};

void audioIOPageFullPaint (benchmark::State& state)
{
    Page page ((int) state.range (0));

    for (auto _ : state)
        page.paint();
}
BENCHMARK (audioIOPageFullPaint)->ArgName ("outputs")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->MinTime (1.0);

// One meter step with every level moving: the decay and the strip's repaint request.
void audioIOPageMeterStep (benchmark::State& state)
{
    Page page (0);
    int step = 0;

    for (auto _ : state)
    {
        for (int c = 0; c < ports; ++c)
            page.engine.channels[c]->peakLeft = (float) ((c + step) % 9) * 0.1f;

        ++step;
        benchmark::DoNotOptimize (page.page->pollLevels());
    }
}
BENCHMARK (audioIOPageMeterStep)->Unit (benchmark::kMicrosecond);
} // namespace
