#pragma once

#include "plugins/ChainPresets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tarvik
{

class AudioEngine;
class ChainPresetCommands;
class ChannelStripView;
class DialogPresenter;
class PluginWindows;
class RouteBanner;

/** The bus and group commands: the bus menu and its answers, renaming and
    removing a bus, the "Add a mix" menu and the new group (Buses.cpp).

    Owns no state of its own: it edits the engine's bus records and tells the
    window through its Host (the strips, the mix target, the selections, the
    menus and the undo of a command); it calls the chain presets and the
    plug-in windows. Owned by the main component, which outlives it with the
    engine, the banner and those two. Message
    thread only; the answers of its menus and dialogs do nothing once it is
    gone. */
class Buses
{
public:
    /** What the bus commands ask of the window. */
    struct Host
    {
        virtual ~Host() = default;
        /** Shows a bus or "Add a mix" menu at the anchor (may be null). */
        virtual void showCommandMenu (juce::PopupMenu menu, juce::Component* anchor, std::function<void (int)> onResult) = 0;
        virtual DialogPresenter& dialogs() = 0;
        virtual ChannelStripView* findChannelStrip (int channel) = 0;
        virtual const juce::SortedSet<int>& channelSelection() = 0;
        /** The buses an edit made on this bus applies to (the bus selection). */
        virtual std::vector<int> getGangedBuses (int bus) = 0;
        virtual void selectAllBuses() = 0;
        /** -1: the faders control Main; 0..7: they show the sends to that bus. */
        virtual int getMixTarget() = 0;
        virtual void setMixTarget (int target) = 0;
        virtual void showBusInputMenu (int bus, juce::Component* anchor) = 0;
        virtual void showBusOutputMenu (int bus, juce::Component* anchor) = 0;
        virtual void rebuildStrips() = 0;
        virtual void refreshStrips() = 0;
        virtual void rebuildMixSelector() = 0;
        /** The strips follow the new layout, then a banner offers Undo to the snapshot. */
        virtual void showUndoBanner (const juce::String& headline, const juce::String& detail, juce::ValueTree snapshot) = 0;
        /** True when a snapshot taken now waits on no sandbox child; else again
            runs once the plug-ins' states were read (SessionCommands::readyForSnapshot). */
        virtual bool readyForSnapshot (std::function<void()> again) = 0;
        /** The strips' scroller shows the last strips. */
        virtual void scrollStripsToRightEnd() = 0;
        /** Where a menu of "+ Add bus" opens: the button, or "More" holding it. */
        virtual juce::Component* addBusAnchor() = 0;
        /** Where a menu opens when its anchor is gone: the window. */
        virtual juce::Component* window() = 0;
    };

    Buses (Host& host, AudioEngine& engine, RouteBanner& banner, ChainPresetCommands& presets, PluginWindows& windows);

    /** The bus menu's item ids. */
    enum BusMenuItem
    {
        busShowSends = 1, busRename = 2, busStereo = 3, busPreFader = 4, busOutput = 5, busRemove = 6,
        busSelectAll = 7, busGroup = 8, busInput = 9
    };

    /** The "Add a mix" menu's item ids. */
    enum AddMixItem
    {
        addWedge = 1, addInEar = 2, addLivestream = 3, addEffectsReturn = 4, addGroup = 5
    };

    /** The bus's menu at the anchor; nothing for a bus out of use. */
    void showBusMenu (int bus, juce::Component* anchor);
    /** The bus menu's answer: presets load onto targets (the ganged buses);
        every other item acts on the clicked bus alone. anchor may be null. */
    void handleBusMenuResult (int itemId, int bus, juce::Component* anchor,
                              const std::vector<chainpresets::Preset>& presets, const std::vector<int>& targets);
    /** The bus menu's input text: "the channels' sends", "None" or the device input(s). */
    juce::String busInputText (int bus) const;
    /** Closes the bus's plug-in windows, puts the faders back on Main when
        they showed it, removes it and offers Undo on the banner. */
    void removeBus (int bus);
    /** "Rename bus"; on "Rename" (1) a trimmed, non-empty name replaces the bus's. */
    void showRenameBusDialog (int bus);
    void renameBusFromDialog (int result, int bus, const juce::String& text);
    /** The "Add a mix" menu at the anchor and its answer. */
    void showAddMixMenu (juce::Component* anchor);
    void addMixFromMenu (int itemId);
    /** "New group" for the channels (may be none), its default name from their roles. */
    void showNewGroupDialog (const std::vector<int>& channels);
    /** On "Make group" (1): a stereo group named as typed ("Group" when empty)
        that the channels go into, or "No more buses". */
    void makeGroupFromDialog (int result, const juce::String& typedName, const std::vector<int>& channels);

private:
    Host& host;
    AudioEngine& engine;
    RouteBanner& banner;
    ChainPresetCommands& chainPresets;
    PluginWindows& pluginWindows;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Buses)
    JUCE_DECLARE_NON_COPYABLE (Buses)
};

} // namespace tarvik
