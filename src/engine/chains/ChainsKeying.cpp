// Side-chain keying on the message thread: the users' key codes, the
// picker's choices and the resolution into what the audio thread plays.
#include "engine/chains/Chains.h"

#include "engine/AudioEngine.h"
#include "plugins/SandboxedPlugin.h"

namespace tarvik
{

namespace
{
// How long a slot must have been without keys before its side-chain bus is switched off; a quick
// change of source then causes no switching.
constexpr double sideChainOffSeconds = 0.5;

// The code under which a target would key itself. A target that is neither a channel nor a bus is
// taken as Main.
int ownCodeOf (int target) noexcept
{
    if (isChannelTarget (target))
        return keycode::ofChannel (target);

    if (isBusTarget (target))
        return keycode::ofBus (target - engine::busTargetBase);

    return keycode::main;
}

// Compares only the source part of each key, so keys that differ in the rest of the code still
// match.
bool holdsSource (const std::vector<int>& keys, int sourceCode)
{
    for (auto key : keys)
        if (keycode::source (key) == sourceCode)
            return true;

    return false;
}

juce::String hexColour (juce::uint32 argb)
{
    return juce::String::toHexString ((juce::int64) argb).toLowerCase();
}
} // namespace

// The rank stands for mixing order: groups and unkeyed mixes keep their index, Main is 100, and a
// keyed mix moves behind Main. Mix 5 is 5 without keys and 205 with one, so once keyed it can no
// longer key Main. An index past the last bus gets 300, behind everything.
int Chains::busProcessingRank (int bus, bool forKey)
{
    if (bus < 0)
        return 100;

    if (bus >= engine::numBuses)
        return 300;

    auto* record = engine.mixer().buses.getUnchecked (bus);

    if (record->group.load())
        return bus;

    // A mix that is about to receive a key is ranked as if it already had one, since the key
    // itself makes it late.
    if (forKey)
        return bus + 200;

    // One slot with keys is enough to make the whole mix late.
    for (int i = 0; auto* slot = record->chain.getSlot (i); ++i)
        if (! slot->keys.empty())
            return bus + 200;

    return bus;
}

void Chains::prepareChildren (PluginChain::ChildParts parts)
{
    for (auto& [uid, call] : parts)
        childPrepares.start (uid, std::move (call));
}

void Chains::childPrepared (const juce::String& uid)
{
    // The slot is looked up by uid because it may have moved or been removed while its child was
    // being told. The steps below run in either case.
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto* slot = engine.mixer().findSlotByUid (uid, nullptr, nullptr); slot != nullptr && slot->sandboxed != nullptr)
        slot->sandboxed->takeChildLatency();

    // Compensation comes first: resolveKeySources works out its delays from the compensated
    // latency, which the child's new figure may have changed.
    engine.mixer().updateLatencyCompensation();
    resolveKeySources();
    engine.sendChangeMessage();
}

void Chains::setKeySources (int target, int slot, const std::vector<int>& codes)
{
    auto* chain = engine.mixer().getChain (target);
    auto* record = chain != nullptr ? chain->getSlot (slot) : nullptr;

    if (record == nullptr)
        return;

    // The old codes are replaced, not added to. Codes that name no source are dropped without
    // using up a place, and those beyond the limit are ignored. An empty list removes all keys,
    // but the bus stays on until resolveKeySources finds it unused for long enough.
    record->keys.clear();

    for (auto code : codes)
        if (keycode::namesSource (code) && (int) record->keys.size() < engine::maxKeySources)
            record->keys.push_back (code);

    resolveKeySources();
    engine.sendChangeMessage();
}

std::vector<int> Chains::getKeySources (int target, int slot)
{
    auto* chain = engine.mixer().getChain (target);
    auto* record = chain != nullptr ? chain->getSlot (slot) : nullptr;
    return record != nullptr ? record->keys : std::vector<int>();
}

bool Chains::slotAcceptsKey (int target, int slot)
{
    auto* chain = engine.mixer().getChain (target);
    auto* record = chain != nullptr ? chain->getSlot (slot) : nullptr;
    return record != nullptr && record->processor != nullptr && record->hasSideChain;
}

void Chains::forgetKeySource (int sourceCode)
{
    for (auto target : allTargetIds())
    {
        auto* chain = engine.mixer().getChain (target);

        for (int i = 0; auto* slot = chain->getSlot (i); ++i)
        {
            auto& keys = slot->keys;
            // Later keys move up into the gap. The audio thread's keyCodes stay as they were until
            // the next resolveKeySources, so a caller must follow up with one.
            keys.erase (std::remove_if (keys.begin(), keys.end(),
                                        [sourceCode] (int key) { return keycode::source (key) == sourceCode; }),
                        keys.end());
        }
    }
}

