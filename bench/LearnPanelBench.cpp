// The learn panel lays out every lesson's wrapped text on each wheel step and
// paints the cards in view on each repaint: both with the program's ten lessons
// in a 360 x 828 column, the size it takes in a 1440 x 900 window.

#include "mainwindow/MainComponent.h"
#include "ui/LearnPanel.h"
#include "ui/UiKit.h"

#include <benchmark/benchmark.h>

namespace
{
struct Panel
{
    Panel()
    {
        orvelui::initUiKit();
        panel = std::make_unique<orvelui::LearnPanel> ("Orvel Rack", tarvik::MainComponent::versionText,
                                                      tarvik::WindowSettings::buildLessons());
        panel->setSize (360, 828);
    }

    std::unique_ptr<orvelui::LearnPanel> panel;
};

void learnPanelWheelStep (benchmark::State& state)
{
    Panel p;
    juce::MouseWheelDetails wheel {};
    const auto event = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 100.0f, 300.0f }, {},
                                         0.0f, 0.0f, 0.0f, 0.0f, 0.0f, p.panel.get(), p.panel.get(), juce::Time(),
                                         { 100.0f, 300.0f }, juce::Time(), 1, false);
    float direction = -0.25f;

    for (auto _ : state)
    {
        // Down to the end and back up, so every step really moves the cards.
        if (p.panel->getScrollOffset() >= p.panel->getContentHeight() - p.panel->getHeight())
            direction = 0.25f;
        else if (p.panel->getScrollOffset() == 0)
            direction = -0.25f;

        wheel.deltaY = direction;
        p.panel->mouseWheelMove (event, wheel);
        benchmark::DoNotOptimize (p.panel->getScrollOffset());
    }

    state.counters["content"] = p.panel->getContentHeight();
}
BENCHMARK (learnPanelWheelStep)->Unit (benchmark::kMicrosecond);

void learnPanelPaint (benchmark::State& state)
{
    Panel p;
    juce::Image image (juce::Image::ARGB, 360, 828, true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        p.panel->paintEntireComponent (g, true);
    }
}
BENCHMARK (learnPanelPaint)->Unit (benchmark::kMillisecond);
} // namespace
