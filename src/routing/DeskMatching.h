#pragma once

#include "desks/WingStrip.h"
#include "routing/RoutingState.h"

#include <vector>

namespace tarvik
{

/** The strips that return to a desk channel: each visible channel in use
    with a desk channel above 0 and a direct out, in index order. Here a
    strip's input and output are 0-based device indexes (the caller turns
    them into the desk's 1-based numbers). */
std::vector<wing::Strip> collectDeskChannels (const RoutingState& state);

/** Makes the strips follow the desk's channels one for one, in the list's
    order: every pair is split, the channel count becomes the strips needed,
    each entry gets one channel (two for a stereo input) with its name, desk
    channel, input and pre-fader return off Main; what the interface lacks is
    switched off with a note. Main and the buses lose their outputs. The
    entries' input and output are 0-based device indexes; values a desk may
    send out of range (negative, huge) are treated as missing. Never fails. */
RoutingResult matchStripsToDesk (RoutingState& state, const std::vector<wing::Strip>& deskChannels, int numIns,
                                 int numOuts);

} // namespace tarvik
