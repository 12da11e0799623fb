/*
 * Checks how far each channel is delayed to line up with the slowest plug-in chain, and how that
 * figure feeds the latency the engine reports. The tests put fake latent plug-ins into chains, run
 * mixer().updateLatencyCompensation() and read back delaySamples and compensatedLatency. The last
 * two tests get new figures through the plug-in sweep and through clearing the bypasses, without
 * calling that update themselves.
 */
#include "engine/AudioEngine.h"
#include "engine/kit/FakeAudioDevice.h"
#include "engine/kit/FakePlugins.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::FakeKind;

/** An engine with two channels in use whose chains the test fills with
    fake latent plug-ins directly. */
class Latency : public testing::Test
{
protected:
    Latency()
    {
        engine.channelCount = 2;
        engine.prepare (48000.0, 256, 2, 2);
    }

    // The target must be an id that getChain knows, a channel or a bus such as 1002. Position -1
    // appends, which is why the last slot is the new one.
    PluginSlot* addLatent (int target, int samples)
    {
        auto* chain = engine.mixer().getChain (target);
        chain->insertSlot (test::makeFakeSlot (FakeKind::latency, samples), -1);
        return chain->getSlot (chain->getNumSlots() - 1);
    }

    int delayOf (int channel) const { return engine.channels[channel]->delaySamples.load(); }

    AudioEngine engine;
};

TEST_F (Latency, everyChannelIsDelayedToTheLongestChainInUse)
{
    auto* longest = addLatent (0, 256);
    addLatent (1, 64);
    addLatent (5, 1000); // not in use: does not count
    engine.mixer().updateLatencyCompensation();
    // The longest chain in use is 256, and a channel gets 256 minus its own latency: 192 for
    // channel 1, and the full 256 for channels without plug-ins, even beyond the two in use.
    // Channel 5 would come to -744 and is held at 0.
    EXPECT_EQ (delayOf (0), 0);
    EXPECT_EQ (delayOf (1), 192);
    EXPECT_EQ (delayOf (2), 256);
    EXPECT_EQ (delayOf (5), 0) << "a chain beyond the channels in use is longer than the longest";
    EXPECT_EQ (delayOf (127), 256);
    EXPECT_EQ (engine.compensatedLatency.load(), 256);

    // A bypassed plug-in adds no latency, so the 64 samples of channel 1 become the longest.
    longest->bypassed = true;
    engine.mixer().updateLatencyCompensation();
    EXPECT_EQ (delayOf (0), 64);
    EXPECT_EQ (delayOf (1), 0);
    EXPECT_EQ (delayOf (3), 64);
    EXPECT_EQ (engine.compensatedLatency.load(), 64);
}

TEST_F (Latency, aHiddenSecondHalfOfAPairStillCounts)
{
    addLatent (1, 300);
    engine.channels[0]->stereo = true;
    engine.channels[1]->hidden = true;
    engine.mixer().updateLatencyCompensation();
    EXPECT_EQ (engine.compensatedLatency.load(), 300);
}

TEST_F (Latency, aLatencyBeyondTheLineIsCompensatedOnlyUpTo16384)
{
    addLatent (0, 20000);
    engine.mixer().updateLatencyCompensation();
    // The remaining 3616 of the 20000 samples stay uncompensated, so channel 1 is early by that
    // much.
    EXPECT_EQ (engine.compensatedLatency.load(), 16384);
    EXPECT_EQ (delayOf (0), 0);
    EXPECT_EQ (delayOf (1), 16384);
}

TEST_F (Latency, withCompensationOffNoChannelIsDelayedButTheLongestIsKept)
{
    addLatent (0, 256);
    engine.latencyCompensation = false;
    engine.mixer().updateLatencyCompensation();
    EXPECT_EQ (delayOf (1), 0);
    EXPECT_EQ (engine.compensatedLatency.load(), 256);
    // compensatedLatency still holds 256 here, so getLatencyMs has to look at the switch as well.
    EXPECT_EQ (engine.chains().getLatencyMs(), 0.0) << "without a device only the compensation would count";
}

