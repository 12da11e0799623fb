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

    ~EngineRouting() override { engine.removeChangeListener (&counter); }

    AudioEngine engine;
    ChangeCounter counter;
};

TEST_F (EngineRouting, repairsTheEngineForASmallerInterfaceAndPostsTheChange)
{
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
    EXPECT_EQ (result.notes[2], "Stream moved to Outputs 3-4.");

    engine.dispatchPendingMessages();
    EXPECT_EQ (counter.changes, 1);
}

TEST_F (EngineRouting, routesTheEngineIntoTheMixAndReadsTheModeBack)
{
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

} // namespace
} // namespace tarvik
