#pragma once

#include "plugins/PluginWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace tarvik
{

class AudioEngine;
class OpenWindows;
struct PluginSlot;

/** The plug-in editors of the window and the side-chain picker: a sandbox
    child's own editor window, or the one PluginWindow of an in-process slot,
    kept in pluginWindows; the picker's call-out goes to the open windows'
    owner.

    Owned by the main component; the engine and the open windows' owner
    outlive it. It installs the engine's slot-destroying hook, so whatever
    engine path destroys a slot closes that slot's editor first, and takes it
    out again when it goes. Calls the engine and sidechain::showPicker only.
    Message thread only; a window's deferred close does nothing once it is
    gone. */
class PluginWindows
{
public:
    PluginWindows (AudioEngine& engine, OpenWindows& openWindows);
    ~PluginWindows();

    /** Shows a slot's editor: the sandbox child's own window, or the one
        PluginWindow of an in-process slot (brought to the front when open).
        Nothing without a loaded plug-in there. */
    void openPluginEditor (int target, int slot);
    /** Deletes the slot's editor window; nothing when it has none. The engine
        calls it for every slot it is about to destroy. */
    void closePluginWindow (PluginSlot* slot);
    /** Deletes every editor window. */
    void closeAllPluginWindows();
    /** The slot's open editor window, or null. */
    PluginWindow* findPluginWindow (PluginSlot* slot) const;
    int countPluginWindows() const noexcept { return (int) pluginWindows.size(); }
    /** The picker for a slot wherever it is now (a window's side-chain bar);
        nothing when it is in no chain any more. */
    void showSidechainPicker (PluginSlot* slot, juce::Rectangle<int> screenArea);
    /** The picker for the slot at that place (a slot row's SC badge). */
    void showSidechainPicker (int target, int slot, juce::Rectangle<int> screenArea);

private:
    AudioEngine& engine;
    OpenWindows& openWindows;
    std::map<PluginSlot*, std::unique_ptr<PluginWindow>> pluginWindows;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginWindows)
    JUCE_DECLARE_NON_COPYABLE (PluginWindows)
};

} // namespace tarvik
