// What the user keys do to the engine: switches, plug-in bypass and the lit
// state. Every write is one atomic store the audio thread picks up.
#include "engine/userkeys/UserKeys.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

using Kind = UserKey::Kind;

namespace
{
/** The channel flag a kind switches, or null for a kind that switches none. */
std::atomic<bool>* channelFlag (EngineChannel& channel, Kind kind)
{
    // The null lets setSwitch and isOn run their channel loop for masterFx and mainOnOff too: a
    // channel list left in such a key then has no effect.
    switch (kind)
    {
        case Kind::channelFx:  return &channel.chain.fxOff;
        case Kind::mute:       return &channel.mute;
        case Kind::solo:       return &channel.solo;
        case Kind::arm:        return &channel.armed;
        case Kind::recallSafe: return &channel.recallSafe;
        default:               return nullptr;
    }
}

/** The chain a masterFx key switches: Main for a negative target, the bus
    for 0..7, none for anything larger (a damaged session must not reach
    past the eight buses). */
PluginChain* masterChain (AudioEngine& engine, int target)
{
    // A new key has target -1, so a masterFx key switches Main until a bus is set.
    if (target < 0)
        return &engine.main.chain;

    if (target < engine::numBuses)
        return &engine.buses.getUnchecked (target)->chain;

    return nullptr;
}

bool isSwitchKind (Kind kind)
{
    switch (kind)
    {
        case Kind::channelFx: case Kind::masterFx: case Kind::mute: case Kind::solo:
        case Kind::arm: case Kind::recallSafe: case Kind::mainOnOff:
            return true;
        default:
            return false;
    }
}

/** Kinds whose held key lets go on release; arm and recallSafe stay. */
bool releasesWhenHeld (Kind kind)
{
    switch (kind)
    {
        case Kind::channelFx: case Kind::masterFx: case Kind::mute: case Kind::solo: case Kind::mainOnOff:
            return true;
        default:
            return false;
    }
}

// Visits the key's channels that are in use. The count is read once and limited to the size of the
// channel array, because getUnchecked does no range check in release builds. With a count of 4, a
// key holding 1 and 6 visits only 1; the 6 stays in the key and works again once enough channels
// are in use.
template <typename Visit>
void forChannelsInUse (AudioEngine& engine, const UserKey& key, Visit&& visit)
{
    const auto inUse = juce::jlimit (0, engine::numChannels, engine.channelsInUse.load());

    for (auto c : key.channels)
        if (c >= 0 && c < inUse)
            visit (*engine.channels.getUnchecked (c));
}
} // namespace

//==============================================================================
void UserKeys::press (AudioEngine& engine, int index, double timeMs)
{
    index = clampKey (index);
    auto& key = keys[index];

    if (UserKey::isWindowAction (key.kind))
    {
        if (onAction)
            onAction (index, true);

        // The engine kinds below send this notice through the method they call; this branch
        // returns before reaching one.
        changed();
        return;
    }

    switch (key.kind)
    {
        // A held key switches on whatever its present state, so a second press without a release
        // cannot flip it back. Otherwise the press toggles.
        case Kind::plugins:  setPluginsOff (engine, index, key.hold || ! key.off); break;
        case Kind::tap:      tap (engine, index, timeMs); break;
        case Kind::setTempo: setTempo (engine, index, key.fixedBpm); break;
        default:
            // isOn is true only when all reachable channels are on, so a mute key over one muted
            // and one open channel first mutes both, and the next press opens both.
            if (isSwitchKind (key.kind))
                setSwitch (engine, index, key.hold || ! isOn (engine, index));
            break;
    }
}

void UserKeys::release (AudioEngine& engine, int index)
{
    index = clampKey (index);
    auto& key = keys[index];

    if (UserKey::isWindowAction (key.kind))
    {
        // The window hears of each release, even for a key without hold, and decides itself what
        // to do with it.
        if (onAction)
            onAction (index, false);

        return;
    }

    // Without hold the press already did the whole toggle, so the release must leave the state
    // alone.
    if (! key.hold)
        return;

    if (key.kind == Kind::plugins)
    {
        // If the key is no longer lit, for example because refreshPluginKeys cleared it since the
        // press, the release leaves the bypass flags as they are.
        if (key.off)
            setPluginsOff (engine, index, false);
    }
    else if (releasesWhenHeld (key.kind))
    {
        setSwitch (engine, index, false);
    }
}

