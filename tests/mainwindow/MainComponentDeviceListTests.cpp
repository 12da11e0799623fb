// The device rules decide on device lists scanned off the window's thread:
// a JACK server with the dummy driver, a client named as a desk, and the
// device manager's own driver types, as the program has them. Every rule
// that reads the list (the start, the last desk, a change message, a silent
// device, a settled change) runs here on the message thread, where the guard
// fails the test on a scan.
#include "mainwindow/DeviceListScanner.h"
#include "mainwindow/kit/MainComponentKit.h"
#include "routing/DeviceRouting.h"
#include "routing/EngineRouting.h"
#include "support/JackServer.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
constexpr const char* deskClient = "Behringer WING";
constexpr const char* deskKey = "JACK|Behringer WING";

struct DeviceListRoads : testing::Test
{
    ~DeviceListRoads() override
    {
        component.reset();
        kit.engine.shutdownAudio(); // before the server goes
    }

    bool listed (const juce::String& key) { return component->devices().homeScreenDeviceKeys().contains (key); }

    /** One heartbeat, the clock moved on by ms. */
    void beat (int ms)
    {
        clock += ms;
        component->heartbeat().heartbeat();
    }

    // The start finds no audio server, so no device is open before the rules run.
    test::ScopedEnvironment noServer { "JACK_DEFAULT_SERVER",
                                       "orvel-no-server-" + juce::String (juce::Random().nextInt (1 << 30)) };
    std::unique_ptr<test::ScopedJackServer> jack;
    std::unique_ptr<test::ScopedProcess> desk;
    test::MainComponentKit kit { 8, 8 };
    std::unique_ptr<MainComponent> component;
    double clock = 10000.0;
};

TEST_F (DeviceListRoads, theLastDeskIsSwitchedToAndItsLossHeldOnListsScannedOffTheWindowsThread)
{
    kit.engine.openDevices (nullptr);
    ASSERT_EQ (kit.engine.deviceManager.getCurrentAudioDevice(), nullptr) << "the start found a device after all";

    jack = std::make_unique<test::ScopedJackServer> (48000, 256);
    ASSERT_TRUE (jack->isRunning()) << "the JACK server did not come up (Debian package jackd2)";
    desk = std::make_unique<test::ScopedProcess> (std::vector<std::string> { "jack_simple_client", deskClient });
    ASSERT_TRUE (desk->hasStarted());

    {
        // The desk is registered with the server before the start looks.
        DeviceListScanner probe;
        ASSERT_TRUE (test::pumpUntil ([&] {
            probe.requestScan();
            return probe.getKeys().contains (deskKey);
        }, 10000)) << "the desk client never registered";
    }

    // The start looks for the last desk, whose direct outs the session has.
    kit.settings->setValue ("lastDesk", deskKey);
    component = kit.make();
    component->heartbeat().setHeartbeatRunning (false);
    component->setClock ([this] { return clock; });
    kit.engine.mixer().setChannelCount (8);
    autoRouteOneToOne (kit.engine, 8, 8);

    // It is listed: switched to, nothing held.
    ASSERT_TRUE (test::pumpUntil ([&] { return component->devices().makeCurrentDeviceKey() == deskKey; }, 10000));
    EXPECT_FALSE (kit.engine.outputsSilenced.load());
    EXPECT_TRUE (component->devices().getAwaitedDeskKey().isEmpty());
    ASSERT_TRUE (test::pumpUntil ([&] { return component->devices().getCurrentDeviceKey() == deskKey; }, 10000));
    beat (DeviceChanges::settleMs + 50);
    ASSERT_TRUE (test::pumpUntil ([&] { return component->views().banner.getHeadline().startsWith ("Behringer WING connected"); }, 10000))
        << component->views().banner.getHeadline();
    EXPECT_EQ (kit.settings->getValue ("lastDesk"), deskKey);

    // The desk goes; the device stays current but runs no block, as ALSA and
    // JACK leave one that went away.
    desk.reset();
    ASSERT_TRUE (test::pumpUntil ([&] { return ! listed (deskKey); }, 10000));
    kit.engine.deviceManager.removeAudioCallback (&kit.engine);
    kit.engine.running = true;
    beat (100);
    beat (DeviceChanges::silentDeviceMs + 100);
    ASSERT_TRUE (test::pumpUntil ([&] { return kit.engine.deviceManager.getCurrentAudioDevice() == nullptr; }, 10000))
        << "the silent device missing from the list is closed";

    // The closing's change message, settled: the lost desk holds every output.
    ASSERT_TRUE (test::pumpUntil ([&] { return component->devices().getDeviceChanges().isChangePending(); }, 10000));
    beat (DeviceChanges::settleMs + 50);
    ASSERT_TRUE (test::pumpUntil ([&] { return component->views().banner.getHeadline() == "Lost Behringer WING"; }, 10000))
        << component->views().banner.getHeadline();
    EXPECT_TRUE (kit.engine.outputsSilenced.load());
    EXPECT_EQ (component->devices().getAwaitedDeskKey(), deskKey);
    EXPECT_TRUE (hasDeviceRouting (component->devices().getDeviceRouting(), deskKey)) << "the desk's routing is kept";
    EXPECT_TRUE (kit.settings->getValue ("deviceRouting").contains (deskClient));
    kit.engine.running = false;
}

TEST_F (DeviceListRoads, aDeviceNoScanFindsIsRefusedWithTheManagersReasonAndTheOneThatOpensLaterIsFound)
{
    kit.engine.openDevices (nullptr);
    jack = std::make_unique<test::ScopedJackServer> (48000, 256);
    ASSERT_TRUE (jack->isRunning()) << "the JACK server did not come up (Debian package jackd2)";
    component = kit.make();
    component->heartbeat().setHeartbeatRunning (false);

    // Neither the device manager's types nor a scan since list it.
    component->devices().switchToAudioDevice ("JACK|Nobody here");
    ASSERT_TRUE (test::pumpUntil ([&] { return component->views().banner.getHeadline() == "Couldn't switch to Nobody here"; }, 10000))
        << component->views().banner.getHeadline();
    EXPECT_TRUE (component->views().banner.getDetail().contains ("Nobody here")) << component->views().banner.getDetail();

    // A client that comes after that is found by the next open.
    desk = std::make_unique<test::ScopedProcess> (std::vector<std::string> { "jack_simple_client", deskClient });
    ASSERT_TRUE (desk->hasStarted());
    ASSERT_TRUE (test::pumpUntil ([&] {
        component->devices().getDeviceScanner().requestScan();
        return listed (deskKey);
    }, 10000)) << "the desk client never registered";

    component->devices().switchToAudioDevice (deskKey);
    EXPECT_TRUE (test::pumpUntil ([&] { return component->devices().makeCurrentDeviceKey() == deskKey; }, 10000));
}

} // namespace
} // namespace tarvik
