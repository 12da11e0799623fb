// Plug-in loading and chain editing: where a plug-in runs, and the edits
// behind every plug-in command. Message thread; instances are made and
// prepared outside the chain locks.
#include "engine/chains/Chains.h"

#include "engine/AudioEngine.h"
#include "plugins/SandboxScanner.h"
#include "plugins/SandboxedPlugin.h"

namespace tarvik
{

// Turns plug-in descriptions into loaded slots and carries out the edits that insert, replace,
// remove, move, copy, restart or reload them. A request is first matched to a scanned entry, then
// loaded directly or in a sandbox child, and wrapped in a slot that a PluginChain takes over. An
// edit that destroys a slot calls slotGoing first, while the plug-in still exists. After a change
// to which plug-ins a chain holds, latency compensation is recalculated and a change message goes
// out. Where the window must not wait on a sandbox child, the child's share of preparing goes to
// childPrepares.
Chains::Chains (AudioEngine& owner) : engine (owner)
{
    // Every scan runs in a sandbox child: a plug-in that crashes while
    // scanned costs the child, not the engine.
    auto sandboxScanner = std::make_unique<sandbox::SandboxScanner>();
    // The raw pointer is taken before ownership moves to the known-plug-in list; it is valid only
    // while that list keeps this scanner.
    scanner = sandboxScanner.get();
    engine.knownPlugins.setCustomScanner (std::move (sandboxScanner));
}

void Chains::setScanUnavailableHandler (std::function<void (const juce::String&)> handler)
{
    JUCE_ASSERT_MESSAGE_THREAD
    scanner->onSandboxUnavailable = std::move (handler);
}

// Matches part of the text in any letter case, so a longer manufacturer string that contains
// either name counts too.
bool Chains::isMakersOwn (const juce::String& manufacturer)
{
    return manufacturer.containsIgnoreCase ("Orvel Audio") || manufacturer.containsIgnoreCase ("Verrin");
}

// A description from a session, a preset or a view is only a request: the
// plug-in that is loaded is the scanned entry with the same format and id,
// whose library path and manufacturer are the ones the scan found.
std::optional<juce::PluginDescription> Chains::findKnownPlugin (const juce::PluginDescription& description) const
{
    for (const auto& known : engine.knownPlugins.getTypes())
    {
        if (known.pluginFormatName != description.pluginFormatName)
            continue;

        // An id of 0 identifies nothing, so the file or identifier decides instead. Otherwise the
        // entry's older id matches as well, which lets a description saved under that id still
        // find its plug-in.
        const auto sameId = description.uniqueId != 0
                                ? (known.uniqueId == description.uniqueId || known.deprecatedUid == description.uniqueId)
                                : known.fileOrIdentifier == description.fileOrIdentifier;

        if (sameId)
            return known;
    }

    return std::nullopt;
}

// Predicts the choice instantiatePlugin makes, without loading anything. For a plug-in that is not
// in the scanned list it falls back on the description's own manufacturer, whereas
// instantiatePlugin refuses such a plug-in.
bool Chains::wouldSandbox (const juce::PluginDescription& description) const
{
    if (! engine.sandboxThirdParty.load())
        return false;

    const auto known = findKnownPlugin (description);
    return ! isMakersOwn (known ? known->manufacturerName : description.manufacturerName);
}

// Returns a slot that belongs to no chain yet, or null with error filled in. Callers pass the mode
// of the chain the slot is meant for, because a sandboxed plug-in is created for that channel
// layout.
std::unique_ptr<PluginSlot> Chains::instantiatePlugin (const juce::PluginDescription& description,
                                                            juce::String& error, int channelMode)
{
    const auto known = findKnownPlugin (description);

    if (! known)
    {
        error = notInstalledMessage;
        return {};
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    sandbox::SandboxedPlugin* sandboxed = nullptr;
    const auto inSandbox = engine.sandboxThirdParty.load() && ! isMakersOwn (known->manufacturerName);

    if (! inSandbox)
    {
        instance = engine.formatManager.createPluginInstance (*known, engine.sampleRate.load(), engine.maxBlock.load(), error);
    }
    else if (auto plugin = sandbox::SandboxedPlugin::create (*known, engine.sampleRate.load(), engine.maxBlock.load(),
                                                            channelMode, error))
    {
        // Kept before the move, since instance only knows the base type. It points at the object
        // the slot's processor owns and must not outlive it.
        sandboxed = plugin.get();
        instance = std::move (plugin);
    }

    if (instance == nullptr)
    {
        // A reason given by the loader is kept; the general text only fills an empty one.
        if (error.isEmpty())
            error = "Couldn't load " + known->name + (inSandbox ? " in its sandbox." : ".");

        return {};
    }

    auto slot = std::make_unique<PluginSlot>();
    // The scanned entry is stored, not the request, so later copies and restarts start from what
    // was really loaded.
    slot->description = *known;
    // Counts input buses: a main input plus one more gives 2 and so a side chain, while a single
    // input or none gives false.
    slot->hasSideChain = instance->getBusCount (true) > 1;
    slot->sandboxed = sandboxed;
    slot->processor = std::move (instance);
    return slot;
}

juce::String Chains::chainFullMessage (int target) const
{
    return engine.mixer().getTargetName (target) + " already has " + juce::String (engine::maxSlotsPerChain) +
           " plugins.";
}

bool Chains::insertPlugin (int target, const juce::PluginDescription& description, int position, juce::String& error)
{
    if (! engine.mixer().targetExists (target))
        return false;

    auto* chain = engine.mixer().getChain (target);

    if (chain == nullptr)
        return false;

    if (! chain->hasRoom())
    {
        error = chainFullMessage (target);
        return false;
    }

    // Room is checked before this slow step, because insertSlot would destroy a slot that a full
    // chain refuses without telling the caller.
    auto slot = instantiatePlugin (description, error, chain->channelMode.load());

    if (slot == nullptr)
        return false;

    chain->insertSlot (std::move (slot), position);
    engine.mixer().updateLatencyCompensation();
    engine.sendChangeMessage();
    return true;
}

// Puts in a slot that was made beforehand. With replacedUid set, target and position are ignored
// and the old slot is looked up by uid, so it is found even if it has moved since. On failure the
// new slot is destroyed on return and the chains stay as they were.
bool Chains::placeSlot (int target, int position, const juce::String& replacedUid, std::unique_ptr<PluginSlot> slot,
                             juce::String& error)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (replacedUid.isNotEmpty())
    {
        int where = 0, index = -1;
        auto* old = engine.mixer().findSlotByUid (replacedUid, &where, &index);
        auto* chain = old != nullptr ? engine.mixer().getChain (where) : nullptr;

        if (chain == nullptr)
        {
            error = "That plugin isn't there any more.";
            return false;
        }

        // A chain prepared otherwise since the slot was made (a device
        // started meanwhile) prepares it again without waiting on its child.
        const auto uid = slot->uid;
        // Must come before replaceSlot, which prepares with waiting: a slot already prepared like
        // the chain is skipped there.
        auto childPart = chain->prepareEntering (*slot);
        slotGoing (old);
        // replaceSlot hands back the old slot already released, and reset destroys it here,
        // outside the chain lock.
        chain->replaceSlot (index, std::move (slot)).reset();
        childPrepares.start (uid, std::move (childPart));
    }
    else
    {
        auto* chain = engine.mixer().targetExists (target) ? engine.mixer().getChain (target) : nullptr;

        if (chain == nullptr)
        {
            error = "That plugin isn't there any more.";
            return false;
        }

        if (! chain->hasRoom())
        {
            error = chainFullMessage (target);
            return false;
        }

        // Copied first, because the slot is moved away in the next statement.
        const auto uid = slot->uid;
        childPrepares.start (uid, chain->insertSlotWithoutWaiting (std::move (slot), position));
    }

    engine.mixer().updateLatencyCompensation();
    engine.sendChangeMessage();
    return true;
}

void Chains::removePlugin (int target, int slot)
{
    auto* chain = engine.mixer().getChain (target);

    if (chain == nullptr)
        return;

    // An invalid index gives null here and from removeSlot; both calls accept that.
    slotGoing (chain->getSlot (slot));
    chain->removeSlot (slot).reset();
    engine.mixer().updateLatencyCompensation();
    engine.sendChangeMessage();
}

bool Chains::movePlugin (int fromTarget, int fromSlot, int toTarget, int position)
{
    auto* source = engine.mixer().getChain (fromTarget);
    auto* destination = engine.mixer().targetExists (toTarget) ? engine.mixer().getChain (toTarget) : nullptr;

    if (source == nullptr || destination == nullptr || source->getSlot (fromSlot) == nullptr)
        return false;

    if (source == destination)
    {
        // position counts gaps in the list before the move, but moveSlot wants the index after the
        // slot is taken out. With A B C D, moving slot 0 to position 2 passes 1 and gives B A C D.
        source->moveSlot (fromSlot, fromSlot < position ? position - 1 : position);
        engine.sendChangeMessage();
        return true;
    }

    // Checked before the slot leaves its source, since a full destination would destroy it.
    if (! destination->hasRoom())
        return false;

    // The slot is in its new place at once; its child, when it has one,
    // is prepared for the new chain off the message thread.
    const auto uid = source->getSlot (fromSlot)->uid;
    // slotGoing is not called here because the same plug-in instance lives on in the other chain.
    childPrepares.start (uid, destination->insertSlotWithoutWaiting (source->removeSlot (fromSlot), position));
    engine.mixer().updateLatencyCompensation();
    engine.sendChangeMessage();
    return true;
}

// The copy takes over the plug-in's state and bypass, but not the key sources or uid, which
// remakeSlot does carry over.
bool Chains::copyPlugin (int fromTarget, int fromSlot, int toTarget, int position, juce::String& error)
{
    auto* source = engine.mixer().getChain (fromTarget);
    auto* from = source != nullptr ? source->getSlot (fromSlot) : nullptr;
    auto* destination = engine.mixer().targetExists (toTarget) ? engine.mixer().getChain (toTarget) : nullptr;

    if (from == nullptr || destination == nullptr)
        return false;

    if (! destination->hasRoom())
    {
        error = chainFullMessage (toTarget);
        return false;
    }

    // The stored state serves a slot with no live plug-in; a live one is asked for its current
    // state below.
    auto state = from->state;

    if (from->processor != nullptr)
    {
        state.reset();
        // Pending control changes go to the plug-in first, so that the state read next can include
        // them.
        from->deliverPendingControls();
        from->processor->getStateInformation (state);
    }

    auto copy = instantiatePlugin (from->description, error, destination->channelMode.load());

    if (copy == nullptr)
        return false;

    // With no state to hand over, the new plug-in keeps its own defaults.
    if (state.getSize() > 0)
        copy->processor->setStateInformation (state.getData(), (int) state.getSize());

    copy->bypassed.store (from->bypassed.load());
    destination->insertSlot (std::move (copy), position);
    engine.mixer().updateLatencyCompensation();
    engine.sendChangeMessage();
    return true;
}

// A new instance standing in for an old slot: its state, bypass, key
// sources and uid carry over. The old slot is left untouched.
std::unique_ptr<PluginSlot> Chains::remakeSlot (const PluginSlot& old, const juce::MemoryBlock& state, int mode,
                                                     juce::String& error)
{
    auto slot = instantiatePlugin (old.description, error, mode);

    if (slot == nullptr)
        return {};

    if (state.getSize() > 0)
        slot->processor->setStateInformation (state.getData(), (int) state.getSize());

    slot->state = state;
    slot->bypassed.store (old.bypassed.load());
    slot->keys = old.keys;
    slot->uid = old.uid;
    // Set before the slot enters a chain, so that the chain's prepare already sees the side chain
    // as on.
    slot->sideChainOn = ! old.keys.empty();
    return slot;
}

bool Chains::restartPlugin (int target, int slot, juce::String& error)
{
    auto* chain = engine.mixer().getChain (target);
    auto* old = chain != nullptr ? chain->getSlot (slot) : nullptr;

    if (old == nullptr)
        return false;

    // The last state a sandbox received survives its child's crash.
    const auto state = old->sandboxed != nullptr ? old->sandboxed->getCachedState() : old->state;
    // The replacement is made while the old slot is still in place, so a failed restart leaves the
    // chain unchanged.
    auto fresh = remakeSlot (*old, state, chain->channelMode.load(), error);

    if (fresh == nullptr)
        return false;

    slotGoing (old);
    chain->replaceSlot (slot, std::move (fresh)).reset();
    engine.mixer().updateLatencyCompensation();
    engine.sendChangeMessage();
    return true;
}

// Retries a slot whose plug-in could not be loaded. A slot that already has one returns true with
// nothing changed.
bool Chains::tryLoadPlugin (int target, int slot, juce::String& error)
{
    auto* chain = engine.mixer().getChain (target);
    auto* old = chain != nullptr ? chain->getSlot (slot) : nullptr;

    if (old == nullptr)
        return false;

    if (old->processor != nullptr)
        return true;

    auto fresh = remakeSlot (*old, old->state, chain->channelMode.load(), error);

    if (fresh == nullptr)
    {
        // The old slot stays with its stored state and shows the reason, so loading can be tried
        // again later.
        old->message = error;
        return false;
    }

    slotGoing (old);
    chain->replaceSlot (slot, std::move (fresh)).reset();
    engine.mixer().updateLatencyCompensation();
    engine.sendChangeMessage();
    return true;
}

//==============================================================================
// An editor open on a plug-in must go before the plug-in does: JUCE's editors
// keep timers and pointers into their processor.
void Chains::slotGoing (PluginSlot* slot)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (slot != nullptr && engine.onSlotDestroying != nullptr)
        engine.onSlotDestroying (*slot);
}

// Only announces the slots and removes none. It has to run before the chain is cleared or
// destroyed, because PluginChain::clear does not call the handler.
void Chains::chainGoing (PluginChain& chain)
{
    for (int i = 0; i < chain.getNumSlots(); ++i)
        slotGoing (chain.getSlot (i));
}

} // namespace tarvik
