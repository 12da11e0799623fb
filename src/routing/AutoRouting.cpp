#include "routing/AutoRouting.h"

namespace tarvik
{
namespace
{
int clampDeviceCount (int count)
{
    return juce::jlimit (0, routing::maxDeviceChannels, count);
}

/** Keeps a bus whose outputs the interface has; otherwise moves it to the
    first free output (pair) of the map, or switches it off. A stereo bus
    whose right output is past the interface does not fit either. */
void fitBusOutputs (RoutingBusState& bus, const juce::String& name, OutputMap& map, int numOuts, juce::StringArray& notes)
{
    if (bus.outLeft < 0)
        return;

    if (fitsInside (bus.outLeft, bus.stereo, numOuts) && (! bus.stereo || bus.outRight < numOuts))
    {
        map.mark (bus.outLeft);

        if (bus.stereo)
        {
            map.mark (bus.outLeft + 1);
            map.mark (bus.outRight);
        }

        return;
    }

    const auto found = bus.stereo ? map.takeFirstFreePair() : map.takeFirstFree();
    bus.outLeft = found;
    bus.outRight = (found >= 0 && bus.stereo) ? found + 1 : found;

    if (found < 0)
        notes.add (name + " has no output on this interface, so it is switched off.");
    else
        notes.add (name + " moved to " + outputName (found, bus.stereo) + ".");
}

/** Keeps a bus on its outputs when they are still free in the map, else
    gives it the first free output (pair); one-to-one returns come first. */
void reseatBusOutputs (RoutingBusState& bus, const juce::String& name, OutputMap& map, juce::StringArray& notes)
{
    if (bus.stereo ? (map.isFree (bus.outLeft) && map.isFree (bus.outLeft + 1)) : map.isFree (bus.outLeft))
    {
        map.mark (bus.outLeft);

        if (bus.stereo)
        {
            bus.outRight = bus.outLeft + 1;
            map.mark (bus.outRight);
        }

        return;
    }

    const auto hadOutput = bus.outLeft >= 0;
    const auto found = bus.stereo ? map.takeFirstFreePair() : map.takeFirstFree();
    bus.outLeft = found;
    bus.outRight = (found >= 0 && bus.stereo) ? found + 1 : found;

    if (found < 0)
        notes.add (name + " has no output left, so it is switched off.");
    else if (hadOutput)
        notes.add (name + " moved to " + outputName (found, bus.stereo) + ".");
}
} // namespace

RoutingResult adaptRoutingToInterface (RoutingState& state, int numIns, int numOuts)
{
    RoutingResult result;
    int inputsMoved = 0, directOutsOff = 0;

    for (auto& c : state.channels)
    {
        if (c.input >= 0 && ! fitsInside (c.input, c.stereo, numIns))
        {
            c.input = -1;
            ++inputsMoved;
        }

        // The width of the direct out decides whether it needs the next output too.
        if (c.directOut >= 0 && ! fitsInside (c.directOut, c.outputStereo(), numOuts))
        {
            c.directOut = -1;
            ++directOutsOff;
        }
    }

    if (inputsMoved > 0)
        result.notes.add (juce::String (inputsMoved)
                          + " channel(s) were set to inputs this interface doesn't have; they are back on their own input.");

    if (directOutsOff > 0)
        result.notes.add (juce::String (directOutsOff)
                          + " direct out(s) pointed past this interface's outputs and were switched off.");

    OutputMap map (numOuts);

    for (const auto& c : state.channels)
    {
        if (c.directOut < 0)
            continue;

        map.mark (c.directOut);

        if (c.outputStereo())
            map.mark (c.directOut + 1);
    }

    if (state.main.input >= 0 && ! fitsInside (state.main.input, true, numIns))
    {
        state.main.input = -1;
        result.notes.add ("Main L/R's inputs aren't on this interface, so its input is set to None.");
    }

    for (int b = 0; b < routing::numBuses; ++b)
    {
        auto& bus = state.buses[(size_t) b];

        if (state.isBusInUse (b) && bus.input >= 0 && ! fitsInside (bus.input, bus.stereo, numIns))
        {
            bus.input = -1;
            result.notes.add (state.busDisplayName (b) + "'s input isn't on this interface, so it is set to None.");
        }
    }

    state.main.stereo = true;
    fitBusOutputs (state.main, "Main L/R", map, numOuts, result.notes);

    for (int b = 0; b < routing::numBuses; ++b)
        if (state.isBusInUse (b))
            fitBusOutputs (state.buses[(size_t) b], state.busDisplayName (b), map, numOuts, result.notes);

    result.summary = result.notes.isEmpty()
                         ? "Routing checked: everything points at inputs and outputs this interface has."
                         : "Routing adjusted for this interface.";
    return result;
}

RoutingResult autoRouteToMix (RoutingState& state, int channelCount, int numOuts)
{
    RoutingResult result;
    const auto outs = clampDeviceCount (numOuts);
    const auto count = juce::jlimit (0, routing::numChannels, channelCount);

    for (int i = 0; i < routing::numChannels; ++i)
    {
        auto& c = state.channels[(size_t) i];
        c.input = -1;
        c.noInput = false;
        c.directOut = -1;
        c.directOutPre = false;
        c.toMain = true;

        if (i < count && ! c.hidden)
            ++result.channelsRouted;
    }

    auto& main = state.main;
    main.input = -2;
    main.outLeft = outs >= 2 ? 0 : (outs == 1 ? 0 : -1);
    main.outRight = outs >= 2 ? 1 : (outs == 1 ? 0 : -1);

    if (outs == 0)
        result.notes.add ("The interface has no outputs, so nothing can be heard.");

    OutputMap map (outs);
    map.mark (0);
    map.mark (1);

    bool anyBusHeard = false;

    for (int b = 0; b < routing::numBuses; ++b)
    {
        if (! state.isBusInUse (b))
            continue;

        auto& bus = state.buses[(size_t) b];
        const auto found = bus.stereo ? map.takeFirstFreePair() : map.takeFirstFree();
        bus.outLeft = found;
        bus.outRight = (found >= 0 && bus.stereo) ? found + 1 : found;
        anyBusHeard = anyBusHeard || found >= 0;

        if (found < 0)
            result.notes.add (state.busDisplayName (b) + " has no output left, so it is switched off.");
    }

    // The headline names the outputs Main and the mixes really got: one
    // output, or none, is not "outputs 1-2".
    const auto routed = "Routed " + juce::String (result.channelsRouted) + " channels into the Orvel Rack mix";

    if (outs == 0)
        result.summary = routed + "; Main L/R has no output.";
    else
        result.summary = routed + (outs >= 2 ? ": Main L/R on outputs 1-2" : ": Main L/R on output 1")
                         + (anyBusHeard ? ", mixes on the next outputs." : ".");

    return result;
}

RoutingResult autoRouteOneToOne (RoutingState& state, int channelCount, int numOuts)
{
    RoutingResult result;
    const auto count = juce::jlimit (0, routing::numChannels, channelCount);
    const auto outs = clampDeviceCount (numOuts);

    state.setChannelCount (0);

    OutputMap map (outs);

    for (int i = 0; i < count; ++i)
    {
        auto& c = state.channels[(size_t) i];

        if (c.hidden)
            continue;

        c.input = -1;
        c.noInput = false;
        c.toMain = false;
        c.armed = true;
        // Pre-fader also without a return, so the mode line still reads "1 to 1".
        c.directOutPre = true;
        ++result.channelsRouted;

        if (fitsInside (i, c.outputStereo(), outs))
        {
            c.directOut = i;
            map.mark (i);

            if (c.outputStereo())
                map.mark (i + 1);

            ++result.channelsReturned;
        }
        else
        {
            c.directOut = -1;
        }
    }

    for (int i = count; i < routing::numChannels; ++i)
    {
        state.channels[(size_t) i].directOut = -1;
        state.channels[(size_t) i].input = -1;
    }

    if (result.channelsReturned < result.channelsRouted)
        result.notes.add (juce::String (result.channelsRouted - result.channelsReturned)
                          + " channel(s) have no output to return on (the interface has " + juce::String (outs)
                          + " outputs), so they are processed but not sent back.");

    state.main.input = -1;
    state.main.outLeft = -1;
    state.main.outRight = -1;

    for (int b = 0; b < routing::numBuses; ++b)
        if (state.isBusInUse (b))
            reseatBusOutputs (state.buses[(size_t) b], state.busDisplayName (b), map, result.notes);

    result.summary = "Routed " + juce::String (result.channelsRouted)
                     + " channels 1 to 1: channel N comes in on input N, goes through its plug-ins and goes back on "
                       "output N. Main L/R is off.";
    return result;
}

} // namespace tarvik
