#pragma once

#include "routing/RoutingState.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tarvik
{

/** The routing as a "Routing" tree: channelCount, then a Channel child for
    each of the 128 channels (index, input, noInput, toMain, directOut,
    directOutPre), then a Bus child for Main (index -1) and one per bus in
    use (index, outLeft, outRight, input). Stereo pairing, widths, names and
    levels belong to the session, not to this tree. */
juce::ValueTree makeRoutingTree (const RoutingState& state);

/** Puts a saved routing back into the state, then repairs it for an
    interface of numIns inputs and numOuts outputs (adaptRoutingToInterface,
    whose notes are dropped). A tree of another type, an invalid one
    included, changes nothing and gives false. A damaged tree loads as far as
    it is sound: children with an index outside the channels or buses in use
    are skipped, and a property that is missing or not a number keeps its
    default. The requested channel count is applied the way the engine
    applies it (channels in use = the count, or numInputs of the state when
    it is 0). */
bool applyRoutingTree (RoutingState& state, const juce::ValueTree& routing, int numIns, int numOuts);

} // namespace tarvik
