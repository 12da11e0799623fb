// Audio devices that come and go, as the window sees them: the device
// manager's change messages and the heartbeat go to the device rules
// (DeviceChanges), which act through this controller, the device manager
// and the engine.
#include "mainwindow/AudioDevices.h"
#include "mainwindow/DeviceListScanner.h"

#include "engine/AudioEngine.h"
#include "platform/SettingsValues.h"
#include "routing/DeviceRouting.h"

namespace tarvik
{

/** The controller's side of the device rules. Owned by the controller. */
class AudioDevices::ChangesHost final : public DeviceChanges::Host
{
public:
    explicit ChangesHost (AudioDevices& d) : owner (d) {}

    void listDevices (std::function<void (const juce::StringArray&)> done) override { owner.listDevices (std::move (done)); }
    // Read afresh from the device manager, not from currentDeviceKey, so the rules can tell the
    // device open now from the one whose routing is in use.
    juce::String openDeviceKey() override { return owner.makeCurrentDeviceKey(); }

    // False without a device, and also for one that is open but whose callbacks are not running:
    // an open device alone does not count.
    bool isOpenDeviceRunning() override
    {
        auto* device = owner.engine.deviceManager.getCurrentAudioDevice();
        return device != nullptr && device->isOpen() && device->isPlaying();
    }

    InterfaceInfo identify (const juce::String& key) override { return owner.identifyDevice (key); }
    void channelCounts (int& inputs, int& outputs) override { owner.getDeviceChannelCounts (inputs, outputs); }

    void openDevice (const juce::String& key, std::function<void (const juce::String& error)> done) override
    {
        // The result comes through done, possibly later: a device the manager has not listed waits
        // for the scanner's types, and a newer open wins over one still waiting.
        owner.openDevice (key, std::move (done));
    }

    void enableAllChannels() override { owner.engine.enableAllDeviceChannels(); }
    void closeDevice() override { owner.engine.deviceManager.closeAudioDevice(); }

    void showBanner (int tone, const juce::String& headline, const juce::String& detail,
                     std::vector<RouteBanner::Action> actions, int seconds) override
    {
        owner.banner.show (tone, headline, detail, std::move (actions), seconds);
    }

    void showRoutingReport (const juce::String& headline, const RoutingResult& result, bool offerMix) override
    {
        owner.showRoutingReport (headline, result, offerMix);
    }

    void showDeskGuide() override { owner.host.showDeskGuide(); }
    void showAudioSettings() override { owner.host.showAudioSettings(); }
    void refreshWelcomeAudio() override { owner.host.refreshWelcomeAudio(); }
    bool isDeskRoutingMode() override { return owner.host.isDeskRoutingMode(); }
    // There is one snapshot, so each call replaces the last. It has to be taken before the
    // routing, the hold, the awaited desk or the arm switches change, or Undo would put back the
    // changed state.
    void takeRoutingUndo() override { owner.takeRoutingUndo(); }
    void undoRouting() override { owner.undoRouting(); }
    double now() override { return owner.host.now(); }

private:
    AudioDevices& owner;
};

// The order of the steps matters: the stored settings and the open device's key are in place
// before the device rules are built on them, and the rules ask for their first list last. A null
// makeTypes falls back to the system's device types.
AudioDevices::AudioDevices (Host& hostToUse, AudioEngine& engineToUse, juce::PropertySet& settingsToUse,
                            RouteBanner& bannerToUse,
                            std::function<void (juce::OwnedArray<juce::AudioIODeviceType>&)> makeTypes)
    : host (hostToUse), engine (engineToUse), settings (settingsToUse), banner (bannerToUse),
      scanner (std::make_unique<DeviceListScanner> (makeTypes != nullptr ? std::move (makeTypes)
                                                                          : DeviceListScanner::TypeMaker (DeviceListScanner::makeSystemTypes)))
{
    // Connected before the rules ask for a list below, since scanned() is what answers the waiting
    // requests.
    scanner->onScanned = [this] (bool changed) { scanned (changed); };

    autoRoute = platform::readSettingBool (settings, "autoRoute", true);
    autoSwitchToDesk = platform::readSettingBool (settings, "autoSwitchToDesk", true);
    loadRoutingStore (deviceRouting, settings.getValue ("deviceRouting"));
    readForgottenRouting();
    manualDesks = platform::readSettingLines (settings, "manualDesks");
    currentDeviceKey = makeCurrentDeviceKey();

    // Made before the rules, which act through it, and declared before them in the class, so it is
    // also destroyed after them.
    changesHost = std::make_unique<ChangesHost> (*this);
    deviceChanges = std::make_unique<DeviceChanges> (
        *changesHost, engine, settings,
        DeviceChanges::Shared { currentDeviceKey, awaitedDeskKey, autoRoute, autoSwitchToDesk, deviceRouting });
    deviceChanges->rememberDevices();
}

// Defaulted here because the header only forward-declares the scanner and ChangesHost, and their
// unique_ptrs need the complete types to delete them.
AudioDevices::~AudioDevices() = default;

void AudioDevices::listDevices (std::function<void (const juce::StringArray&)> done)
{
    // The request number is kept with the callback so that scanned() can tell whether a finished
    // scan began late enough to answer it.
    waitingLists.emplace_back (scanner->requestScan(), std::move (done));
}

void AudioDevices::scanned (bool changed)
{
    // Each rule decides on a list scanned after it asked; one that asks
    // while deciding waits for the next.
    const auto covered = scanner->getCoveredRequests();
    // Built once, so every callback of this round decides on the same list.
    const auto list = availableAudioDevices();

    // Requests wait in the order asked, so the loop can stop at the first one not covered. With 4
    // and 5 waiting and 4 covered, 4 is answered and 5 stays for the next scan.
    while (! waitingLists.empty() && waitingLists.front().first <= covered)
    {
        // Taken out of the queue before it runs, because the callback may call listDevices and
        // append to the same queue.
        auto done = std::move (waitingLists.front().second);
        waitingLists.pop_front();
        done (list);
    }

    // The waiting callbacks run after every scan, but the home screen is told only when the list
    // differs, and after the rules have acted on it.
    if (changed)
        host.showScannedDevices();
}

void AudioDevices::switchToAudioDevice (const juce::String& deviceKey)
{
    deviceChanges->switchToAudioDevice (deviceKey);
}

void AudioDevices::checkAudioDevices()
{
    deviceChanges->deviceListChanged();
}

void AudioDevices::checkLastDesk()
{
    deviceChanges->checkLastDesk();
}

void AudioDevices::toggleAutoRoute()
{
    autoRoute = ! autoRoute;
    platform::writeSettingBool (settings, "autoRoute", autoRoute);
}

void AudioDevices::toggleAutoSwitchToDesk()
{
    autoSwitchToDesk = ! autoSwitchToDesk;
    platform::writeSettingBool (settings, "autoSwitchToDesk", autoSwitchToDesk);
}

void AudioDevices::toggleManualDesk()
{
    if (manualDesks.contains (currentDeviceKey))
    {
        // Unlisting changes only the list: the routing in force and "lastDesk" stay as they are.
        manualDesks.removeString (currentDeviceKey);
    }
    else
    {
        // Listed before the routing runs, because its report classifies the device through this
        // list and offers the desk set-up steps only for a device that is not generic.
        manualDesks.add (currentDeviceKey);
        settings.setValue ("lastDesk", currentDeviceKey);

        if (autoRoute)
            routeAutomatically (true);
    }

    // Stored for both branches, one key per line, as the constructor reads it back.
    settings.setValue ("manualDesks", manualDesks.joinIntoString ("\n"));
}

} // namespace tarvik
