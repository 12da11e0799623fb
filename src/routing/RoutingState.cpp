/*
 * Keeps the layout rules of a routing snapshot and reads its overall mode. A pair is stored as
 * stereo on the left channel and hidden on the next, and both flags have to change together.
 * Changes of pairing or width end in alignDirectOut, so a two-sided direct out starts on an even
 * output or is off. OutputMap hands out free outputs from the lowest up, and the mode functions at
 * the end only read.
 */
#include "routing/RoutingState.h"

namespace tarvik
{

RoutingState::RoutingState()
{
    main.name = "Main L/R";
    main.inUse = true;
    main.outLeft = 0;
    main.outRight = 1;

    for (size_t i = 0; i < channels.size(); ++i)
        channels[i].name = "Input " + juce::String ((int) i + 1);
}

int RoutingState::channelInputIndex (int channel) const noexcept
{
    if (channel < 0 || channel >= routing::numChannels)
        return -1;

    // Channel 5 with input -1 gives 5, with input 9 gives 9. noInput is not looked at here.
    const auto input = channels[(size_t) channel].input;
    return input < 0 ? channel : input;
}

void RoutingState::setChannelCount (int n) noexcept
{
    channelCount = juce::jlimit (0, routing::numChannels, n);
    // numInputs is read at this moment, so a later change of it needs another call before
    // channelsInUse follows.
    channelsInUse = channelCount > 0 ? channelCount : juce::jlimit (0, routing::numChannels, numInputs);
}

bool RoutingState::setChannelStereo (int channel, bool stereo, juce::String& error)
{
    if (channel < 0 || channel >= routing::numChannels)
        return false;

    auto& c = channels[(size_t) channel];

    // Asking for the present state succeeds and leaves the neighbour and the direct out alone.
    if (c.stereo == stereo)
        return true;

    if (stereo)
    {
        // A hidden channel is already the right side of a pair. Ruling out the last channel also
        // keeps the access to channel + 1 inside the array.
        if (channel == routing::numChannels - 1 || c.hidden)
        {
            error = "There's no next input to pair " + c.name + " with.";
            return false;
        }

        auto& next = channels[(size_t) channel + 1];

        // Pairing 4 while 5 is paired with 6 would hide 5 and leave 6 hidden behind it.
        if (next.stereo)
        {
            error = next.name + " is already stereo. Make it mono first.";
            return false;
        }

        next.hidden = true;
    }
    else if (channel + 1 < routing::numChannels)
    {
        channels[(size_t) channel + 1].hidden = false;
    }

    c.stereo = stereo;
    // Has to follow the new stereo flag, because outputStereo() reads it when outWidth is 0.
    // Splitting a pair doesn't bring back an odd output that was moved.
    alignDirectOut (c);
    return true;
}

void RoutingState::setOutputWidth (int channel, int width) noexcept
{
    if (channel < 0 || channel >= routing::numChannels)
        return;

    auto& c = channels[(size_t) channel];
    c.outWidth = juce::jlimit (0, 2, width);
    alignDirectOut (c);
}

void RoutingState::alignDirectOut (RoutingChannelState& c) const noexcept
{
    if (c.outputStereo() && c.directOut >= 0)
    {
        // Clearing the lowest bit turns 5 into 4 and keeps 4. With 5 outputs the pair 4-5 doesn't
        // fit, so the direct out goes off.
        const auto even = c.directOut & ~1;
        c.directOut = fitsInside (even, true, numOutputs) ? even : -1;
    }
}

juce::String RoutingState::busDisplayName (int bus) const
{
    if (bus < 0 || bus >= routing::numBuses)
        return {};

    const auto& name = buses[(size_t) bus].name;
    return name.isNotEmpty() ? name : "Bus " + juce::String (bus + 1);
}

//==============================================================================
OutputMap::OutputMap (int numOutputs)
    : taken ((size_t) juce::jlimit (0, routing::maxDeviceChannels, numOutputs), false)
{
}

void OutputMap::mark (int output) noexcept
{
    if (output >= 0 && output < size())
        taken[(size_t) output] = true;
}

bool OutputMap::isFree (int output) const noexcept
{
    return output >= 0 && output < size() && ! taken[(size_t) output];
}

int OutputMap::takeFirstFree() noexcept
{
    for (int i = 0; i < size(); ++i)
    {
        if (! taken[(size_t) i])
        {
            taken[(size_t) i] = true;
            return i;
        }
    }

    return -1;
}

int OutputMap::takeFirstFreePair() noexcept
{
    // With 5 outputs only pairs 0-1 and 2-3 are tried; output 4 can still go to takeFirstFree().
    for (int j = 0; j + 1 < size(); j += 2)
    {
        if (! taken[(size_t) j] && ! taken[(size_t) j + 1])
        {
            taken[(size_t) j] = taken[(size_t) j + 1] = true;
            return j;
        }
    }

    return -1;
}

juce::String outputName (int output, bool stereo)
{
    if (stereo)
        return "Outputs " + juce::String (output + 1) + "-" + juce::String (output + 2);

    return "Output " + juce::String (output + 1);
}

bool fitsInside (int first, bool twoSided, int count) noexcept
{
    // Widened to 64 bits because adding 1 to the largest int would overflow. With a count of 8,
    // first 7 fits alone but not as a pair.
    return first >= 0 && (juce::int64) first + (twoSided ? 1 : 0) < (juce::int64) count;
}

//==============================================================================
RoutingMode getRoutingMode (const RoutingState& state)
{
    // The count is a plain public field, so it is limited before it bounds an array index.
    const auto inUse = juce::jlimit (0, routing::numChannels, state.channelsInUse);

    if (inUse == 0)
        return RoutingMode::custom;

    int active = 0, oneToOne = 0, mixed = 0;

    for (int i = 0; i < inUse; ++i)
    {
        const auto& c = state.channels[(size_t) i];

        // A pair counts once, under the number of its left channel.
        if (c.hidden)
            continue;

        ++active;

        // The direct out is compared with the channel's index, not its input. This test and the
        // next exclude each other through toMain.
        if (! c.toMain && c.directOutPre && (c.directOut == i || c.directOut == -1))
            ++oneToOne;

        if (c.toMain && c.directOut == -1)
            ++mixed;
    }

    // Without this, zero would equal zero below and hidden channels alone would read as one to
    // one.
    if (active == 0)
        return RoutingMode::custom;

    if (oneToOne == active)
        return RoutingMode::oneToOne;

    if (mixed == active && state.main.input == -2)
        return RoutingMode::mixed;

    return RoutingMode::custom;
}

bool isDeskMixedChannel (const RoutingState& state, int channel)
{
    if (channel < 0 || channel >= routing::numChannels)
        return false;

    const auto& c = state.channels[(size_t) channel];

    if (c.toMain || c.directOut < 0 || ! c.directOutPre)
        return false;

    // Pre-fader buses are passed over, as the fader doesn't reach them. A send counts as heard
    // above -59.5 dB, half a decibel over the silent level, so values right at the floor stay
    // silent.
    for (int b = 0; b < routing::numBuses; ++b)
        if (state.isBusInUse (b) && ! state.buses[(size_t) b].preFader && c.sendsDb[(size_t) b] > -59.5f)
            return false;

    return true;
}

} // namespace tarvik
