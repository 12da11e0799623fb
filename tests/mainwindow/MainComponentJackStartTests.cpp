// A device chosen after a start without one plays through the engine. The
// start opens the devices as the application does while no audio server
// answers; then a JACK server with the dummy driver comes up, jackd2's
// jack_simple_client plays a sine from a process of its own, and the user
// picks that client on the home screen.
#include "mainwindow/kit/MainComponentKit.h"
#include "support/JackServer.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
constexpr const char* sineClientName = "orvel-start-sine";

struct JackStart : testing::Test
{
    ~JackStart() override
    {
        component.reset();
        kit.engine.shutdownAudio(); // before the server goes
    }

    /** Selects the home screen's entry of that name as a click would; false when it is not offered. */
    bool pickOnHomeScreen (const juce::String& name)
    {
        auto& picker = component->views().homeScreen.getDevicePicker();

        for (int i = 0; i < picker.getNumItems(); ++i)
        {
            if (picker.getItemText (i) == name)
            {
                picker.setSelectedItemIndex (i, juce::sendNotificationSync);
                return true;
            }
        }

        return false;
    }

    // A server name nobody runs: the start finds no audio server at all.
    test::ScopedEnvironment noServer { "JACK_DEFAULT_SERVER",
                                       "orvel-no-server-" + juce::String (juce::Random().nextInt (1 << 30)) };
    std::unique_ptr<test::ScopedJackServer> jack;
    std::unique_ptr<test::ScopedProcess> sine;
    test::MainComponentKit kit { 2, 2 };
    std::unique_ptr<MainComponent> component;
};

TEST_F (JackStart, aDeviceChosenOnTheHomeScreenAfterAStartWithoutOnePlaysThroughTheEngine)
{
    kit.engine.openDevices (nullptr);
    ASSERT_EQ (kit.engine.deviceManager.getCurrentAudioDevice(), nullptr) << "the start found a device after all";
    EXPECT_FALSE (kit.engine.running);

    component = kit.make();
    component->heartbeat().setHeartbeatRunning (false); // it would take the meters' peaks before the test reads them

    jack = std::make_unique<test::ScopedJackServer> (48000, 256);
    ASSERT_TRUE (jack->isRunning()) << "the JACK server did not come up (Debian package jackd2)";
    sine = std::make_unique<test::ScopedProcess> (std::vector<std::string> { "jack_simple_client", sineClientName });
    ASSERT_TRUE (sine->hasStarted());

    // The home screen lists the devices each time it shows; the client may
    // take a moment to register.
    ASSERT_TRUE (test::pumpUntil ([&] {
        component->home().showHomeScreen();
        return pickOnHomeScreen (sineClientName);
    }, 10000)) << "the home screen never offered the sine client";

    // Found after the device manager's types last looked, it opens on types
    // scanned where the window does not wait.
    ASSERT_TRUE (test::pumpUntil ([&] { return kit.engine.deviceManager.getAudioDeviceSetup().inputDeviceName == sineClientName; }, 10000));

    kit.engine.channels[0]->peak = 0.0f;
    EXPECT_TRUE (test::pumpUntil ([&] { return kit.engine.channels[0]->peak.load() > 0.1f; }, 10000))
        << "no block came through the engine: " << (int) kit.engine.deviceBlocks.load() << " blocks";
    EXPECT_TRUE (kit.engine.running) << "a device that plays through the engine counts as running";
    EXPECT_EQ (kit.engine.sampleRate.load(), 48000.0) << "the engine is prepared for the device";
}

} // namespace
} // namespace tarvik
