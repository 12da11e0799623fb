#pragma once

#include "plugins/ChainPresets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tarvik
{

class AudioEngine;
class DialogPresenter;
class PluginWindows;
class RouteBanner;

/** The chain presets of the channel and bus menus and the plug-in search:
    the presets submenu, saving a chain under a name (asking before a file
    is replaced), loading a preset onto one or several targets, and the
    banner or box that tells how it went.

    Owned by the main component; the engine, the banner, the window's dialog
    presenter and the plug-in windows outlive it. Calls chainpresets, the
    engine, the plug-in windows (closed before a replace), the dialogs and
    the window's refresh of the strips.
    Message thread only; a dialog's answer does nothing once it is gone. */
class ChainPresetCommands
{
public:
    static constexpr int presetMenuBase = 700000;     // + 2i replaces with preset i, + 2i + 1 adds it after
    static constexpr int presetSaveItem = 699999;
    static constexpr int presetFolderItem = 699998;
    static constexpr int presetNoneItem = 699997;

    /** refreshStrips: the strips re-read their chains. */
    ChainPresetCommands (AudioEngine& engine, RouteBanner& banner, DialogPresenter& dialogs, PluginWindows& pluginWindows,
                         std::function<void()> refreshStrips);

    /** Appends the presets submenu for the target (named targetName in its
        items) and returns the presets it lists, in the order of their ids. */
    std::vector<chainpresets::Preset> addChainPresetMenu (juce::PopupMenu& menu, int targetId, const juce::String& targetName);
    /** Carries out an id of that submenu on the targets and returns true;
        false for any other id. */
    bool handleChainPresetChoice (int itemId, const std::vector<chainpresets::Preset>& presets, const std::vector<int>& targets);
    /** Asks for the name to save the target's chain under. */
    void showSaveChainPresetDialog (int targetId);
    /** The save dialog's answer: with result 1, asks before replacing a
        preset file of that name, else saves at once. */
    void confirmChainPresetSave (int result, int targetId, const juce::String& typedName, bool busKind);
    /** Saves the chain; a good banner, or the box "Couldn't save the preset". */
    void saveChainPreset (int targetId, const juce::String& name, bool busKind);
    /** Puts the preset on each target (replacing or after its plug-ins) and
        tells the outcome in one banner, or in a box when no target got any. */
    void loadChainPreset (const chainpresets::Preset& preset, const std::vector<int>& targets, bool replace);
    /** What "Show the presets folder" does with the folder (the file
        manager; tests put in their own). */
    void setFolderRevealer (std::function<void (const juce::File&)> revealer);

private:
    AudioEngine& engine;
    RouteBanner& banner;
    DialogPresenter& dialogs;
    PluginWindows& pluginWindows;
    std::function<void()> refreshStrips;
    std::function<void (const juce::File&)> revealFolder;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ChainPresetCommands)
    JUCE_DECLARE_NON_COPYABLE (ChainPresetCommands)
};

} // namespace tarvik
