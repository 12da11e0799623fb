/*
 * Pins down the basic values of the engine's records: target ids, pair colours, decibel
 * conversion, plug-in slot identity and bypass state, and the defaults of new channels, buses and
 * Main. The first tests call free functions or build a PluginSlot alone. Those on the
 * EngineRecords fixture each get a fresh AudioEngine without a device, write record fields
 * directly and read them back through engine.mixer(), which shows which field decides which
 * answer.
 */
#include "engine/AudioEngine.h"
#include "engine/mixer/EngineLevels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarvik
{
namespace
{
TEST (TargetIds, allTargetIdsListChannelsThenBusesThenMain)
{
    // 128 channels, 8 buses and Main make 137 entries. Positions run on without gaps but ids do
    // not (position 128 holds id 1000), so a position must not be used as an id.
    const auto ids = allTargetIds();
    ASSERT_EQ (ids.size(), 137);
    EXPECT_EQ (ids[0], 0);
    EXPECT_EQ (ids[127], 127);
    EXPECT_EQ (ids[128], 1000);
    EXPECT_EQ (ids[135], 1007);
    EXPECT_EQ (ids[136], 2000);
}

TEST (ChannelPairColour, pairsShareAColourAndTheColoursRepeatEveryTwelve)
{
    EXPECT_EQ (channelPairColour (0).getARGB(), 0xffd4b072u);
    EXPECT_EQ (channelPairColour (1).getARGB(), 0xffd4b072u);
    EXPECT_EQ (channelPairColour (2).getARGB(), 0xff7fa8e8u);
    EXPECT_EQ (channelPairColour (3).getARGB(), 0xff7fa8e8u);
    EXPECT_EQ (channelPairColour (11).getARGB(), 0xff86c79au);
    EXPECT_EQ (channelPairColour (12).getARGB(), 0xffd4b072u);
}

struct GainCase
{
    float dB;
    float gain;
};

class DbToGain : public testing::TestWithParam<GainCase> {};

TEST_P (DbToGain, followsTheFloorAndTheTenToTheDbOverTwentyLaw)
{
    // The tolerance is absolute, yet a hundred times smaller than the gain just above the floor
    // (0.0010116 at -59.9 dB), so a missing floor would show. A NaN result fails too, because no
    // comparison with NaN holds.
    EXPECT_NEAR (dbToGain (GetParam().dB), GetParam().gain, 1.0e-5f) << "dB " << GetParam().dB;
}

// -59.95 dB already counts as silence while -59.9 dB still gives 10^(-2.995). NaN, both infinities
// and 1.0e6 dB, whose power overflows a float, must all give 0, so a broken level mutes the
// signal.
INSTANTIATE_TEST_SUITE_P (Levels, DbToGain, testing::Values (
    GainCase { -59.95f, 0.0f }, GainCase { -60.0f, 0.0f }, GainCase { -120.0f, 0.0f },
    GainCase { -59.9f, 0.0010116f }, GainCase { 0.0f, 1.0f }, GainCase { 10.0f, 3.1622777f },
    GainCase { std::numeric_limits<float>::quiet_NaN(), 0.0f },
    GainCase { std::numeric_limits<float>::infinity(), 0.0f },
    GainCase { -std::numeric_limits<float>::infinity(), 0.0f },
    GainCase { 1.0e6f, 0.0f }));

TEST (TrimToGain, hasNoFloorAboveMinusOneHundredAndIsNeverInfinite)
{
    EXPECT_NEAR (trimToGain (-80.0f), 1.0e-4f, 1.0e-8f);
    EXPECT_EQ (trimToGain (-100.0f), 0.0f);
    EXPECT_EQ (trimToGain (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ (trimToGain (std::numeric_limits<float>::infinity()), 0.0f);
}

TEST (PluginSlotUid, isTwelveLowerCaseHexCharactersAndNewForEverySlot)
{
    const PluginSlot a, b;
    EXPECT_EQ (a.uid.length(), 12);
    EXPECT_TRUE (a.uid.containsOnly ("0123456789abcdef")) << a.uid;
    EXPECT_NE (a.uid, b.uid);
}

TEST (PluginSlotAutoBypass, crashedOrHungOnlyForSandboxReasons)
{
    PluginSlot slot;
    EXPECT_FALSE (slot.isCrashedOrHung());
    slot.setAutoBypass (autoBypassInvalidAudio);
    EXPECT_TRUE (slot.autoBypassed.load());
    EXPECT_EQ (slot.autoBypassReason.load(), autoBypassInvalidAudio);
    EXPECT_FALSE (slot.isCrashedOrHung());
    // The second call replaces the reason on a slot that is already bypassed; isCrashedOrHung goes
    // by the reason, not by the bypass flag alone.
    slot.setAutoBypass (autoBypassSandboxHung);
    EXPECT_TRUE (slot.isCrashedOrHung());
}

class EngineRecords : public testing::Test
{
protected:
    AudioEngine engine;
};

TEST_F (EngineRecords, aNewChannelHasItsNumberedNameQuietSendsAndFeedsMain)
{
    const auto& first = *engine.channels[0];
    EXPECT_EQ (first.name, "Input 1");
    EXPECT_EQ (engine.channels[127]->name, "Input 128");
    EXPECT_EQ (first.colour, 0xffd4b072u);

    for (const auto& send : first.sends)
        EXPECT_EQ (send.load(), -60.0f);

    EXPECT_TRUE (first.toMain.load());
    // On a channel, -1 means that it follows its own number (channelInputIndex returns 3 for
    // channel 3 in the last test), whereas a bus whose input is -1 hears nothing.
    EXPECT_EQ (first.input.load(), -1);
    EXPECT_EQ (first.directOut.load(), -1);
    EXPECT_EQ (first.group.load(), -1);
    EXPECT_EQ (first.effectiveRole.load(), roleOther);
    EXPECT_EQ (first.chain.channelMode.load(), 1);
    EXPECT_EQ (first.delayLeft.size(), (size_t) engine::delayLineLength);
}

TEST_F (EngineRecords, aNewBusIsAnUnusedStereoPreFaderBusOnTheFirstTwoOutputs)
{
    const auto& bus = *engine.buses[0];
    EXPECT_EQ (bus.name, "Bus");
    EXPECT_TRUE (bus.stereo.load());
    EXPECT_TRUE (bus.preFader.load());
    EXPECT_EQ (bus.outLeft.load(), 0);
    EXPECT_EQ (bus.outRight.load(), 1);
    EXPECT_EQ (bus.input.load(), -2);
    EXPECT_FALSE (bus.inUse.load());
    EXPECT_EQ (bus.chain.channelMode.load(), 2);

    EXPECT_EQ (engine.main.name, "Main L/R");
    EXPECT_TRUE (engine.main.inUse.load());
    EXPECT_TRUE (engine.main.isMain);
}

TEST_F (EngineRecords, getChainNamesOnlyChannelsBusesAndMainWhetherInUseOrNot)
{
    // These ids lie just outside a valid range (128 after the channels, 999 and 1008 around the
    // buses) or far from all of them.
    for (auto id : { 128, 999, 1008, -1, 2001, 5000 })
        EXPECT_EQ (engine.mixer().getChain (id), nullptr) << id;

    EXPECT_EQ (engine.mixer().getChain (0), &engine.channels[0]->chain);
    EXPECT_EQ (engine.mixer().getChain (1003), &engine.buses[3]->chain);
    EXPECT_EQ (engine.mixer().getChain (2000), &engine.main.chain);
    // Bus 3 has a chain but is no target until inUse is set, so a non-null chain does not prove
    // that the bus is live.
    EXPECT_FALSE (engine.mixer().targetExists (1003));
    engine.buses[3]->inUse = true;
    EXPECT_TRUE (engine.mixer().targetExists (1003));
    EXPECT_TRUE (engine.mixer().targetExists (127));
    EXPECT_TRUE (engine.mixer().targetExists (2000));
    EXPECT_FALSE (engine.mixer().targetExists (128));
}

TEST_F (EngineRecords, targetNamesComeFromTheRecords)
{
    engine.channels[4]->name = "Pastor";
    engine.buses[2]->name = "Wedges";
    EXPECT_EQ (engine.mixer().getTargetName (4), "Pastor");
    EXPECT_EQ (engine.mixer().getTargetName (1002), "Wedges");
    EXPECT_EQ (engine.mixer().getTargetName (2000), "Main L/R");
    EXPECT_EQ (engine.mixer().getTargetName (5000), "");
}

TEST_F (EngineRecords, activeBusesGroupsArmedCountAndInputIndexFollowTheFields)
{
    engine.buses[5]->inUse = true;
    engine.buses[1]->inUse = true;
    engine.buses[1]->group = true;
    engine.buses[6]->group = true; // a group that is not in use is no group
    EXPECT_EQ (engine.mixer().getActiveBuses(), juce::Array<int> ({ 1, 5 }));
    EXPECT_TRUE (engine.mixer().isGroupBus (1));
    EXPECT_FALSE (engine.mixer().isGroupBus (5));
    EXPECT_FALSE (engine.mixer().isGroupBus (6));
    EXPECT_FALSE (engine.mixer().isGroupBus (8));
    EXPECT_FALSE (engine.mixer().isGroupBus (-1));

    engine.channelCount = 4;
    engine.prepare (48000.0, 256, 4, 2);
    engine.channels[0]->armed = true;
    engine.channels[1]->armed = true;
    engine.channels[1]->hidden = true;
    engine.channels[3]->armed = true;
    engine.channels[9]->armed = true; // not in use
    // Channels 0 and 3 count; 1 is hidden and 9 lies beyond the four in use.
    EXPECT_EQ (engine.mixer().countArmedChannels(), 2);

    // 7 exceeds both device channel counts given to prepare and still comes back unchanged: the
    // index is not limited to inputs that exist.
    engine.channels[2]->input = 7;
    EXPECT_EQ (engine.mixer().channelInputIndex (2), 7);
    EXPECT_EQ (engine.mixer().channelInputIndex (3), 3);
}
} // namespace
} // namespace tarvik
