// Audio devices that come and go, as the window sees them: the device
// manager's change messages and the heartbeat go to the device rules
// (DeviceChanges), which act through the window, the device manager and
// the engine.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"
#include "routing/DeviceRouting.h"

namespace tarvik
{

/** The window's side of the device rules. Owned by the main component. */
class MainComponent::DeviceHost final : public DeviceChanges::Host
{
public:
    explicit DeviceHost (MainComponent& m) : owner (m) {}

    juce::StringArray availableDevices() override { return owner.availableAudioDevices(); }
    juce::String openDeviceKey() override { return owner.makeCurrentDeviceKey(); }

    bool isOpenDeviceRunning() override
    {
        auto* device = owner.engine.deviceManager.getCurrentAudioDevice();
        return device != nullptr && device->isOpen() && device->isPlaying();
    }

    InterfaceInfo identify (const juce::String& key) override { return owner.identifyDevice (key); }
    void channelCounts (int& inputs, int& outputs) override { owner.getDeviceChannelCounts (inputs, outputs); }

    juce::String openDevice (const juce::String& key) override
    {
        auto& manager = owner.engine.deviceManager;
        const auto type = key.containsChar ('|') ? key.upToFirstOccurrenceOf ("|", false, false) : key;
        const auto name = key.fromFirstOccurrenceOf ("|", false, false);

        if (manager.getCurrentAudioDeviceType() != type)
            manager.setCurrentAudioDeviceType (type, true);

        auto setup = manager.getAudioDeviceSetup();
        setup.inputDeviceName = name;

        for (auto* deviceType : manager.getAvailableDeviceTypes())
        {
            if (deviceType->getTypeName() != type)
                continue;

            // The home screen's list comes from the scanner's own thread: a
            // device it found after this type's last scan is looked for once.
            if (! deviceType->getDeviceNames (true).contains (name) && ! deviceType->getDeviceNames (false).contains (name))
                deviceType->scanForDevices();

            if (deviceType->getDeviceNames (false).contains (name))
                setup.outputDeviceName = name;
        }

        // A set-up copied from a smaller device keeps its channel bits: every
        // channel of this one is switched on once it is open.
        const auto error = manager.setAudioDeviceSetup (setup, true);

        if (error.isEmpty())
            owner.engine.enableAllDeviceChannels();

        return error;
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

    void showDeskGuide() override { owner.deskCommands->showDeskGuide(); }
    void showAudioSettings() override { owner.showAudioSettings(); }

    void refreshWelcomeAudio() override
    {
        if (owner.homeScreen.isVisible())
            owner.refreshWelcomeAudio();
    }

    bool isDeskRoutingMode() override { return owner.isDeskRoutingMode(); }
    void takeRoutingUndo() override { owner.takeRoutingUndo(); }
    void undoRouting() override { owner.undoRouting(); }
    double now() override { return owner.now(); }

private:
    MainComponent& owner;
};

void MainComponent::makeDeviceChanges()
{
    deviceHost = std::make_unique<DeviceHost> (*this);
    deviceChanges = std::make_unique<DeviceChanges> (
        *deviceHost, engine, settings(),
        DeviceChanges::Shared { currentDeviceKey, awaitedDeskKey, autoRoute, autoSwitchToDesk, deviceRouting });
    deviceChanges->rememberDevices();
}

void MainComponent::switchToAudioDevice (const juce::String& deviceKey)
{
    deviceChanges->switchToAudioDevice (deviceKey);
}

void MainComponent::checkAudioDevices()
{
    deviceChanges->deviceListChanged();
}

void MainComponent::onAudioDeviceChanged (const juce::String& oldKey, const juce::String& newKey)
{
    deviceChanges->onAudioDeviceChanged (oldKey, newKey);
}

void MainComponent::checkLastDesk()
{
    deviceChanges->checkLastDesk();
}

void MainComponent::useThisComputerWhileWaiting()
{
    deviceChanges->useThisComputerWhileWaiting();
}

void MainComponent::useThisComputerAfterLoss()
{
    deviceChanges->useThisComputerAfterLoss();
}

} // namespace tarvik
