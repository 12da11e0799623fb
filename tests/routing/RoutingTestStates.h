#pragma once

#include "routing/RoutingState.h"

namespace tarvik::test
{

/** A routing snapshot of an interface with the given inputs and outputs and
    the requested channel count (0 = one channel per input). */
inline RoutingState routingStateFor (int inputs, int outputs, int channelCount)
{
    RoutingState state;
    state.numInputs = inputs;
    state.numOutputs = outputs;
    state.setChannelCount (channelCount);
    return state;
}

/** Brings a bus into use on outLeft (and the next output when stereo; -1 none). */
inline RoutingBusState& useBus (RoutingState& state, int bus, bool stereo, int outLeft, const juce::String& name = {})
{
    auto& b = state.buses[(size_t) bus];
    b.inUse = true;
    b.stereo = stereo;
    b.name = name;
    b.outLeft = outLeft;
    b.outRight = outLeft < 0 ? -1 : (stereo ? outLeft + 1 : outLeft);
    return b;
}

} // namespace tarvik::test
