#pragma once

#include "desks/WingStrip.h"
#include "routing/OutputPatching.h"
#include "routing/RoutingState.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace tarvik
{

class AudioEngine;

/** The routing operations on the running engine: each reads the engine's
    routing into a RoutingState, runs the operation on it and writes the
    routing fields back with atomic stores (the audio thread follows at its
    next block), then posts the engine's change message. Message thread. */

/** The engine's routing fields and counts as a snapshot. */
RoutingState captureRoutingState (const AudioEngine& engine);

/** Writes back the fields that change without an engine operation: per
    channel name, input, noInput, toMain, directOut, directOutPre, armed and
    deskChannel; Main's and each bus's outLeft, outRight and input. The
    layout (channel count, pairs, output widths) is not written. */
void storeRoutingFields (AudioEngine& engine, const RoutingState& state);

/** Writes a whole snapshot back: first the layout through the engine's own
    operations (pairs split from channel 127 down, new pairs from 0 up,
    output widths, the channel count), then storeRoutingFields. The snapshot
    follows the engine's layout rules, so every operation succeeds. */
void storeRoutingState (AudioEngine& engine, const RoutingState& state);

/** The engine's routing as a "Routing" tree. */
juce::ValueTree makeRoutingTree (const AudioEngine& engine);

/** Puts a saved routing back and repairs it for the interface; a tree that
    is not a "Routing" tree changes nothing. Posts the change message. */
void applyRoutingTree (AudioEngine& engine, const juce::ValueTree& routing, int numIns, int numOuts);

/** Repairs the engine's routing for the interface and posts the change message. */
RoutingResult adaptRoutingToInterface (AudioEngine& engine, int numIns, int numOuts);

/** The layout into the mix on the engine; posts the change message. */
RoutingResult autoRouteToMix (AudioEngine& engine, int channelCount, int numOuts);

/** The layout "1 to 1 · desk mixes" on the engine (automatic channel count,
    latency recomputed); posts the change message. */
RoutingResult autoRouteOneToOne (AudioEngine& engine, int channelCount, int numOuts);

/** Makes the engine's strips follow the desk's channels (0-based indexes). */
RoutingResult matchStripsToDesk (AudioEngine& engine, const std::vector<wing::Strip>& deskChannels, int numIns,
                                 int numOuts);

/** The strips of the engine that return to a desk channel (0-based indexes). */
std::vector<wing::Strip> collectDeskChannels (const AudioEngine& engine);

/** The routing mode of the engine's routing (see the RoutingState overload). */
RoutingMode getRoutingMode (const AudioEngine& engine);

/** Whether the channel's fader and pan have no effect (see the RoutingState overload). */
bool isDeskMixedChannel (const AudioEngine& engine, int channel);

//==============================================================================
// Output patching on the engine (see OutputPatching.h).

int outputSlotCount (const AudioEngine& engine);
std::vector<OutputAssignment> getOutputAssignments (const AudioEngine& engine);
std::vector<OutputSource> getOutputSources (const AudioEngine& engine, int output);
juce::String describeOutputSource (const AudioEngine& engine, const OutputSource& source);
juce::String describeOutput (const AudioEngine& engine, int output);
std::vector<OutputSource> listSourceChoices (const AudioEngine& engine, int output);

/** Puts the source on the output of the running engine and posts the change message. */
void setOutputSource (AudioEngine& engine, int output, const OutputSource& source);

/** Takes one source off its output of the running engine and posts the change message. */
void clearOutputSource (AudioEngine& engine, const OutputSource& source);

} // namespace tarvik
