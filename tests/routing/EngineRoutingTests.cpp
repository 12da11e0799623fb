/*
 * Runs the routing functions on a real AudioEngine and reads the outcome back from the engine's
 * own fields. The fixture prepares an engine with 8 inputs, 4 outputs and 8 channels in use, and
 * attaches a listener that counts change messages. The tests set some fields, call routing
 * functions and check the channels, buses and Main. Changes are announced through the message
 * queue, so a test that counts them has to call dispatchPendingMessages first.
 */
#include "engine/AudioEngine.h"
#include "routing/EngineRouting.h"
#include "routing/RoutingIds.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
/** Counts the engine's change messages once the message loop has delivered them. */
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};

class EngineRouting : public ::testing::Test
{
protected:
    EngineRouting()
    {
        engine.prepare (48000.0, 256, 8, 4);
        engine.channelsInUse.store (8);
        engine.addChangeListener (&counter);
    }

    // The counter is declared after the engine and so is destroyed before it. Taking it off the
    // engine here keeps the engine from holding a pointer to a listener that is gone.
    ~EngineRouting() override { engine.removeChangeListener (&counter); }

    AudioEngine engine;
    ChangeCounter counter;
};

TEST_F (EngineRouting, repairsTheEngineForASmallerInterfaceAndPostsTheChange)
{
    // Input 12 and output 7 lie past the 8 inputs and 4 outputs, so both end as -1. The bus pair
    // on 6 and 7 isn't dropped but moved to 2 and 3, the last pair there is.
    engine.channels[0]->input.store (12);
    engine.channels[1]->directOut.store (7);
    auto& bus = *engine.buses[2];
    bus.inUse.store (true);
    bus.stereo.store (true);
    bus.name = "Stream";
    bus.outLeft.store (6);
    bus.outRight.store (7);

    const auto result = adaptRoutingToInterface (engine, 8, 4);
    EXPECT_EQ (engine.channels[0]->input.load(), -1);
    EXPECT_EQ (engine.channels[1]->directOut.load(), -1);
    EXPECT_EQ (bus.outLeft.load(), 2);
    EXPECT_EQ (bus.outRight.load(), 3);
    // The note counts outputs from 1, so indexes 2 and 3 read as 3-4. It is looked up as the third
    // note, which makes the order of the notes part of the check.
    EXPECT_EQ (result.notes[2], "Stream moved to Outputs 3-4.");

    engine.dispatchPendingMessages();
    EXPECT_EQ (counter.changes, 1);
}

TEST_F (EngineRouting, routesTheEngineIntoTheMixAndReadsTheModeBack)
{
    // Channel 3 is off Main with a return, and Main is on an input. Routing into the mix has to
    // undo these three settings before the mode can read as mixed.
    engine.channels[3]->toMain.store (false);
    engine.channels[3]->directOut.store (3);
    engine.main.input.store (5);
    EXPECT_EQ (getRoutingMode (engine), RoutingMode::custom);

    const auto result = autoRouteToMix (engine, 8, 4);
    EXPECT_EQ (result.channelsRouted, 8);
    EXPECT_TRUE (engine.channels[3]->toMain.load());
    EXPECT_EQ (engine.channels[3]->directOut.load(), -1);
    EXPECT_EQ (engine.main.input.load(), -2);
    EXPECT_EQ (getRoutingMode (engine), RoutingMode::mixed);
    EXPECT_FALSE (isDeskMixedChannel (engine, 3));
}

TEST_F (EngineRouting, writesTheEnginesRoutingAsATreeAndListsItsDeskStrips)
{
    auto& channel = *engine.channels[2];
    channel.name = "Lead Vox";
    channel.deskChannel.store (5);
    channel.directOut.store (2);
    channel.directOutPre.store (true);
    channel.toMain.store (false);
    channel.input.store (6);

    const auto tree = makeRoutingTree (engine);
    EXPECT_EQ (tree.getNumChildren(), 129); // the channels and Main: no bus is in use
    EXPECT_EQ ((int) tree.getChild (2)[routingids::input], 6);
    // The 128 channels are children 0 to 127, so Main is child 128.
    EXPECT_EQ ((int) tree.getChild (128)[routingids::outRight], 1);

    const auto strips = collectDeskChannels (engine);
    ASSERT_EQ (strips.size(), 1u);
    EXPECT_EQ (strips[0].name, "Lead Vox");
    EXPECT_EQ (strips[0].deskChannel, 5);
    EXPECT_EQ (strips[0].input, 6);
    EXPECT_EQ (strips[0].output, 2);
    EXPECT_TRUE (isDeskMixedChannel (engine, 2));
}

