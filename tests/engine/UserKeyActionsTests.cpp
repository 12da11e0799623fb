/*
 * Drives user keys through press, release and setSwitch on the show fixture's engine and checks
 * what they change there: channel flags, effect chains, plug-in bypass, latency compensation and
 * tempo. A test first fills a key's record through key(), then acts on the key by its index and
 * reads the engine, the record or isOn. The shared counter of onChange calls shows which paths
 * report a change and which stay silent. Times are passed in as milliseconds, so tap intervals are
 * exact and no test has to wait.
 */
#include "engine/ShowTestSupport.h"
#include "engine/userkeys/UserKeyIds.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using Kind = UserKey::Kind;

/** The show fixture's engine with its keys' onChange counted. */
class UserKeyActions : public test::ShowFixture
{
protected:
    UserKeyActions()
    {
        keys().onChange = [this] { ++changes; };
    }

    UserKeys& keys() { return engine.userKeys; }

    // Overwrites only the kind, channels and hold of the record in place. The returned reference
    // is to the engine's own record, so a test can go on to set plug-ins, targets or tempos and
    // later read back what a press did to them.
    UserKey& key (int k, Kind kind, std::initializer_list<int> channels = {}, bool hold = false)
    {
        auto& record = keys().keys[k];
        record.kind = kind;
        record.channels = juce::Array<int> (channels);
        record.hold = hold;
        return record;
    }

    void tap (int k, double ms) { keys().press (engine, k, ms); }

    int changes = 0;
};

// Channel 1 is muted and channel 2 is not, so the key is unlit and the first press mutes both
// instead of flipping each one. Only when all are muted does the next press unmute them.
TEST_F (UserKeyActions, aToggleMuteKeyMutesAllWhenNotAllAreMutedAndUnmutesWhenLit)
{
    key (0, Kind::mute, { 1, 2 });
    channel (1).mute = true;

    EXPECT_FALSE (keys().isOn (engine, 0));
    keys().press (engine, 0, 0.0);
    keys().release (engine, 0);
    EXPECT_TRUE (channel (1).mute && channel (2).mute);
    EXPECT_TRUE (keys().isOn (engine, 0));

    keys().press (engine, 0, 0.0);
    keys().release (engine, 0);
    EXPECT_FALSE (channel (1).mute || channel (2).mute);
    EXPECT_GE (changes, 2);
}

// Both keys have hold set, but release undoes only the mute; an arm key leaves its channel armed.
TEST_F (UserKeyActions, aHeldMuteKeyLetsGoOnReleaseButAHeldArmKeyStaysArmed)
{
    key (0, Kind::mute, { 3, 4 }, true);
    key (1, Kind::arm, { 5 }, true);

    keys().press (engine, 0, 0.0);
    keys().press (engine, 1, 0.0);
    EXPECT_TRUE (channel (3).mute && channel (4).mute);
    EXPECT_TRUE (channel (5).armed);

    keys().release (engine, 0);
    keys().release (engine, 1);
    EXPECT_FALSE (channel (3).mute || channel (4).mute);
    EXPECT_TRUE (channel (5).armed);
}

struct SwitchCase
{
    Kind kind;
    std::atomic<bool> EngineChannel::* flag; // null: the chain's fxOff
};

class ChannelSwitches : public UserKeyActions, public testing::WithParamInterface<SwitchCase> {};

TEST_P (ChannelSwitches, switchOnlyTheChannelsInUseAndLightWhenAllAreOn)
{
    const auto [kind, member] = GetParam();
    // A null member stands for fxOff because that flag lives in the channel's chain and no pointer
    // to a member of EngineChannel can name it. The init-capture is there because C++17 does not
    // let a lambda capture a structured binding by name.
    auto flagOf = [member = member] (EngineChannel& c) -> std::atomic<bool>& { return member != nullptr ? c.*member : c.chain.fxOff; };
    // Of these entries only 0 and 6 name channels in use. The negative one and the two beyond the
    // count must be passed over both when switching and when deciding whether the key is lit.
    key (2, kind, { 0, -3, 6, channelsInUse, 127 });

    keys().setSwitch (engine, 2, true);
    EXPECT_TRUE (flagOf (channel (0)) && flagOf (channel (6)));
    EXPECT_FALSE (flagOf (channel (channelsInUse)) || flagOf (channel (127))) << "beyond the channels in use";
    EXPECT_TRUE (keys().isOn (engine, 2));

    // One channel in use that is off is enough to put the light out.
    flagOf (channel (6)) = false;
    EXPECT_FALSE (keys().isOn (engine, 2));
}

