// The channel and bus selections, and the edits a selected strip passes on
// to the other selected strips of its kind.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"
#include "views/LevelLaws.h"

namespace tarvik
{
namespace
{
constexpr float gangMinDb = -60.0f;
constexpr float gangMaxDb = 10.0f;
constexpr int scrollMargin = 8;

float gangLevel (float currentDb, float deltaDb)
{
    return juce::jlimit (gangMinDb, gangMaxDb, currentDb + deltaDb);
}
} // namespace

//==============================================================================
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

void MainComponent::selectChannel (int channel, int modifierFlags)
{
    busesSelectedLast = false;

    if ((modifierFlags & shiftFlag) != 0 && ! channelSelection.isEmpty())
    {
        // A range of indices from the anchor, which stays. The hidden half of
        // a pair inside it is selected too: mute and arm reach it, the
        // fader and solo leave it alone.
        channelSelection.clear();
        const auto last = juce::jmin (engine::numChannels - 1, juce::jmax (selectionAnchor, channel));

        for (int i = juce::jmax (0, juce::jmin (selectionAnchor, channel)); i <= last; ++i)
            channelSelection.add (i);
    }
    else if ((modifierFlags & commandFlag) != 0)
    {
        // A lone selected channel stays: the master panel always lists one.
        if (channelSelection.contains (channel) && channelSelection.size() >= 2)
        {
            channelSelection.removeValue (channel);

            // The panel lists the anchor's chain: it moves to the nearest
            // channel still selected, never stays on the one taken out.
            if (! channelSelection.contains (selectionAnchor))
                selectionAnchor = nearestSelected (channel);
        }
        else
        {
            channelSelection.add (channel);
            selectionAnchor = channel;
        }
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

int MainComponent::nearestSelected (int channel) const
{
    auto nearest = channelSelection.isEmpty() ? channel : channelSelection.getFirst();

    for (const auto c : channelSelection)
        if (std::abs (c - channel) < std::abs (nearest - channel))
            nearest = c;

    return nearest;
}

void MainComponent::selectBus (int bus, int modifierFlags)
{
    busesSelectedLast = true;

    int anchorPosition = -1, busPosition = -1;

    for (int i = 0; i < stripArea.getBusStrips().size(); ++i)
    {
        if (stripArea.getBusStrips()[i]->getBusIndex() == busSelectionAnchor)
            anchorPosition = i;

        if (stripArea.getBusStrips()[i]->getBusIndex() == bus)
            busPosition = i;
    }

    if ((modifierFlags & shiftFlag) != 0 && busSelectionAnchor >= 0 && anchorPosition >= 0 && busPosition >= 0)
    {
        busSelection.clear();

        for (int i = juce::jmin (anchorPosition, busPosition); i <= juce::jmax (anchorPosition, busPosition); ++i)
            busSelection.add (stripArea.getBusStrips()[i]->getBusIndex());
    }
    else if ((modifierFlags & commandFlag) != 0)
    {
        // Unlike channels, the bus selection may become empty.
        if (busSelection.contains (bus))
            busSelection.removeValue (bus);
        else
            busSelection.add (bus);

        busSelectionAnchor = bus;
    }
    else
    {
        busSelection.clear();
        busSelection.add (bus);
        busSelectionAnchor = bus;
    }

    refreshBusSelection();
}

std::vector<int> MainComponent::getGangedBuses (int bus) const
{
    if (! busSelection.contains (bus) || busSelection.size() < 2)
        return { bus };

    std::vector<int> buses;

    for (const auto b : busSelection)
        buses.push_back (b);

    return buses;
}

juce::Array<int> MainComponent::getStripChannels() const
{
    juce::Array<int> channels;

    for (auto* strip : stripArea.getChannelStrips())
        channels.add (strip->getChannelIndex());

    return channels;
}

void MainComponent::applyChannelSelection()
{
    // setSelected recolours the card and the meters' background, and
    // repaints, only where the state changed.
    for (auto* strip : stripArea.getChannelStrips())
        strip->setSelected (channelSelection.contains (strip->getChannelIndex()));

    // The panel lists the anchor's chain and shows how many are linked; it
    // rebuilds its list here.
    masterPanel.setSelection (selectionAnchor, channelSelection.size());
    headerRow.getSwatches().repaint();
}

void MainComponent::refreshBusSelection()
{
    for (auto* strip : stripArea.getBusStrips())
        strip->setSelected (busSelection.contains (strip->getBusIndex()));
}

void MainComponent::chainsChanged (int)
{
    sessions().noteSessionChange();
    masterPanel.refreshChainList();
}

//==============================================================================
void MainComponent::channelFaderMoved (int channel, float deltaDb)
{
    if (deltaDb == 0.0f || channelSelection.size() < 2 || ! channelSelection.contains (channel))
        return;

    const auto target = stripArea.getMixTarget();

    for (const auto other : channelSelection)
    {
        if (other == channel)
            continue;

        // A hidden partner has no strip and no fader of its own.
        auto* strip = stripArea.findChannelStrip (other);

        if (strip == nullptr)
            continue;

        auto& ch = *engine.channels[other];
        auto& level = target >= 0 && target < engine::numBuses ? ch.sends[target] : ch.faderDb;
        level.store (gangLevel (level.load(), deltaDb));
        strip->refreshMixTarget();
    }
}

void MainComponent::channelToggled (int channel, int which, bool on)
{
    if (channelSelection.size() < 2 || ! channelSelection.contains (channel))
        return;

    const auto inUse = juce::jlimit (0, engine.channels.size(), engine.channelsInUse.load());

    for (const auto other : channelSelection)
    {
        if (other == channel || other >= inUse)
            continue;

        auto& ch = *engine.channels[other];

        // A solo kept on a hidden partner would wake when the pair splits
        // and silence every other channel; the engine clears it on pairing
        // for the same reason.
        if (which == soloFlag && ch.hidden.load())
            continue;

        (which == muteFlag ? ch.mute : which == soloFlag ? ch.solo : ch.armed).store (on);

        if (auto* strip = stripArea.findChannelStrip (other))
        {
            strip->getMuteButton().setToggleState (ch.mute.load(), juce::dontSendNotification);
            strip->getSoloButton().setToggleState (ch.solo.load(), juce::dontSendNotification);
            strip->getArmButton().setToggleState (ch.armed.load(), juce::dontSendNotification);
        }
    }
}

void MainComponent::busFaderMoved (int bus, float deltaDb)
{
    if (deltaDb == 0.0f || busSelection.size() < 2 || ! busSelection.contains (bus))
        return;

    for (auto* strip : stripArea.getBusStrips())
    {
        const auto other = strip->getBusIndex();

        if (other == bus || ! busSelection.contains (other))
            continue;

        auto& level = engine.buses[other]->faderDb;
        level.store (gangLevel (level.load(), deltaDb));
        strip->refreshFader();
    }
}

void MainComponent::busToggled (int bus, int which)
{
    // The bus strip leaves latency to us: its plug-ins switch changes it
    // whether or not other buses follow.
    if (busSelection.size() >= 2 && busSelection.contains (bus) && bus >= 0 && bus < engine::numBuses)
    {
        const auto& source = *engine.buses[bus];
        const auto value = which == busMute ? source.mute.load() : source.chain.fxOff.load();

        for (auto* strip : stripArea.getBusStrips())
        {
            const auto other = strip->getBusIndex();

            if (other == bus || ! busSelection.contains (other))
                continue;

            auto& target = *engine.buses[other];
            (which == busMute ? target.mute : target.chain.fxOff).store (value);
            strip->refreshRouting();
        }
    }

    engine.mixer().updateLatencyCompensation();
}

//==============================================================================
void MainComponent::moveChannelSelection (int step, bool extend)
{
    const auto channels = getStripChannels();

    if (channels.isEmpty())
        return;

    auto start = channels.indexOf (selectionCursor);

    if (start < 0)
        start = juce::jmax (0, channels.indexOf (selectionAnchor));

    const auto position = juce::jlimit (0, channels.size() - 1, start + step);
    selectionCursor = channels[position];
    channelSelection.clear();

    if (extend)
    {
        auto anchorPosition = channels.indexOf (selectionAnchor);

        if (anchorPosition < 0)
        {
            selectionAnchor = selectionCursor;
            anchorPosition = position;
        }

        for (int i = juce::jmin (anchorPosition, position); i <= juce::jmax (anchorPosition, position); ++i)
            channelSelection.add (channels[i]);
    }
    else
    {
        channelSelection.add (selectionCursor);
        selectionAnchor = selectionCursor;
    }

    applyChannelSelection();
    scrollChannelIntoView (selectionCursor);
}

void MainComponent::scrollChannelIntoView (int channel)
{
    const auto* strip = stripArea.findChannelStrip (channel);

    if (strip == nullptr)
        return;

    const auto viewX = stripArea.getStripViewport().getViewPositionX();
    const auto viewWidth = stripArea.getStripViewport().getViewWidth();
    auto x = viewX;

    if (strip->getX() < viewX)
        x = strip->getX() - scrollMargin;
    else if (strip->getRight() > viewX + viewWidth)
        x = strip->getRight() + scrollMargin - viewWidth;

    x = juce::jmax (0, x);

    if (x != viewX)
        stripArea.getStripViewport().setViewPosition (x, stripArea.getStripViewport().getViewPositionY());
}

void MainComponent::selectAllBuses()
{
    busesSelectedLast = true;
    busSelection.clear();

    for (auto* strip : stripArea.getBusStrips())
        busSelection.add (strip->getBusIndex());

    busSelectionAnchor = stripArea.getBusStrips().isEmpty() ? -1 : stripArea.getBusStrips().getFirst()->getBusIndex();
    refreshBusSelection();
}

void MainComponent::selectAllChannels()
{
    channelSelection.clear();

    for (auto* strip : stripArea.getChannelStrips())
        channelSelection.add (strip->getChannelIndex());

    applyChannelSelection();
}

void MainComponent::selectChannelsOfColour (juce::uint32 colour)
{
    channelSelection.clear();

    for (auto* strip : stripArea.getChannelStrips())
        if (engine.channels[strip->getChannelIndex()]->colour == colour)
            channelSelection.add (strip->getChannelIndex());

    if (channelSelection.isEmpty())
        channelSelection.add (selectionAnchor);
    else if (! channelSelection.contains (selectionAnchor))
        selectionAnchor = channelSelection.getFirst();

    selectionCursor = selectionAnchor;
    applyChannelSelection();
}

bool MainComponent::handleSelectionKey (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::leftKey || key.getKeyCode() == juce::KeyPress::rightKey)
    {
        moveChannelSelection (key.getKeyCode() == juce::KeyPress::leftKey ? -1 : 1, key.getModifiers().isShiftDown());
        return true;
    }

    if (key == juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0))
    {
        if (busesSelectedLast)
            selectAllBuses();
        else
            selectAllChannels();

        return true;
    }

    return false;
}

} // namespace tarvik
