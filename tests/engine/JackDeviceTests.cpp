// The engine as the callback of a real JACK device: a JACK server with the
// dummy driver (no sound card, no realtime privileges) is started for the
// test under a name of its own, and jackd2's jack_simple_client plays a sine
// into the engine's inputs from a process of its own.
#include "engine/AudioEngine.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tarvik
{
namespace
{
constexpr double jackRate = 48000.0;
constexpr int jackBlock = 256;
constexpr const char* sineClientName = "orvel-test-sine";

/** A program of jackd2 run with the test's environment and its output
    thrown away; ended (TERM, then KILL) at the end of scope. */
class ScopedProcess
{
public:
    explicit ScopedProcess (std::vector<std::string> args)
    {
        std::vector<char*> argv;

        for (auto& arg : args)
            argv.push_back (arg.data());

        argv.push_back (nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init (&quiet);
        posix_spawn_file_actions_addopen (&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&quiet, 2, "/dev/null", O_WRONLY, 0);
        started = posix_spawnp (&pid, argv[0], &quiet, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy (&quiet);
    }

    ~ScopedProcess()
    {
        if (! started || exited)
            return;

        kill (pid, SIGTERM);

        for (int tries = 0; tries < 100; ++tries)
        {
            if (waitpid (pid, nullptr, WNOHANG) == pid)
                return;

            juce::Thread::sleep (50);
        }

        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
    }

    bool hasStarted() const noexcept { return started; }

    /** Waits for the program to end by itself; its exit code, or -1. */
    int waitForExit()
    {
        int status = 0;

        if (! started || waitpid (pid, &status, 0) != pid)
            return -1;

        exited = true;
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }

private:
    pid_t pid = 0;
    bool started = false;
    bool exited = false;
};

/** Asks jack_lsp whether the server of JACK_DEFAULT_SERVER answers, until it
    does or the time is up. */
bool waitForServer (int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        if (ScopedProcess ({ "jack_lsp" }).waitForExit() == 0)
            return true;

        juce::Thread::sleep (100);
    }

    return false;
}

TEST (JackDevice, theEngineRunsAsTheCallbackOfAJackDeviceAndItsMetersMove)
{
    const auto serverName = "orvel-test-" + juce::String (getpid()) + "-" + juce::String (juce::Random().nextInt (1 << 30));
    const test::ScopedEnvironment server ("JACK_DEFAULT_SERVER", serverName);
    const std::string name = serverName.toStdString();

    // JACK servers that start at the same moment share one registry and can
    // lose each other's entries, so the tests of parallel runs start theirs
    // one after the other.
    juce::InterProcessLock starting ("OrvelRackTestJackServerStart");
    ASSERT_TRUE (starting.enter (60000));
    const ScopedProcess jackd ({ "jackd", "-n", name, "-r", "-d", "dummy", "-r", std::to_string ((int) jackRate),
                                 "-p", std::to_string (jackBlock) });
    ASSERT_TRUE (jackd.hasStarted()) << "jackd could not be started (Debian package jackd2)";
    const auto serverUp = waitForServer (10000);
    starting.exit();
    ASSERT_TRUE (serverUp) << "the JACK server did not come up";
    const ScopedProcess sine ({ "jack_simple_client", sineClientName });
    ASSERT_TRUE (sine.hasStarted());

    AudioEngine engine;
    engine.deviceManager.getAvailableDeviceTypes(); // makes the ALSA and JACK types
    engine.deviceManager.setCurrentAudioDeviceType ("JACK", true);
    auto* type = engine.deviceManager.getCurrentDeviceTypeObject();
    ASSERT_NE (type, nullptr);
    ASSERT_EQ (type->getTypeName(), "JACK");

    // Several servers starting at once (parallel tests) can turn a client
    // away for a moment; the scan is tried again until it sees the sine.
    const auto seesSine = [&]
    {
        type->scanForDevices();
        return type->getDeviceNames (true).contains (sineClientName);
    };
    ASSERT_TRUE (test::pumpUntil (seesSine, 10000)) << type->getDeviceNames (true).joinIntoString (", ");

    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.inputDeviceName = sineClientName;
    setup.outputDeviceName = "system";
    setup.sampleRate = jackRate;
    setup.bufferSize = jackBlock;
    setup.inputChannels.setRange (0, 2, true);
    setup.outputChannels.setRange (0, 2, true);
    setup.useDefaultInputChannels = false;
    setup.useDefaultOutputChannels = false;
    juce::String error;

    for (int tries = 0; tries < 5; ++tries)
        if ((error = engine.deviceManager.setAudioDeviceSetup (setup, true)).isEmpty())
            break;

    ASSERT_TRUE (error.isEmpty()) << error;

    engine.deviceManager.addAudioCallback (&engine);
    engine.running = true;

    EXPECT_EQ (engine.sampleRate.load(), jackRate);
    EXPECT_EQ (engine.maxBlock.load(), jackBlock);
    EXPECT_EQ (engine.getDeviceName(), "system");
    EXPECT_TRUE (test::pumpUntil ([&] { return engine.numInputs.load() == 2 && engine.channelsInUse.load() == 2; }, 10000));

    engine.channels[0]->peak = 0.0f;
    EXPECT_TRUE (test::pumpUntil ([&] { return engine.channels[0]->peak.load() > 0.1f; }, 10000))
        << "the callback did not run or no signal arrived; peak " << engine.channels[0]->peak.load();
    EXPECT_LT (engine.channels[0]->peak.load(), 1.0f);
    EXPECT_TRUE (test::pumpUntil ([&] { return engine.main.peakLeft.load() > 0.05f; }, 10000));

    engine.shutdownAudio();
    EXPECT_FALSE (engine.running);
}
} // namespace
} // namespace tarvik
