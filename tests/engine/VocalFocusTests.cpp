/*
 * Checks how channel roles are taken from names and how an active lead or voice lowers the other
 * channels in the main mix. The fixture gives four channels one role each and routes three of them
 * to separate outputs, so one run shows the dip on each. Tests change channel or engine settings,
 * run blocks of audio, then read the gains the engine publishes and the samples on the outputs.
 * Names take effect only when refreshChannelRoles() is called, which the fixture does once after
 * naming the channels. Times assume 48000 samples to the second.
 */
#include "engine/MixerTestSupport.h"

#include <cmath>
#include <limits>

namespace tarvik
{
namespace
{
// A channel name and the role it should be given.
struct RoleCase
{
    const char* name;
    int role;
};

class RoleFromName : public testing::TestWithParam<RoleCase> {};

TEST_P (RoleFromName, keywordsMatchAtTheStartOfAWordInListOrder)
{
    EXPECT_EQ (classifyChannelRole (GetParam().name), GetParam().role) << GetParam().name;
}

// "Key L" is an instrument but "Keyboard" is not, so a longer word that merely begins with the
// same letters does not count. "MC_2" and "Choir-L" show that an underscore or a hyphen ends a
// word too. An empty name gives roleOther.
INSTANTIATE_TEST_SUITE_P (Names, RoleFromName, testing::Values (
    RoleCase { "Pastor Mic", roleLead }, RoleCase { "Lead Vox", roleLead }, RoleCase { "BV 1", roleVoice },
    RoleCase { "Kick In", roleInstrument }, RoleCase { "Input 7", roleOther }, RoleCase { "", roleOther },
    RoleCase { "Keyboard", roleOther }, RoleCase { "Key L", roleInstrument }, RoleCase { "Rev. Mic", roleLead },
    RoleCase { "MC_2", roleLead }, RoleCase { "Acoustic (Gtr)", roleInstrument }, RoleCase { "Choir-L", roleVoice },
    RoleCase { "Revival", roleOther }, RoleCase { "Talking Drum", roleInstrument }, RoleCase { "Aux In", roleInstrument }));

/** Channel 0 "Pastor Mic" (Lead) on input 0 at -30 dBFS feeds Main;
    channel 1 "BV 1" (Voice), channel 2 "Kick" (Instrument) and channel 3
    "Input 4" (Other), each on its own input at 0.5, feed group buses 1, 2
    and 3 (which take Main's place), so that each one's focused feed shows
    on its group's outputs 2, 4 and 6. Sub-blocks of 480 samples (10 ms). */
class VocalFocus : public test::MixerFixture
{
protected:
    static constexpr int step = 480;

    VocalFocus() : MixerFixture (4)
    {
        channel (0).name = "Pastor Mic";
        channel (1).name = "BV 1";
        channel (2).name = "Kick";
        channel (3).name = "Input 4";
        // Setting a name does not change the role in use, so this has to come after the names and
        // before any audio is run.
        engine.mixer().refreshChannelRoles();
        setInput (0, leadLevel);

        for (int c = 1; c < 4; ++c)
        {
            setInput (c, 0.5f);
            useBus (c, 2 * c, 2 * c + 1).group = true;
            channel (c).group = c;
        }
    }

    // Audio runs in whole steps, so the length is rounded up to a multiple of 480. The tests pass
    // exact multiples.
    void runFor (int samples)
    {
        for (int done = 0; done < samples; done += step)
            run (step);
    }

    /** What channel 1, 2 or 3 feeds its group (left side) in the last block. */
    float mainFeedOf (int c) const { return out (2 * c); }

