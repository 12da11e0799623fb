// The engine with the real test VST3 plug-ins: the maker's own in the
// process, the others in sandbox children (the real program as the child).
#include "engine/AudioEngine.h"
#include "platform/ChildProcessWatch.h"
#include "plugins/PluginControlDispatch.h"
#include "plugins/SandboxedPlugin.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>

namespace tarvik
{
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr int testLatency = 480; // OrvelTestLatency's default

class EngineWithTestPlugins : public testing::Test
{
    // The calls that wait on a sandbox child are what these tests drive and
    // time, on the test's own thread; the program makes them on its slot and
    // load jobs (the window's tests hold the guard for that).
    const test::ScopedLongWaitsAllowed theChildsCallsWaitByDesign;

protected:
    EngineWithTestPlugins()
    {
        sandbox::SandboxProcess::setDefaultExecutable (test::buildFolder().getChildFile ("bin/Orvel Rack"));
        engine.channelCount = 2;
        engine.prepare (rate, block, 2, 2);
    }

    ~EngineWithTestPlugins() override
    {
        for (auto target : allTargetIds())
            engine.mixer().getChain (target)->clear();

        sandbox::SandboxProcess::setDefaultExecutable ({});
        EXPECT_TRUE (platform::ChildProcessWatch::getInstance().waitUntilAllReaped (10000)) << "a child is left";
    }

    /** Scans a test bundle into the engine's known-plug-in list. */
    juce::PluginDescription scan (const juce::String& name)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, test::testPluginBundle (name).getFullPathName());

        if (types.isEmpty())
        {
            ADD_FAILURE() << name << " is not built";
            return {};
        }

        engine.knownPlugins.addType (*types[0]);
        return *types[0];
    }

    PluginSlot* insert (int target, const juce::String& name)
    {
        juce::String error;

        if (! engine.chains().insertPlugin (target, scan (name), -1, error))
        {
            ADD_FAILURE() << error;
            return nullptr;
        }

        auto* chain = engine.mixer().getChain (target);
        return chain->getSlot (chain->getNumSlots() - 1);
    }

    /** Runs blocks of the given inputs; the outputs of every block are kept. */
    juce::AudioBuffer<float> runImpulse (int impulseAt, int blocks)
    {
        juce::AudioBuffer<float> in (2, block), out (2, block), all (2, block * blocks);
        all.clear();

        for (int b = 0; b < blocks; ++b)
        {
            in.clear();

            if (impulseAt >= b * block && impulseAt < (b + 1) * block)
                for (int ch = 0; ch < 2; ++ch)
                    in.setSample (ch, impulseAt - b * block, 1.0f);

            engine.processBlock (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2, block);

            for (int ch = 0; ch < 2; ++ch)
                all.copyFrom (ch, b * block, out, ch, 0, block);
        }

        return all;
    }

    /** Direct outs: channel 0 to output 0 and channel 1 to output 1, off Main;
        settled so that the direct-out ramps are at rest. */
    void directOutsOnly()
    {
        for (int c = 0; c < 2; ++c)
        {
            engine.channels[c]->toMain = false;
            engine.channels[c]->directOut = c;
        }

        runImpulse (-1, 8);
    }

    test::ScopedTempFolder runtime;
    test::ScopedEnvironment runtimeDir { "XDG_RUNTIME_DIR", runtime.get().getFullPathName() };
    AudioEngine engine;
};

TEST_F (EngineWithTestPlugins, theMakersTestPluginLoadsInTheProcessAndAnotherMakersInASandbox)
{
    ASSERT_TRUE (engine.sandboxThirdParty.load());
    auto* own = insert (0, "OrvelTestGain");
    ASSERT_NE (own, nullptr);
    EXPECT_EQ (own->sandboxed, nullptr);
    EXPECT_EQ (own->processor->getName(), "OrvelTestGain");

    auto* other = insert (0, "OrvelTestStereoGain");
    ASSERT_NE (other, nullptr);
    EXPECT_NE (other->sandboxed, nullptr);
    EXPECT_EQ (other->processor.get(), other->sandboxed);
}

class LatentChannel : public EngineWithTestPlugins, public testing::WithParamInterface<bool> {};

