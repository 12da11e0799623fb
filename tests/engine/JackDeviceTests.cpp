// The engine as the callback of a real JACK device: a JACK server with the
// dummy driver (no sound card, no realtime privileges) is started for the
// test under a name of its own, and jackd2's jack_simple_client plays a sine
// into the engine's inputs from a process of its own.
#include "engine/AudioEngine.h"
#include "support/JackServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
constexpr double jackRate = 48000.0;
constexpr int jackBlock = 256;
constexpr const char* sineClientName = "orvel-test-sine";

TEST (JackDevice, theEngineRunsAsTheCallbackOfAJackDeviceAndItsMetersMove)
{
    const test::ScopedJackServer jack ((int) jackRate, jackBlock);
    ASSERT_TRUE (jack.isRunning()) << "the JACK server did not come up (Debian package jackd2)";
    const test::ScopedProcess sine ({ "jack_simple_client", sineClientName });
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
    EXPECT_EQ (engine.deviceLabels().getDeviceName(), "system");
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
