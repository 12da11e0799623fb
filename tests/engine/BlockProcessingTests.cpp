/*
 * Sends known samples through the engine's mixer and compares outputs and meters with gains worked
 * out by hand. Unless a test sets something else, input n carries 0.1 * (n + 1), so the level at
 * an output tells which channels reached it. Tests set up channels and buses first and then call
 * settleAndRun, so that fader ramps are over when levels are read. Those that look at ramps or
 * delay lines count their samples exactly with run or processBlock. Inputs and outputs are
 * numbered from 0 to 7.
 */
#include "engine/kit/AllocationCounter.h"
#include "engine/kit/FakePlugins.h"
#include "engine/MixerTestSupport.h"
#include "support/TestSupport.h"

#include <cmath>
#include <limits>

namespace tarvik
{
namespace
{
using test::FakeKind;
using test::MixerFixture;

// The constant-power gain of each side at centre, the square root of one half.
constexpr float centre = 0.70710677f;

// The prepared block is 512, so 1000 samples reach the plugin as 512 and then 488.
TEST_F (MixerFixture, aBlockLongerThanThePreparedBlockIsCutIntoSubBlocks)
{
    engine.channels[0]->chain.insertSlot (test::makeFakeSlot (FakeKind::gain), 0);
    auto* fake = test::fakeOf (channel (0).getSlot (0));
    run (1000);
    EXPECT_EQ (fake->blocksProcessed.load(), 2);
    EXPECT_EQ (fake->lastSamples.load(), 488);
}

struct PanCase
{
    bool stereo;
    float pan, left, right;
};

class MixerPan : public MixerFixture, public testing::WithParamInterface<PanCase> {};

TEST_P (MixerPan, monoChannelsPanAtConstantPowerAndStereoChannelsBalance)
{
    const auto& c = GetParam();
    onlyChannelsToMain ({ 0 });
    // Equal levels on both inputs leave pan as the one thing that makes the sides differ.
    setInput (0, 0.5f);
    setInput (1, 0.5f);
    channel (0).stereo = c.stereo;
    // A stereo channel takes the next input as its right side, so channel 1, which owns that
    // input, is hidden along with it.
    channel (1).hidden = c.stereo;
    channel (0).pan = c.pan;
    settleAndRun();
    EXPECT_NEAR (out (0), 0.5f * c.left, 1.0e-5f);
    EXPECT_NEAR (out (1), 0.5f * c.right, 1.0e-5f);
}

INSTANTIATE_TEST_SUITE_P (Laws, MixerPan, testing::Values (
    PanCase { false, 0.0f, centre, centre }, PanCase { false, -1.0f, 1.0f, 0.0f }, PanCase { false, 1.0f, 0.0f, 1.0f },
    PanCase { false, 5.0f, 0.0f, 1.0f }, PanCase { false, std::numeric_limits<float>::quiet_NaN(), centre, centre },
    PanCase { true, 0.0f, 1.0f, 1.0f }, PanCase { true, 0.5f, 0.5f, 1.0f }, PanCase { true, -0.25f, 1.0f, 0.75f }));

struct LevelCase
{
    float faderDb, trimDb;
    bool audible;
};

class MixerLevels : public MixerFixture, public testing::WithParamInterface<LevelCase> {};

TEST_P (MixerLevels, theFaderFloorSilencesWhileTheTrimHasNone)
{
    onlyChannelsToMain ({ 0 });
    channel (0).faderDb = GetParam().faderDb;
    channel (0).trimDb = GetParam().trimDb;
    settleAndRun();
    EXPECT_EQ (out (0) > 0.0f, GetParam().audible) << out (0);
    EXPECT_TRUE (std::isfinite (out (0)));
}

// The fader's floor lies between -59.95 dB, which is exactly zero, and -59.9 dB. A trim of -80 dB
// still passes 0.1 * 0.7071 * 0.0001, about 0.000007, while -100 dB gives zero. Infinite or NaN
// levels must end in silence, since a single such sample would otherwise spread through every sum
// it enters.
INSTANTIATE_TEST_SUITE_P (Floors, MixerLevels, testing::Values (
    LevelCase { -59.95f, 0.0f, false }, LevelCase { -59.9f, 0.0f, true }, LevelCase { 0.0f, -80.0f, true },
    LevelCase { 0.0f, -100.0f, false }, LevelCase { std::numeric_limits<float>::infinity(), 0.0f, false },
    LevelCase { std::numeric_limits<float>::quiet_NaN(), 0.0f, false },
    LevelCase { 0.0f, std::numeric_limits<float>::infinity(), false }));

// Without the solo, Main's left side would hold (0.4 + 0.6) * centre. The solo takes away channel
// 5's share of that and nothing else, so monitor mixes and direct outs are not disturbed by
// listening to one channel.
TEST_F (MixerFixture, aSoloCutsTheOtherChannelsMainFeedButNotTheirSendsDirectOutsOrMeters)
{
    onlyChannelsToMain ({ 3, 5 });
    useBus (0, 4, 5);
    channel (5).sends[0] = 0.0f;
    channel (5).directOut = 6;
    channel (3).solo = true;
    settleAndRun();

    EXPECT_NEAR (out (0), 0.4f * centre, 1.0e-5f) << "only channel 3 feeds Main";
    EXPECT_NEAR (out (4), 0.6f * centre, 1.0e-5f) << "channel 5's send goes on";
    EXPECT_NEAR (out (6), 0.6f, 1.0e-5f) << "channel 5's direct out goes on";
    EXPECT_NEAR (channel (5).peak.load(), 0.6f, 1.0e-5f);
}

// If the hidden channel's solo counted, channel 0 would lose its Main feed and nothing would be
// heard, with no visible channel to explain it.
TEST_F (MixerFixture, aSoloLeftOnAHiddenChannelSilencesNobody)
{
    onlyChannelsToMain ({ 0 });
    channel (0).stereo = false;
    channel (3).hidden = true;
    channel (3).solo = true;
    settleAndRun();
    EXPECT_NEAR (out (0), 0.1f * centre, 1.0e-5f);
}

// Bus 0 is pre-fader and bus 1 post-fader, so both kinds of send are shown to stop at the mute.
// The meter still reads input 2's full 0.3, which means it is taken ahead of the mute.
TEST_F (MixerFixture, aMutedChannelSendsNothingAndItsPreFaderDirectOutIsSilentButItsMetersMove)
{
    onlyChannelsToMain ({ 2 });
    useBus (0, 4, 5, true, true);
    useBus (1, 6, 7, true, false);
    channel (2).sends[0] = 0.0f;
    channel (2).sends[1] = 0.0f;
    channel (2).directOut = 3;
    channel (2).directOutPre = true;
    channel (2).mute = true;
    settleAndRun();

    for (auto k : { 0, 1, 3, 4, 5, 6, 7 })
        EXPECT_EQ (out (k), 0.0f) << "output " << k;

    EXPECT_NEAR (channel (2).peak.load(), 0.3f, 1.0e-5f);
}

// Channel 0 feeds a pre-fader and a post-fader bus at once, so the fader gain g, about 0.501, may
// show on one output and not on the other. Channel 1 has the same fader but a pre-fader direct
// out, which keeps its full 0.2.
TEST_F (MixerFixture, postFaderSendsAndDirectOutsFollowTheFaderAndPreFaderOnesDoNot)
{
    onlyChannelsToMain ({});
    useBus (0, 4, 5, true, true);
    useBus (1, 6, 7, false, false);
    channel (0).faderDb = -6.0f;
    channel (0).sends[0] = 0.0f;
    channel (0).sends[1] = 0.0f;
    channel (0).directOut = 2;
    channel (1).faderDb = -6.0f;
    channel (1).directOut = 3;
    channel (1).directOutPre = true;
    settleAndRun();

    const auto g = std::pow (10.0f, -6.0f / 20.0f);
    EXPECT_NEAR (out (4), 0.1f * centre, 1.0e-5f) << "pre-fader stereo send, panned";
    EXPECT_NEAR (out (6), 0.1f * g, 1.0e-5f) << "post-fader mono bus gets the one-sided channel whole";
    EXPECT_EQ (out (7), 0.0f) << "a mono bus has one output";
    EXPECT_NEAR (out (2), 0.1f * g, 1.0e-5f);
    EXPECT_NEAR (out (3), 0.2f, 1.0e-5f);
}

// The sides are averaged, (0.1 + 0.2) / 2 = 0.15, so equal material on both sides does not come
// out louder than it went in.
TEST_F (MixerFixture, aStereoChannelOnAMonoBusSendsHalfOfEachSide)
{
    onlyChannelsToMain ({});
    useBus (2, 6, 7, false);
    channel (0).stereo = true;
    channel (1).hidden = true;
    channel (0).sends[2] = 0.0f;
    settleAndRun();
    EXPECT_NEAR (out (6), (0.1f + 0.2f) * 0.5f, 1.0e-5f);
}

// The group's own outputs and Main carry the same signal, 0.1 * 0.7071 * 0.501, about 0.035, taken
// after the group's fader.
TEST_F (MixerFixture, aChannelOnAGroupFeedsTheGroupWhichFeedsMainAfterItsFader)
{
    onlyChannelsToMain ({ 0 });
    auto& group = useBus (2, 4, 5);
    group.group = true;
    group.faderDb = -6.0f;
    channel (0).group = 2;
    settleAndRun();

    const auto g = std::pow (10.0f, -6.0f / 20.0f);
    EXPECT_NEAR (out (4), 0.1f * centre * g, 1.0e-5f);
    EXPECT_NEAR (out (0), 0.1f * centre * g, 1.0e-5f);
    EXPECT_NEAR (bus (2).peakLeft.load(), 0.1f * centre * g, 1.0e-5f);

    // The channel still names bus 2 as its group here. The mixer has to check the bus's flag as
    // well, or the channel would vanish from Main.
    group.group = false;
    settleAndRun();
    EXPECT_NEAR (out (0), 0.1f * centre, 1.0e-5f) << "a bus that is no group does not take the channel";
}

TEST_F (MixerFixture, mainsInputReplacesTheChannelFeeds)
{
    onlyChannelsToMain ({ 0 });
    engine.main.input = 4;
    settleAndRun();
    EXPECT_NEAR (out (0), 0.5f, 1.0e-6f);
    EXPECT_NEAR (out (1), 0.6f, 1.0e-6f);

    // An input of -1 means silence and not a return to the channel feeds. The gain of 3 makes that
    // visible, as anything leaking in would come out three times as loud.
    engine.main.input = -1;
    engine.main.chain.insertSlot (test::makeFakeSlot (FakeKind::gain, 3.0), 0);
    settleAndRun();
    EXPECT_EQ (out (0), 0.0f) << "Main with nothing in carries only what its chain makes";

    engine.main.input = 7;
    settleAndRun();
    EXPECT_NEAR (out (0), 3.0f * 0.8f, 1.0e-5f) << "the last input has no right neighbour: both sides take it";
    EXPECT_NEAR (out (1), 3.0f * 0.8f, 1.0e-5f);
}

TEST_F (MixerFixture, directOutsFollowTheOutputWidth)
{
    onlyChannelsToMain ({});
    channel (0).stereo = true;
    channel (1).hidden = true;
    channel (0).outWidth = 1;
    channel (0).directOut = 6;
    settleAndRun();
    EXPECT_NEAR (out (6), (0.1f + 0.2f) * 0.5f, 1.0e-5f);
    EXPECT_EQ (out (7), 0.0f);

    channel (0).outWidth = 2;
    // Output 7 is the last one, so the two-sided signal lands on 6 and 7 instead of losing its
    // right side past the end.
    channel (0).directOut = 7;
    settleAndRun();
    EXPECT_NEAR (out (6), 0.1f, 1.0e-5f);
    EXPECT_NEAR (out (7), 0.2f, 1.0e-5f);

    // A number past the last output is dropped rather than pulled back onto output 7, where it
    // would play over other material.
    channel (0).directOut = 8;
    settleAndRun();
    EXPECT_EQ (outputs.getMagnitude (0, outputs.getNumSamples()), 0.0f) << "a direct out past the device goes nowhere";
}

// The delay line is filled even while the delay is 0, so a delay switched on later finds real
// history to play. Each sample of the ramp has its own value, which makes an error of one sample
// show.
TEST_F (MixerFixture, aNewDelayPlaysWhatEnteredThatManySamplesEarlierWithoutAGap)
{
    onlyChannelsToMain ({});
    channel (0).directOut = 2;

    // A ramp as input: sample i of the run holds i / 10000.
    juce::AudioBuffer<float> ramp (ios, 2 * block);
    ramp.clear();

    for (int i = 0; i < 2 * block; ++i)
        ramp.setSample (0, i, (float) i / 10000.0f);

    settleAndRun();
    outputs.setSize (ios, block);
    engine.processBlock (ramp.getArrayOfReadPointers(), ios, outputs.getArrayOfWritePointers(), ios, block);
    EXPECT_NEAR (outputs.getSample (2, 10), 10.0f / 10000.0f, 1.0e-7f);

    // Both calls read the ramp from its start. With a block of 512, output sample 0 is therefore
    // the last block's sample 412, and output sample 100 is this block's sample 0.
    channel (0).delaySamples = 100;
    engine.processBlock (ramp.getArrayOfReadPointers(), ios, outputs.getArrayOfWritePointers(), ios, block);

    // The 100 samples before this block are the end of the last one.
    for (int i = 0; i < block; ++i)
    {
        const auto entered = i - 100 < 0 ? (float) (block + i - 100) / 10000.0f : (float) (i - 100) / 10000.0f;
        ASSERT_NEAR (outputs.getSample (2, i), entered, 1.0e-7f) << i;
    }
}

TEST_F (MixerFixture, aChannelThatBecomesTwoSidedAgainPlaysNoStaleRightSideAudio)
{
    onlyChannelsToMain ({});
    channel (0).stereo = true;
    channel (1).hidden = true;
    channel (0).directOut = 6;
    channel (0).delaySamples = 100;
    run (engine::delayLineLength + block); // the right line is full of input 2
    ASSERT_NEAR (out (7), 0.2f, 1.0e-6f);

    // One-sided for a block: zeros go into the right line.
    channel (0).stereo = false;
    channel (1).hidden = false;
    channel (0).outWidth = 1;
    run (block);

    // Two-sided again (a mono channel with a stereo output): the first 100
    // right-side samples come from the line and are silence, not input 2.
    channel (0).outWidth = 2;
    run (block);

    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (outputs.getSample (7, i), 0.0f) << i;

    // Sample 100 is the first to have entered after the switch, now the mono input on both sides.
    // The left line was fed throughout and has no gap.
    EXPECT_NEAR (outputs.getSample (7, 100), 0.1f, 1.0e-6f);
    EXPECT_NEAR (outputs.getSample (6, 0), 0.1f, 1.0e-6f);
}

// The ramp is linear in gain, not in decibels. At -60 dB the target gain is zero, and each sample
// takes off 1/960 of the starting level, so the first one is already 0.1 * 959 / 960.
TEST_F (MixerFixture, fadersRampOverTwentyMillisecondsSampleBySample)
{
    onlyChannelsToMain ({ 0 });
    channel (0).directOut = 2;
    settleAndRun();
    ASSERT_NEAR (out (2), 0.1f, 1.0e-6f);

    channel (0).faderDb = -60.0f;
    run (block);
    // 20 ms at 48000 samples a second.
    const auto steps = 960;

    for (int i = 0; i < block; ++i)
        ASSERT_NEAR (outputs.getSample (2, i), 0.1f * (1.0f - (float) (i + 1) / (float) steps), 1.0e-5f) << i;

    run (block);
    // The ramp's last step, number 960, falls at this index of the second block.
    EXPECT_NEAR (outputs.getSample (2, steps - block - 1), 0.0f, 1.0e-5f);
    EXPECT_EQ (out (2), 0.0f);
}

TEST_F (MixerFixture, busesAndMainMeterAndFeedTheirOutputsAfterTheirFaders)
{
    onlyChannelsToMain ({ 0 });
    // Given two outputs although it is mono, to show that the second one stays silent.
    auto& mono = useBus (3, 5, 6, false);
    mono.faderDb = 6.0f;
    // The send's -6 dB and the bus fader's +6 dB cancel, which brings output 5 back to about 0.1.
    channel (0).sends[3] = -6.0f;
    engine.main.faderDb = -6.0f;
    settleAndRun();

    const auto half = std::pow (10.0f, -6.0f / 20.0f);
    const auto twice = std::pow (10.0f, 6.0f / 20.0f);
    EXPECT_NEAR (out (0), 0.1f * centre * half, 1.0e-5f);
    EXPECT_NEAR (engine.main.peakLeft.load(), 0.1f * centre * half, 1.0e-5f);
    EXPECT_NEAR (out (5), 0.1f * half * twice, 1.0e-5f);
    EXPECT_EQ (out (6), 0.0f);

    mono.outLeft = 12;
    settleAndRun();
    EXPECT_EQ (out (5), 0.0f) << "a bus output past the device goes nowhere";
}

// Source numbers follow the inputs: 2 is the third input, and 128 and 129 are Main's left and
// right. Input 2 is recorded as it arrives, although its channel does not feed Main.
TEST_F (MixerFixture, withOutputsSilencedTheRecorderStillGetsTheInputsAndMain)
{
    const test::ScopedTempFolder temp;
    std::string error;
    ASSERT_TRUE (engine.recorder.start (temp.file ("Take").getFullPathName().toStdString(), rate, "Take",
                                        { { 2, "In 3", "" }, { 128, "Main", "L" }, { 129, "Main", "R" } }, error))
        << error;

    engine.outputsSilenced = true;
    onlyChannelsToMain ({ 0 });
    settleAndRun();
    EXPECT_EQ (outputs.getMagnitude (0, outputs.getNumSamples()), 0.0f);

    auto& writer = engine.recorder.getDiskWriter();
    EXPECT_NEAR (writer.takeInputPeak (2), 0.3f, 1.0e-6f);
    EXPECT_NEAR (writer.takeInputPeak (128), 0.1f * centre, 1.0e-5f);
    EXPECT_NEAR (writer.takeInputPeak (129), 0.1f * centre, 1.0e-5f);
    engine.recorder.stop();
}

TEST_F (MixerFixture, processingABlockNeverAllocates)
{
    // Each setting turns on a different path through the mixer: both send points, a mono bus, a
    // group, a stereo pair, direct outs, a solo and a keyed channel. An allocation on a path not
    // enabled here would go unnoticed.
    useBus (0, 4, 5, true, false);
    useBus (1, 6, 7, false);
    auto& group = useBus (2, 2, 3);
    group.group = true;
    channel (0).stereo = true;
    channel (1).hidden = true;
    channel (2).group = 2;
    channel (3).directOut = 5;
    channel (4).outWidth = 2;
    channel (4).directOut = 6;
    channel (5).solo = true;
    channel (6).keyed = true;

    for (int c = 0; c < 8; ++c)
    {
        channel (c).sends[0] = -10.0f;
        channel (c).sends[1] = -3.0f;
    }

    engine.channels[0]->chain.insertSlot (test::makeFakeSlot (FakeKind::gain, 0.5), 0);
    engine.main.chain.insertSlot (test::makeFakeSlot (FakeKind::latency, 32), 0);
    bus (0).chain.insertSlot (test::makeFakeSlot (FakeKind::stereoOnly), 0);
    engine.mixer().updateLatencyCompensation();

    const test::ScopedTempFolder temp;
    std::string error;
    ASSERT_TRUE (engine.recorder.start (temp.file ("Take").getFullPathName().toStdString(), rate, "Take", { { 0, "In 1", "" } }, error));

    run (1000); // sizes the test's own buffers before counting
    channel (3).faderDb = -20.0f; // ramps move during the counted blocks
    engine.main.faderDb = -3.0f;

    // Declared outside the inner scope so that the counter is gone before the assertion and the
    // recorder's stop, whose own allocations would otherwise be counted. The channel's ramp takes
    // 960 samples, so the first run of 1000 covers it and the rest cover steady gains.
    int allocations;
    {
        const test::ScopedAllocationCounter counter;

        for (int i = 0; i < 10; ++i)
            run (1000);

        allocations = counter.count();
    }

    EXPECT_EQ (allocations, 0);
    engine.recorder.stop();
}
} // namespace
} // namespace tarvik
