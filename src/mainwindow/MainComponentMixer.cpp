// The mixer actions the strips, insert slots and the master panel call.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

// Both selection tests run for every strip on every repaint: a bisection of
// the sorted set, no lock (only the message thread changes the sets).
bool MainComponent::isChannelSelected (int channel)
{
    return channelSelection.contains (channel);
}

bool MainComponent::isBusSelected (int bus)
{
    return busSelection.contains (bus);
}

int MainComponent::getMixTarget()
{
    return mixTarget;
}

void MainComponent::selectChannel (int channel, int modifierFlags)
{
    if ((modifierFlags & shiftFlag) != 0 && ! channelSelection.isEmpty())
    {
        // A range from the anchor, which stays.
        channelSelection.clear();

        for (int i = juce::jmin (selectionAnchor, channel); i <= juce::jmax (selectionAnchor, channel); ++i)
            if (i < engine.channels.size() && ! engine.channels[i]->hidden.load())
                channelSelection.add (i);
    }
    else if ((modifierFlags & commandFlag) != 0)
    {
        if (channelSelection.contains (channel) && channelSelection.size() >= 2)
            channelSelection.removeValue (channel);
        else
            channelSelection.add (channel);

        selectionAnchor = channel;
    }
    else
    {
        channelSelection.clear();
        channelSelection.add (channel);
        selectionAnchor = channel;
    }

    selectionCursor = channel;
    applyChannelSelection();
}
void MainComponent::showChannelMenu (int, juce::Component*) {}
void MainComponent::chainsChanged (int) {}
void MainComponent::channelFaderMoved (int, float) {}
void MainComponent::channelToggled (int, int, bool) {}
void MainComponent::slotClicked (int, int, juce::Component*, bool) {}
void MainComponent::toggleBypass (int, int) {}
void MainComponent::movePlugin (int, int, int, int, bool) {}
void MainComponent::showBusMenu (int, juce::Component*) {}
void MainComponent::showVocalFocusMenu (int, juce::Component*) {}
void MainComponent::showBusOutputMenu (int, juce::Component*) {}
void MainComponent::selectBus (int, int) {}
void MainComponent::busFaderMoved (int, float) {}
void MainComponent::busToggled (int, int) {}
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