TEST_P (LatentChannel, aLatentPluginDelaysTheOtherChannelsByItsLatencySampleForSample)
{
    engine.sandboxThirdParty = GetParam();
    auto* latent = insert (0, "OrvelTestLatency");
    ASSERT_NE (latent, nullptr);
    ASSERT_EQ ((latent->sandboxed != nullptr), GetParam());
    EXPECT_EQ (engine.compensatedLatency.load(), testLatency);
    EXPECT_EQ (engine.channels[1]->delaySamples.load(), testLatency);
    directOutsOnly();

    const auto impulseAt = 100;
    const auto out = runImpulse (impulseAt, 4);

    for (int i = 0; i < out.getNumSamples(); ++i)
        ASSERT_EQ (out.getSample (1, i), i == impulseAt + testLatency ? 1.0f : 0.0f) << "compensated channel, sample " << i;

    // A sandbox child that is late for a chunk passes that chunk through
    // untouched (by design, on a loaded machine), so only the in-process
    // plug-in is held to the sample here.
    if (! GetParam())
    {
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (0, i), out.getSample (1, i)) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (InProcessAndSandboxed, LatentChannel, testing::Values (false, true));

TEST_P (LatentChannel, aLatencyChangedByAControlIsFollowedByTheOtherChannels)
{
    constexpr int newLatency = 960;
    constexpr int latencyRange = 9600; // OrvelTestLatency's "Latency" control runs 0..9600
    engine.sandboxThirdParty = GetParam();
    auto* latent = insert (0, "OrvelTestLatency");
    ASSERT_NE (latent, nullptr);
    ASSERT_EQ ((latent->sandboxed != nullptr), GetParam());
    ASSERT_EQ (engine.channels[1]->delaySamples.load(), testLatency);

    juce::String text;
    ASSERT_TRUE (setPluginControl (*latent->processor, 0, (float) newLatency / (float) latencyRange, text));

    // The plug-in takes the control in its next block and tells of its new
    // latency; nothing but the message loop runs compensation again.
    for (int tries = 0; tries < 250 && engine.channels[1]->delaySamples.load() != newLatency; ++tries)
    {
        runImpulse (-1, 1);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    EXPECT_EQ (latent->processor->getLatencySamples(), newLatency);
    EXPECT_EQ (engine.compensatedLatency.load(), newLatency);
    EXPECT_EQ (engine.channels[1]->delaySamples.load(), newLatency);
    EXPECT_EQ (engine.channels[0]->delaySamples.load(), 0);
}

class KeyedTestPlugin : public EngineWithTestPlugins, public testing::WithParamInterface<bool> {};

TEST_P (KeyedTestPlugin, theSidechainTestPluginHearsExactlyTheChosenSource)
{
    // OrvelTestSidechain puts out its main input plus its side-chain input.
    engine.sandboxThirdParty = GetParam();
    auto* slot = insert (0, "OrvelTestSidechain");
    ASSERT_NE (slot, nullptr);
    ASSERT_EQ (slot->sandboxed != nullptr, GetParam());
    engine.chains().setKeySources (0, 0, { keycode::ofChannel (1) });
    ASSERT_TRUE (slot->sideChainOn);
    ASSERT_GE (slot->sideChainChannels, 1);
    // A sandbox child hears of its side-chain bus off the message thread.
    ASSERT_TRUE (test::pumpUntil ([this] { return engine.chains().getNumChildPreparesPending() == 0; }, 20000));
    directOutsOnly();

    juce::AudioBuffer<float> in (2, block), out (2, block);
    juce::FloatVectorOperations::fill (in.getWritePointer (0), 0.25f, block);
    juce::FloatVectorOperations::fill (in.getWritePointer (1), 0.5f, block);

    // Past the 10 ms key ramp; a sandbox child late for a chunk passes it
    // through, so the sandboxed case may take a few more blocks.
    auto heard = [&]
    {
        engine.processBlock (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2, block);
        return out.getSample (0, block - 1);
    };

    for (int i = 0; i < 4; ++i)
        heard();

    auto last = heard();

    for (int i = 0; GetParam() && i < 50 && std::abs (last - 0.75f) > 1.0e-5f; ++i)
        last = heard();

    EXPECT_NEAR (last, 0.25f + 0.5f, 1.0e-5f);
    EXPECT_NEAR (out.getSample (1, block - 1), 0.5f, 1.0e-6f) << "the source channel itself is untouched";
}

INSTANTIATE_TEST_SUITE_P (InProcessAndSandboxed, KeyedTestPlugin, testing::Values (false, true));

TEST_F (EngineWithTestPlugins, aKeyBehindALatentPluginIsAlignedWithTheSoundItKeys)
{
    engine.sandboxThirdParty = false;
    ASSERT_NE (insert (0, "OrvelTestLatency"), nullptr);
    ASSERT_NE (insert (0, "OrvelTestSidechain"), nullptr);
    engine.chains().setKeySources (0, 1, { keycode::ofChannel (1) });
    EXPECT_EQ (engine.channels[0]->getSlot (1)->keyDelays[0].load(), testLatency);
    directOutsOnly();

    const auto out = runImpulse (100, 4);

    for (int i = 0; i < out.getNumSamples(); ++i)
        ASSERT_EQ (out.getSample (0, i), i == 100 + testLatency ? 2.0f : 0.0f) << "sample " << i;
}

TEST_F (EngineWithTestPlugins, aCrashedSandboxIsBypassedAndRestartsWithItsStateKeysAndUid)
{
    auto* slot = insert (0, "OrvelTestCrashInProcess");
    ASSERT_NE (slot, nullptr);
    ASSERT_NE (slot->sandboxed, nullptr);
    slot->keys = { 2 };
    juce::String text;
    int blocksControl = -1;

    for (const auto& control : slot->sandboxed->getControls())
        if (control.name == "Blocks")
            blocksControl = control.index;

    ASSERT_TRUE (slot->sandboxed->setControl (blocksControl, 0.0004f, text)); // 40 blocks
    juce::MemoryBlock state;
    slot->processor->getStateInformation (state);
    const auto uid = slot->uid;

    for (int i = 0; i < 2000 && ! slot->autoBypassed.load(); ++i)
    {
        runImpulse (-1, 1);
        juce::Thread::sleep (2);
    }

    // A crashing child is usually seen as gone (reason 4); a slow death (as
    // under the sanitizers, which report first) may show as hung (5) before.
    ASSERT_TRUE (slot->autoBypassed.load());
    EXPECT_TRUE (slot->isCrashedOrHung()) << "reason " << slot->autoBypassReason.load();
    engine.chains().checkSandboxedPlugins();
    engine.chains().clearAutoBypass();
    EXPECT_TRUE (slot->isCrashedOrHung()) << "a crashed sandbox stays bypassed until restarted";

    juce::String error;
    ASSERT_TRUE (engine.chains().restartPlugin (0, 0, error)) << error;
    auto* fresh = engine.channels[0]->getSlot (0);
    ASSERT_NE (fresh->sandboxed, nullptr);
    EXPECT_FALSE (fresh->autoBypassed.load());
    EXPECT_FALSE (fresh->sandboxed->hasFailed());
    EXPECT_EQ (fresh->uid, uid);
    EXPECT_EQ (fresh->keys, std::vector<int> { 2 });
    juce::MemoryBlock freshState;
    fresh->processor->getStateInformation (freshState);
    EXPECT_EQ (freshState, state) << "the settings from before the crash";
}

TEST_F (EngineWithTestPlugins, theSweepBypassesAGoneChildAndTheChannelsLineUpAgain)
{
    auto* latent = insert (0, "OrvelTestLatency");
    ASSERT_NE (latent, nullptr);
    ASSERT_NE (latent->sandboxed, nullptr);
    ASSERT_EQ (engine.channels[1]->delaySamples.load(), testLatency);

    ASSERT_EQ (::kill (latent->sandboxed->getProcessIdForTests(), SIGKILL), 0);
    ASSERT_TRUE (test::pumpUntil ([&] { return latent->sandboxed->hasFailed(); }, 5000));
    engine.chains().checkSandboxedPlugins();

    EXPECT_TRUE (latent->autoBypassed.load());
    EXPECT_EQ (latent->autoBypassReason.load(), autoBypassSandboxFailed);
    EXPECT_EQ (engine.channels[1]->delaySamples.load(), 0);
    EXPECT_EQ (engine.compensatedLatency.load(), 0);
    EXPECT_EQ (engine.chains().countAutoBypassed(), 1);
}

TEST_F (EngineWithTestPlugins, theSweepEndsTheChildOfAHungPlugin)
{
    auto* slot = insert (0, "OrvelTestHang");
    ASSERT_NE (slot, nullptr);

    for (int i = 0; i <= sandbox::SandboxedPlugin::missesToHang && ! slot->autoBypassed.load(); ++i)
        runImpulse (-1, 1);

    ASSERT_TRUE (slot->sandboxed->isHung());
    engine.chains().checkSandboxedPlugins();
    EXPECT_EQ (slot->autoBypassReason.load(), autoBypassSandboxHung);
    EXPECT_TRUE (platform::ChildProcessWatch::getInstance().waitUntilAllReaped (10000));
}
} // namespace
} // namespace tarvik
