/*
 * Answers which sources feed which device output and changes that assignment within a
 * RoutingState. Nothing is stored per output: getOutputAssignments derives the list from the
 * output fields of Main, the buses and the channels, and the other queries and setOutputSource
 * build on it. Setting a source first clears the others from the outputs it will take, then writes
 * its own field. A stereo direct out is the special case throughout, since one field places both
 * of its sides on an even output and the next.
 */
#include "routing/OutputPatching.h"

namespace tarvik
{
namespace
{
constexpr int slotsWithoutDevice = 16;

// Guards the array accesses that use source.index. Main and nothing carry no index, so theirs is
// not checked, and neither is the side.
bool isValidSource (const OutputSource& source)
{
    switch (source.kind)
    {
        case OutputSource::nothing:
        case OutputSource::mainMix: return true;
        case OutputSource::bus: return source.index >= 0 && source.index < routing::numBuses;
        case OutputSource::directOut: return source.index >= 0 && source.index < routing::numChannels;
        default: return false;
    }
}

/** A stereo direct out always sits on an even output and the next; the
    engine plays an odd one from the even output below it. */
int directOutStart (const RoutingChannelState& c)
{
    return c.outputStereo() ? (c.directOut & ~1) : c.directOut;
}

bool sameSource (const OutputSource& a, const OutputSource& b)
{
    // The side is ignored for direct outs because both sides share one directOut field. Left and
    // right of Main or a bus have separate fields and count as different sources.
    return a.kind == b.kind && a.index == b.index && (a.kind == OutputSource::directOut || a.side == b.side);
}
} // namespace

int outputSlotCount (const RoutingState& state)
{
    // With no outputs reported, a fixed number of slots is still offered, so patching works
    // without an open device.
    return state.numOutputs > 0 ? juce::jmin (state.numOutputs, routing::maxDeviceChannels) : slotsWithoutDevice;
}

std::vector<OutputAssignment> getOutputAssignments (const RoutingState& state)
{
    std::vector<OutputAssignment> list;
    auto add = [&list] (int output, int kind, int index, int side)
    {
        // A negative output means not assigned, so it never appears in the list.
        if (output >= 0)
            list.push_back ({ output, { kind, index, side } });
    };

    add (state.main.outLeft, OutputSource::mainMix, -1, 0);
    add (state.main.outRight, OutputSource::mainMix, -1, 1);

    for (int b = 0; b < routing::numBuses; ++b)
    {
        if (! state.isBusInUse (b))
            continue;

        const auto& bus = state.buses[(size_t) b];
        add (bus.outLeft, OutputSource::bus, b, 0);

        // A mono bus may still hold a value in outRight; it is not listed.
        if (bus.stereo)
            add (bus.outRight, OutputSource::bus, b, 1);
    }

    const auto inUse = juce::jlimit (0, routing::numChannels, state.channelsInUse);

    for (int i = 0; i < inUse; ++i)
    {
        const auto& c = state.channels[(size_t) i];

        // Negative values must be skipped before directOutStart, which would turn -1 into -2 for a
        // stereo output.
        if (c.hidden || c.directOut < 0)
            continue;

        // A stereo direct out stored as 5 starts at 4 and is listed as left on 4 and right on 5.
        const auto start = directOutStart (c);
        add (start, OutputSource::directOut, i, 0);

        if (c.outputStereo())
            add (start + 1, OutputSource::directOut, i, 1);
    }

    return list;
}

std::vector<OutputSource> getOutputSources (const RoutingState& state, int output)
{
    std::vector<OutputSource> sources;

    for (const auto& assignment : getOutputAssignments (state))
        if (assignment.output == output)
            sources.push_back (assignment.source);

    return sources;
}

juce::String describeOutputSource (const RoutingState& state, const OutputSource& source)
{
    // Any side other than 1 reads as left. The text is used only where the source is stereo.
    const juce::String sideText (source.side == 1 ? " R" : " L");

    if (source.kind == OutputSource::mainMix)
        return source.side == 1 ? "Main R" : "Main L";

    if (source.kind == OutputSource::bus && isValidSource (source))
    {
        const auto& bus = state.buses[(size_t) source.index];
        return state.busDisplayName (source.index) + (bus.stereo ? sideText : juce::String());
    }

    if (source.kind == OutputSource::directOut && isValidSource (source))
    {
        const auto& c = state.channels[(size_t) source.index];
        return c.name + (c.outputStereo() ? sideText : juce::String());
    }

    return "Nothing";
}

juce::String describeOutput (const RoutingState& state, int output)
{
    juce::StringArray texts;

    for (const auto& source : getOutputSources (state, output))
        texts.add (describeOutputSource (state, source));

    return texts.joinIntoString (" + ");
}

std::vector<OutputSource> listSourceChoices (const RoutingState& state, int output)
{
    std::vector<OutputSource> choices { { OutputSource::nothing, -1, 0 },
                                        { OutputSource::mainMix, -1, 0 },
                                        { OutputSource::mainMix, -1, 1 } };

    for (int b = 0; b < routing::numBuses; ++b)
    {
        if (! state.isBusInUse (b))
            continue;

        choices.push_back ({ OutputSource::bus, b, 0 });

        if (state.buses[(size_t) b].stereo)
            choices.push_back ({ OutputSource::bus, b, 1 });
    }

    const auto inUse = juce::jlimit (0, routing::numChannels, state.channelsInUse);
    const auto slots = outputSlotCount (state);

    for (int i = 0; i < inUse; ++i)
    {
        const auto& c = state.channels[(size_t) i];

        if (c.hidden)
            continue;

        // A stereo direct out is offered once per output, with the side that would land there.
        // Output 3 offers the right side; output 4 offers the left only if output 5 exists, so
        // with five slots (0 to 4) it isn't offered there.
        if (! c.outputStereo())
            choices.push_back ({ OutputSource::directOut, i, 0 });
        else if (output % 2 != 0)
            choices.push_back ({ OutputSource::directOut, i, 1 });
        else if (output + 1 < slots)
            choices.push_back ({ OutputSource::directOut, i, 0 });
    }

    return choices;
}

void clearOutputSource (RoutingState& state, const OutputSource& source)
{
    if (! isValidSource (source))
        return;

    if (source.kind == OutputSource::mainMix || source.kind == OutputSource::bus)
    {
        auto& bus = source.kind == OutputSource::mainMix ? state.main : state.buses[(size_t) source.index];
        (source.side == 1 ? bus.outRight : bus.outLeft) = -1;
    }
    else if (source.kind == OutputSource::directOut)
    {
        // Clears both sides of a stereo direct out, whichever side was asked for.
        state.channels[(size_t) source.index].directOut = -1;
    }
}

void setOutputSource (RoutingState& state, int output, const OutputSource& source)
{
    if (output < 0 || output >= outputSlotCount (state) || ! isValidSource (source))
        return;

    const auto twoSidedDirectOut = source.kind == OutputSource::directOut
                                   && state.channels[(size_t) source.index].outputStereo();
    // Clearing the lowest bit gives the even output of the pair: a stereo direct out put on 5
    // takes 4 and 5, while one put on 4 takes the same two.
    const auto first = twoSidedDirectOut ? (output & ~1) : output;
    const auto last = twoSidedDirectOut ? first + 1 : output;

    // The list is a separate copy, so clearing fields while going through it doesn't disturb the
    // loop. Putting Main L on 5 over a stereo direct out on 4 and 5 removes that direct out from
    // both. The source itself is left alone here, as its field is overwritten below.
    for (const auto& assignment : getOutputAssignments (state))
        if (assignment.output >= first && assignment.output <= last && ! sameSource (assignment.source, source))
            clearOutputSource (state, assignment.source);

    switch (source.kind)
    {
        case OutputSource::mainMix:
            (source.side == 1 ? state.main.outRight : state.main.outLeft) = output;
            break;

        case OutputSource::bus:
        {
            // A mono bus has only its left output in use, so a request for its right side is
            // written there too.
            auto& bus = state.buses[(size_t) source.index];
            (source.side == 1 && bus.stereo ? bus.outRight : bus.outLeft) = output;
            break;
        }

        case OutputSource::directOut:
            state.channels[(size_t) source.index].directOut = first;
            break;

        // Reached by "nothing", which matches no assignment above, so the output has already been
        // emptied and no field is left to write.
        default:
            break;
    }
}

} // namespace tarvik
