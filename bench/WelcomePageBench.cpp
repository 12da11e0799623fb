// The welcome page is painted 20 times a second while it moves: a frame must
// stay well under 16 ms at the window's usual 1440 by 900, during the
// entrance (backdrop recomposed every frame) and at rest (cached backdrop).
// Painted off screen into an image, as the window's software renderer does.

#include "setup/WelcomeView.h"
#include "ui/UiKit.h"
#include "views/TarvikLookAndFeel.h"

#include <benchmark/benchmark.h>

namespace
{
struct Page
{
    Page()
    {
        orvelui::initUiKit();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        view = std::make_unique<tarvik::WelcomeView> (
            tarvik::WelcomeView::Clock { [this] { return monotonic; }, [] { return juce::Time::currentTimeMillis(); } });
        view->setSize (1440, 900);
        view->setVersionText ("0.28.0");

        tarvik::WelcomeView::AudioStatus status;
        status.deviceKeys = { "ALSA|Studio 18" };
        status.deviceNames = { "Studio 18" };
        status.currentDeviceKey = "ALSA|Studio 18";
        status.sampleRates = { 44100.0, 48000.0 };
        status.currentSampleRate = 48000.0;
        status.bufferSizes = { 64, 128, 256 };
        status.currentBufferSize = 128;
        status.latencyMs = 3.2;
        view->setAudioStatus (status);

        tarvik::WelcomeView::LastSession last;
        last.available = true;
        last.title = "Your last mix";
        last.channelCount = 24;
        last.sceneCount = 5;
        view->setLastSession (last);
        view->setUserName ("Sam");

        for (int i = 0; i < 32; ++i)
            levels[(size_t) i] = (float) (i % 7) * 0.12f;
    }

    ~Page()
    {
        view.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    void paintFrame()
    {
        view->setInputLevels (levels.data(), (int) levels.size());
        juce::Graphics g (image);
        view->paintEntireComponent (g, false);
    }

    double monotonic = 1000000.0;
    tarvik::TarvikLookAndFeel lookAndFeel;
    std::unique_ptr<tarvik::WelcomeView> view;
    std::array<float, 32> levels {};
    juce::Image image { juce::Image::ARGB, 1440, 900, true };
};

// Each frame 50 ms later, the entrance replayed every second: the backdrop's
// clock moves, so its half-size composite is redrawn every frame.
void welcomePageDuringEntrance (benchmark::State& state)
{
    Page page;
    page.view->setVisible (true);
    double shownAt = page.monotonic;

    for (auto _ : state)
    {
        page.monotonic += 50.0;

        if (page.monotonic - shownAt > 1000.0)
        {
            page.view->setVisible (false);
            page.view->setVisible (true);
            shownAt = page.monotonic;
        }

        page.view->stepMotion();
        page.paintFrame();
    }

    state.counters["composites"] = (double) page.view->getBackdropCompositions();
}
BENCHMARK (welcomePageDuringEntrance)->Unit (benchmark::kMillisecond)->MinTime (2.0);

// Entrance over, clock still: the cached composite is drawn as it is.
void welcomePageAtRest (benchmark::State& state)
{
    Page page;
    page.view->setVisible (true);
    page.monotonic += 2000.0;
    page.view->stepMotion();
    page.view->applyEntrance();

    for (auto _ : state)
        page.paintFrame();

    state.counters["composites"] = (double) page.view->getBackdropCompositions();
}
BENCHMARK (welcomePageAtRest)->Unit (benchmark::kMillisecond)->MinTime (2.0);

// The backdrop alone, with its clock still and moving by one timer step a frame.
void welcomeBackdrop (benchmark::State& state)
{
    tarvik::WelcomeBackdrop backdrop;
    juce::Image image (juce::Image::ARGB, 1440, 900, true);
    const auto step = state.range (0) != 0 ? 0.05 : 0.0;
    double t = 4.0;

    for (auto _ : state)
    {
        juce::Graphics g (image);
        t += step;
        backdrop.paint (g, 1440, 900, t);
    }

    state.counters["composites"] = (double) backdrop.getCompositeCount();
}
BENCHMARK (welcomeBackdrop)->ArgName ("moving")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
} // namespace