TEST_F (Latency, theTotalAddsTheDevicesInputAndOutputLatency)
{
    juce::BigInteger two;
    two.setRange (0, 2, true);
    auto* device = test::openFakeDevice (engine.deviceManager, test::FakeAudioDeviceType::numberedNames (2),
                                         test::FakeAudioDeviceType::numberedNames (2), two, two);
    ASSERT_NE (device, nullptr);
    device->inputLatency = 96;
    device->outputLatency = 128;
    addLatent (0, 256);
    engine.mixer().updateLatencyCompensation();
    // (96 + 128 + 256) samples at 48 per millisecond make 10 ms. With the switch off only the
    // device's 224 remain, without another update in between.
    EXPECT_DOUBLE_EQ (engine.chains().getLatencyMs(), 10.0);
    engine.latencyCompensation = false;
    EXPECT_NEAR (engine.chains().getLatencyMs(), 224.0 / 48.0, 1.0e-9);
}

TEST_F (Latency, theLatencyBeforeASlotOfABusAddsTheCompensation)
{
    addLatent (0, 256);
    engine.buses[2]->inUse = true;
    addLatent (1002, 100);
    addLatent (1002, 50);
    addLatent (1002, 7);
    engine.mixer().updateLatencyCompensation();
    // 256 of compensation + 100 + 50 = 406; the 7 samples of the slot asked about are not counted.
    // Channel 0 answers 256 and not 512, because compensation is added for the bus but not for a
    // channel.
    EXPECT_EQ (engine.chains().getLatencyBefore (1002, 2), 406);
    EXPECT_EQ (engine.chains().getLatencyBefore (1002, 0), 256);
    EXPECT_EQ (engine.chains().getLatencyBefore (0, 1), 256) << "a channel's own chain only";
    engine.latencyCompensation = false;
    EXPECT_EQ (engine.chains().getLatencyBefore (1002, 2), 150);
    EXPECT_EQ (engine.chains().getLatencyBefore (1002, 0), 0);
}

TEST_F (Latency, anAutomaticBypassOfALatentPluginIsCompensatedAtTheNextSweep)
{
    auto* latent = addLatent (0, 256);
    engine.mixer().updateLatencyCompensation();
    ASSERT_EQ (delayOf (1), 256);

    latent->setAutoBypass (autoBypassTooSlow); // as the audio thread does
    // No update is called here: the sweep itself has to bring the delays into line with the
    // bypass.
    engine.chains().checkSandboxedPlugins();
    EXPECT_EQ (delayOf (1), 0);
    EXPECT_EQ (engine.compensatedLatency.load(), 0);
}

TEST_F (Latency, clearingAutomaticBypassTurnsOnAllButCrashedOrHungSandboxes)
{
    PluginSlot* slots[5];

    for (int reason = 1; reason <= 5; ++reason)
    {
        slots[reason - 1] = addLatent (reason == 5 ? 1 : 0, 10);
        slots[reason - 1]->overloadBlocks = 7;
        slots[reason - 1]->setAutoBypass (reason);
    }

    EXPECT_EQ (engine.chains().countAutoBypassed(), 5);
    engine.chains().clearAutoBypass();
    EXPECT_EQ (engine.chains().countAutoBypassed(), 2);

    for (int reason = 1; reason <= 3; ++reason)
    {
        EXPECT_FALSE (slots[reason - 1]->autoBypassed.load());
        EXPECT_EQ (slots[reason - 1]->autoBypassReason.load(), 0);
        EXPECT_EQ (slots[reason - 1]->overloadBlocks.load(), 0);
    }

    EXPECT_EQ (slots[3]->autoBypassReason.load(), autoBypassSandboxFailed);
    EXPECT_TRUE (slots[4]->isCrashedOrHung());
    // Reasons 1 to 3 sit on channel 0 with 10 samples each; the fourth slot there and the one on
    // channel 1 are still bypassed and add nothing. The test calls no update, so clearAutoBypass
    // has to bring the figure up to date.
    EXPECT_EQ (engine.compensatedLatency.load(), 30) << "the three turned on count again";
}
} // namespace
} // namespace tarvik