INSTANTIATE_TEST_SUITE_P (Kinds, ChannelSwitches,
                          testing::Values (SwitchCase { Kind::mute, &EngineChannel::mute },
                                           SwitchCase { Kind::solo, &EngineChannel::solo },
                                           SwitchCase { Kind::arm, &EngineChannel::armed },
                                           SwitchCase { Kind::recallSafe, &EngineChannel::recallSafe },
                                           SwitchCase { Kind::channelFx, nullptr }));

TEST_F (UserKeyActions, aKeyWithoutChannelsInUseIsNeverLit)
{
    key (0, Kind::solo, { 50, 100 });
    // The flag is on, yet the channel is not in use. With no channel left to look at, "all are on"
    // must not count as true.
    channel (50).solo = true;
    EXPECT_FALSE (keys().isOn (engine, 0));
}

TEST_F (UserKeyActions, masterFxSwitchesMainForANegativeTargetAndTheBusOtherwise)
{
    key (0, Kind::masterFx).target = -1;
    // A non-negative target is an index into engine.buses.
    key (1, Kind::masterFx).target = 5; // a bus not in use is still switched

    keys().press (engine, 0, 0.0);
    keys().press (engine, 1, 0.0);
    EXPECT_TRUE (engine.main.chain.fxOff);
    EXPECT_TRUE (engine.buses[5]->chain.fxOff);
    EXPECT_TRUE (keys().isOn (engine, 0) && keys().isOn (engine, 1));
}

TEST_F (UserKeyActions, aMasterFxTargetBeyondTheEightBusesSwitchesNothing)
{
    // Bus indexes run from 0 to 7, so 8 is the first value out of range. The key must stay unlit
    // as well, and a target too high must not fall back to main as a negative one does.
    for (auto target : { 8, 20, 1000 })
    {
        key (0, Kind::masterFx).target = target;
        keys().setSwitch (engine, 0, true);
        EXPECT_FALSE (keys().isOn (engine, 0)) << target;
        EXPECT_FALSE (engine.main.chain.fxOff) << target;

        for (auto* bus : engine.buses)
            EXPECT_FALSE (bus->chain.fxOff) << target;
    }
}

TEST_F (UserKeyActions, mainOnOffMutesMainAndIsLitWhileMainIsOff)
{
    // Lit here means main is muted, so "on" for the key is "off" for main. With hold set, main is
    // muted just while the key is down.
    key (7, Kind::mainOnOff, {}, true);
    keys().press (engine, 7, 0.0);
    EXPECT_TRUE (engine.main.mute);
    EXPECT_TRUE (keys().isOn (engine, 7));
    keys().release (engine, 7);
    EXPECT_FALSE (engine.main.mute);
}

TEST_F (UserKeyActions, aKeyIndexOutsideTheEightIsClamped)
{
    key (7, Kind::mute, { 1 });
    // Both 12 and 99 end up at key 7, the last one, for pressing and for asking alike.
    keys().press (engine, 12, 0.0);
    EXPECT_TRUE (channel (1).mute);
    EXPECT_TRUE (keys().isOn (engine, 99));
}

TEST_F (UserKeyActions, windowKindsGoToOnActionAndAskIsActionOn)
{
    std::vector<std::pair<int, bool>> actions;
    keys().onAction = [&] (int k, bool down) { actions.push_back ({ k, down }); };
    // The light of these kinds comes from this callback rather than from the press: key 3 is lit
    // and key 4 is not, whatever was pressed.
    keys().isActionOn = [] (int k) { return k == 3; };
    key (3, Kind::record);
    key (4, Kind::sceneGo);

    keys().press (engine, 3, 0.0);
    keys().release (engine, 3);
    EXPECT_EQ (actions, (std::vector<std::pair<int, bool>> { { 3, true }, { 3, false } }));
    EXPECT_TRUE (keys().isOn (engine, 3));
    EXPECT_FALSE (keys().isOn (engine, 4));

    // Without callbacks nothing happens and nothing is lit.
    keys().onAction = nullptr;
    keys().isActionOn = nullptr;
    keys().press (engine, 4, 0.0);
    EXPECT_FALSE (keys().isOn (engine, 3));
}

