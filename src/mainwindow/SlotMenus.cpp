// What a click on an insert slot does, the slot's menu, the menu of the
// plug-ins a strip cannot show, and the plug-in search. Every deferred
// answer finds its plug-in again by uid: between opening and choosing, the
// chain may have changed under the menu.
#include "mainwindow/SlotCommands.h"
#include "ui/CallOuts.h"

#include "engine/AudioEngine.h"
#include "mainwindow/ChainPresetCommands.h"
#include "mainwindow/DialogPresenter.h"
#include "mainwindow/MenuPresenter.h"
#include "mainwindow/OpenWindows.h"
#include "mainwindow/PluginWindows.h"
#include "plugins/SidechainPicker.h"
#include "telemetry/Session.h"

namespace tarvik
{

namespace
{
// Takes engine::busTargetBase off a bus target to get the bus index; searchTargets and the copy
// command add it back. Nothing is checked here, so a caller tests isBusTarget first.
int busOf (int target)
{
    return target - engine::busTargetBase;
}

bool isKnownTarget (int target)
{
    return isChannelTarget (target) || isBusTarget (target) || target == engine::mainTarget;
}
} // namespace

// The slot, overflow and no-plug-in menus all pass through here, so they share one kind and one
// placement. A null anchor leaves the screen area unset, and a minimumWidth of 0 leaves the width
// to the menu.
void SlotCommands::showSlotMenuAt (juce::PopupMenu menu, juce::Component* anchor, int minimumWidth,
                                    std::function<void (int)> onResult)
{
    auto options = juce::PopupMenu::Options().withTargetComponent (anchor);

    if (anchor != nullptr)
        options = options.withTargetScreenArea (anchor->getScreenBounds());

    if (minimumWidth > 0)
        options = options.withMinimumWidth (minimumWidth);

    menus.showMenu (MenuPresenter::Kind::slot, std::move (menu), std::move (options), std::move (onResult));
}

// The main target matches neither branch and leaves both selections as they are.
void SlotCommands::selectSlotOwner (int target, bool keepChannelSelection)
{
    if (isBusTarget (target))
    {
        // A bus already in the selection is not selected again: selectBus would leave it alone
        // there, and an add from its slot would then no longer reach the other selected buses.
        if (! host.getBusSelection().contains (busOf (target)))
            host.selectBus (busOf (target));
    }
    else if (isChannelTarget (target))
    {
        // With channels 1, 2 and 3 selected, a slot click on channel 2 passes true and keeps all
        // three, so the menu can offer the copy to the others. The overflow menu passes false,
        // which leaves channel 2 selected alone.
        if (! keepChannelSelection || ! host.getChannelSelection().contains (target))
            host.selectChannel (target);
    }
}

//==============================================================================
void SlotCommands::slotClicked (int target, int slot, juce::Component* anchor, bool rightClick)
{
    // The selection is settled first because the menu and the search opened below read it for
    // their copy item and their bus targets.
    selectSlotOwner (target, true);
    auto* chain = engine.mixer().getChain (target);

    if (chain == nullptr)
        return;

    // A row at or past the slot count is an empty one. The search gets -1 instead of the row, so
    // the plug-in goes to the end of the chain: with 3 plug-ins, a click on the sixth row adds the
    // fourth.
    if (slot >= chain->getNumSlots())
    {
        showPluginSearch (target, -1, anchor);
        return;
    }

    auto* record = chain->getSlot (slot);

    if (record == nullptr)
        return;

    // Tested before the processor, since a crashed or hung slot may still hold one; its click must
    // lead to the restart item, not to an editor.
    if (rightClick || record->isCrashedOrHung())
    {
        showSlotMenu (target, slot, anchor);
        return;
    }

    if (record->processor != nullptr)
    {
        pluginWindows.openPluginEditor (target, slot);
        return;
    }

    // No processor is left as the only case here. The load answers later and refreshes the strips
    // itself, so this refresh only covers the state up to that answer.
    tryLoadFromSlot (target, slot);
    host.refreshStrips();
}

void SlotCommands::tryLoadFromSlot (int target, int slot)
{
    // The answer may come after this object is gone, so the callback holds a weak reference and
    // tests it before it touches a member.
    juce::WeakReference<SlotCommands> self (this);
    slotJobs->tryLoad (target, slot, [self] (bool ok, const juce::String& error)
    {
        if (self == nullptr)
            return;

        if (! ok)
            self->dialogs.showMessage ("Plugin still not running", error);

        // Runs after a failure too, so the rows show what the attempt left behind.
        self->host.refreshStrips();
    });
}

//==============================================================================
void SlotCommands::showSlotMenu (int target, int slot, juce::Component* anchor)
{
    // A missing chain and a missing slot both end as a null record, so the one test below covers
    // them and chain can be used freely after it.
    auto* chain = engine.mixer().getChain (target);
    auto* record = chain != nullptr ? chain->getSlot (slot) : nullptr;

    if (record == nullptr)
        return;

    // These two flags pick the top of the menu. A plug-in that is loaded and crashed gets only the
    // restart, a loaded one that runs gets editor and bypass, and one without a processor gets the
    // load item, whether or not it crashed.
    const auto loaded = record->processor != nullptr;
    const auto crashed = record->isCrashedOrHung();
    const auto count = chain->getNumSlots();

    juce::PopupMenu menu;
    menu.addSectionHeader (record->description.name);

    if (loaded && crashed)
    {
        menu.addItem (slotRestart, "Restart plugin");
    }
    else if (loaded)
    {
        menu.addItem (slotOpenEditor, "Open editor");
        menu.addItem (slotBypass, "Bypass", true, record->bypassed.load());

        // The auto-bypass is a flag of its own beside the user's bypass, so both items can be
        // shown together and each clears only its own flag.
        if (record->autoBypassed.load())
            menu.addItem (slotTurnBackOn, "Turn back on (was auto-bypassed)");

        // The tick means that at least one key is set for this plug-in.
        if (record->hasSideChain)
            menu.addItem (slotSidechain, juce::String (juce::CharPointer_UTF8 ("Sidechain\xe2\x80\xa6")), true, ! record->keys.empty());
    }
    else
    {
        menu.addItem (slotTryLoad, "Try loading it now");
    }

    menu.addSeparator();
    menu.addItem (slotReplace, "Replace...");
    // The ends of the chain disable a direction: of 3 plug-ins, slot 0 cannot go up and slot 2
    // cannot go down, and a lone plug-in can do neither.
    menu.addItem (slotMoveUp, "Move up", slot > 0);
    menu.addItem (slotMoveDown, "Move down", slot < count - 1);

    // Holds the uid and not the slot number, and a safe pointer to the row, because both the chain
    // and the row may change while the menu is open.
    SlotMenuContext context { record->uid, anchor, {} };

    // For channels the selection only decides here whether the item is shown; the destinations are
    // read again when the choice comes. For buses the gang is stored in the context and used as it
    // was at opening.
    if (isChannelTarget (target) && host.getChannelSelection().size() > 1)
    {
        menu.addItem (slotCopy, "Copy to the other selected channels");
    }
    else if (isBusTarget (target))
    {
        context.gangedBuses = host.getGangedBuses (busOf (target));

        if (context.gangedBuses.size() >= 2)
            menu.addItem (slotCopy, "Copy to the other selected buses");
    }

    menu.addSeparator();
    menu.addItem (slotRemove, "Remove");

    juce::WeakReference<SlotCommands> self (this);
    showSlotMenuAt (std::move (menu), anchor, 0, [self, context] (int result)
    {
        if (self != nullptr)
            self->handleSlotMenuResult (context, result);
    });
}

void SlotCommands::handleSlotMenuResult (const SlotMenuContext& context, int itemId)
{
    // The lookup fills target and slot with the place where the plug-in is now. A dismissed menu
    // (0) skips it, so it ends at the same null test as a plug-in that is gone, and no refresh
    // follows.
    int target = -1, slot = -1;
    auto* record = itemId != 0 ? engine.mixer().findSlotByUid (context.uid, &target, &slot) : nullptr;

    if (record == nullptr)
        return;

    // Fetched after the lookup, so it is the chain the plug-in sits in now, which need not be the
    // one the menu was opened on.
    auto* chain = engine.mixer().getChain (target);

    switch (itemId)
    {
        case slotOpenEditor:
            pluginWindows.openPluginEditor (target, slot);
            break;

        case slotBypass:
            record->bypassed.exchange (! record->bypassed.load());
            engine.mixer().updateLatencyCompensation();
            engine.userKeys.refreshPluginKeys (engine);
            break;

        case slotTurnBackOn:
            // The overload count and the reason are cleared before the flag drops, so the plug-in
            // does not come back in with the old count still standing. The user's own bypass is
            // not touched.
            record->overloadBlocks.exchange (0);
            record->autoBypassReason.exchange (autoBypassNone);
            record->autoBypassed.exchange (false);
            engine.mixer().updateLatencyCompensation();
            engine.userKeys.refreshPluginKeys (engine);
            break;

        case slotTryLoad:
            tryLoadFromSlot (target, slot);
            break;

        case slotReplace:
            // The search opens at the row, so the choice is dropped when that row no longer
            // exists.
            if (context.anchor != nullptr)
                showPluginSearch (target, slot, context.anchor.getComponent());
            break;

        case slotMoveUp:
        case slotMoveDown:
        {
            // Up is one less and down one more, so slot 2 goes to 1 or 3. The range is checked
            // again because the plug-in may have reached an end of its chain since the menu
            // enabled the item.
            const auto to = slot + (itemId == slotMoveUp ? -1 : 1);

            if (to >= 0 && to < chain->getNumSlots())
            {
                chain->moveSlot (slot, to);
                // Sent only when a move took place, so a refused one does not wake the engine's
                // listeners.
                engine.sendChangeMessage();
            }
            break;
        }

        case slotRemove:
            removePlugin (target, slot);
            break;

        case slotRestart:
        {
            juce::WeakReference<SlotCommands> self (this);
            slotJobs->restart (target, slot, [self] (bool ok, const juce::String& restartError)
            {
                if (self == nullptr)
                    return;

                if (! ok)
                    self->dialogs.showMessage ("Couldn't restart the plugin", restartError);

                self->host.refreshStrips();
            });
            break;
        }

        case slotCopy:
        {
            // Gathered into a list of its own before any job starts, so the jobs do not run inside
            // a walk over the live selection. With channels 0, 2 and 5 selected and the plug-in on
            // 2, the copies go to 0 and 5.
            std::vector<int> destinations;

            if (isChannelTarget (target))
                for (const auto channel : host.getChannelSelection())
                    destinations.push_back (channel);
            else if (isBusTarget (target))
                for (const auto bus : context.gangedBuses)
                    destinations.push_back (engine::busTargetBase + bus);

            juce::WeakReference<SlotCommands> self (this);

            for (const auto destination : destinations)
            {
                if (destination == target)
                    continue;

                // One job for each destination, so each failure names its own. The refusal is
                // worked out while the callback is built, before the copy is asked for, and is
                // shown only when the job gives no text of its own.
                slotJobs->copy (target, slot, destination, -1,
                                [self, destination, refusal = refusalReason (target, slot, destination)] (bool ok, const juce::String& copyError)
                {
                    if (self == nullptr)
                        return;

                    if (! ok)
                        self->dialogs.showMessage ("Couldn't copy to " +
                                                       self->engine.mixer().getTargetName (destination),
                                                   copyError.isNotEmpty() ? copyError : refusal);

                    self->host.refreshStrips();
                });
            }
            break;
        }

        case slotSidechain:
            // The picker is placed by the row, or by the whole window when the row has gone since
            // the menu opened.
            openWindows.keep (sidechain::showPicker (engine, target, slot,
                                                     context.anchor != nullptr ? context.anchor->getScreenBounds()
                                                                               : window.getScreenBounds()));
            break;

        default:
            break;
    }

    // Reached by each choice whose plug-in was found. Restart, load and copy may still be under
    // way here, which is why their callbacks refresh again.
    host.refreshStrips();
}

//==============================================================================
void SlotCommands::showChainOverflowMenu (int target, int firstHiddenSlot, juce::Component* anchor)
{
    selectSlotOwner (target, false);
    auto* chain = engine.mixer().getChain (target);

    if (! isKnownTarget (target) || chain == nullptr)
        return;

    juce::PopupMenu menu;
    menu.addSectionHeader ("More plug-ins on " + engine.mixer().getTargetName (target));

    // Each item remembers its plug-in, not its place.
    const auto count = chain->getNumSlots();
    // Sized for the whole chain and indexed by slot, so item id i + 1 belongs to uids[i]; entries
    // of slots the strip does show stay empty. With 10 plug-ins and 6 as the first hidden slot,
    // items 7 to 10 match uids[6] to uids[9]. Ids begin at 1 because 0 means dismissed, and they
    // must stay below overflowAddItem.
    std::vector<juce::String> uids ((size_t) juce::jmax (0, count));

    for (int i = juce::jmax (0, firstHiddenSlot); i < count; ++i)
    {
        if (auto* record = chain->getSlot (i))
        {
            menu.addItem (i + 1, juce::String (i + 1) + ". " + record->description.name + (record->bypassed.load() ? " (off)" : ""));
            uids[(size_t) i] = record->uid;
        }
    }

    // A full chain keeps the add item visible but disabled, and the disabled line after it gives
    // the reason.
    const auto full = count >= engine::maxSlotsPerChain;
    menu.addSeparator();
    menu.addItem (overflowAddItem, "Add a plug-in...", ! full);

    if (full)
        menu.addItem (overflowFullItem, "This chain is full (" + juce::String (engine::maxSlotsPerChain) + " plug-ins)", false);

    juce::WeakReference<SlotCommands> self (this);
    juce::Component::SafePointer<juce::Component> anchorPointer (anchor);

    showSlotMenuAt (std::move (menu), anchor, overflowMenuWidth, [self, target, anchorPointer, uids] (int result)
    {
        if (self == nullptr || result <= 0)
            return;

        if (result == overflowAddItem)
        {
            if (anchorPointer != nullptr)
                self->showPluginSearch (target, -1, anchorPointer.getComponent());

            return;
        }

        int foundTarget = -1, foundSlot = -1;

        // The bound is tested before the index is used. Item 8 reads uids[7], and the editor opens
        // wherever that plug-in is now, even in another chain.
        if (result <= (int) uids.size() && self->engine.mixer().findSlotByUid (uids[(size_t) result - 1], &foundTarget, &foundSlot) != nullptr)
            self->pluginWindows.openPluginEditor (foundTarget, foundSlot);
    });
}

//==============================================================================
std::vector<int> SlotCommands::searchTargets (int target, int slot) const
{
    // Adding from a bus in a selection adds to every selected bus; a
    // replacement only ever touches the clicked slot.
    if (! isBusTarget (target) || slot >= 0)
        return { target };

    std::vector<int> targets;

    for (const auto bus : host.getGangedBuses (busOf (target)))
        targets.push_back (engine::busTargetBase + bus);

    return targets;
}

void SlotCommands::showPluginSearch (int target, int slot, juce::Component* anchor)
{
    // Instruments are left out here, so the recent list below, matched against this one, cannot
    // bring one back.
    juce::Array<juce::PluginDescription> types;

    for (const auto& type : engine.knownPlugins.getTypes())
        if (! type.isInstrument)
            types.add (type);

    sortPluginsMakerFirst (types);

    juce::Array<juce::PluginDescription> recents;

    // The outer loop runs over the recent ids, which keeps the latest first. An id with no match
    // among the installed effects is skipped, and the break keeps an id from being listed twice.
    for (const auto& id : recentPluginIds)
    {
        for (const auto& type : types)
        {
            if (type.createIdentifierString() == id)
            {
                recents.add (type);
                break;
            }
        }
    }

    const auto adding = slot < 0;

    if (types.isEmpty())
    {
        juce::PopupMenu menu;
        menu.addSectionHeader ("No plugins found yet");
        // Id 1 is what handlePluginSearchChoice takes as the plug-in manager, so the two must
        // agree.
        menu.addItem (1, "Scan for plugins...");

        juce::WeakReference<SlotCommands> self (this);
        showSlotMenuAt (std::move (menu), anchor, 0, [self, target, slot] (int result)
        {
            if (self != nullptr)
                self->handlePluginSearchChoice (target, slot, result);
        });
        return;
    }

    // Fixed when the search opens: a selection changed while it is open does not alter where an
    // added plug-in or a preset goes.
    const auto targets = searchTargets (target, slot);

    // A replacement remembers the plug-in it replaces.
    juce::String replacedUid, title;

    if (adding)
    {
        title = targets.size() > 1 ? "Add to " + juce::String ((int) targets.size()) + " selected buses"
                                   : "Add to " + engine.mixer().getTargetName (target);
    }
    else
    {
        auto* record = slotAt (target, slot);
        replacedUid = record != nullptr ? record->uid : juce::String();
        title = "Replace " + (record != nullptr ? record->description.name : juce::String ("plugin")) + " with";
    }

    orvel::telemetry::Session::countFeature ("plugin_search");

    std::vector<chainpresets::Preset> presets;

    // Chain presets are offered only when adding; a replacement gives the panel an empty list.
    if (adding)
        presets = chainpresets::presetsForTarget (chainpresets::findPresets (chainpresets::presetsFolder()), target);

    auto panel = std::make_unique<PluginSearch> (title, std::move (types), std::move (recents), std::move (presets));
    juce::WeakReference<SlotCommands> self (this);

    panel->onPlugin = [self, target, slot, targets, replacedUid] (const juce::PluginDescription& description)
    {
        if (self == nullptr)
            return;

        if (replacedUid.isEmpty())
        {
            self->insertPlugin (target, slot, description, targets);
            return;
        }

        // The replaced plug-in is looked up again, and its present chain is the sole target, so
        // ganged buses are left alone. If it has gone, nothing is inserted and the strips just
        // read their chains again.
        int foundTarget = -1, foundSlot = -1;

        if (self->engine.mixer().findSlotByUid (replacedUid, &foundTarget, &foundSlot) != nullptr)
            self->insertPlugin (foundTarget, foundSlot, description, { foundTarget });
        else
            self->host.refreshStrips();
    };

    panel->onPreset = [self, targets] (const chainpresets::Preset& preset)
    {
        if (self != nullptr)
            self->chainPresets.loadChainPreset (preset, targets, false);
    };

    panel->onManage = [self]
    {
        if (self != nullptr)
            self->host.showPluginManager();
    };

    // Must be taken before the panel is moved into the call-out below, after which the unique_ptr
    // is empty. The safe pointer turns null by itself once the panel is deleted.
    pluginSearch = panel.get();
    // In the window's own coordinates, as the call-out gets the window as its parent. Without an
    // anchor it points at a 1 by 1 spot in the centre.
    const auto area = anchor != nullptr ? window.getLocalArea (anchor, anchor->getLocalBounds())
                                        : window.getLocalBounds().withSizeKeepingCentre (1, 1);
    openWindows.keep (orvelui::launchCallOut (std::move (panel), area, &window));
}

void SlotCommands::handlePluginSearchChoice (int target, int slot, int result)
{
    if (result == 0)
        return;

    std::vector<chainpresets::Preset> presets;

    if (slot < 0)
        presets = chainpresets::presetsForTarget (chainpresets::findPresets (chainpresets::presetsFolder()), target);

    // The preset commands see each result first, and the manager opens only for a 1 they did not
    // take. The targets are worked out now, not when the menu opened.
    if (! chainPresets.handleChainPresetChoice (result, presets, searchTargets (target, slot)) && result == 1)
        host.showPluginManager();
}

} // namespace tarvik
