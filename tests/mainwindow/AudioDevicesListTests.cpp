// The device rules wait for a device list scanned after their event: a scan
// that was under way when a change message came does not answer it.
#include "engine/AudioEngine.h"
#include "engine/kit/FakeAudioDevice.h"
#include "mainwindow/AudioDevices.h"
#include "mainwindow/DeviceListScanner.h"
#include "mainwindow/RouteBanner.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <mutex>

namespace tarvik
{
namespace
{
/** The device names the scanner's type finds, and a gate its scans wait at
    while the test holds it shut. Shared by the test and the scanner's thread. */
struct ScanGate
{
    juce::StringArray names() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return list;
    }

    void setNames (juce::StringArray newNames)
    {
        const std::lock_guard<std::mutex> guard (lock);
        list = std::move (newNames);
    }

    void open()
    {
        shut = false;
        opened.signal();
    }

    mutable std::mutex lock;
    juce::StringArray list;
    std::atomic<bool> shut { true };
    std::atomic<int> scansWaiting { 0 };
    juce::WaitableEvent opened { true };
};

/** The scanner's own "Fake" type: each scan takes the names as they are when
    it begins, then waits at the gate. */
class GatedType final : public juce::AudioIODeviceType
{
public:
    explicit GatedType (ScanGate& g) : juce::AudioIODeviceType (test::FakeAudioDeviceType::typeName), gate (g) {}

    void scanForDevices() override
    {
        seen = gate.names();

        if (gate.shut)
        {
            ++gate.scansWaiting;
            gate.opened.wait (-1);
            --gate.scansWaiting;
        }
    }

    juce::StringArray getDeviceNames (bool) const override { return seen; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice*, bool) const override { return -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return nullptr; }

private:
    ScanGate& gate;
    juce::StringArray seen;
};

struct QuietHost final : AudioDevices::Host
{
    void refreshStrips() override {}
    void updateModeBand() override {}
    void showDeskNetworkPage (int, const juce::String&) override {}
    void showDeskGuide() override {}
    void showAudioSettings() override {}
    void refreshWelcomeAudio() override {}
    void showScannedDevices() override {}
    bool isDeskRoutingMode() override { return true; }
    double now() override { return 0.0; }
};

TEST (AudioDevicesList, aChangeMessageDuringAScanIsDecidedOnTheScanAfterIt)
{
    AudioEngine engine;
    auto owned = std::make_unique<test::FakeAudioDeviceType> (juce::StringArray(), juce::StringArray());
    auto* manager = owned.get();
    engine.deviceManager.addAudioDeviceType (std::move (owned));
    juce::PropertySet settings;
    RouteBanner banner;
    QuietHost host;
    ScanGate gate;
    gate.setNames ({ "Laptop" });
    manager->offer ({ { "Laptop", 2, 2 } });

    {
        AudioDevices devices (host, engine, settings, banner,
                              [&gate] (juce::OwnedArray<juce::AudioIODeviceType>& types) { types.add (new GatedType (gate)); });

        // The start's scan is under way, with the laptop alone, when the desk
        // is plugged in and the driver says so.
        ASSERT_TRUE (test::pumpUntil ([&] { return gate.scansWaiting.load() == 1; }, 10000));
        gate.setNames ({ "Laptop", "Behringer WING" });
        manager->offer ({ { "Laptop", 2, 2 }, { "Behringer WING", 8, 8 } });
        devices.checkAudioDevices();
        gate.open();

        ASSERT_TRUE (test::pumpUntil ([&] { return ! devices.isListingDevices(); }, 10000));
        EXPECT_EQ (devices.getDeviceChanges().getKnownDevices().joinIntoString (", "), "Fake|Laptop, Fake|Behringer WING");
        EXPECT_EQ (devices.makeCurrentDeviceKey(), "Fake|Behringer WING") << "the new desk is switched to";
        EXPECT_GE (devices.getDeviceScanner().getScanCount(), 2);
    }

    engine.deviceManager.closeAudioDevice();
}

} // namespace
} // namespace tarvik
