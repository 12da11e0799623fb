// A device that starts on the window's thread (opened, or opened again at
// another block size, as the audio settings and the device rules do)
// prepares every chain. A sandboxed plug-in is prepared there on the host's
// side only and its child is told on the ChildPrepares pool: the window's
// thread waits neither on the child nor behind the pool's call for a child
// that answers nothing (the guard, on in every test program, fails a test
// whose road waits on a child there).
#include "engine/AudioEngine.h"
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

} // namespace
} // namespace tarvik
