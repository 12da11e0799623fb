// The channel layout on the engine: channel count, stereo pairs and the width
// of a direct out, with what they do to chains, key sources and the audio.
#include "engine/kit/FakePlugins.h"
#include "engine/MixerTestSupport.h"
#include "platform/ChildProcessWatch.h"
#include "plugins/SandboxedPlugin.h"
#include "support/TestSupport.h"

namespace tarvik
{
namespace
{
using test::FakeKind;
using test::fakeOf;

// The tests change the channel count, pair or split channels, or set the width of a direct out
// through the engine's mixer, then read back what that did to channel fields, chain modes, key
// lists and latency. Some also run blocks to check that the audio agrees with the stored state.
// Parameter tables cover clamping and alignment to even outputs. The last fixture repeats pairing
// and widening with a real plug-in in a child process, where a changed chain layout means a new
// child.
class ChannelLayout : public test::MixerFixture
{
protected:
    // The slot goes straight into the chain instead of through engine.chains(), so the latency
    // compensation is recomputed here. Index -1 appends, which is why the last slot is the one
    // returned.
    PluginSlot* addFake (int target, FakeKind kind, double number = 0.0)
    {
        auto* chain = engine.mixer().getChain (target);
        chain->insertSlot (test::makeFakeSlot (kind, number), -1);
        engine.mixer().updateLatencyCompensation();
        return chain->getSlot (chain->getNumSlots() - 1);
    }