    // The gain of a centred channel on one side, 1 / sqrt(2), or about -3 dB.
    static constexpr float centre = 0.70710677f;
    const float leadLevel = std::pow (10.0f, -30.0f / 20.0f);
};

// A chosen role overrules the name, but going back to roleAuto changes nothing until the next
// refresh, when "Kick" makes the channel an instrument again.
TEST_F (VocalFocus, aChosenRoleHoldsWhateverTheNameAndAutoGivesTheNameBack)
{
    channel (2).focus = roleVoice;
    engine.mixer().refreshChannelRoles();
    EXPECT_EQ (channel (2).effectiveRole.load(), roleVoice);
    EXPECT_EQ (channel (0).effectiveRole.load(), roleLead);
    channel (2).focus = roleAuto;
    EXPECT_EQ (channel (2).effectiveRole.load(), roleVoice) << "the name decides at the next refresh";
    engine.mixer().refreshChannelRoles();
    EXPECT_EQ (channel (2).effectiveRole.load(), roleInstrument);
}

TEST_F (VocalFocus, anActiveLeadDipsEveryOtherRoleWithTheAttackAndReleasesAfterTheHold)
{
    // An active voice dips instruments too, so with it muted channel 2 shows the lead's dip alone.
    channel (1).mute = true; // no voice is active
    const auto target = std::pow (10.0f, -5.0f / 20.0f);
    run (step);
    // 15 ms is 720 samples. With a target of 0.562 for 5 dB, one block of 480 leaves exp(-2/3) =
    // 0.513 of the way still to go: 0.562 + 0.438 * 0.513 = 0.787.
    EXPECT_NEAR (engine.leadDipGain.load(), target + (1.0f - target) * std::exp (-480.0f / 720.0f), 1.0e-4f)
        << "15 ms time constant";

    runFor (48000);
    EXPECT_NEAR (engine.leadDipGain.load(), target, 1.0e-4f);
    EXPECT_NEAR (engine.leadDipDb.load(), 5.0f, 1.0e-3f);
    EXPECT_NEAR (mainFeedOf (3), 0.5f * centre * target, 1.0e-4f) << "Other";
    EXPECT_NEAR (mainFeedOf (2), 0.5f * centre * target, 1.0e-4f) << "Instrument (no voice is active)";
    // This channel is muted and feeds nothing to its group, so its dip is read from the published
    // value and not from the output.
    EXPECT_NEAR (channel (1).focusDipDb.load(), 5.0f, 1.0e-3f) << "Voice";
    EXPECT_NEAR (channel (2).focusDipDb.load(), 5.0f, 1.0e-3f);
    EXPECT_EQ (channel (0).focusDipDb.load(), 0.0f) << "the lead is never dipped";

    // The lead falls below -40 dB: the dip holds for 300 ms, then releases
    // with a 600 ms time constant.
    channel (0).faderDb = -20.0f;
    // The fader takes the lead from -30 to -50 dB. The hold of 300 ms is 14400 samples, and one
    // block before its end the gain has not moved.
    runFor (14400 - step);
    EXPECT_NEAR (engine.leadDipGain.load(), target, 1.0e-4f);
    runFor (step);
    runFor (28800);
    // The block that completes the hold already releases, hence the extra step: 29280 samples at a
    // time constant of 28800 give 1 - 0.438 * 0.362 = 0.842.
    EXPECT_NEAR (engine.leadDipGain.load(), 1.0f - (1.0f - target) * std::exp (-(28800.0f + step) / 28800.0f), 2.0e-3f);
    runFor (48000 * 8);
    // The gain must arrive at exactly 1. A plain exponential would still be about 2.6e-7 short
    // after these eight seconds.
    EXPECT_EQ (engine.leadDipGain.load(), 1.0f);
    EXPECT_EQ (engine.leadDipDb.load(), 0.0f);
}

TEST_F (VocalFocus, anActiveVoiceWithoutALeadDipsOnlyTheInstruments)
{
    // A lead that is not sent to Main is not active, which leaves the voice on channel 1 as the
    // only source of a dip.
    channel (0).toMain = false;
    engine.focusVoicesDb = 4.0f;
    runFor (48000);
    const auto dip = std::pow (10.0f, -4.0f / 20.0f);
    EXPECT_EQ (engine.leadDipGain.load(), 1.0f);
    EXPECT_NEAR (engine.voiceDipGain.load(), dip, 1.0e-4f);
    EXPECT_NEAR (mainFeedOf (2), 0.5f * centre * dip, 1.0e-4f);
    EXPECT_NEAR (mainFeedOf (3), 0.5f * centre, 1.0e-5f) << "Other follows the lead dip only";
    EXPECT_NEAR (mainFeedOf (1), 0.5f * centre, 1.0e-5f) << "the voice itself is not dipped";
}

class SilentLead : public VocalFocus, public testing::WithParamInterface<int> {};

// The lead still has its input signal in all four cases. Mute, no route to Main, another channel's
// solo, or a fader that brings it to -90 dB each keep it out of the mix, so it must not lower the
// others.
TEST_P (SilentLead, aLeadThatDoesNotReachMainDipsNobody)
{
    switch (GetParam())
    {
        case 0: channel (0).mute = true; break;
        case 1: channel (0).toMain = false; break;
        case 2: channel (3).solo = true; break;
        default: channel (0).faderDb = -60.0f; break;
    }

    runFor (48000);
    EXPECT_EQ (engine.leadDipGain.load(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P (Ways, SilentLead, testing::Values (0, 1, 2, 3));

struct DepthCase
{
    float depthDb, expectedDb;
};

class FocusDepth : public VocalFocus, public testing::WithParamInterface<DepthCase> {};

TEST_P (FocusDepth, isClampedToZeroToThirtyDecibels)
{
    engine.focusLeadDb = GetParam().depthDb;
    runFor (48000);
    EXPECT_NEAR (engine.leadDipDb.load(), GetParam().expectedDb, 1.0e-3f);
    EXPECT_TRUE (std::isfinite (engine.leadDipGain.load()));
}

// Infinity is clamped like any large depth, but NaN compares false with both limits and needs its
// own handling: it has to give 0 dB, since one NaN would otherwise stay in the smoothed gain for
// good.
INSTANTIATE_TEST_SUITE_P (Depths, FocusDepth, testing::Values (
    DepthCase { 45.0f, 30.0f }, DepthCase { -3.0f, 0.0f }, DepthCase { 12.0f, 12.0f },
    DepthCase { std::numeric_limits<float>::quiet_NaN(), 0.0f },
    DepthCase { std::numeric_limits<float>::infinity(), 30.0f }));

// Channel 3 is taken out of its group and measured through a send to bus 0 and through a direct
// output. Groups 1 and 3 are switched off because they use outputs 2 and 6, where the results are
// read. The send shows the centre gain and the direct output the full 0.5, both without the dip.
TEST_F (VocalFocus, sendsAndDirectOutsOfDippedChannelsDoNotChange)
{
    channel (1).group = -1;
    channel (1).toMain = false;
    bus (1).inUse = false;
    channel (3).group = -1;
    bus (3).inUse = false;
    useBus (0, 6, 7);
    channel (3).sends[0] = 0.0f;
    channel (3).directOut = 2;
    runFor (48000);
    // A 5 dB dip is a gain of 0.562. Without this check the test would also pass if no dip had
    // taken place.
    ASSERT_LT (engine.leadDipGain.load(), 0.6f);
    EXPECT_NEAR (out (6), 0.5f * centre, 1.0e-5f);
    EXPECT_NEAR (out (2), 0.5f, 1.0e-5f);
}

// The lead keeps playing, so the return to 1 comes from the switch alone. The gain is released
// over time and not reset at once, hence the long run.
TEST_F (VocalFocus, switchingFocusOffLetsTheDipsRelease)
{
    runFor (48000);
    ASSERT_LT (engine.leadDipGain.load(), 0.6f);
    engine.focusOn = false;
    runFor (48000 * 8);
    EXPECT_EQ (engine.leadDipGain.load(), 1.0f);
    EXPECT_NEAR (mainFeedOf (3), 0.5f * centre, 1.0e-5f);
}
} // namespace
} // namespace tarvik
