// Which channel owns each device input and output, and the release of the
// inputs and outputs of Main L/R and the buses that a channel has taken.
// Message thread only.
#include "engine/mixer/Mixer.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

namespace
{
constexpr int outputsWithoutDevice = 16;

/** The channel's name as an owner. An empty name would read as "free" in an
    owner list, so such a channel is named by its number. */
juce::String ownerName (const EngineChannel& channel)
{
    return channel.name.trim().isNotEmpty() ? channel.name : "Ch " + juce::String (channel.index + 1);
}

void claim (juce::StringArray& owners, int index, const juce::String& owner)
{
    if (index >= 0 && index < owners.size() && owners[index].isEmpty())
        owners.set (index, owner);
}

bool rangeIsFree (const juce::StringArray& owners, int first, bool stereo)
{
    const auto last = first + (stereo ? 1 : 0);

    if (first < 0 || last >= owners.size())
        return false;

    for (int i = first; i <= last; ++i)
        if (owners[i].isNotEmpty())
            return false;

    return true;
}

/** The first index of first..first + (1 when stereo) that has an owner, or -1. */
int firstOwned (const juce::StringArray& owners, int first, bool stereo)
{
    for (int i = first; i <= first + (stereo ? 1 : 0); ++i)
        if (i >= 0 && i < owners.size() && owners[i].isNotEmpty())
            return i;

    return -1;
}
} // namespace

juce::StringArray Mixer::getInputOwners() const
{
    juce::StringArray owners;

    for (int i = 0; i < juce::jlimit (0, engine::numChannels, numInputs.load()); ++i)
        owners.add ({});

    const auto inUse = juce::jlimit (0, engine::numChannels, channelsInUse.load());

    for (int c = 0; c < inUse; ++c)
    {
        const auto& channel = *channels.getUnchecked (c);

        if (channel.hidden.load() || channel.noInput.load())
            continue;

        const auto first = channelInputIndex (c);
        claim (owners, first, ownerName (channel));

        if (channel.stereo.load())
            claim (owners, first + 1, ownerName (channel));
    }

    return owners;
}

juce::StringArray Mixer::getOutputOwners() const
{
    juce::StringArray owners;
    const auto outputs = numOutputs.load();

    for (int i = 0; i < (outputs > 0 ? juce::jmin (outputs, engine::numChannels) : outputsWithoutDevice); ++i)
        owners.add ({});

    const auto inUse = juce::jlimit (0, engine::numChannels, channelsInUse.load());

    for (int c = 0; c < inUse; ++c)
    {
        const auto& channel = *channels.getUnchecked (c);
        auto out = channel.directOut.load();

        if (channel.hidden.load() || out < 0)
            continue;

        const auto width = channel.outWidth.load();
        const auto outStereo = width == 2 || (width == 0 && channel.stereo.load());

        // A two-sided direct out plays on the even output of its pair, so
        // that is the pair it owns, whatever odd number a record may hold.
        if (outStereo)
            out &= ~1;

        claim (owners, out, ownerName (channel));

        if (outStereo)
            claim (owners, out + 1, ownerName (channel));
    }

    return owners;
}

bool Mixer::areInputsFree (int first, bool stereo) const
{
    return rangeIsFree (getInputOwners(), first, stereo);
}

bool Mixer::areOutputsFree (int first, bool stereo) const
{
    return rangeIsFree (getOutputOwners(), first, stereo);
}

juce::StringArray Mixer::findBusIoConflicts()
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto inputOwners = getInputOwners();
    const auto outputOwners = getOutputOwners();
    juce::StringArray lines;

    const auto release = [&] (EngineBus& bus, const juce::String& name, bool stereo)
    {
        if (const auto input = bus.input.load(); input >= 0)
        {
            if (const auto taken = firstOwned (inputOwners, input, stereo); taken >= 0)
            {
                bus.input.store (-1);
                lines.add (name + ": input " + juce::String (engine.deviceLabels().getPhysicalInputNumber (taken)) +
                           " is now " + inputOwners[taken] + "'s, so " + name + " hears nothing");
            }
        }

        auto taken = firstOwned (outputOwners, bus.outLeft.load(), false);

        if (taken < 0 && stereo)
            taken = firstOwned (outputOwners, bus.outRight.load(), false);

        if (taken >= 0)
        {
            bus.outLeft.store (-1);
            bus.outRight.store (-1);
            lines.add (name + ": output " + juce::String (engine.deviceLabels().getPhysicalOutputNumber (taken)) +
                       " is now " + outputOwners[taken] + "'s, so " + name + " goes nowhere");
        }
    };

    release (main, "Main L/R", true);

    for (auto b : getActiveBuses())
    {
        auto& bus = *buses.getUnchecked (b);
        const auto name = bus.name.trim().isNotEmpty() ? bus.name : "Bus " + juce::String (b + 1);
        release (bus, name, bus.stereo.load());
    }

    return lines;
}

} // namespace tarvik
