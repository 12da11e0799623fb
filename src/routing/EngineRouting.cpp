/*
 * Runs the routing operations on the live engine by way of a snapshot. Each editing function
 * captures a RoutingState, calls the overload of the same name that works on the snapshot, stores
 * the result and posts the change message. Where pairs, widths or the channel count may change,
 * storeRoutingState is used, which calls the mixer before it writes the plain fields; the others
 * use storeRoutingFields alone. The queries capture a snapshot too, but write nothing. Capturing
 * and storing both assert the message thread, which keeps one edit from interleaving with another.
 */
#include "routing/EngineRouting.h"

#include "engine/AudioEngine.h"
#include "routing/AutoRouting.h"
#include "routing/DeskMatching.h"
#include "routing/RoutingTree.h"

namespace tarvik
{
namespace
{
void captureBus (const EngineBus& from, RoutingBusState& to)
{
    to.name = from.name;
    to.inUse = from.inUse.load();
    to.stereo = from.stereo.load();
    to.preFader = from.preFader.load();
    to.outLeft = from.outLeft.load();
    to.outRight = from.outRight.load();
    to.input = from.input.load();
}

// Only these three fields go back. A change made to a bus's name, stereo, inUse or preFader in the
// snapshot doesn't reach the engine.
void storeBus (const RoutingBusState& from, EngineBus& to)
{
    to.outLeft.store (from.outLeft);
    to.outRight.store (from.outRight);
    to.input.store (from.input);
}
} // namespace

RoutingState captureRoutingState (const AudioEngine& engine)
{
    JUCE_ASSERT_MESSAGE_THREAD

    RoutingState state;
    state.channelCount = engine.channelCount.load();
    // The clamp lets later code use this count as a loop bound over the snapshot's fixed channel
    // array.
    state.channelsInUse = juce::jlimit (0, routing::numChannels, engine.channelsInUse.load());
    state.numInputs = engine.numInputs.load();
    state.numOutputs = engine.numOutputs.load();

    // If the engine has fewer channels than the snapshot, the remaining entries keep their default
    // values.
    const auto channels = juce::jmin (routing::numChannels, engine.channels.size());

    for (int i = 0; i < channels; ++i)
    {
        const auto& from = *engine.channels.getUnchecked (i);
        auto& to = state.channels[(size_t) i];
        // The name is read without an atomic load, unlike the fields below, so this copy relies on
        // the message thread. The atomics are loaded one by one, so the snapshot isn't a single
        // atomic view.
        to.name = from.name;
        to.stereo = from.stereo.load();
        to.hidden = from.hidden.load();
        to.input = from.input.load();
        to.noInput = from.noInput.load();
        to.toMain = from.toMain.load();
        to.directOut = from.directOut.load();
        to.directOutPre = from.directOutPre.load();
        to.outWidth = from.outWidth.load();
        to.armed = from.armed.load();
        to.deskChannel = from.deskChannel.load();

        // The snapshot's array sets the number of sends read, so the engine's array must be at
        // least as long.
        for (size_t b = 0; b < to.sendsDb.size(); ++b)
            to.sendsDb[b] = from.sends[b].load();
    }

    captureBus (engine.main, state.main);
    // Main counts as in use and stereo whatever the engine's flags say. This has to follow
    // captureBus, which would overwrite both values.
    state.main.inUse = true;
    state.main.stereo = true;

    const auto buses = juce::jmin (routing::numBuses, engine.buses.size());

    for (int b = 0; b < buses; ++b)
        captureBus (*engine.buses.getUnchecked (b), state.buses[(size_t) b]);

    return state;
}

// Writes every channel the two sides share, not just the changed ones, so the state must come from
// a fresh capture; an older one would put back stale values for inputs, names and arming.
void storeRoutingFields (AudioEngine& engine, const RoutingState& state)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto channels = juce::jmin (routing::numChannels, engine.channels.size());

    for (int i = 0; i < channels; ++i)
    {
        const auto& from = state.channels[(size_t) i];
        auto& to = *engine.channels.getUnchecked (i);
        to.name = from.name;
        to.input.store (from.input);
        to.noInput.store (from.noInput);
        to.toMain.store (from.toMain);
        to.directOut.store (from.directOut);
        to.directOutPre.store (from.directOutPre);
        to.armed.store (from.armed);
        to.deskChannel.store (from.deskChannel);
    }

    storeBus (state.main, engine.main);

    const auto buses = juce::jmin (routing::numBuses, engine.buses.size());

    for (int b = 0; b < buses; ++b)
        storeBus (state.buses[(size_t) b], *engine.buses.getUnchecked (b));
}