TEST_F (EngineRouting, patchesAnOutputOfTheEngine)
{
    engine.channels[1]->name = "Pastor";
    engine.channels[1]->directOut.store (0);
    EXPECT_EQ (describeOutput (engine, 0), "Main L + Pastor");

    // Main's right side gives up output 1 to the direct out of channel 1. The channel has a single
    // direct out, so it leaves output 0 in the same step, and output 0 is down to Main L.
    setOutputSource (engine, 1, { OutputSource::directOut, 1, 0 });
    EXPECT_EQ (engine.channels[1]->directOut.load(), 1);
    EXPECT_EQ (engine.main.outRight.load(), -1);
    EXPECT_EQ (describeOutput (engine, 0), "Main L");
    EXPECT_EQ (outputSlotCount (engine), 4);

    clearOutputSource (engine, { OutputSource::mainMix, -1, 0 });
    EXPECT_EQ (engine.main.outLeft.load(), -1);

    engine.dispatchPendingMessages();
    EXPECT_EQ (counter.changes, 1); // change messages coalesce until delivered
}

TEST_F (EngineRouting, matchesTheEnginesStripsToADeskThroughItsOwnPairing)
{
    juce::String error;
    // Channels 0 and 1 start linked. That link has to go before 1 and 2 can be linked for the
    // stereo strip.
    ASSERT_TRUE (engine.mixer().setChannelStereo (0, true, error)); // an old pair, split by the match
    engine.channels[5]->outWidth.store (2);

    auto strip = [] (int number, bool stereo, int in, int out)
    {
        wing::Strip s;
        s.deskChannel = number;
        s.input = in;
        s.inputStereo = s.outputStereo = stereo;
        s.output = out;
        return s;
    };

    const auto result = matchStripsToDesk (engine, { strip (1, false, 0, 0), strip (3, true, 2, 2), strip (5, false, 4, 3) },
                                           8, 4);
    EXPECT_EQ (result.summary, "3 strips match the desk: 3 return to it.");
    EXPECT_FALSE (engine.channels[0]->stereo.load());
    EXPECT_TRUE (engine.channels[1]->stereo.load());
    EXPECT_TRUE (engine.channels[2]->hidden.load());
    EXPECT_EQ (engine.channelCount.load(), 4);
    EXPECT_EQ (engine.channelsInUse.load(), 4);
    EXPECT_EQ (engine.channels[1]->name, "Ch 3");
    EXPECT_EQ (engine.channels[1]->directOut.load(), 2);
    EXPECT_EQ (engine.channels[3]->directOut.load(), 3);
    EXPECT_EQ (engine.channels[3]->deskChannel.load(), 5);
    EXPECT_EQ (engine.channels[5]->outWidth.load(), 2); // past the strips: left as it was
    // Linking reaches the processing chain as well as the routing fields: channelMode must read 2
    // on the first channel of the new pair.
    EXPECT_EQ (engine.channels[1]->chain.channelMode.load(), 2);
    EXPECT_EQ (engine.main.outLeft.load(), -1);
    EXPECT_EQ (collectDeskChannels (engine).size(), 3u);
}

TEST_F (EngineRouting, routesTheEngineOneToOneWithAnAutomaticChannelCount)
{
    engine.mixer().setChannelCount (3);
    const auto result = autoRouteOneToOne (engine, 8, 4);
    // A channelCount of 0 means automatic: the fixed 3 set above is dropped and the 8 inputs
    // decide how many channels are in use.
    EXPECT_EQ (engine.channelCount.load(), 0);
    EXPECT_EQ (engine.channelsInUse.load(), 8);
    EXPECT_EQ (result.channelsRouted, 8);
    // Eight channels are routed but there are 4 outputs, so 4 of them return. The mode still reads
    // oneToOne, since a channel without a return doesn't break it.
    EXPECT_EQ (result.channelsReturned, 4);
    EXPECT_EQ (engine.channels[3]->directOut.load(), 3);
    EXPECT_TRUE (engine.channels[7]->armed.load());
    EXPECT_EQ (engine.main.outLeft.load(), -1);
    EXPECT_EQ (getRoutingMode (engine), RoutingMode::oneToOne);
}

TEST_F (EngineRouting, putsASavedRoutingBackAndIgnoresAForeignTree)
{
    engine.mixer().setChannelCount (6);
    engine.channels[2]->input.store (7);
    engine.channels[4]->directOut.store (3);
    // The tree is a snapshot: the changes made to the engine next leave it as it is, so it can
    // bring the old values back.
    const auto saved = makeRoutingTree (engine);

    engine.mixer().setChannelCount (2);
    engine.channels[2]->input.store (-1);
    engine.channels[4]->directOut.store (-1);
    // A tree of another type changes nothing, so the count stays 2.
    applyRoutingTree (engine, juce::ValueTree ("Session"), 8, 4);
    EXPECT_EQ (engine.channelCount.load(), 2);

    applyRoutingTree (engine, saved, 4, 4); // a smaller interface now: input 7 is gone
    EXPECT_EQ (engine.channelCount.load(), 6);
    EXPECT_EQ (engine.channels[2]->input.load(), -1);
    // Output 3 is the last of the 4 and is kept. The fit is judged value by value, so one lost
    // input doesn't cost the rest of the routing.
    EXPECT_EQ (engine.channels[4]->directOut.load(), 3);
}

} // namespace
} // namespace tarvik
