#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace juce
{
class KeyPress;
}

namespace tarvik
{

/** The window's two selections (StripSelection.cpp): the selected channels
    with their anchor (the strip the master panel lists) and the cursor the
    arrow keys move, the selected buses with theirs, and which of the two
    was chosen last (Ctrl+A selects all of that kind). A click selects one,
    Shift a range from the anchor, Ctrl adds or takes one out.

    Owns nothing but these sets; it knows the strips only through its Host,
    which also shows every change on the strips, the master panel and the
    swatches. Owned by the main component. Message thread only (the strips
    ask isChannelSelected on every repaint: a bisection of the sorted set,
    no lock). */
class StripSelection
{
public:
    /** What the selection asks of the window. */
    struct Host
    {
        virtual ~Host() = default;
        /** The channels of the channel strips in display order (hidden partners left out). */
        virtual juce::Array<int> stripChannels() = 0;
        /** The buses of the bus strips in display order. */
        virtual juce::Array<int> stripBuses() = 0;
        /** The ARGB colour of the channel. */
        virtual juce::uint32 channelColour (int channel) = 0;
        /** Shows the channel selection on the strips, the master panel and the swatches. */
        virtual void showChannelSelection() = 0;
        /** Shows the bus selection on the bus strips. */
        virtual void showBusSelection() = 0;
        /** Scrolls the channel's strip into view. */
        virtual void scrollChannelIntoView (int channel) = 0;
    };

    explicit StripSelection (Host& host);

    const juce::SortedSet<int>& getChannelSelection() const noexcept { return channelSelection; }
    int getSelectionAnchor() const noexcept { return selectionAnchor; }
    int getSelectionCursor() const noexcept { return selectionCursor; }
    const juce::SortedSet<int>& getBusSelection() const noexcept { return busSelection; }
    int getBusSelectionAnchor() const noexcept { return busSelectionAnchor; }
    bool areBusesSelectedLast() const noexcept { return busesSelectedLast; }
    bool isChannelSelected (int channel) const { return channelSelection.contains (channel); }
    bool isBusSelected (int bus) const { return busSelection.contains (bus); }

    /** A click on a channel strip with the MixerActions flags held (Shift a
        range of indices from the anchor, which stays; Ctrl adds or takes out
        one, never the last). */
    void selectChannel (int channel, int modifierFlags);
    /** A click on a bus strip: as for channels, in the strips' order, and
        Ctrl may take out the last one. */
    void selectBus (int bus, int modifierFlags);
    /** The buses an edit made on this bus applies to: every selected bus in
        ascending order when it is one of two or more selected, else the bus alone. */
    std::vector<int> getGangedBuses (int bus) const;
    /** The selected channel nearest to the channel (the lower on a tie). */
    int nearestSelected (int channel) const;
    /** The arrow keys: moves the cursor by step strips (clamped to the ends),
        extending the range from the anchor when extend is set, and scrolls
        the cursor's strip into view. Nothing without strips. */
    void moveChannelSelection (int step, bool extend);
    /** Every bus strip's bus, the first one the anchor. */
    void selectAllBuses();
    /** Every strip channel; the anchor and the cursor stay. */
    void selectAllChannels();
    /** Every strip channel of that ARGB colour, or the anchor alone when none is. */
    void selectChannelsOfColour (juce::uint32 colour);
    /** Left, Right (Shift extends) and Ctrl+A; true when the key was one of them. */
    bool handleSelectionKey (const juce::KeyPress& key);
    /** Empties the channel selection; the next keepToStrips selects the anchor again. */
    void clearChannels() { channelSelection.clear(); }
    /** After the strips were made anew for the first channelCount channels:
        keeps only what has a strip (an empty channel selection takes the
        anchor, clamped and stepped off a hidden partner; the anchor moves
        into the selection) and shows the bus selection; the window shows
        the channel selection once its strips are laid out. */
    void keepToStrips (int channelCount);

private:
    Host& host;
    juce::SortedSet<int> channelSelection, busSelection;
    int busSelectionAnchor = -1;
    int selectionAnchor = 0, selectionCursor = 0;
    bool busesSelectedLast = false;

    JUCE_DECLARE_NON_COPYABLE (StripSelection)
};

} // namespace tarvik