std::vector<KeyUser> Chains::getKeyUsers (int sourceCode)
{
    std::vector<KeyUser> users;
    const auto inUse = engine.mixer().channelsInUse.load();

    for (auto target : allTargetIds())
    {
        if (! engine.mixer().targetExists (target) || (isChannelTarget (target) && target >= inUse))
            continue;

        auto* chain = engine.mixer().getChain (target);

        for (int i = 0; auto* slot = chain->getSlot (i); ++i)
            if (holdsSource (slot->keys, sourceCode))
                users.push_back ({ target, i, juce::String (juce::CharPointer_UTF8 ("SC \xe2\x86\x92 ")) + slot->description.name
                                                  + " on " + engine.mixer().getTargetName (target) });
    }

    return users;
}

std::vector<KeySourceChoice> Chains::getKeySourceChoices (int target)
{
    std::vector<KeySourceChoice> choices;
    const auto inUse = engine.mixer().channelsInUse.load();
    const auto targetIsBus = isBusTarget (target);
    const auto targetBus = targetIsBus ? target - engine::busTargetBase : -1;
    // Ranked with forKey true, so a mix without keys is judged by the place it will have once
    // keyed. A channel target also gets 100 here, but offerBus turns buses away from channels
    // before it looks at the rank.
    const auto targetRank = target == engine::mainTarget ? 100 : busProcessingRank (targetBus, true);

    for (int c = 0; c < inUse; ++c)
    {
        const auto* channel = engine.mixer().channels.getUnchecked (c);

        if (channel->hidden.load())
            continue;

        KeySourceChoice choice;
        choice.code = keycode::ofChannel (c);
        choice.kind = 0;
        choice.shortLabel = juce::String (c + 1);
        choice.name = channel->name.isNotEmpty() ? channel->name : "Channel " + juce::String (c + 1);
        choice.colour = (int) channel->colour;
        choice.current = target == c;
        choices.push_back (choice);
    }

    // Adds one bus, or Main for a negative index. Unusable sources stay in the list, disabled and
    // with a reason, and the first case that fits decides.
    auto offerBus = [&] (int bus)
    {
        const auto isMain = bus < 0;
        KeySourceChoice choice;
        choice.code = isMain ? keycode::main : keycode::ofBus (bus);
        choice.kind = 1;
        choice.shortLabel = isMain ? "MAIN" : (engine.mixer().buses.getUnchecked (bus)->group.load() ? "GRP" : "MIX");
        choice.name = isMain ? engine.mixer().main.name : engine.mixer().buses.getUnchecked (bus)->name;
        choice.current = isMain ? target == engine::mainTarget : target == engine::busTargetBase + bus;

        // The target's own entry stays enabled: a slot may be keyed by its own chain's signal,
        // which resolveKeySources accepts for every kind of target.
        if (choice.current)
        {
        }
        else if (isChannelTarget (target))
        {
            choice.disabled = true;
            choice.reason = "A plug-in on a channel can be keyed by channels and inputs";
        }
        else if (isMain && targetIsBus && engine.mixer().isGroupBus (targetBus))
        {
            choice.disabled = true;
            choice.reason = "This would feed back into itself";
        }
        else if (busProcessingRank (bus, false) >= targetRank)
        {
            choice.disabled = true;
            choice.reason = "This is mixed after it, so it can't key it in time";
        }

        choices.push_back (choice);
    };

    for (auto bus : engine.mixer().getActiveBuses())
        offerBus (bus);

    offerBus (-1);

    for (int n = 0; n < engine.mixer().numInputs.load(); ++n)
    {
        KeySourceChoice choice;
        // The code counts the engine's inputs from 0, while the label shows the physical number,
        // which can differ.
        choice.code = keycode::firstDeviceInput + n;
        choice.kind = 2;
        const auto number = juce::String (engine.deviceLabels().getPhysicalInputNumber (n));
        choice.shortLabel = "In " + number;
        choice.name = "Input " + number;
        choices.push_back (choice);
    }

    return choices;
}

