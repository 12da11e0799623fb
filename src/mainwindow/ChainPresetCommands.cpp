// Chain presets from the channel and bus menus: the presets submenu, saving a
// chain under a name (asking before a file is replaced), loading a preset onto
// one or several targets, and the notices that tell how it went.
#include "mainwindow/ChainPresetCommands.h"

#include "engine/AudioEngine.h"
#include "mainwindow/DialogPresenter.h"
#include "mainwindow/PluginWindows.h"
#include "mainwindow/RouteBanner.h"
#include "telemetry/Session.h"

#include <algorithm>

namespace tarvik
{

namespace
{
// Offers the presets in the presets folder as a submenu and carries out what is chosen there.
// addChainPresetMenu returns the presets in the order of their item ids; the caller must keep that
// list and hand it to handleChainPresetChoice, which turns an id back into a preset and an action.
// A save runs from the name dialog through a check for an existing file to the write. A load goes
// over all its targets, gathers their results and tells them in one notice.
constexpr const char* siblingName = "Orvel Kestra Pro";

/** "bus" for a bus or Main L/R, "channel" for a channel: the word the texts use. */
juce::String kindWord (int targetId)
{
    return chainpresets::kindForTarget (targetId) == "channel" ? "channel" : "bus";
}

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

// Both words bring their own leading space: 1 with " plugin" gives "1 plugin", and 0 takes the
// plural.
juce::String countOf (int n, const char* one, const char* many)
{
    return juce::String (n) + (n == 1 ? one : many);
}

juce::String presetLabel (const chainpresets::Preset& preset)
{
    return preset.name + "   (" + countOf (preset.numPlugins, " plugin)", " plugins)");
}

/** The single target's name, or how many there are: "N buses" when every
    target is a bus or Main, else "N channels". */
juce::String targetsText (AudioEngine& engine, const std::vector<int>& targets)
{
    if (targets.size() == 1)
        return engine.mixer().getTargetName (targets.front());

    // all_of is true for an empty list; the extra empty test below makes that case read "0
    // channels".
    const bool allBuses = std::all_of (targets.begin(), targets.end(), [] (int t) { return ! isChannelTarget (t); });
    return juce::String ((int) targets.size()) + (allBuses && ! targets.empty() ? " buses" : " channels");
}
} // namespace

// refresh must hold a function, since loadChainPreset calls it without a test. The folder revealer
// set below is optional.
ChainPresetCommands::ChainPresetCommands (AudioEngine& e, RouteBanner& b, DialogPresenter& boxes,
                                          PluginWindows& windows, std::function<void()> refresh)
    : engine (e), banner (b), dialogs (boxes), pluginWindows (windows), refreshStrips (std::move (refresh))
{
}

void ChainPresetCommands::setFolderRevealer (std::function<void (const juce::File&)> revealer)
{
    revealFolder = std::move (revealer);
}

std::vector<chainpresets::Preset> ChainPresetCommands::addChainPresetMenu (juce::PopupMenu& menu, int targetId,
                                                                     const juce::String& targetName)
{
    // The folder is read each time the menu is built, so a preset saved a moment ago is already in
    // it.
    const auto offered = chainpresets::presetsForTarget (chainpresets::findPresets (chainpresets::presetsFolder()), targetId);
    auto* chain = engine.mixer().getChain (targetId);
    // A target without a chain counts as one without plug-ins: saving is greyed out and presets
    // are plain items.
    const bool hasPlugins = chain != nullptr && chain->getNumSlots() > 0;
    const auto word = kindWord (targetId);
    const bool bus = word == "bus";

    // The ids follow the order the submenu shows: presets of a kind first,
    // then the older ones without.
    std::vector<chainpresets::Preset> listed;

    for (const auto& preset : offered)
        if (preset.kind.isNotEmpty())
            listed.push_back (preset);

    // Both the number of presets with a kind and the index of the first one without: 2 with a kind
    // and 3 without give 2.
    const auto firstOlder = listed.size();

    for (const auto& preset : offered)
        if (preset.kind.isEmpty())
            listed.push_back (preset);

    juce::PopupMenu sub;

    for (size_t i = 0; i < listed.size(); ++i)
    {
        // Left out when every preset is an older one: firstOlder is then 0 and the heading below
        // comes first instead.
        if (i == 0 && firstOlder > 0)
            sub.addSectionHeader (bus ? "Bus presets" : "Channel presets");

        // Without older presets firstOlder equals the list's size, which i never reaches, so no
        // empty heading appears.
        if (i == firstOlder)
            sub.addSectionHeader (juce::String ("Older presets (channel or bus: saved before ") + siblingName + " 0.38.3)");

        // Each preset owns two ids, even offsets to replace and odd ones to add. The third preset
        // (i = 2) has presetMenuBase + 4 and + 5. handleChainPresetChoice undoes this sum, so the
        // two must change together.
        const int replaceId = presetMenuBase + 2 * (int) i;
        const auto& preset = listed[i];

        // The choice between replacing and adding matters only when the chain holds something. On
        // an empty chain the preset is one plain item with the replace id.
        if (hasPlugins)
        {
            juce::PopupMenu choices;
            choices.addSectionHeader (preset.pluginNames.joinIntoString (", "));
            choices.addItem (replaceId, "Replace the plugins on " + targetName);
            choices.addItem (replaceId + 1, "Add after the plugins on " + targetName);
            sub.addSubMenu (presetLabel (preset), choices);
        }
        else
        {
            sub.addItem (replaceId, presetLabel (preset));
        }
    }

    // A disabled line, so it tells how to get a preset but cannot be chosen.
    if (listed.empty())
        sub.addItem (presetNoneItem, "No " + word + " presets yet: save one from a " + word + " in " + siblingName + " or here",
                     false);

    sub.addSeparator();
    sub.addItem (presetSaveItem, "Save these plugins as a " + word + " preset...", hasPlugins);
    sub.addItem (presetFolderItem, "Show the presets folder");

    menu.addSubMenu (juce::String (bus ? "Bus" : "Channel") + " presets (" + siblingName + ")", sub);
    return listed;
}

bool ChainPresetCommands::handleChainPresetChoice (int itemId, const std::vector<chainpresets::Preset>& presets,
                                             const std::vector<int>& targets)
{
    // Of several targets only the first one's chain is saved. The id counts as handled even when
    // there is no target.
    if (itemId == presetSaveItem)
    {
        if (! targets.empty())
            showSaveChainPresetDialog (targets.front());

        return true;
    }

    if (itemId == presetFolderItem)
    {
        const auto folder = chainpresets::presetsFolder();
        // Created first, so that there is a folder to show before the first preset has been saved.
        folder.createDirectory();

        if (revealFolder != nullptr)
            revealFolder (folder);
        else
            folder.revealToUser();

        return true;
    }

    const int offset = itemId - presetMenuBase;

    // False leaves the id to the calling menu, whose own items share the same result. The upper
    // bound is twice the list's size because of the two ids per preset.
    if (offset < 0 || offset >= 2 * (int) presets.size())
        return false;

    // Offset 5 gives 5 / 2 = 2, the third preset, and its remainder 1 means add; offset 4 is the
    // same preset with replace.
    loadChainPreset (presets[(size_t) offset / 2], targets, offset % 2 == 0);
    return true;
}

void ChainPresetCommands::showSaveChainPresetDialog (int targetId)
{
    const auto word = kindWord (targetId);
    const bool busKind = word == "bus";
    const auto name = engine.mixer().getTargetName (targetId);
    // The dialog answers later, so a weak reference lets the answer lapse if this object has gone
    // by then.
    juce::WeakReference<ChainPresetCommands> self (this);

    dialogs.askText ("Save as a " + word + " preset",
                     "A name for the plugins on " + name + " (with their settings). It shows up on every " + word
                         + " here and in " + siblingName + ".",
                     name, "Save", "Cancel",
                     [self, targetId, busKind] (int result, const juce::String& typed)
                     {
                         if (self != nullptr)
                             self->confirmChainPresetSave (result, targetId, typed, busKind);
                     });
}

void ChainPresetCommands::confirmChainPresetSave (int result, int targetId, const juce::String& typedName, bool busKind)
{
    if (result != 1)
        return;

    const auto name = typedName.trim();
    // A name may give no file. The question is then skipped and saveChainPreset goes on to report
    // what savePreset says.
    const auto file = chainpresets::fileForName (chainpresets::presetsFolder(), name);

    if (file && file->existsAsFile())
    {
        juce::WeakReference<ChainPresetCommands> self (this);
        dialogs.askQuestion ("Replace the preset?", "There is already a preset called " + quoted (name) + ". Replace it?",
                             "Replace", "Cancel",
                             [self, targetId, name, busKind] (int answer)
                             {
                                 if (self != nullptr && answer == 1)
                                     self->saveChainPreset (targetId, name, busKind);
                             });
        // From here only the answer "Replace" leads to the save; going on would overwrite the file
        // before the user had answered.
        return;
    }

    saveChainPreset (targetId, name, busKind);
}

void ChainPresetCommands::saveChainPreset (int targetId, const juce::String& name, bool busKind)
{
    const auto folder = chainpresets::presetsFolder();
    juce::String error;

    if (! chainpresets::savePreset (engine, targetId, name, error, folder))
    {
        dialogs.showMessage ("Couldn't save the preset", error);
        return;
    }

    orvel::telemetry::Session::countFeature ("chain_preset_save");
    // The notice shows the name as the file carries it, which can differ from what was typed; the
    // trimmed name serves when there is no file.
    const auto file = chainpresets::fileForName (folder, name);
    const auto legalName = file ? file->getFileNameWithoutExtension() : name.trim();
    banner.show (RouteBanner::good, "Saved " + quoted (legalName),
                 juce::String ("Load it on any ") + (busKind ? "bus" : "channel") + " from its menu, here or in " + siblingName + ".",
                 {}, 6);
}

void ChainPresetCommands::loadChainPreset (const chainpresets::Preset& preset, const std::vector<int>& targets, bool replace)
{
    int running = 0;
    bool reached = false;
    juce::StringArray offline, errors;

    for (auto target : targets)
    {
        // Replacing takes the old plug-ins out of the chain, so their windows are closed before
        // the load. When adding, the chain pointer is null and open windows stay.
        if (auto* chain = replace ? engine.mixer().getChain (target) : nullptr)
            for (int i = chain->getNumSlots(); --i >= 0;)
                pluginWindows.closePluginWindow (chain->getSlot (i));

        const auto result = chainpresets::loadPreset (engine, preset, target, replace);
        // Summed over the targets: a preset with 3 plug-ins running on 2 buses reports 6. Offline
        // names and errors are listed once however many targets give them.
        running += result.loaded;

        for (const auto& name : result.offline)
            offline.addIfNotAlreadyThere (name);

        if (result.error.isNotEmpty())
            errors.addIfNotAlreadyThere (result.error);

        // One plug-in placed on one target is enough, and an offline one counts, since it is kept
        // in the chain with its settings.
        reached = reached || result.loaded + result.offline.size() > 0;
    }

    // Comes before the failure test, so the strips also show what a failed load has changed.
    refreshStrips();

    // Nothing arrived on any target, which calls for a message box. A load that worked in part
    // goes on to the banner, with its errors added to the detail.
    if (! reached)
    {
        dialogs.showMessage ("Couldn't load " + quoted (preset.name), errors.joinIntoString ("\n"));
        orvel::telemetry::Session::reportError ("preset_load_failed");
        return;
    }

    orvel::telemetry::Session::countFeature ("chain_preset_load");
    auto detail = countOf (running, " plugin", " plugins") + " running, with the settings saved in the preset.";

    if (! offline.isEmpty())
        detail << " Not on this computer (kept with their settings, shown offline): " << offline.joinIntoString (", ") << ".";

    if (! errors.isEmpty())
        detail << " " << errors.joinIntoString (" ");

    const bool problem = ! offline.isEmpty() || ! errors.isEmpty();
    // Offline plug-ins or errors turn the notice into a problem. The time passed is 8 seconds,
    // also with errors, but 0 as soon as a plug-in is offline.
    banner.show (problem ? RouteBanner::problem : RouteBanner::good,
                 quoted (preset.name) + " loaded on " + targetsText (engine, targets), detail, {},
                 offline.isEmpty() ? 8 : 0);
}

} // namespace tarvik
