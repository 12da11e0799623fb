// A device that starts on the window's thread (opened, or opened again at
// another block size, as the audio settings and the device rules do)
// prepares every chain. A sandboxed plug-in is prepared there on the host's
// side only and its child is told on the ChildPrepares pool: the window's
// thread waits neither on the child nor behind the pool's call for a child
// that answers nothing (the guard, on in every test program, fails a test
// whose road waits on a child there). A plug-in whose slot job was under
// way as the device started again goes into its chain without waiting on
// its child either.
#include "engine/AudioEngine.h"
#include "engine/PluginSlotJobs.h"
#include "engine/kit/FakeAudioDevice.h"
#include "platform/ChildProcessWatch.h"
#include "plugins/SandboxProcess.h"
#include "plugins/SandboxedPlugin.h"
#include "support/TestPlugins.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>

namespace tarvik
{
namespace
{
constexpr double rate = 48000.0;

class SandboxedDeviceStart : public testing::Test
{
protected:
    SandboxedDeviceStart()
    {
        sandbox::SandboxProcess::setDefaultExecutable (test::buildFolder().getChildFile ("bin/Orvel Rack"));
        engine.sandboxThirdParty = true;
        engine.attachToDeviceManager();
        device = test::openFakeDevice (engine.deviceManager, test::FakeAudioDeviceType::numberedNames (4),
                                       test::FakeAudioDeviceType::numberedNames (2), 0b1111, 0b11, rate, 256);
        engine.mixer().setChannelCount (4);
    }

    ~SandboxedDeviceStart() override
    {
        for (auto target : allTargetIds())
            engine.mixer().getChain (target)->clear();

        engine.shutdownAudio();
        sandbox::SandboxProcess::setDefaultExecutable ({});
        EXPECT_TRUE (platform::ChildProcessWatch::getInstance().waitUntilAllReaped (10000)) << "a child is left";
    }

    /** OrvelTestSidechain on channel 0, put there off the window's thread as
        the program puts it. */
    PluginSlot* insertKeyed()
    {
        const auto type = test::scanTestPlugin ("OrvelTestSidechain");

        if (! type)
            return nullptr;

        engine.knownPlugins.addType (*type);
        juce::String error;
        EXPECT_TRUE (test::offMessageThreadValue ([&] { return engine.chains().insertPlugin (0, *type, -1, error); })) << error;
        return engine.mixer().getChain (0)->getSlot (0);
    }

    /** Opens the device again at the block size, on this (the window's) thread. */
    juce::String restartAt (int block)
    {
        auto setup = engine.deviceManager.getAudioDeviceSetup();
        setup.bufferSize = block;
        return engine.deviceManager.setAudioDeviceSetup (setup, true);
    }

    AudioEngine engine;
    test::FakeAudioDevice* device = nullptr;
};

TEST_F (SandboxedDeviceStart, aRestartWaitsOnNoChildEvenBehindAPrepareOfAChildThatAnswersNothing)
{
    ASSERT_NE (device, nullptr);
    auto* slot = insertKeyed();
    ASSERT_TRUE (slot != nullptr && slot->sandboxed != nullptr);
    const auto child = slot->sandboxed->getProcessIdForTests();
    ASSERT_GT (child, 0);
    const auto mode = engine.mixer().getChain (0)->channelMode.load();

    // Stopped, the child answers no request until it goes on. A key switches
    // its side-chain bus on: a pool thread is telling the child meanwhile.
    ASSERT_EQ (::kill (child, SIGSTOP), 0);
    engine.chains().setKeySources (0, 0, { 2 });
    const auto toldOnThePool = slot->sandboxed->isPreparing();

    const auto error = restartAt (512);
    const auto preparedAtOnce = slot->isPreparedAs (rate, 512, mode);
    const auto passedByMeanwhile = slot->sandboxed->isPreparing();
    ASSERT_EQ (::kill (child, SIGCONT), 0);

    EXPECT_TRUE (toldOnThePool);
    EXPECT_TRUE (error.isEmpty()) << error;
    EXPECT_EQ (engine.maxBlock.load(), 512);
    EXPECT_TRUE (preparedAtOnce) << "the host's side follows the device at once";
    EXPECT_TRUE (passedByMeanwhile) << "the audio passes the plug-in by until its child has been told";

    ASSERT_TRUE (test::pumpUntil ([this] { return engine.chains().getNumChildPreparesPending() == 0; }, 30000));
    EXPECT_FALSE (slot->sandboxed->isPreparing());
    EXPECT_FALSE (slot->sandboxed->isHung()) << "a child that answers late is not hung";
    EXPECT_FALSE (slot->sandboxed->hasFailed());
}

//==============================================================================
/** How the slot job's plug-in goes in: a new slot, or in place of one. */
enum class Job { insert, replace };

class JobUnderWayAsTheDeviceStarts : public SandboxedDeviceStart, public testing::WithParamInterface<Job>
{
};

TEST_P (JobUnderWayAsTheDeviceStarts, itsPluginGoesInPreparedAsTheChainIsWithoutWaitingOnItsChild)
{
    ASSERT_NE (device, nullptr);
    const auto type = test::scanTestPlugin ("OrvelTestStereoGain");
    ASSERT_TRUE (type.has_value());
    engine.knownPlugins.addType (*type);
    auto& chain = *engine.mixer().getChain (0);

    if (GetParam() == Job::replace)
    {
        juce::String error;
        ASSERT_TRUE (test::offMessageThreadValue ([&] { return engine.chains().insertPlugin (0, *type, -1, error); })) << error;
    }

    PluginSlotJobs jobs (engine);
    bool ok = false;
    const auto done = [&ok] (bool loaded, const juce::String&) { ok = loaded; };

    // The job prepares its plug-in as the chain is now (256); its result
    // comes back on this thread only after the device has started again.
    if (GetParam() == Job::insert)
        jobs.insert (0, *type, -1, done);
    else
        jobs.replace (0, 0, *type, done);

    const auto error = restartAt (512);
    EXPECT_TRUE (error.isEmpty()) << error;

    ASSERT_TRUE (test::pumpUntil ([&] { return jobs.getNumPending() == 0; }, 30000));
    ASSERT_TRUE (ok);
    ASSERT_EQ (chain.getNumSlots(), 1);
    auto* slot = chain.getSlot (0);
    ASSERT_NE (slot->sandboxed, nullptr);
    EXPECT_TRUE (slot->isPreparedAs (rate, 512, chain.channelMode.load())) << "prepared again on the host's side";

    ASSERT_TRUE (test::pumpUntil ([this] { return engine.chains().getNumChildPreparesPending() == 0; }, 30000));
    EXPECT_FALSE (slot->sandboxed->isPreparing()) << "its child has been told";
    EXPECT_FALSE (slot->sandboxed->hasFailed());
}

INSTANTIATE_TEST_SUITE_P (Jobs, JobUnderWayAsTheDeviceStarts, testing::Values (Job::insert, Job::replace),
                          [] (const auto& info) { return info.param == Job::insert ? "insert" : "replace"; });

} // namespace
} // namespace tarvik
