// Audio devices, routing memory and recording at the window's level.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"
#include "routing/DeviceRouting.h"

namespace tarvik
{

juce::StringArray MainComponent::availableAudioDevices() const
{
    juce::StringArray keys;

    for (auto* type : engine.deviceManager.getAvailableDeviceTypes())
    {
        type->scanForDevices();

        for (const auto& name : type->getDeviceNames (false))
            keys.addIfNotAlreadyThere (makeDeviceKey (type->getTypeName(), name));

        for (const auto& name : type->getDeviceNames (true))
            keys.addIfNotAlreadyThere (makeDeviceKey (type->getTypeName(), name));
    }

    return keys;
}

juce::String MainComponent::makeCurrentDeviceKey() const
{
    if (auto* device = engine.deviceManager.getCurrentAudioDevice())
        return makeDeviceKey (device->getTypeName(), device->getName());

    return {};
}


void MainComponent::checkLastDesk() {}
void MainComponent::rememberDeviceRouting() {}
void MainComponent::switchToAudioDevice (const juce::String&) {}
void MainComponent::refreshWelcomeAudio() {}
void MainComponent::recoverRecordingAtStartup() {}

void MainComponent::stopRecording()
{
    engine.recorder.stop();
}

} // namespace tarvik
