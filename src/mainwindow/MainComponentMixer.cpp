// The mixer actions the strips, insert slots and the master panel call.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

int MainComponent::getMixTarget()
{
    return mixTarget;
}

void MainComponent::showBusOutputMenu (int, juce::Component*) {}
void MainComponent::showChannelOutputMenu (int, juce::Component*) {}
void MainComponent::showChannelInputMenu (int, juce::Component*) {}


} // namespace tarvik
