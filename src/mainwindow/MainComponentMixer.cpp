// The mixer actions the strips, insert slots and the master panel call.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

int MainComponent::getMixTarget()
{
    return mixTarget;
}

void MainComponent::showChannelMenu (int channel, juce::Component* anchor)
{
    channelCommands->showChannelMenu (channel, anchor);
}

void MainComponent::showVocalFocusMenu (int channel, juce::Component* anchor)
{
    channelCommands->showVocalFocusMenu (channel, anchor);
}

void MainComponent::showBusMenu (int bus, juce::Component* anchor)
{
    busCommands->showBusMenu (bus, anchor);
}

void MainComponent::makeStereo (int channel)
{
    channelCommands->makeStereo (channel);
}



} // namespace tarvik
