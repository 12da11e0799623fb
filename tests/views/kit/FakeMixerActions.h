/*
 * Stands in for the mixer's action handler in view tests: a view calls it through the MixerActions
 * interface, and the test then reads back what was asked. Operations append a text line to one
 * shared list, in call order, while the three queries answer from public fields and leave no line.
 * Nothing links the two sides, so a recorded selection does not change what the queries report; a
 * test sets those fields itself.
 */
#pragma once

#include "views/MixerActions.h"

#include <vector>

namespace tarvik::test
{

/** A MixerActions that records every call as one line ("selectChannel 3 1")
    and answers the queries from its public fields, for view tests. The
    optional operations keep the interface's defaults unless a test calls
    them through the fake. Message thread. */
class FakeMixerActions : public MixerActions
{
public:
    std::vector<juce::String> calls;
    // Filled by the test: selectChannel and selectBus only record, so a view that selects and then
    // queries still sees the old sets.
    juce::SortedSet<int> selectedChannels, selectedBuses;
    int mixTarget = -1;

    /** The recorded calls whose line starts with the operation's name. */
    int count (const juce::String& operation) const
    {
        int n = 0;

        // Compares the whole first word, not a prefix: "selectChannel 3 1" counts for
        // "selectChannel" but not for "select".
        for (const auto& call : calls)
            if (call.upToFirstOccurrenceOf (" ", false, false) == operation)
                ++n;

        return n;
    }

    // The empty check matters because back() on an empty vector is undefined.
    juce::String last() const { return calls.empty() ? juce::String() : calls.back(); }

    void selectChannel (int channel, int flags) override { record ("selectChannel", channel, flags); }
    bool isChannelSelected (int channel) override { return selectedChannels.contains (channel); }
    void showChannelMenu (int channel, juce::Component*) override { record ("showChannelMenu", channel); }
    void chainsChanged (int target) override { record ("chainsChanged", target); }
    void channelFaderMoved (int channel, float deltaDb) override
    {
        // Built by hand to fix the gain at two decimals, so a test can compare text exactly:
        // channel 2 moved by -1.5 gives "channelFaderMoved 2 -1.50".
        calls.push_back ("channelFaderMoved " + juce::String (channel) + " " + juce::String (deltaDb, 2));
    }
    void channelToggled (int channel, int which, bool on) override { record ("channelToggled", channel, which, on ? 1 : 0); }
    int getMixTarget() override { return mixTarget; }
    void slotClicked (int target, int slot, juce::Component*, bool rightClick) override
    {
        // The component is left out of the line, since a pointer would differ between runs.
        record ("slotClicked", target, slot, rightClick ? 1 : 0);
    }
    void toggleBypass (int target, int slot) override { record ("toggleBypass", target, slot); }
    void movePlugin (int fromTarget, int fromSlot, int toTarget, int toSlot, bool copy) override
    {
        record ("movePlugin", fromTarget, fromSlot, toTarget, toSlot, copy ? 1 : 0);
    }
    void showBusMenu (int bus, juce::Component*) override { record ("showBusMenu", bus); }
    void showVocalFocusMenu (int channel, juce::Component*) override { record ("showVocalFocusMenu", channel); }
    void showBusOutputMenu (int bus, juce::Component*) override { record ("showBusOutputMenu", bus); }
    void selectBus (int bus, int flags) override { record ("selectBus", bus, flags); }
    bool isBusSelected (int bus) override { return selectedBuses.contains (bus); }
    void busFaderMoved (int bus, float deltaDb) override
    {
        calls.push_back ("busFaderMoved " + juce::String (bus) + " " + juce::String (deltaDb, 2));
    }
    void busToggled (int bus, int which) override { record ("busToggled", bus, which); }
    void makeStereo (int channel) override { record ("makeStereo", channel); }
    void showChannelOutputMenu (int channel, juce::Component*) override { record ("showChannelOutputMenu", channel); }
    void showChannelInputMenu (int channel, juce::Component*) override { record ("showChannelInputMenu", channel); }

private:
    template <typename... Ints>
    void record (const char* operation, Ints... values)
    {
        // The fold appends the values left to right, each after one space: movePlugin from 0, 1 to
        // 2, 3 with copy gives "movePlugin 0 1 2 3 1".
        juce::String line (operation);
        ((line << " " << values), ...);
        calls.push_back (line);
    }
};

} // namespace tarvik::test
