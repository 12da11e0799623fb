#include "mainwindow/MainComponent.h"

namespace tarvik
{

MainComponent::MainComponent (AppContext contextToUse)
    : context (std::move (contextToUse))
{
    setOpaque (true);
    setSize (defaultWidth, defaultHeight);
}

MainComponent::~MainComponent() = default;

bool MainComponent::requestHomeScreen()
{
    return false;
}

void MainComponent::autosaveSession()
{
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff15171a));
}

void MainComponent::resized()
{
}

} // namespace tarvik
