// The mixer actions the strips, insert slots and the master panel call.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

int MainComponent::getMixTarget()
{
    return views().stripArea.getMixTarget();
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

void MainComponent::slotClicked (int target, int slot, juce::Component* anchor, bool rightClick)
{
    slots().slotClicked (target, slot, anchor, rightClick);
}

void MainComponent::toggleBypass (int target, int slot)
{
    slots().toggleBypass (target, slot);
}

void MainComponent::movePlugin (int fromTarget, int fromSlot, int toTarget, int toSlot, bool copy)
{
    slots().movePlugin (fromTarget, fromSlot, toTarget, toSlot, copy);
}

juce::StringArray MainComponent::getSidechainUsers (int target)
{
    return SlotCommands::getSidechainUsers (engine, target);
}

void MainComponent::openSidechainUser (int target, int index)
{
    slots().openSidechainUser (target, index);
}

void MainComponent::showChainOverflowMenu (int target, int firstHiddenSlot, juce::Component* anchor)
{
    slots().showChainOverflowMenu (target, firstHiddenSlot, anchor);
}

void MainComponent::showSidechainPicker (int target, int slot, juce::Rectangle<int> area)
{
    pluginWindows().showSidechainPicker (target, slot, area);
}



} // namespace tarvik