void UserKeys::setSwitch (AudioEngine& engine, int index, bool on)
{
    const auto& key = keys[clampKey (index)];

    // Stores one value in each channel instead of flipping each flag, so a mixed group ends up
    // uniform.
    forChannelsInUse (engine, key, [&] (EngineChannel& channel) {
        if (auto* flag = channelFlag (channel, key.kind))
            flag->store (on);
    });

    if (key.kind == Kind::masterFx)
        if (auto* chain = masterChain (engine, key.target))
            chain->fxOff.store (on);

    if (key.kind == Kind::mainOnOff)
        engine.main.mute.store (on);

    // A chain switched off no longer adds its latency.
    if (key.kind == Kind::channelFx || key.kind == Kind::masterFx)
        engine.mixer().updateLatencyCompensation();

    changed();
}

void UserKeys::setPluginsOff (AudioEngine& engine, int index, bool off)
{
    auto& key = keys[clampKey (index)];

    for (const auto& uid : key.plugins)
        if (auto* slot = engine.mixer().findSlotByUid (uid, nullptr, nullptr))
            slot->bypassed.store (off);

    // Follows the request even when no uid was found; refreshPluginKeys works it out anew from the
    // slots.
    key.off = off;

    // A bypassed plug-in no longer adds its latency.
    engine.mixer().updateLatencyCompensation();
    changed();
}

bool UserKeys::isOn (AudioEngine& engine, int index) const
{
    index = clampKey (index);
    const auto& key = keys[index];

    if (UserKey::isWindowAction (key.kind))
        return isActionOn ? isActionOn (index) : false;

    switch (key.kind)
    {
        case Kind::plugins:   return key.off;
        case Kind::masterFx:
        {
            auto* chain = masterChain (engine, key.target);
            return chain != nullptr && chain->fxOff.load();
        }
        case Kind::mainOnOff: return engine.main.mute.load();
        default: break;
    }

    // The count keeps an empty group from reading as on, since "all" starts true. Tap and setTempo
    // keys also get here, find no flag and so read as off.
    int counted = 0;
    bool all = true;

    forChannelsInUse (engine, key, [&] (EngineChannel& channel) {
        if (auto* flag = channelFlag (channel, key.kind))
        {
            ++counted;
            all = all && flag->load();
        }
    });

    return counted > 0 && all;
}

// Brings the lit state of plugins keys back in line with bypass flags that were changed by other
// means than the key. It only reads the slots, and sends one notice after the loop however many
// keys changed.
void UserKeys::refreshPluginKeys (AudioEngine& engine)
{
    bool any = false;

    for (auto& key : keys)
    {
        if (key.kind != Kind::plugins || key.plugins.isEmpty())
            continue;

        int found = 0, bypassed = 0;

        for (const auto& uid : key.plugins)
        {
            if (auto* slot = engine.mixer().findSlotByUid (uid, nullptr, nullptr))
            {
                ++found;
                bypassed += slot->bypassed.load() ? 1 : 0;
            }
        }

        // Missing slots are left out of the comparison: of three uids with one missing, two
        // bypassed slots light the key, one does not. With none found the key is unlit.
        const auto off = found > 0 && bypassed == found;

        if (off != key.off)
        {
            key.off = off;
            any = true;
        }
    }

    if (any)
        changed();
}

// Counts list entries whose slot exists, so a uid listed twice counts twice. For tempo keys the
// result can exceed what setTempo returns, which also needs a loaded processor and a valid
// parameter.
int UserKeys::countFoundTargets (AudioEngine& engine, int index) const
{
    const auto& key = keys[clampKey (index)];
    int found = 0;

    if (key.kind == Kind::tap || key.kind == Kind::setTempo)
    {
        for (const auto& t : key.tempoTargets)
            found += engine.mixer().findSlotByUid (t.uid, nullptr, nullptr) != nullptr ? 1 : 0;
    }
    else
    {
        for (const auto& uid : key.plugins)
            found += engine.mixer().findSlotByUid (uid, nullptr, nullptr) != nullptr ? 1 : 0;
    }

    return found;
}

// Each entry is mapped once from its old number, so a swap works: with 0 to 1 and 1 to 0, the list
// 0, 1 becomes 1, 0.
void UserKeys::remapChannels (const std::function<int (int)>& remap)
{
    for (auto& key : keys)
    {
        // A channel that is gone, or moved past the last one, is dropped;
        // keepChannelsOnce drops repeats in one pass over the list.
        for (auto& c : key.channels)
            c = remap (c);

        keepChannelsOnce (key.channels);
    }
}

} // namespace tarvik