    // Drops the error text; tests that check the wording call setChannelStereo themselves. Passing
    // false splits the pair.
    bool pair (int c, bool stereo = true)
    {
        juce::String error;
        return engine.mixer().setChannelStereo (c, stereo, error);
    }
};

//==============================================================================
struct CountCase
{
    // `stored` is what channelCount keeps and `inUse` is the resolved count. They differ when 0 is
    // stored, which means "as many as the interface has inputs".
    int requested, inputs, inUse, stored;
};

class ChannelCount : public ChannelLayout, public testing::WithParamInterface<CountCase> {};

TEST_P (ChannelCount, theCountIsClampedAndZeroFollowsTheInterfaceInputs)
{
    // The inputs must be set first, because a request of 0 is resolved against them: with 8
    // inputs, 8 channels are in use while the stored count stays 0.
    engine.numInputs = GetParam().inputs;
    engine.mixer().setChannelCount (GetParam().requested);
    EXPECT_EQ (engine.channelCount.load(), GetParam().stored);
    EXPECT_EQ (engine.channelsInUse.load(), GetParam().inUse);
}

// 200 is cut to 128 in both counts, while -3 is stored as 0 and so follows the 6 inputs. An
// explicit 1 stays 1 even with 64 inputs.
INSTANTIATE_TEST_SUITE_P (Counts, ChannelCount, testing::Values (
    CountCase { 16, 8, 16, 16 }, CountCase { 0, 8, 8, 0 }, CountCase { 0, 0, 0, 0 },
    CountCase { 200, 8, 128, 128 }, CountCase { -3, 6, 6, 0 }, CountCase { 1, 64, 1, 1 }));

TEST_F (ChannelLayout, aLatentChannelCountsForCompensationOnlyOnceItIsInUse)
{
    // Index 10 lies outside the channels in use at the start, so its 64 samples must not delay
    // anyone yet. With 12 in use (0..11) it counts, and channel 0, which has no latency of its
    // own, is delayed by the full 64.
    addFake (10, FakeKind::latency, 64);
    EXPECT_EQ (engine.compensatedLatency.load(), 0);
    EXPECT_EQ (channel (0).delaySamples.load(), 0);

    engine.mixer().setChannelCount (12);
    EXPECT_EQ (engine.compensatedLatency.load(), 64);
    EXPECT_EQ (channel (0).delaySamples.load(), 64);

    engine.mixer().setChannelCount (4);
    EXPECT_EQ (engine.compensatedLatency.load(), 0);
}

//==============================================================================
TEST_F (ChannelLayout, pairingRefusesTheLastChannelAHiddenOneAndAStereoNeighbour)
{
    engine.mixer().setChannelCount (128);
    juce::String error;
    // Index 127 is the last one, so there is no partner to hide. Messages count from one, hence
    // "Input 128".
    EXPECT_FALSE (engine.mixer().setChannelStereo (127, true, error));
    EXPECT_EQ (error, "There's no next input to pair Input 128 with.");

    channel (3).name = "Keys";
    channel (4).name = "Pad";
    ASSERT_TRUE (pair (4));
    // The partner of 3 would be 4, which already leads the pair 4-5. The message names that
    // neighbour, not the channel asked for.
    EXPECT_FALSE (engine.mixer().setChannelStereo (3, true, error));
    EXPECT_EQ (error, "Pad is already stereo. Make it mono first.");
    EXPECT_FALSE (channel (3).stereo.load());

    // Channel 5 is the hidden half of 4-5. It gets the same message as the last channel, and
    // neither it nor channel 6 may change.
    EXPECT_FALSE (engine.mixer().setChannelStereo (5, true, error));
    EXPECT_EQ (error, "There's no next input to pair Input 6 with.");
    EXPECT_FALSE (channel (5).stereo.load());
    EXPECT_FALSE (channel (6).hidden.load());

    // An index out of range returns false without writing to the error, which the marker text
    // proves.
    error = "untouched";
    EXPECT_FALSE (engine.mixer().setChannelStereo (-1, true, error));
    EXPECT_FALSE (engine.mixer().setChannelStereo (128, true, error));
    EXPECT_EQ (error, "untouched");
    EXPECT_TRUE (engine.mixer().setChannelStereo (0, false, error)) << "already mono is no change";
}

TEST_F (ChannelLayout, pairingHidesTheNextChannelAndSplittingShowsItWithItsSettings)
{
    channel (3).name = "Bass";
    channel (3).faderDb = -7.0f;
    channel (3).directOut = 6;
    // Pairing only hides the partner: its name, fader and direct out stay stored, so splitting can
    // bring them back unchanged.
    ASSERT_TRUE (pair (2));

    EXPECT_TRUE (channel (2).stereo.load());
    EXPECT_TRUE (channel (3).hidden.load());
    EXPECT_EQ (channel (2).chain.channelMode.load(), 2);

    ASSERT_TRUE (pair (2, false));
    EXPECT_FALSE (channel (3).hidden.load());
    EXPECT_EQ (channel (2).chain.channelMode.load(), 1);
    EXPECT_EQ (channel (3).name, "Bass");
    EXPECT_EQ (channel (3).faderDb.load(), -7.0f);
    EXPECT_EQ (channel (3).directOut.load(), 6);
}

TEST_F (ChannelLayout, splittingAPairWithAStereoOutputKeepsTheChainStereo)
{
    ASSERT_TRUE (pair (0));
    engine.mixer().setOutputWidth (0, 2);
    ASSERT_TRUE (pair (0, false));
    // The chain needs two channels if either the input is a pair or the output is two-sided. After
    // the split the width of 2 alone keeps the mode at 2.
    EXPECT_EQ (channel (0).chain.channelMode.load(), 2);
}

TEST_F (ChannelLayout, theHiddenHalfStopsBeingAKeySourceEverywhere)
{
    auto* onBus = addFake (engine::busTargetBase, FakeKind::sideChain);
    useBus (0, 2, 3);
    auto* onChannel = addFake (0, FakeKind::sideChain);
    engine.chains().setKeySources (engine::busTargetBase, 0, { keycode::ofChannel (5), keycode::ofChannel (1) });
    // A key code holds the source plus a multiple of modeUnit for its mode. Removing a source must
    // therefore compare the source part, or this key would survive the pairing.
    engine.chains().setKeySources (0, 0, { keycode::ofChannel (5) + keycode::modeUnit });
    ASSERT_TRUE (channel (5).keyed.load());

    ASSERT_TRUE (pair (4));
    EXPECT_EQ (onBus->keys, std::vector<int> { keycode::ofChannel (1) });
    EXPECT_TRUE (onChannel->keys.empty()) << "the key after the fader has the same source";
    EXPECT_FALSE (channel (5).keyed.load()) << "resolved at once: the hidden channel is tapped no more";
}

TEST_F (ChannelLayout, aSoloOnTheChannelThatBecomesHiddenIsCleared)
{
    channel (1).solo = true;
    ASSERT_TRUE (pair (0));
    EXPECT_FALSE (channel (1).solo.load());

    ASSERT_TRUE (pair (0, false));
    // Channel 2 is the only one feeding Main, so a solo surviving on channel 1 would silence the
    // output.
    onlyChannelsToMain ({ 2 });
    settleAndRun();
    EXPECT_GT (out (0), 0.0f) << "no solo comes back with the shown channel";
}

//==============================================================================
struct WidthCase
{
    const char* what;
    // Outputs count from zero and -1 is off. A width of 0 follows the channel, 1 is mono and 2 is
    // stereo; `expectedMode` is the chain's channel count.
    bool stereo;
    int directOut, numOutputs, width;
    int expectedOut, expectedMode;
};

class OutputWidth : public ChannelLayout, public testing::WithParamInterface<WidthCase> {};

TEST_P (OutputWidth, aTwoSidedDirectOutMovesToItsEvenOutputOrOff)
{
    const auto& p = GetParam();
    engine.numOutputs = p.numOutputs;

    // Pairing comes before the direct out is set, because pairing aligns an odd output by itself.
    // Otherwise "pairMadeMono" would start from 4 instead of 5.
    if (p.stereo)
    {
        ASSERT_TRUE (pair (0));
    }

    channel (0).directOut = p.directOut;
    engine.mixer().setOutputWidth (0, p.width);
    EXPECT_EQ (channel (0).directOut.load(), p.expectedOut);
    EXPECT_EQ (channel (0).chain.channelMode.load(), p.expectedMode);
    EXPECT_EQ (channel (0).outWidth.load(), juce::jlimit (0, 2, p.width));
}

// A two-sided out moves to the even output at or below it, and both outputs must exist: 7 of 8
// becomes 6, but 6 of 7 would need output 7 and turns off. A width of 9 acts as 2, moving 3 to 2;
// -4 acts as 0, so a mono channel keeps 3.
INSTANTIATE_TEST_SUITE_P (Widths, OutputWidth, testing::Values (
    WidthCase { "monoToStereoOddOut", false, 5, 8, 2, 4, 2 },
    WidthCase { "pairBeyondTheOutputs", false, 6, 7, 2, -1, 2 },
    WidthCase { "lastPairFits", false, 7, 8, 2, 6, 2 },
    WidthCase { "offStaysOff", false, -1, 8, 2, -1, 2 },
    WidthCase { "monoKeepsAnOddOut", false, 5, 8, 1, 5, 1 },
    WidthCase { "pairMadeMono", true, 5, 8, 1, 5, 2 },
    WidthCase { "pairFollowingIsStereo", true, 4, 8, 0, 4, 2 },
    WidthCase { "clampedAboveTwo", false, 3, 8, 9, 2, 2 },
    WidthCase { "clampedBelowZero", false, 3, 8, -4, 3, 1 }),
    [] (const auto& info) { return std::string (info.param.what); });

TEST_F (ChannelLayout, pairingAlignsAnOddDirectOutAsAWidthChangeDoes)
{
    channel (0).directOut = 5;
    ASSERT_TRUE (pair (0));
    EXPECT_EQ (channel (0).directOut.load(), 4);

    channel (2).directOut = 7;
    engine.numOutputs = 7;
    ASSERT_TRUE (pair (2));
    EXPECT_EQ (channel (2).directOut.load(), -1) << "outputs 7 and 8 do not both exist";

    channel (4).directOut = 3;
    // The mono width is set before pairing, so the new pair has a one-sided direct out and nothing
    // to align.
    engine.mixer().setOutputWidth (4, 1);
    ASSERT_TRUE (pair (4));
    EXPECT_EQ (channel (4).directOut.load(), 3) << "a mono direct out stays where it is";
}

TEST_F (ChannelLayout, aPairedChannelPlaysOnTheOutputsItsRecordNames)
{
    // With nothing sent to Main, the outputs carry direct outs alone.
    onlyChannelsToMain ({});
    channel (2).directOut = 5;
    channel (2).directOutPre = true;
    ASSERT_TRUE (pair (2));
    settleAndRun();

    // This local hides the fixture's out() method, hence the `this->` below. The pair moved from 5
    // to 4 and must play on 4 and 5; sound on 6 would mean the audio still started at the old
    // output.
    const auto out = channel (2).directOut.load();
    ASSERT_EQ (out, 4);
    EXPECT_NEAR (this->out (out), 0.3f, 1.0e-6f);
    EXPECT_NEAR (this->out (out + 1), 0.4f, 1.0e-6f);
    EXPECT_EQ (this->out (6), 0.0f);
}

TEST_F (ChannelLayout, aWidthChangePreparesThePluginsForTheNewChannelCount)
{
    auto* slot = addFake (1, FakeKind::gain);
    ASSERT_EQ (fakeOf (slot)->getMainBusNumInputChannels(), 1);

    engine.mixer().setOutputWidth (1, 2);
    // The bus count shows the plug-in was prepared again at once; lastChannels, read after
    // running, shows what processing really handed it.
    EXPECT_EQ (fakeOf (slot)->getMainBusNumInputChannels(), 2);
    settleAndRun();
    EXPECT_EQ (fakeOf (slot)->lastChannels.load(), 2);

    engine.mixer().setOutputWidth (1, 0);
    EXPECT_EQ (fakeOf (slot)->getMainBusNumInputChannels(), 1);
}

//==============================================================================
/** The engine with a real sandboxed test plug-in (the real program as the child). */
class SandboxedLayout : public testing::Test
{
    // The calls that wait on a sandbox child are what these tests drive, on
    // the test's own thread: without the window's restarter the engine
    // restarts the children of a new layout in place and waits on them; the
    // window hands them to its slot jobs (MainComponentSlotsSandboxTests
    // holds the guard for that).
    const test::ScopedLongWaitsAllowed theChildsCallsWaitByDesign;

protected:
    SandboxedLayout()
    {
        sandbox::SandboxProcess::setDefaultExecutable (test::buildFolder().getChildFile ("bin/Orvel Rack"));
        engine.channelCount = 4;
        engine.prepare (48000.0, 256, 4, 4);
    }

