#pragma once

#include "routing/RoutingState.h"

namespace tarvik
{

/** Repairs the routing for an interface of numIns inputs and numOuts
    outputs: channel inputs and direct outs that the interface lacks are
    switched back (own input) or off, Main's and the buses' inputs that it
    lacks become None, and Main and each bus in use whose outputs it lacks
    move to the first free output (pair) or are switched off. Every change
    is a note; the summary says whether anything changed. Never fails. */
RoutingResult adaptRoutingToInterface (RoutingState& state, int numIns, int numOuts);

/** The layout into the mix: every channel on its own input and to Main,
    no direct outs, Main L/R on the first outputs (both on output 1 when the
    interface has one, none when it has none), each bus in use on the next
    free output (pair). Bus inputs stay. channelCount (0..128) names the
    channels counted as routed. */
RoutingResult autoRouteToMix (RoutingState& state, int channelCount, int numOuts);

/** The layout "1 to 1 · desk mixes": the channel count becomes automatic;
    each visible channel below channelCount comes in on its own input, is off
    Main, armed, and returns pre-fader on its own output when the interface
    has it; Main is off; buses keep free outputs or move to free ones. */
RoutingResult autoRouteOneToOne (RoutingState& state, int channelCount, int numOuts);

} // namespace tarvik
