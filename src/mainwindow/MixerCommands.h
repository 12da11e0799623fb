#pragma once

#include "views/MixerActions.h"

#include <optional>

namespace tarvik
{

class AudioEngine;
class Buses;
class Channels;
class GangEdits;
class MasterPanel;
class PluginWindows;
class RoutingCommands;
class SessionCommands;
class SlotCommands;
class StripArea;
class StripSelection;

/** The mixer actions of the window (MixerCommands.cpp): what the strips, the
    insert slots, the master panel and the Routing windows ask for beyond
    their own strip, each passed on to the controller that owns it: the
    selections (StripSelection), the gang edits (GangEdits), the channel and
    bus menus (Channels, Buses), the slots (SlotCommands, PluginWindows), the
    routing menus (RoutingCommands), the mix target (StripArea), and, when a
    chain changed, the session's change count (SessionCommands) and the
    master panel's chain list.

    Owns nothing but its link to those controllers. The main component owns
    it, declared before every view that holds it, and hands it to the views
    while they are made, before the controllers exist: until connect, and
    again after disconnect (the window's tear-down, before any controller
    goes), every action does nothing and every question has its empty
    answer, except the side-chain users, which it reads from the engine (the
    master panel asks for them while it is made). Message thread only. */
class MixerCommands final : public MixerActions
{
public:
    /** The controllers the actions go to; each outlives the connection. */
    struct Controllers
    {
        StripArea& strips;
        MasterPanel& masterPanel;
        StripSelection& selection;
        GangEdits& gang;
        Channels& channels;
        Buses& buses;
        SlotCommands& slots;
        PluginWindows& pluginWindows;
        RoutingCommands& routing;
        SessionCommands& sessions;
    };

    /** The engine outlives this. */
    explicit MixerCommands (AudioEngine& engine);

    /** From now on the actions go to these controllers. */
    void connect (const Controllers& controllers);
    /** From now on the actions do nothing (the controllers are about to go). */
    void disconnect();

    void selectChannel (int channel, int modifierFlags) override;
    bool isChannelSelected (int channel) override;
    void showChannelMenu (int channel, juce::Component* anchor) override;
    /** A chain changed: the session counts a change, the master panel lists its chain anew. */
    void chainsChanged (int target) override;
    void channelFaderMoved (int channel, float deltaDb) override;
    void channelToggled (int channel, int which, bool on) override;
    /** The strip area's mix target; -1 (Main) while not connected. */
    int getMixTarget() override;

    void slotClicked (int target, int slot, juce::Component* anchor, bool rightClick) override;
    void toggleBypass (int target, int slot) override;
    void movePlugin (int fromTarget, int fromSlot, int toTarget, int toSlot, bool copy) override;
    void showSidechainPicker (int target, int slot, juce::Rectangle<int> area) override;
    /** Read from the engine, so it answers before the slot commands exist. */
    juce::StringArray getSidechainUsers (int target) override;
    void openSidechainUser (int target, int index) override;
    void showChainOverflowMenu (int target, int firstHiddenSlot, juce::Component* anchor) override;

    void showBusMenu (int bus, juce::Component* anchor) override;
    void showVocalFocusMenu (int channel, juce::Component* anchor) override;
    void showBusOutputMenu (int bus, juce::Component* anchor) override;
    void selectBus (int bus, int modifierFlags) override;
    bool isBusSelected (int bus) override;
    void busFaderMoved (int bus, float deltaDb) override;
    void busToggled (int bus, int which) override;

    void makeStereo (int channel) override;
    void showChannelOutputMenu (int channel, juce::Component* anchor) override;
    void showChannelInputMenu (int channel, juce::Component* anchor) override;
    void showBusInputMenu (int bus, juce::Component* anchor) override;

private:
    AudioEngine& engine;
    std::optional<Controllers> to;

    JUCE_DECLARE_NON_COPYABLE (MixerCommands)
};

} // namespace tarvik