    // The chains are cleared here because the engine member outlives this body, and its children
    // must have ended before the wait for them can succeed.
    ~SandboxedLayout() override
    {
        for (auto target : allTargetIds())
            engine.mixer().getChain (target)->clear();

        sandbox::SandboxProcess::setDefaultExecutable ({});
        EXPECT_TRUE (platform::ChildProcessWatch::getInstance().waitUntilAllReaped (10000)) << "a child is left";
    }

    // Failures are reported with ADD_FAILURE and a null return, since the ASSERT macros need a
    // void function; callers check for null. The target's chain must be empty, as slot 0 is
    // returned.
    PluginSlot* insertSandboxed (int target)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, test::testPluginBundle ("OrvelTestStereoGain").getFullPathName());

        if (types.isEmpty())
        {
            ADD_FAILURE() << "OrvelTestStereoGain is not built";
            return nullptr;
        }

        engine.knownPlugins.addType (*types[0]);
        juce::String error;

        if (! engine.chains().insertPlugin (target, *types[0], -1, error))
        {
            ADD_FAILURE() << error;
            return nullptr;
        }

        return engine.mixer().getChain (target)->getSlot (0);
    }

    // Members are destroyed in reverse order, so the engine goes before the environment variable
    // is restored and the folder removed.
    test::ScopedTempFolder runtime;
    test::ScopedEnvironment runtimeDir { "XDG_RUNTIME_DIR", runtime.get().getFullPathName() };
    AudioEngine engine;
};