void Chains::resolveKeySources()
{
    const auto now = juce::Time::getMillisecondCounterHiRes() * 0.001;
    // The flags are collected locally and stored once at the end, so the audio thread never sees a
    // source switched off for the length of this pass.
    bool channelIsSource[engine::numChannels] {};
    bool busIsSource[engine::numBuses] {};
    bool busIsLate[engine::numBuses] {};
    bool mainIsSource = false;
    const auto inUse = engine.mixer().channelsInUse.load();
    const auto inputs = engine.mixer().numInputs.load();

    for (auto target : allTargetIds())
    {
        if (! engine.mixer().targetExists (target) || (isChannelTarget (target) && target >= inUse))
            continue;

        const auto ownCode = ownCodeOf (target);
        const auto busIndex = isBusTarget (target) ? target - engine::busTargetBase : -1;
        const auto isGroup = busIndex >= 0 && engine.mixer().buses.getUnchecked (busIndex)->group.load();
        auto* chain = engine.mixer().getChain (target);

        for (int i = 0; auto* slot = chain->getSlot (i); ++i)
        {
            if (slot->processor == nullptr)
                continue;

            // The bus follows the users' codes, not their validity: a key whose source is gone for
            // now still keeps it on.
            if (! slot->keys.empty())
            {
                slot->keyLostTime = 0.0;

                if (! slot->sideChainOn)
                    childPrepares.start (slot->uid, chain->setSideChainActive (i, true));
            }
            else if (slot->sideChainOn)
            {
                // The first pass without keys only notes the time; a later pass switches the bus
                // off. Lost at 10.0 s, it is still on after a pass at 10.3 and goes off in one at
                // 10.6. Nothing here schedules that pass.
                if (slot->keyLostTime <= 0.0)
                    slot->keyLostTime = now;
                else if (now - slot->keyLostTime > sideChainOffSeconds)
                    childPrepares.start (slot->uid, chain->setSideChainActive (i, false));
            }

            const auto slotLatency = getLatencyBefore (target, i);
            bool anyDelay = false;

            // Runs over every key place, not just those filled, so that places no longer used are
            // stored as 0.
            for (int k = 0; k < engine::maxKeySources; ++k)
            {
                const auto code = k < (int) slot->keys.size() ? slot->keys[(size_t) k] : 0;
                const auto s = keycode::source (code);
                auto valid = false;
                auto sourceLatency = 0;

                // An invalid code is only kept from the audio thread; the slot's own keys are
                // untouched, so the key returns once its source is valid again.
                if (code != 0 && slot->sideChainChannels > 0)
                {
                    // The slot's own signal is as late as the slot itself, so the delay comes out
                    // as 0, and no source flag is needed.
                    if (s == ownCode)
                    {
                        valid = true;
                        sourceLatency = slotLatency;
                    }
                    else if (s >= keycode::firstDeviceInput)
                    {
                        // Device inputs and channels keep a source latency of 0, so they are
                        // delayed by everything ahead of the slot.
                        valid = s - keycode::firstDeviceInput < inputs;
                    }
                    else if (s > 0 && s <= engine::numChannels)
                    {
                        valid = s - 1 < inUse && ! engine.mixer().channels.getUnchecked (s - 1)->hidden.load();
                        // Or-ed in, because another slot may already have claimed this channel and
                        // an invalid use must not undo that.
                        channelIsSource[s - 1] = channelIsSource[s - 1] || valid;
                    }
                    else if (s == keycode::main)
                    {
                        // Groups feed Main, so only a mix can take its key from there.
                        valid = busIndex >= 0 && ! isGroup;
                        mainIsSource = mainIsSource || valid;
                        sourceLatency = valid ? getLatencyBefore (engine::mainTarget, 0) : 0;
                    }
                    else if (s <= -1 && s >= -engine::numBuses && ! isChannelTarget (target))
                    {
                        const auto b = -s - 1;
                        const auto rank = target == engine::mainTarget ? 100 : busProcessingRank (busIndex, true);
                        // The same rank rule as the picker's, tested again because groups, keys
                        // and buses in use may have changed since the code was chosen.
                        valid =
                            engine.mixer().buses.getUnchecked (b)->inUse.load() && busProcessingRank (b, false) < rank;
                        busIsSource[b] = busIsSource[b] || valid;
                        sourceLatency = valid ? getLatencyBefore (engine::busTargetBase + b, 0) : 0;
                    }
                }

                // Example for a bus slot with 128 samples ahead of it and 512 compensated: its
                // latency is 640. A channel as source waits 640, another bus, already 512 late,
                // waits 128.
                const auto delay = slotLatency - sourceLatency;
                slot->keyCodes[k].store (valid ? code : 0);
                // A source later than the slot cannot be brought forward, so it plays undelayed; a
                // delay too long for the buffer is cut to its last position.
                slot->keyDelays[k].store (valid && delay >= 0 ? juce::jlimit (0, PluginSlot::keyDelayLength - 1, delay) : 0);
                anyDelay = anyDelay || slot->keyDelays[k].load() > 0;
            }

            if (anyDelay)
                chain->giveKeyDelayMemory (*slot);

            // Must agree with busProcessingRank, which puts a mix with keys behind Main. Keys
            // count here even when none is valid.
            if (busIndex >= 0 && ! isGroup && ! slot->keys.empty())
                busIsLate[busIndex] = true;

            const auto colour = isChannelTarget (target) ? engine.mixer().channels.getUnchecked (target)->colour : 0u;
            const auto info = engine.mixer().getTargetName (target) + "|" + hexColour (colour);

            // The plug-in hears of its track only when the name or colour differs from what it was
            // last told, as this pass runs often.
            if (info != slot->trackInfo)
            {
                slot->trackInfo = info;
                juce::AudioProcessor::TrackProperties properties;
                properties.name = engine.mixer().getTargetName (target);
                properties.colour = juce::Colour (colour);
                slot->processor->updateTrackProperties (properties);
            }
        }
    }

    // Every channel and bus is written, including those skipped above, so flags from an earlier
    // pass are cleared.
    for (int c = 0; c < engine::numChannels; ++c)
        engine.mixer().channels.getUnchecked (c)->keyed.store (channelIsSource[c]);

    for (int b = 0; b < engine::numBuses; ++b)
    {
        engine.mixer().buses.getUnchecked (b)->keySource.store (busIsSource[b]);
        engine.mixer().buses.getUnchecked (b)->lateMix.store (busIsLate[b]);
    }

    engine.mixer().main.keySource.store (mainIsSource);
}

} // namespace tarvik