void storeRoutingState (AudioEngine& engine, const RoutingState& state)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto channels = juce::jmin (routing::numChannels, engine.channels.size());
    juce::String ignored; // the snapshot refused what the engine would refuse, with its own note

    // Splits first, from the top, so that every channel a new pair needs is free.
    for (int i = channels; --i >= 0;)
        if (engine.channels.getUnchecked (i)->stereo.load() && ! state.channels[(size_t) i].stereo)
            engine.mixer().setChannelStereo (i, false, ignored);

    // Runs only after all splits are done: if the pair on 0 and 1 gives way to one on 1 and 2,
    // channel 1 must be released first.
    for (int i = 0; i < channels; ++i)
        if (state.channels[(size_t) i].stereo && ! engine.channels.getUnchecked (i)->stereo.load())
            engine.mixer().setChannelStereo (i, true, ignored);

    for (int i = 0; i < channels; ++i)
        if (engine.channels.getUnchecked (i)->outWidth.load() != state.channels[(size_t) i].outWidth)
            engine.mixer().setOutputWidth (i, state.channels[(size_t) i].outWidth);

    // A difference in either count triggers the call, but only channelCount is handed over;
    // channelsInUse is not written directly here.
    if (engine.channelCount.load() != state.channelCount || engine.channelsInUse.load() != state.channelsInUse)
        engine.mixer().setChannelCount (state.channelCount);

    // Comes last so that the snapshot's names, inputs and outputs stand, whatever the layout calls
    // above left in those fields.
    storeRoutingFields (engine, state);
}

juce::ValueTree makeRoutingTree (const AudioEngine& engine)
{
    // The argument is a RoutingState, so this picks the snapshot overload and doesn't call itself.
    // The other wrappers below work the same way.
    return makeRoutingTree (captureRoutingState (engine));
}

void applyRoutingTree (AudioEngine& engine, const juce::ValueTree& routing, int numIns, int numOuts)
{
    auto state = captureRoutingState (engine);

    // A refused tree ends here, before anything is stored and before listeners are told of a
    // change.
    if (! applyRoutingTree (state, routing, numIns, numOuts))
        return;

    storeRoutingState (engine, state);
    engine.sendChangeMessage();
}

RoutingResult autoRouteOneToOne (AudioEngine& engine, int channelCount, int numOuts)
{
    auto state = captureRoutingState (engine);
    auto result = autoRouteOneToOne (state, channelCount, numOuts);
    storeRoutingState (engine, state);
    // Follows the store so that the latency is worked out from the new routing and not from the
    // one it replaces.
    engine.mixer().updateLatencyCompensation();
    engine.sendChangeMessage();
    return result;
}

RoutingResult matchStripsToDesk (AudioEngine& engine, const std::vector<wing::Strip>& deskChannels, int numIns,
                                 int numOuts)
{
    auto state = captureRoutingState (engine);
    auto result = matchStripsToDesk (state, deskChannels, numIns, numOuts);
    storeRoutingState (engine, state);
    engine.sendChangeMessage();
    return result;
}

RoutingResult adaptRoutingToInterface (AudioEngine& engine, int numIns, int numOuts)
{
    auto state = captureRoutingState (engine);
    auto result = adaptRoutingToInterface (state, numIns, numOuts);
    // Writes fields only, so repairing for another interface leaves the engine's pairs, output
    // widths and channel count as they are.
    storeRoutingFields (engine, state);
    engine.sendChangeMessage();
    return result;
}

RoutingResult autoRouteToMix (AudioEngine& engine, int channelCount, int numOuts)
{
    auto state = captureRoutingState (engine);
    auto result = autoRouteToMix (state, channelCount, numOuts);
    storeRoutingFields (engine, state);
    engine.sendChangeMessage();
    return result;
}

std::vector<wing::Strip> collectDeskChannels (const AudioEngine& engine)
{
    return collectDeskChannels (captureRoutingState (engine));
}

RoutingMode getRoutingMode (const AudioEngine& engine)
{
    return getRoutingMode (captureRoutingState (engine));
}

bool isDeskMixedChannel (const AudioEngine& engine, int channel)
{
    return isDeskMixedChannel (captureRoutingState (engine), channel);
}

//==============================================================================
int outputSlotCount (const AudioEngine& engine)
{
    return outputSlotCount (captureRoutingState (engine));
}

// Every query copies the whole routing again. A caller that needs several answers about one moment
// can capture once and use the RoutingState overloads.
std::vector<OutputAssignment> getOutputAssignments (const AudioEngine& engine)
{
    return getOutputAssignments (captureRoutingState (engine));
}

std::vector<OutputSource> getOutputSources (const AudioEngine& engine, int output)
{
    return getOutputSources (captureRoutingState (engine), output);
}

juce::String describeOutputSource (const AudioEngine& engine, const OutputSource& source)
{
    // The name and the stereo flag are read now, not when the source was listed, so a channel
    // renamed in between shows its new name.
    return describeOutputSource (captureRoutingState (engine), source);
}

juce::String describeOutput (const AudioEngine& engine, int output)
{
    return describeOutput (captureRoutingState (engine), output);
}

std::vector<OutputSource> listSourceChoices (const AudioEngine& engine, int output)
{
    return listSourceChoices (captureRoutingState (engine), output);
}

void setOutputSource (AudioEngine& engine, int output, const OutputSource& source)
{
    auto state = captureRoutingState (engine);
    // May also take other sources off the output, which is why all fields are written back and not
    // just those of this source. An output or source out of range leaves the snapshot unchanged,
    // yet the message is still posted.
    setOutputSource (state, output, source);
    storeRoutingFields (engine, state);
    engine.sendChangeMessage();
}

void clearOutputSource (AudioEngine& engine, const OutputSource& source)
{
    auto state = captureRoutingState (engine);
    clearOutputSource (state, source);
    storeRoutingFields (engine, state);
    engine.sendChangeMessage();
}

} // namespace tarvik