TEST_F (SandboxedLayout, pairingAndWideningRestartTheSandboxedPluginsWithTheirUid)
{
    auto* slot = insertSandboxed (0);
    ASSERT_NE (slot, nullptr);
    ASSERT_NE (slot->sandboxed, nullptr);
    const auto uid = slot->uid;
    // Kept for comparing addresses only; it must not be dereferenced after the layout changes.
    auto* before = slot->sandboxed;

    juce::String error;
    ASSERT_TRUE (engine.mixer().setChannelStereo (0, true, error)) << error;
    auto* paired = engine.mixer().getChain (0)->getSlot (0);
    ASSERT_NE (paired, nullptr);
    EXPECT_NE (paired->sandboxed, nullptr);
    EXPECT_NE (paired->sandboxed, before) << "a new child for the new layout";
    EXPECT_EQ (paired->uid, uid);

    auto* onTwo = insertSandboxed (2);
    ASSERT_NE (onTwo, nullptr);
    auto* beforeWidth = onTwo->sandboxed;
    // Width 1 on a mono channel leaves the chain at one channel, so the child is kept. Width 2
    // makes it two channels and needs a new one.
    engine.mixer().setOutputWidth (2, 1);
    EXPECT_EQ (engine.mixer().getChain (2)->getSlot (0)->sandboxed, beforeWidth) << "the chain stayed mono";
    engine.mixer().setOutputWidth (2, 2);
    EXPECT_NE (engine.mixer().getChain (2)->getSlot (0)->sandboxed, beforeWidth);
}

} // namespace
} // namespace tarvik