//==============================================================================
TEST_F (UserKeyActions, aTogglePluginsKeyBypassesItsPlugInsAndFollowsBypassDoneElsewhere)
{
    auto& a = addPlugin (0);
    auto& b = addPlugin (engine::busTargetBase + 1);
    auto& k = key (0, Kind::plugins);
    // The third uid belongs to no slot. It is passed over, so it neither keeps the key from being
    // lit nor counts as found, which is why countFoundTargets gives 2 below.
    k.plugins = { a.uid, b.uid, "notthereatall" };

    keys().press (engine, 0, 0.0);
    keys().release (engine, 0);
    EXPECT_TRUE (a.bypassed && b.bypassed);
    EXPECT_TRUE (k.off);
    EXPECT_TRUE (a.processor != nullptr) << "plug-ins stay loaded";

    // A toggle key acts on the press alone, so the check can come before any release.
    keys().press (engine, 0, 0.0);
    EXPECT_FALSE (a.bypassed || b.bypassed || k.off);

    // Bypassing only some elsewhere does not light it; all of them does.
    a.bypassed = true;
    // The presses above were counted too, so the counter starts again. With only a bypassed the
    // refresh leaves off as it is and reports nothing; once b follows, off changes and onChange is
    // called once.
    changes = 0;
    keys().refreshPluginKeys (engine);
    EXPECT_FALSE (k.off);
    EXPECT_EQ (changes, 0);
    b.bypassed = true;
    keys().refreshPluginKeys (engine);
    EXPECT_TRUE (k.off);
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (keys().countFoundTargets (engine, 0), 2);
}

TEST_F (UserKeyActions, aHeldPluginsKeyBypassesWhileDown)
{
    auto& a = addPlugin (3);
    key (1, Kind::plugins, {}, true).plugins = { a.uid };

    keys().press (engine, 1, 0.0);
    EXPECT_TRUE (a.bypassed);
    keys().release (engine, 1);
    EXPECT_FALSE (a.bypassed);
}

// The latent plug-in sits on channel 2, so channel 0, which has no latency of its own, is delayed
// by 64 samples to stay in line. After the first explicit update, the key presses alone must bring
// both values to 0 and back to 64.
TEST_F (UserKeyActions, bypassingALatentPlugInOrSwitchingItsChainOffRecomputesCompensation)
{
    auto& latent = addPlugin (2, test::FakeKind::latency, 64.0);
    engine.mixer().updateLatencyCompensation();
    ASSERT_EQ (engine.compensatedLatency.load(), 64);
    ASSERT_EQ (channel (0).delaySamples.load(), 64);

    key (0, Kind::plugins).plugins = { latent.uid };
    keys().press (engine, 0, 0.0);
    EXPECT_EQ (engine.compensatedLatency.load(), 0);
    EXPECT_EQ (channel (0).delaySamples.load(), 0);
    keys().press (engine, 0, 0.0);
    EXPECT_EQ (engine.compensatedLatency.load(), 64);

    // Switching off the whole chain of channel 2 must have the same effect as bypassing its one
    // latent plug-in.
    key (1, Kind::channelFx, { 2 });
    keys().press (engine, 1, 0.0);
    EXPECT_EQ (engine.compensatedLatency.load(), 0);
    keys().press (engine, 1, 0.0);
    EXPECT_EQ (engine.compensatedLatency.load(), 64);
}

