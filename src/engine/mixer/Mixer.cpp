// The mixer's records and the targets they make: which chains, names and
// buses exist, and where a slot is. Message thread.
#include "engine/mixer/Mixer.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

Mixer::Mixer (AudioEngine& owner) : engine (owner)
{
    // Every record is made once, at full count, so an id stays a valid index for getUnchecked; the
    // edits reset and reuse records instead of adding or removing them.
    for (int i = 0; i < engine::numChannels; ++i)
        channels.add (new EngineChannel (i));

    for (int i = 0; i < engine::numBuses; ++i)
        buses.add (new EngineBus (false));
}

PluginChain* Mixer::getChain (int target)
{
    if (isChannelTarget (target))
        return &channels.getUnchecked (target)->chain;

    // Bus ids start at busTargetBase, so busTargetBase + 3 is buses[3].
    if (isBusTarget (target))
        return &buses.getUnchecked (target - engine::busTargetBase)->chain;

    if (target == engine::mainTarget)
        return &main.chain;

    return nullptr;
}

bool Mixer::targetExists (int target) const
{
    // A channel counts even at or past channelsInUse; only buses are tested for use.
    if (isChannelTarget (target))
        return true;

    if (isBusTarget (target))
        return buses.getUnchecked (target - engine::busTargetBase)->inUse.load();

    return target == engine::mainTarget;
}

juce::String Mixer::getTargetName (int target) const
{
    if (isChannelTarget (target))
        return channels.getUnchecked (target)->name;

    if (isBusTarget (target))
        return buses.getUnchecked (target - engine::busTargetBase)->name;

    if (target == engine::mainTarget)
        return main.name;

    return {};
}

juce::Array<int> Mixer::getActiveBuses() const
{
    juce::Array<int> active;

    for (int i = 0; i < engine::numBuses; ++i)
        if (buses.getUnchecked (i)->inUse.load())
            active.add (i);

    return active;
}

bool Mixer::isGroupBus (int bus) const
{
    // getUnchecked does no range check in a release build, so -1, a channel's value for no group,
    // has to stop here.
    if (bus < 0 || bus >= engine::numBuses)
        return false;

    const auto* record = buses.getUnchecked (bus);
    return record->inUse.load() && record->group.load();
}

int Mixer::countArmedChannels() const
{
    int armed = 0;
    const auto inUse = juce::jlimit (0, engine::numChannels, channelsInUse.load());

    // The right side of a pair is hidden, so an armed pair counts once.
    for (int i = 0; i < inUse; ++i)
    {
        const auto* channel = channels.getUnchecked (i);

        if (! channel->hidden.load() && channel->armed.load())
            ++armed;
    }

    return armed;
}

int Mixer::channelInputIndex (int channel) const
{
    if (! isChannelTarget (channel))
        return -1;

    // With input -1, channel 5 gives 5; with input 9 it gives 9. noInput is not looked at, so a
    // channel without an input still gets an index.
    const auto input = channels.getUnchecked (channel)->input.load();
    return input < 0 ? channel : input;
}

} // namespace tarvik
