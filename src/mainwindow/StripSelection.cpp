// The channel and bus selections: clicks with their modifiers, the arrow
// keys and Ctrl+A, select-all and select-by-colour, and the repair after
// the strips were made anew.
#include "mainwindow/StripSelection.h"

#include "engine/chains/TargetId.h"
#include "views/MixerActions.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvik
{

// Turns clicks, arrow keys and Ctrl+A into two sorted sets, one of channels and one of buses, each
// with an anchor from which Shift ranges are measured. The handlers change the set first, then the
// anchor and cursor, and finally call the host to show the result, so the host reads a finished
// selection. The host's strip lists decide what can be reached, and their order sets the range of
// a bus click and of an arrow key, while a Shift click on channels counts plain indices. When the
// strips are made anew, keepToStrips must run before the sets are relied on, because they may
// still hold channels or buses without a strip.
StripSelection::StripSelection (Host& hostToUse) : host (hostToUse) {}

void StripSelection::selectChannel (int channel, int modifierFlags)
{
    busesSelectedLast = false;

    if ((modifierFlags & MixerActions::shiftFlag) != 0 && ! channelSelection.isEmpty())
    {
        // A range of indices from the anchor, which stays. The hidden half of
        // a pair inside it is selected too: mute and arm reach it, the
        // fader and solo leave it alone.
        channelSelection.clear();
        // Both ends are clamped to the engine's channels and may come in either order: with the
        // anchor at 5, a Shift click on 2 selects 2, 3, 4 and 5.
        const auto last = juce::jmin (engine::numChannels - 1, juce::jmax (selectionAnchor, channel));

        for (int i = juce::jmax (0, juce::jmin (selectionAnchor, channel)); i <= last; ++i)
            channelSelection.add (i);
    }
    else if ((modifierFlags & MixerActions::commandFlag) != 0)
    {
        // A lone selected channel stays: the master panel always lists one.
        if (channelSelection.contains (channel) && channelSelection.size() >= 2)
        {
            // With 2, 5 and 6 selected and the anchor on 5, Ctrl on 5 leaves 2 and 6, and the
            // anchor moves to 6, one away instead of three.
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

    // The cursor goes to the clicked channel even when Ctrl took it out of the selection, so the
    // next arrow key starts from the last click.
    selectionCursor = channel;
    host.showChannelSelection();
}

int StripSelection::nearestSelected (int channel) const
{
    // With nothing selected the channel itself comes back. Otherwise the search starts at the
    // lowest selected channel, and the strict comparison below lets a higher one win only when it
    // is closer: for channel 5 with 3 and 7 selected, 3 stays.
    auto nearest = channelSelection.isEmpty() ? channel : channelSelection.getFirst();

    for (const auto c : channelSelection)
        if (std::abs (c - channel) < std::abs (nearest - channel))
            nearest = c;

    return nearest;
}

void StripSelection::selectBus (int bus, int modifierFlags)
{
    busesSelectedLast = true;

    // Bus ranges run over positions in the strip list, because the active buses may have gaps:
    // with strips for 0, 3 and 5, a range from 0 to 5 takes those three and not 1, 2 or 4. An
    // anchor of -1, or one whose strip went, has no position, so a Shift click without Ctrl then
    // acts as a plain click.
    const auto buses = host.stripBuses();
    const auto anchorPosition = buses.indexOf (busSelectionAnchor);
    const auto busPosition = buses.indexOf (bus);

    if ((modifierFlags & MixerActions::shiftFlag) != 0 && busSelectionAnchor >= 0 && anchorPosition >= 0
        && busPosition >= 0)
    {
        busSelection.clear();

        for (int i = juce::jmin (anchorPosition, busPosition); i <= juce::jmax (anchorPosition, busPosition); ++i)
            busSelection.add (buses[i]);
    }
    else if ((modifierFlags & MixerActions::commandFlag) != 0)
    {
        // Unlike channels, the bus selection may become empty.
        if (busSelection.contains (bus))
            busSelection.removeValue (bus);
        else
            busSelection.add (bus);

        // The anchor moves here even when the bus was just taken out; a later Shift click measures
        // from it all the same, as it needs a strip and not a place in the selection.
        busSelectionAnchor = bus;
    }
    else
    {
        busSelection.clear();
        busSelection.add (bus);
        busSelectionAnchor = bus;
    }

    host.showBusSelection();
}

std::vector<int> StripSelection::getGangedBuses (int bus) const
{
    // An edit on a bus outside the selection stays on that bus and leaves the selected ones alone.
    if (! busSelection.contains (bus) || busSelection.size() < 2)
        return { bus };

    std::vector<int> buses;

    for (const auto b : busSelection)
        buses.push_back (b);

    return buses;
}

//==============================================================================
void StripSelection::moveChannelSelection (int step, bool extend)
{
    const auto channels = host.stripChannels();

    if (channels.isEmpty())
        return;

    // The cursor may stand on a channel without a strip, such as the hidden half of a pair. The
    // search then falls back to the anchor, and to the first strip when that has none either.
    auto start = channels.indexOf (selectionCursor);

    if (start < 0)
        start = juce::jmax (0, channels.indexOf (selectionAnchor));

    // The step counts strips and not channel numbers: with strips for 0, 1 and 3, one step right
    // from 1 lands on 3. At either end the position stays put.
    const auto position = juce::jlimit (0, channels.size() - 1, start + step);
    selectionCursor = channels[position];
    channelSelection.clear();

    if (extend)
    {
        // Unlike a Shift click, this range is built from the strips, so hidden partners inside it
        // are not selected.
        auto anchorPosition = channels.indexOf (selectionAnchor);

        if (anchorPosition < 0)
        {
            // An anchor without a strip can't start a range; the range begins anew at the cursor
            // and holds just that channel.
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

    host.showChannelSelection();
    host.scrollChannelIntoView (selectionCursor);
}

void StripSelection::selectAllBuses()
{
    busesSelectedLast = true;
    busSelection.clear();

    const auto buses = host.stripBuses();

    for (const auto bus : buses)
        busSelection.add (bus);

    // With no bus strips the anchor goes back to -1, which selectBus takes as no anchor.
    busSelectionAnchor = buses.isEmpty() ? -1 : buses.getFirst();
    host.showBusSelection();
}

void StripSelection::selectAllChannels()
{
    channelSelection.clear();

    for (const auto channel : host.stripChannels())
        channelSelection.add (channel);

    host.showChannelSelection();
}

void StripSelection::selectChannelsOfColour (juce::uint32 colour)
{
    channelSelection.clear();

    for (const auto channel : host.stripChannels())
        if (host.channelColour (channel) == colour)
            channelSelection.add (channel);

    // The selection must not end up empty here, so a colour that no strip has falls back to the
    // anchor. When there are matches, the anchor stays if it is among them and otherwise moves to
    // the lowest.
    if (channelSelection.isEmpty())
        channelSelection.add (selectionAnchor);
    else if (! channelSelection.contains (selectionAnchor))
        selectionAnchor = channelSelection.getFirst();

    selectionCursor = selectionAnchor;
    host.showChannelSelection();
}

bool StripSelection::handleSelectionKey (const juce::KeyPress& key)
{
    // The arrows are compared by key code alone, so they match with Shift held too, whereas the
    // comparison for Ctrl+A also demands exactly that modifier.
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

//==============================================================================
void StripSelection::keepToStrips (int channelCount)
{
    const auto count = channelCount;
    const auto shown = host.stripChannels();

    // Counting down keeps the indices still to be visited valid while entries are removed.
    for (int i = channelSelection.size(); --i >= 0;)
        if (! shown.contains (channelSelection[i]))
            channelSelection.remove (i);

    if (channelSelection.isEmpty() && count > 0)
    {
        // Clamp first, then step off a hidden channel: the anchor may have
        // been past the end, and the last channel may be the hidden half of a pair.
        auto anchor = juce::jlimit (0, count - 1, selectionAnchor);

        if (anchor > 0 && ! shown.contains (anchor))
            --anchor;

        channelSelection.add (anchor);
    }

    if (! channelSelection.contains (selectionAnchor))
        selectionAnchor = channelSelection.isEmpty() ? 0 : channelSelection.getFirst();

    const auto buses = host.stripBuses();

    // The bus anchor is not repaired here: selectBus looks up its position on each click and copes
    // with one that has no strip.
    for (int i = busSelection.size(); --i >= 0;)
        if (! buses.contains (busSelection[i]))
            busSelection.remove (i);

    host.showBusSelection();
}

} // namespace tarvik