TEST_F (UserKeyActions, findSlotByUidPrefersAChannelToABusAndMainAndSkipsWhatIsNotInUse)
{
    auto& onMain = addPlugin (engine::mainTarget);
    auto& onBus = addPlugin (engine::busTargetBase + 1);
    addPlugin (5);
    auto& onChannel = addPlugin (5);
    auto& unusedBus = addPlugin (engine::busTargetBase + 4);
    auto& unusedChannel = addPlugin (40);
    // Gives two slots the same uid, so the lookup has to choose: the channel's slot wins over the
    // bus's. It is the second plug-in on channel 5, hence position 1.
    onBus.uid = onChannel.uid;

    int target = -7, position = -7;
    EXPECT_EQ (engine.mixer().findSlotByUid (onChannel.uid, &target, &position), &onChannel);
    EXPECT_EQ (target, 5);
    EXPECT_EQ (position, 1);

    EXPECT_EQ (engine.mixer().findSlotByUid (onMain.uid, &target, &position), &onMain);
    EXPECT_EQ (target, engine::mainTarget);
    EXPECT_EQ (position, 0);

    // Earlier lookups wrote to both variables. The value -7 is one that no lookup above returned,
    // so any write by a failed search would show.
    target = position = -7;
    EXPECT_EQ (engine.mixer().findSlotByUid ({}, &target, &position), nullptr);
    EXPECT_EQ (engine.mixer().findSlotByUid (unusedBus.uid, &target, &position), nullptr);
    EXPECT_EQ (engine.mixer().findSlotByUid (unusedChannel.uid, &target, &position), nullptr);
    EXPECT_EQ (target, -7) << "left alone when nothing is found";
    // Both outputs are optional; a caller that needs only the slot passes null.
    EXPECT_EQ (engine.mixer().findSlotByUid (onMain.uid, nullptr, nullptr), &onMain);
}

//==============================================================================
TEST_F (UserKeyActions, tapsHalfASecondApartSetOneHundredTwentyAndAPauseStartsANewSeries)
{
    // Taps 500 ms apart give 60000 / 500 = 120 BPM.
    auto& k = key (0, Kind::tap);
    k.bpm = 90.0;
    tap (0, 0.0);
    EXPECT_DOUBLE_EQ (k.bpm, 90.0) << "a first tap sets nothing";
    tap (0, 500.0);
    tap (0, 1000.0);
    EXPECT_DOUBLE_EQ (k.bpm, 120.0);

    // Set back to 90 so that a tempo worked out across the pause would show. The tap at 3500 comes
    // 2500 ms after the last one, so the old times are dropped and it stands alone.
    k.bpm = 90.0;
    tap (0, 3500.0);
    EXPECT_EQ (k.tapTimes.size(), 1u);
    EXPECT_DOUBLE_EQ (k.bpm, 90.0);
}

TEST_F (UserKeyActions, tapsOutsideFortyToTwoHundredFortySetNothingButAreKept)
{
    auto& k = key (0, Kind::tap);
    k.bpm = 90.0;
    tap (0, 0.0);
    tap (0, 1600.0); // 37.5 BPM
    EXPECT_DOUBLE_EQ (k.bpm, 90.0);
    EXPECT_EQ (k.tapTimes.size(), 2u);
    // The tempo comes from the mean interval, not the last one: 1700 / 2 = 850 ms gives 70.588,
    // rounded to 70.6. The last gap of 100 ms alone would be 600 BPM. The tap at 1600 must have
    // been kept although its own tempo was refused.
    tap (0, 1700.0); // three taps over 1700 ms: 70.6 BPM
    EXPECT_DOUBLE_EQ (k.bpm, 70.6);
}

TEST_F (UserKeyActions, theTempoFollowsTheLastFiveTapsRoundedToATenth)
{
    auto& k = key (0, Kind::tap);

    // Six taps from 0 to 2500 ms; the sixth pushes out the one at 0, so the list begins at 500.
    for (int i = 0; i < 6; ++i)
        tap (0, i * 500.0);

    EXPECT_EQ (k.tapTimes.size(), 5u);
    EXPECT_DOUBLE_EQ (k.tapTimes.front(), 500.0);

    const double interval = 60000.0 / 123.456;
    k.tapTimes.clear();
    tap (0, 10000.0);
    // Two taps are enough for a tempo. The interval is about 486 ms, and 123.456 is rounded to
    // 123.5.
    tap (0, 10000.0 + interval);
    EXPECT_DOUBLE_EQ (k.bpm, 123.5);
}

