// The insert slots' plug-in commands: inserting and replacing (the new
// plug-in made before the old one goes), removing, bypassing (ganged buses
// follow where the same plug-in sits), moving and copying between chains,
// the recent plug-ins, and the plug-ins a strip keys.
#include "mainwindow/SlotCommands.h"

#include "engine/AudioEngine.h"
#include "mainwindow/DialogPresenter.h"
#include "mainwindow/PluginWindows.h"
#include "platform/SettingsValues.h"
#include "telemetry/Session.h"

namespace tarvik
{

namespace
{
/** The side-chain source code a target is keyed by: a channel index + 1, a
    bus -(index + 1), anything else Main. */
int sourceCodeOf (int target)
{
    if (isChannelTarget (target))
        return target + 1;

    if (isBusTarget (target))
        return -(target - engine::busTargetBase + 1);

    return -100;
}
} // namespace

SlotCommands::SlotCommands (Host& h, AudioEngine& e, juce::PropertySet& s, DialogPresenter& boxes,
                            MenuPresenter& menuPresenter, OpenWindows& windows, PluginWindows& editors,
                            ChainPresetCommands& presets, juce::Component& w)
    : host (h), engine (e), settings (s), dialogs (boxes), menus (menuPresenter), openWindows (windows),
      pluginWindows (editors),
      chainPresets (presets), window (w), recentPluginIds (platform::readSettingLines (s, "recentPlugins")),
      slotJobs (std::make_unique<PluginSlotJobs> (e))
{
    // A channel's new layout restarts its sandboxed plug-ins on the slot
    // jobs; one that cannot restart keeps running as it was.
    engine.mixer().setSandboxRestarter ([this] (int channel, int slot) {
        juce::WeakReference<SlotCommands> self (this);
        slotJobs->restart (channel, slot, [self] (bool, const juce::String&) {
            if (self != nullptr)
                self->host.refreshStrips();
        });
    });
}

SlotCommands::~SlotCommands()
{
    engine.mixer().setSandboxRestarter ({});
}

PluginSlot* SlotCommands::slotAt (int target, int slot)
{
    auto* chain = engine.mixer().getChain (target);
    return chain != nullptr ? chain->getSlot (slot) : nullptr;
}

juce::String SlotCommands::refusalReason (int fromTarget, int fromSlot, int toTarget)
{
    // The engine gives no reason for a refused move, and none for a copy
    // whose ends are gone: the window finds it.
    if (slotAt (fromTarget, fromSlot) == nullptr || ! engine.mixer().targetExists (toTarget))
        return "That plugin isn't there any more.";

    return engine.mixer().getTargetName (toTarget) + " already has " + juce::String (engine::maxSlotsPerChain) +
           " plugins.";
}

void SlotCommands::removePlugin (int target, int slot)
{
    pluginWindows.closePluginWindow (slotAt (target, slot));
    engine.chains().removePlugin (target, slot);
    orvel::telemetry::Session::countFeature ("plugin_remove");
}

void SlotCommands::insertPlugin (int target, int slot, const juce::PluginDescription& description,
                                  const std::vector<int>& targets)
{
    host.noteSessionChange();

    // A sandboxed plug-in is made off the message thread; each answer comes
    // back here. A replaced plug-in stays until the new one exists: one that
    // does not load must not cost the user the plug-in and its settings.
    juce::WeakReference<SlotCommands> self (this);
    const auto replacing = slot >= 0;

    auto firstDone = [self, description, replacing] (bool ok, const juce::String& error)
    {
        if (self == nullptr)
            return;

        if (ok)
        {
            self->host.noteSessionChange();

            if (replacing)
                orvel::telemetry::Session::countFeature ("plugin_remove");

            self->rememberRecentPlugin (description);
            orvel::telemetry::Session::countFeature (replacing ? "plugin_replace"
                                                     : description.manufacturerName.containsIgnoreCase ("Orvel Audio") ? "plugin_insert_orvel"
                                                                                                                     : "plugin_insert_other");
        }
        else
        {
            self->dialogs.showMessage ("Couldn't add plugin", error);
            orvel::telemetry::Session::reportError ("plugin_load_failed");
        }

        self->host.refreshStrips();
    };

    if (replacing)
        slotJobs->replace (target, slot, description, firstDone);
    else
        slotJobs->insert (target, description, -1, firstDone);

    for (auto other : targets)
    {
        if (other == target)
            continue;

        slotJobs->insert (other, description, -1, [self, other] (bool ok, const juce::String& error)
        {
            if (self == nullptr)
                return;

            if (! ok)
                self->dialogs.showMessage ("Couldn't add the plugin to " + self->engine.mixer().getTargetName (other),
                                           error);

            self->host.refreshStrips();
        });
    }

    host.refreshStrips();
}

void SlotCommands::rememberRecentPlugin (const juce::PluginDescription& description)
{
    const auto id = description.createIdentifierString();
    recentPluginIds.removeString (id, false);
    recentPluginIds.insert (0, id);

    while (recentPluginIds.size() > maxRecentPlugins)
        recentPluginIds.remove (recentPluginIds.size() - 1);

    settings.setValue ("recentPlugins", recentPluginIds.joinIntoString ("\n"));
}

void SlotCommands::toggleBypass (int target, int slot)
{
    host.noteSessionChange();
    if (auto* record = slotAt (target, slot))
    {
        const auto reason = record->autoBypassReason.load();

        if (record->autoBypassed.load() && reason >= autoBypassTooSlow && reason <= autoBypassTooManyChannels)
        {
            // Taken out for load or bad audio: the button puts it back in.
            record->overloadBlocks.exchange (0);
            record->autoBypassReason.exchange (autoBypassNone);
            record->autoBypassed.exchange (false);
        }
        else if (! record->bypassed.exchange (! record->bypassed.load()))
        {
            orvel::telemetry::Session::countFeature ("plugin_bypass");
        }

        if (isBusTarget (target))
        {
            for (auto bus : host.getGangedBuses (target - engine::busTargetBase))
            {
                auto* other = slotAt (engine::busTargetBase + bus, slot);

                if (other != nullptr && other != record && other->description.name == record->description.name)
                    other->bypassed.exchange (record->bypassed.load());
            }
        }

        engine.mixer().updateLatencyCompensation();
        host.refreshStrips();
    }

    engine.userKeys.refreshPluginKeys (engine);
}

void SlotCommands::movePlugin (int fromTarget, int fromSlot, int toTarget, int toSlot, bool copy)
{
    host.noteSessionChange();
    auto* destination = engine.mixer().targetExists (toTarget) ? engine.mixer().getChain (toTarget) : nullptr;

    if (destination == nullptr)
        return;

    toSlot = juce::jmin (toSlot, destination->getNumSlots());

    const auto reason = [&] { return refusalReason (fromTarget, fromSlot, toTarget); };

    if (copy)
    {
        // The refusal's reason is found now, while the ends are as they were.
        juce::WeakReference<SlotCommands> self (this);
        slotJobs->copy (fromTarget, fromSlot, toTarget, toSlot, [self, refusal = reason()] (bool ok, const juce::String& copyError)
        {
            if (self == nullptr)
                return;

            if (ok)
                orvel::telemetry::Session::countFeature ("plugin_copy");
            else
                self->dialogs.showMessage ("Couldn't copy the plugin", copyError.isNotEmpty() ? copyError : refusal);

            self->host.refreshStrips();
        });
    }
    else if (engine.chains().movePlugin (fromTarget, fromSlot, toTarget, toSlot))
    {
        orvel::telemetry::Session::countFeature ("plugin_move");
    }
    else if (fromTarget != toTarget || slotAt (fromTarget, fromSlot) == nullptr)
    {
        dialogs.showMessage ("Couldn't move the plugin", reason());
    }

    host.refreshStrips();
}

juce::StringArray SlotCommands::getSidechainUsers (AudioEngine& engine, int target)
{
    juce::StringArray labels;

    for (const auto& user : engine.chains().getKeyUsers (sourceCodeOf (target)))
        if (user.target != target)
            labels.add (user.label);

    return labels;
}

void SlotCommands::openSidechainUser (int target, int index)
{
    int n = 0;

    for (const auto& user : engine.chains().getKeyUsers (sourceCodeOf (target)))
        if (user.target != target && n++ == index)
        {
            pluginWindows.openPluginEditor (user.target, user.slot);
            return;
        }
}

} // namespace tarvik
