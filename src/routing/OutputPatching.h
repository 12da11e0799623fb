#pragma once

#include "routing/RoutingState.h"

#include <vector>

namespace tarvik
{

/** What a device output can carry. A plain value. */
struct OutputSource
{
    enum Kind
    {
        nothing = 0,
        mainMix = 1,    // Main L/R
        bus = 2,
        directOut = 3   // a channel's direct out
    };

    int kind = nothing;
    int index = -1;     // the bus (0..7) or channel; -1 for Main and nothing
    int side = 0;       // 0 left (or the only side), 1 right

    bool operator== (const OutputSource& other) const noexcept
    {
        return kind == other.kind && index == other.index && side == other.side;
    }
};

/** One source sitting on one 0-based device output. */
struct OutputAssignment
{
    int output = -1;
    OutputSource source;
};

/** The output model of the routing window and the output menus, on the
    output fields of Main L/R, the buses and the channels' direct outs and
    nothing else. Several sources may share an output. Pure functions of the
    snapshot; message thread. */

/** The device's outputs, or 16 slots when it has none. */
int outputSlotCount (const RoutingState& state);

/** Everything on an output: Main's sides, each bus in use (both sides when
    stereo), then each visible channel in use with a direct out (a stereo
    direct out on its even output and the next). */
std::vector<OutputAssignment> getOutputAssignments (const RoutingState& state);

/** The sources on one output, in the order of the assignment list. */
std::vector<OutputSource> getOutputSources (const RoutingState& state, int output);

/** "Main L", "Main R", the bus's or channel's name (with " L" or " R" when it
    is two-sided), or "Nothing". */
juce::String describeOutputSource (const RoutingState& state, const OutputSource& source);

/** The texts of every source on the output joined with " + "; empty for none. */
juce::String describeOutput (const RoutingState& state, int output);

/** What the output's menu offers: nothing, Main L, Main R, each side of each
    bus in use, and each visible channel in use (a stereo direct out as its
    right side on an odd output, as its left side on an even output that has
    a partner among the slots). */
std::vector<OutputSource> listSourceChoices (const RoutingState& state, int output);

/** Puts the source on the output and takes everything else off it (off the
    whole pair for a two-sided direct out). A source on another output leaves
    it. An output outside the slots, an unknown kind or an index outside the
    buses or channels changes nothing; nothing only clears the output. */
void setOutputSource (RoutingState& state, int output, const OutputSource& source);

/** Takes one source off its output: a side of Main or a bus loses that side,
    a channel its whole direct out. */
void clearOutputSource (RoutingState& state, const OutputSource& source);

} // namespace tarvik
