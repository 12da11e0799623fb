// The mixer actions the strips, insert slots and the master panel call.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

int MainComponent::getMixTarget()
{
    return mixTarget;
}

void MainComponent::showChannelMenu (int, juce::Component*) {}
void MainComponent::showBusMenu (int, juce::Component*) {}
void MainComponent::showVocalFocusMenu (int, juce::Component*) {}
void MainComponent::showBusOutputMenu (int, juce::Component*) {}
void MainComponent::makeStereo (int) {}
void MainComponent::showChannelOutputMenu (int, juce::Component*) {}
void MainComponent::showChannelInputMenu (int, juce::Component*) {}

void MainComponent::colourSelectedChannels (int) {}

juce::Colour MainComponent::selectionAnchorColour() const
{
    return {};
}

void MainComponent::addChannels (bool) {}
void MainComponent::showAddChannelsDialog() {}
void MainComponent::showAddBusMenu() {}
void MainComponent::showChannelCountMenu() {}

} // namespace tarvik
