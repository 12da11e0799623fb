#pragma once

#include "engine/PluginSlotJobs.h"
#include "plugins/PluginSearch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace tarvik
{

class AudioEngine;
class ChainPresetCommands;
class DialogPresenter;
class MenuPresenter;
class OpenWindows;
class PluginWindows;
struct PluginSlot;

/** The insert slots' plug-in commands: what a click on a slot does, the
    slot's menu, the menu of the plug-ins a strip cannot show, the plug-in
    search, inserting and replacing (the new plug-in made before the old one
    goes), removing, bypassing (ganged buses follow where the same plug-in
    sits), moving and copying between chains, the recent plug-ins (kept in
    the setting "recentPlugins") and the plug-ins a strip keys. A menu or
    search keeps the uid of the plug-in it was opened on and finds it again
    when the choice comes, so a chain changed meanwhile (a phone, a preset,
    a drag, a user key) never makes it act on another plug-in.

    It owns the slot jobs: the commands that wait on a sandbox child run
    there, off the message thread, and their results come back on it.
    Owned by the main component; the engine, the settings, the window's
    dialog and menu presenters, the open windows' owner, the plug-in windows
    and the chain presets outlive it. Calls those, and the window through
    its Host (the selections, the strips, the session's change count, the
    plug-in manager). Message thread only; a menu's, a search's or a job's
    answer does nothing once it is gone. */
class SlotCommands
{
public:
    /** What the commands ask of the window. */
    struct Host
    {
        virtual ~Host() = default;
        /** Every strip re-reads its chain. */
        virtual void refreshStrips() = 0;
        /** Counts one change of the session. */
        virtual void noteSessionChange() = 0;
        virtual void showPluginManager() = 0;
        virtual const juce::SortedSet<int>& getChannelSelection() = 0;
        virtual const juce::SortedSet<int>& getBusSelection() = 0;
        /** Selects the channel or the bus alone, as a plain click does. */
        virtual void selectChannel (int channel) = 0;
        virtual void selectBus (int bus) = 0;
        /** The buses an edit of this bus applies to. */
        virtual std::vector<int> getGangedBuses (int bus) = 0;
    };

    static constexpr int maxRecentPlugins = 8;

    /** The slot menu's item ids. */
    enum SlotMenuItem
    {
        slotOpenEditor = 1, slotBypass, slotTurnBackOn, slotTryLoad, slotReplace, slotMoveUp,
        slotMoveDown, slotRemove, slotRestart, slotCopy, slotSidechain
    };

    /** The overflow menu's add item and its disabled full-chain line. */
    static constexpr int overflowAddItem = 1000;
    static constexpr int overflowFullItem = 1001;
    static constexpr int overflowMenuWidth = 220;

    /** What a slot menu was opened on: the plug-in's uid, the row it opened
        from, and the ganged buses as they were. */
    struct SlotMenuContext
    {
        juce::String uid;
        juce::Component::SafePointer<juce::Component> anchor;
        std::vector<int> gangedBuses;
    };

    /** menus shows the slot, overflow and no-plug-in menus as Kind::slot;
        window: where the search's call-out opens and what it belongs to. */
    SlotCommands (Host& host, AudioEngine& engine, juce::PropertySet& settings, DialogPresenter& dialogs,
                  MenuPresenter& menus, OpenWindows& openWindows, PluginWindows& pluginWindows,
                  ChainPresetCommands& chainPresets, juce::Component& window);
    ~SlotCommands();

    //==============================================================================
    // Slot commands (SlotCommands.cpp).

    /** Closes the slot's editor, removes the plug-in and counts it. */
    void removePlugin (int target, int slot);
    /** Loads an offline insert off the message thread; a failure shows
        "Plugin still not running" with the reason. */
    void tryLoadFromSlot (int target, int slot);
    /** Adds the plug-in at the end of the target's chain (slot below 0) or in
        place of that slot, then at the end of each further target. A
        replacement is made before the old plug-in goes: when it does not
        load, the old one stays with its settings. */
    void insertPlugin (int target, int slot, const juce::PluginDescription& description, const std::vector<int>& targets);
    /** Puts the plug-in first in the recent list (8 at most) and stores it. */
    void rememberRecentPlugin (const juce::PluginDescription& description);
    const juce::StringArray& getRecentPluginIds() const noexcept { return recentPluginIds; }
    /** A slot's bypass button: puts an auto-bypassed plug-in back in, else
        switches its bypass (ganged buses with the same plug-in follow). */
    void toggleBypass (int target, int slot);
    /** Moves or copies a slot into toSlot of toTarget; a refusal says why. */
    void movePlugin (int fromTarget, int fromSlot, int toTarget, int toSlot, bool copy);
    /** The labels of the plug-ins the target keys, leaving out its own slots. */
    static juce::StringArray getSidechainUsers (AudioEngine& engine, int target);
    /** Opens the editor of the index-th of those users. */
    void openSidechainUser (int target, int index);
    /** The slot commands under way off the message thread. */
    PluginSlotJobs& getSlotJobs() noexcept { return *slotJobs; }

    //==============================================================================
    // Slot clicks, the slot and overflow menus and the search (SlotMenus.cpp).

    /** The empty slot opens the search, a right click or a crashed plug-in
        the menu, a loaded one its editor; an offline one tries to load. */
    void slotClicked (int target, int slot, juce::Component* anchor, bool rightClick);
    /** The slot's menu: restart, editor, bypass, side-chain or load, then
        replace, move, copy and remove. Nothing when the slot is gone. */
    void showSlotMenu (int target, int slot, juce::Component* anchor);
    /** Carries out a slot menu item on the plug-in of the context wherever
        it is now; nothing for 0 or when the plug-in is gone. */
    void handleSlotMenuResult (const SlotMenuContext& context, int itemId);
    /** The plug-ins of the chain its strip has no room for, and "Add a plug-in...". */
    void showChainOverflowMenu (int target, int firstHiddenSlot, juce::Component* anchor);
    /** Opens the plug-in search to add to the end of the target's chain
        (slot below 0, every ganged bus for a bus) or to replace the slot; the
        "No plugins found yet" menu when nothing is installed. */
    void showPluginSearch (int target, int slot, juce::Component* anchor);
    /** The "No plugins found yet" menu's answer: its preset ids, or 1 for
        the plug-in manager; nothing for 0. */
    void handlePluginSearchChoice (int target, int slot, int result);
    /** The open plug-in search, or null. */
    PluginSearch* getPluginSearch() const noexcept { return pluginSearch.getComponent(); }

private:
    /** The slot object at that place, or null. */
    PluginSlot* slotAt (int target, int slot);
    /** Why a move or copy of that slot into toTarget was refused: the plug-in
        is gone, or the destination is full. */
    juce::String refusalReason (int fromTarget, int fromSlot, int toTarget);
    /** Selects the strip that owns the target as a slot click does. */
    void selectSlotOwner (int target, bool keepChannelSelection);
    /** The targets the search adds to: every ganged bus when adding from a
        bus, else the target alone. */
    std::vector<int> searchTargets (int target, int slot) const;
    void showSlotMenuAt (juce::PopupMenu menu, juce::Component* anchor, int minimumWidth, std::function<void (int)> onResult);

    Host& host;
    AudioEngine& engine;
    juce::PropertySet& settings;
    DialogPresenter& dialogs;
    MenuPresenter& menus;
    OpenWindows& openWindows;
    PluginWindows& pluginWindows;
    ChainPresetCommands& chainPresets;
    juce::Component& window;

    juce::StringArray recentPluginIds;
    juce::Component::SafePointer<PluginSearch> pluginSearch;
    std::unique_ptr<PluginSlotJobs> slotJobs;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SlotCommands)
    JUCE_DECLARE_NON_COPYABLE (SlotCommands)
};

} // namespace tarvik