TEST_F (UserKeyActions, setTempoClampsAndCountsOnlyTargetsThatTakeTheValue)
{
    auto& k = key (0, Kind::setTempo);
    // A press takes the tempo from fixedBpm and goes through the same limits as setTempo: 300
    // becomes 240 here, and 20 becomes 40 below.
    k.fixedBpm = 300.0;
    keys().press (engine, 0, 0.0);
    EXPECT_DOUBLE_EQ (k.bpm, 240.0);
    keys().setTempo (engine, 0, 20.0);
    EXPECT_DOUBLE_EQ (k.bpm, 40.0);

    // A missing slot, a slot without a parameter and a negative index are
    // passed over.
    auto& plain = addPlugin (0);
    k.tempoTargets = { { "nosuchslot000", 0, "Delay Time", true, 1.0 }, { plain.uid, 0, "Delay Time", true, 1.0 },
                       { plain.uid, -1, "", true, 1.0 } };
    EXPECT_EQ (keys().setTempo (engine, 0, 120.0), 0);
    // Counts targets whose slot exists, whether or not the parameter does. The two entries for
    // plain are therefore found, though setTempo above could set neither.
    EXPECT_EQ (keys().countFoundTargets (engine, 0), 2);
}

TEST_F (UserKeyActions, remapChannelsDropsDeletedChannelsAndDuplicates)
{
    key (0, Kind::mute, { 2, 3, 4 });
    key (1, Kind::solo, { 3, 5, 4 });
    changes = 0;

    // Channel 3 deleted: later channels move down by one.
    keys().remapChannels ([] (int c) { return c == 3 ? -1 : (c > 3 ? c - 1 : c); });
    // Channel 3 maps to -1 and is dropped, 4 becomes 3, and 2 stays. In the other key { 3, 5, 4 }
    // becomes { 4, 3 }, so the order of the entries is kept.
    EXPECT_EQ (keys().keys[0].channels, (juce::Array<int> { 2, 3 }));
    EXPECT_EQ (keys().keys[1].channels, (juce::Array<int> { 4, 3 }));

    keys().remapChannels ([] (int) { return 1; });
    EXPECT_EQ (keys().keys[1].channels, (juce::Array<int> { 1 }));
    // Remapping does not call onChange, even when the lists change.
    EXPECT_EQ (changes, 0);
}

TEST_F (UserKeyActions, aKeyWithThreeHundredThousandChannelEntriesKeepsOnePerChannelThroughLoadingAndEdits)
{
    // 300 000 items over 0..199: channels 0..127 in order, repeated, and
    // numbers that name no channel.
    juce::StringArray items;

    for (int i = 0; i < 300000; ++i)
        items.add (juce::String (i % 200));

    juce::ValueTree section (userkeyids::UserKeys), element (userkeyids::Key);
    element.setProperty (userkeyids::index, 0, nullptr);
    element.setProperty (userkeyids::kind, "mute", nullptr);
    element.setProperty (userkeyids::channels, items.joinIntoString (","), nullptr);
    section.appendChild (element, nullptr);
    keys().readFrom (section);

    juce::Array<int> everyChannel;
    for (int c = 0; c < engine::numChannels; ++c)
        everyChannel.add (c);

    EXPECT_EQ (keys().keys[0].channels, everyChannel);

    // An insert moves the list once; the last channel moves past the 128
    // and is dropped.
    engine.mixer().setChannelCount (100);
    juce::String error;
    ASSERT_EQ (engine.mixer().insertChannels (10, false, error), 10) << error;
    juce::Array<int> moved;
    // Entries 0 to 9 stay and 10 to 126 move up by one, so the new channel 10 is not in the list.
    // Entries beyond the 100 channels in use are moved as well.
    for (int c = 0; c < engine::numChannels - 1; ++c)
        moved.add (c < 10 ? c : c + 1);

    EXPECT_EQ (keys().keys[0].channels, moved);

    // A list that never went through reading is brought to one entry per
    // channel by the next edit.
    key (1, Kind::mute);
    // Written straight into the record, so 0, 1 and 2 stand there 100 000 times each. Deleting
    // channel 0 drops its entries and turns 1 and 2 into 0 and 1, one of each.
    for (int i = 0; i < 300000; ++i)
        keys().keys[1].channels.add (i % 3);

    juce::Array<int> first { 0 };
    ASSERT_TRUE (engine.mixer().deleteChannels (first, error)) << error;
    EXPECT_EQ (keys().keys[1].channels, (juce::Array<int> { 0, 1 }));
}
} // namespace
} // namespace tarvik
