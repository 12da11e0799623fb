// Buses on the engine: brought into use, taken out of use, switched between
// mix and group.
#include "engine/kit/FakePlugins.h"
#include "engine/MixerTestSupport.h"

namespace tarvik
{
namespace
{
using test::FakeKind;

// Adds plugins to a chain by its target number, the same number by which the engine's chains()
// calls name Main or a bus.
class Buses : public test::MixerFixture
{
protected:
    // An index of -1 appends, which is why the new slot is read back from the end. The target must
    // have a chain, as the pointer is used unchecked.
    PluginSlot* addFake (int target, FakeKind kind)
    {
        auto* chain = engine.mixer().getChain (target);
        chain->insertSlot (test::makeFakeSlot (kind), -1);
        return chain->getSlot (chain->getNumSlots() - 1);
    }

    static int busTarget (int bus) { return engine::busTargetBase + bus; }
};

// Removing bus 1 leaves a hole between 0 and 2, and the next bus fills it instead of going to 3.
// Indexes are therefore reused, and whatever still refers to a removed bus would point at its
// successor.
TEST_F (Buses, aNewBusTakesTheLowestFreeIndexAndNoneIsLeftAfterEight)
{
    ASSERT_EQ (engine.mixer().addBus ("Wedge 1", false, true), 0);
    ASSERT_EQ (engine.mixer().addBus ("Wedge 2", false, true), 1);
    ASSERT_EQ (engine.mixer().addBus ("Stream", true, false), 2);
    engine.mixer().removeBus (1);
    EXPECT_EQ (engine.mixer().addBus ("IEM", true, true), 1);

    for (int b = 3; b < engine::numBuses; ++b)
        EXPECT_EQ (engine.mixer().addBus ("Bus", true, true), b);

    // Marks a bus in use, so that a ninth add that took over an existing index could be noticed.
    bus (4).name = "Kept";
    EXPECT_EQ (engine.mixer().addBus ("Ninth", true, true), -1);
    EXPECT_EQ (bus (4).name, "Kept");
    EXPECT_EQ (engine.mixer().getActiveBuses().size(), engine::numBuses);
}

TEST_F (Buses, aBusAddedAgainStartsAsANewSilentMix)
{
    ASSERT_EQ (engine.mixer().addBus ("Old", true, true), 0);
    // The reference stays good through removal and adding again, because a bus is taken in and out
    // of use in place.
    auto& old = bus (0);
    old.faderDb = -12.0f;
    old.mute = true;
    old.outLeft = 3;
    old.outRight = 4;
    old.input = 5;
    old.chain.fxOff = true;
    addFake (busTarget (0), FakeKind::gain);
    engine.mixer().setBusIsGroup (0, true);
    channel (2).sends[0] = -3.0f;
    engine.mixer().removeBus (0);
    EXPECT_FALSE (old.inUse.load());
    EXPECT_EQ (old.chain.getNumSlots(), 0);

    // Adding the bus has to reset every channel's send to -60 dB, or channel 6 would be heard at
    // -1 dB in a mix that should start silent.
    channel (6).sends[0] = -1.0f; // left behind while the bus was out of use
    ASSERT_EQ (engine.mixer().addBus ("Wedge", false, false), 0);
    EXPECT_TRUE (old.inUse.load());
    EXPECT_EQ (old.name, "Wedge");
    EXPECT_FALSE (old.stereo.load());
    EXPECT_FALSE (old.preFader.load());
    EXPECT_EQ (old.faderDb.load(), 0.0f);
    EXPECT_FALSE (old.mute.load());
    EXPECT_EQ (old.outLeft.load(), -1);
    EXPECT_EQ (old.outRight.load(), -1);
    EXPECT_EQ (old.input.load(), -2);
    EXPECT_FALSE (old.group.load());
    EXPECT_FALSE (old.chain.fxOff.load());
    EXPECT_EQ (old.chain.getNumSlots(), 0);

    for (int c = 0; c < engine::numChannels; ++c)
        EXPECT_EQ (engine.channels[c]->sends[0].load(), -60.0f) << "channel " << c;
}

TEST_F (Buses, aNewBusHearsNothingUntilTheChannelsSendToIt)
{
    // The bus gets its outputs but no send, so silence here comes from the sends and not from
    // missing routing.
    ASSERT_EQ (engine.mixer().addBus ("Mon", true, true), 0);
    bus (0).outLeft = 2;
    bus (0).outRight = 3;
    settleAndRun();
    EXPECT_EQ (out (2), 0.0f);

    channel (0).sends[0] = 0.0f;
    settleAndRun();
    EXPECT_GT (out (2), 0.0f);
}

// The two users differ on purpose. One slot also listens to channel 3, which it must keep; the
// other listens to the bus alone and ends with no keys.
TEST_F (Buses, removingABusTakesItAwayAsAKeySource)
{
    ASSERT_EQ (engine.mixer().addBus ("Music", true, true), 0);
    ASSERT_EQ (engine.mixer().addBus ("Ducked", true, true), 1);
    auto* keyed = addFake (busTarget (1), FakeKind::sideChain);
    auto* onMain = addFake (engine::mainTarget, FakeKind::sideChain);
    engine.chains().setKeySources (busTarget (1), 0, { keycode::ofBus (0), keycode::ofChannel (3) });
    // Subtracting modeUnit gives a different code for the same bus, so removal has to match the
    // bus behind a code and not just the plain ofBus value.
    engine.chains().setKeySources (engine::mainTarget, 0, { keycode::ofBus (0) - keycode::modeUnit });
    ASSERT_TRUE (bus (0).keySource.load());

    engine.mixer().removeBus (0);
    EXPECT_EQ (keyed->keys, std::vector<int> { keycode::ofChannel (3) });
    EXPECT_TRUE (onMain->keys.empty());
    EXPECT_FALSE (bus (0).keySource.load());
    EXPECT_EQ (engine.chains().getKeyUsers (keycode::ofBus (0)).size(), 0u);
}

// Bus 0 is created mono, so the stereo flag read below has to come from becoming a group.
TEST_F (Buses, aGroupIsAlwaysStereoAndBecomingAMixAgainUnassignsItsChannels)
{
    ASSERT_EQ (engine.mixer().addBus ("Vox", false, true), 0);
    ASSERT_EQ (engine.mixer().addBus ("Band", false, true), 1);
    bus (0).outLeft = 4;
    engine.mixer().setBusIsGroup (0, true);
    EXPECT_TRUE (bus (0).group.load());
    EXPECT_TRUE (bus (0).stereo.load());
    EXPECT_TRUE (engine.mixer().isGroupBus (0));

    channel (1).group = 0;
    channel (2).group = 0;
    channel (3).group = 1;
    // Clears the group of the channels assigned to bus 0, back to -1, and of no others.
    engine.mixer().setBusIsGroup (0, false);
    EXPECT_FALSE (bus (0).group.load());
    EXPECT_TRUE (bus (0).stereo.load()) << "a former group stays stereo";
    EXPECT_EQ (bus (0).outLeft.load(), 4) << "nothing else of the bus changes";
    EXPECT_EQ (channel (1).group.load(), -1);
    EXPECT_EQ (channel (2).group.load(), -1);
    EXPECT_EQ (channel (3).group.load(), 1) << "another bus's channels stay";
}

TEST_F (Buses, removingAGroupPutsItsChannelsBackOnMain)
{
    onlyChannelsToMain ({ 0 });
    // The two buses before it give the group index 2, so the removal is not tried on index 0
    // alone.
    ASSERT_EQ (engine.mixer().addBus ("Keys", true, true), 0);
    ASSERT_EQ (engine.mixer().addBus ("Horns", true, true), 1);
    ASSERT_EQ (engine.mixer().addBus ("Drums", true, true), 2);
    engine.mixer().setBusIsGroup (2, true);
    // The mute separates the two routes: while channel 0 belongs to the group, Main stays at zero,
    // and sound there after the removal shows that the channel feeds Main directly.
    bus (2).mute = true;
    channel (0).group = 2;
    channel (4).group = 2;
    settleAndRun();
    EXPECT_EQ (out (0), 0.0f) << "the channel feeds its muted group, not Main";

    engine.mixer().removeBus (2);
    EXPECT_EQ (channel (0).group.load(), -1);
    EXPECT_EQ (channel (4).group.load(), -1);
    EXPECT_FALSE (bus (2).group.load());
    settleAndRun();
    EXPECT_GT (out (0), 0.0f);
}

TEST_F (Buses, indexesOutsideTheEightBusesChangeNothing)
{
    // Channel 0 points at bus 0 so that an index of -1 pulled up to 0 would show: switching bus 0
    // back to a mix would clear this group.
    channel (0).group = 0;
    channel (0).sends[0] = -2.0f;

    // -1 is also the value for a channel without a group, and 8 is the first index past the last
    // bus.
    for (auto bad : { -1, 8, 1000 })
    {
        engine.mixer().removeBus (bad);
        engine.mixer().setBusIsGroup (bad, true);
        engine.mixer().setBusIsGroup (bad, false);
    }

    EXPECT_EQ (channel (0).group.load(), 0);
    EXPECT_EQ (channel (0).sends[0].load(), -2.0f);
    EXPECT_TRUE (engine.mixer().getActiveBuses().isEmpty());
}

} // namespace
} // namespace tarvik
