/*
 * Converts a RoutingState to a property tree and back, with the reading side built so that a
 * damaged value becomes a default instead of reaching the state. Saving writes the channel count,
 * the channels and then the buses. Loading sets the counts first, lets each child overwrite the
 * entry its index names, and ends with adaptRoutingToInterface. Children are matched by index and
 * not by position, so their order is free. An entry without a child keeps what the state held
 * before, and the buses in use of that state decide which bus children are taken.
 */
#include "routing/RoutingTree.h"

#include "routing/AutoRouting.h"
#include "routing/RoutingIds.h"

#include <cmath>

namespace tarvik
{
namespace
{
/** A whole number from a property that a settings file may have damaged:
    a number, a bool, or a text of digits with an optional minus; anything
    else (or a number outside -1000000..1000000) gives the fallback. */
int intProperty (const juce::ValueTree& tree, const juce::Identifier& id, int fallback)
{
    if (! tree.hasProperty (id))
        return fallback;

    const auto& value = tree.getProperty (id);
    constexpr double limit = 1000000.0;
    double number = 0.0;

    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
    {
        number = (double) value;
    }
    else if (value.isString())
    {
        const auto text = value.toString().trim();
        // Only one leading minus is removed, so "-12" reads as -12 while "+5", "--5" and "1.5"
        // give the fallback. At most seven digits pass, which keeps the conversion below far from
        // overflow; 9999999 still gets through here and is stopped by the range check.
        const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;

        if (digits.isEmpty() || ! digits.containsOnly ("0123456789") || digits.length() > 7)
            return fallback;

        number = (double) text.getLargeIntValue();
    }
    else
    {
        return fallback;
    }

    // Numbers and texts both end here. 2.5 is refused, not rounded, and whatever passes fits an
    // int, so the cast below is well defined.
    if (! std::isfinite (number) || number < -limit || number > limit || number != std::floor (number))
        return fallback;

    return (int) number;
}

bool boolProperty (const juce::ValueTree& tree, const juce::Identifier& id, bool fallback)
{
    if (! tree.hasProperty (id))
        return fallback;

    const auto& value = tree.getProperty (id);

    // Any whole number other than 0 is true, but a double is not accepted, so 1.0 gives the
    // fallback. Text is stricter than numbers: the number 2 is true, the text "2" gives the
    // fallback.
    if (value.isBool() || value.isInt() || value.isInt64())
        return (bool) value;

    if (value.isString())
    {
        const auto text = value.toString().trim();

        if (text == "1" || text.equalsIgnoreCase ("true"))
            return true;

        if (text == "0" || text.equalsIgnoreCase ("false"))
            return false;
    }

    return fallback;
}

/** Device indexes below their "none" value mean none. */
int atLeast (int value, int none)
{
    // With none = -1, a stored -7 becomes -1. There is no upper bound here: a port beyond the
    // device passes through.
    return value < none ? none : value;
}

// The index is a parameter because Main uses -1, which is no position in the bus array.
void busToTree (juce::ValueTree& routing, const RoutingBusState& bus, int index)
{
    juce::ValueTree child (routingids::Bus);
    child.setProperty (routingids::index, index, nullptr);
    child.setProperty (routingids::outLeft, bus.outLeft, nullptr);
    child.setProperty (routingids::outRight, bus.outRight, nullptr);
    child.setProperty (routingids::input, bus.input, nullptr);
    routing.appendChild (child, nullptr);
}
} // namespace

juce::ValueTree makeRoutingTree (const RoutingState& state)
{
    juce::ValueTree routing (routingids::Routing);
    routing.setProperty (routingids::channelCount, state.channelCount, nullptr);

    // Every channel is written whatever channelCount says, so the settings of channels beyond the
    // count survive a save and load.
    for (int i = 0; i < routing::numChannels; ++i)
    {
        const auto& c = state.channels[(size_t) i];
        juce::ValueTree child (routingids::Channel);
        child.setProperty (routingids::index, i, nullptr);
        child.setProperty (routingids::input, c.input, nullptr);
        child.setProperty (routingids::noInput, c.noInput, nullptr);
        child.setProperty (routingids::toMain, c.toMain, nullptr);
        child.setProperty (routingids::directOut, c.directOut, nullptr);
        child.setProperty (routingids::directOutPre, c.directOutPre, nullptr);
        routing.appendChild (child, nullptr);
    }

    busToTree (routing, state.main, -1);

    for (int b = 0; b < routing::numBuses; ++b)
        if (state.isBusInUse (b))
            busToTree (routing, state.buses[(size_t) b], b);

    return routing;
}

bool applyRoutingTree (RoutingState& state, const juce::ValueTree& routing, int numIns, int numOuts)
{
    if (! routing.isValid() || ! routing.hasType (routingids::Routing))
        return false;

    // channelCount keeps the request, channelsInUse its result: a count of 0 with 18 inputs leaves
    // channelCount at 0 and puts 18 channels in use.
    state.channelCount = juce::jlimit (0, routing::numChannels, intProperty (routing, routingids::channelCount, 0));
    state.channelsInUse = state.channelCount > 0 ? state.channelCount
                                                 : juce::jlimit (0, routing::numChannels, state.numInputs);

    for (const auto& child : routing)
    {
        if (child.hasType (routingids::Channel))
        {
            // The fallback -1 lies outside the channel range, so a child with a damaged index is
            // skipped and cannot overwrite channel 0.
            const auto index = intProperty (child, routingids::index, -1);

            if (index < 0 || index >= routing::numChannels)
                continue;

            auto& c = state.channels[(size_t) index];
            c.input = atLeast (intProperty (child, routingids::input, -1), -1);
            c.noInput = boolProperty (child, routingids::noInput, false);
            c.toMain = boolProperty (child, routingids::toMain, true);
            c.directOut = atLeast (intProperty (child, routingids::directOut, -1), -1);
            c.directOutPre = boolProperty (child, routingids::directOutPre, false);
        }
        else if (child.hasType (routingids::Bus))
        {
            // The fallback is -2 because -1 names Main; a bus child with an unreadable index must
            // not land there.
            const auto index = intProperty (child, routingids::index, -2);
            RoutingBusState* bus = nullptr;

            if (index == -1)
                bus = &state.main;
            else if (state.isBusInUse (index))
                bus = &state.buses[(size_t) index];

            if (bus == nullptr)
                continue;

            bus->outLeft = atLeast (intProperty (child, routingids::outLeft, -1), -1);
            bus->outRight = atLeast (intProperty (child, routingids::outRight, -1), -1);
            // Unlike the outputs, input has two values below 0 that stay apart: -1 is kept as it
            // is, and only numbers under -2 are raised.
            bus->input = atLeast (intProperty (child, routingids::input, -2), -2);
        }
    }

    // Must come last: the loop bounds port numbers only from below, and numIns and numOuts first
    // count here.
    adaptRoutingToInterface (state, numIns, numOuts);
    return true;
}

} // namespace tarvik
