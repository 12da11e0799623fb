// The engine's view of the audio device: attaching to it and enabling its
// channels. Message thread; DeviceLabels names its inputs and outputs.
#include "engine/AudioEngine.h"

namespace tarvik
{

namespace
{
juce::BigInteger firstBits (int count)
{
    juce::BigInteger bits;

    if (count > 0)
        bits.setRange (0, count, true);

    return bits;
}
} // namespace

void AudioEngine::attachToDeviceManager()
{
    // The manager keeps its callbacks through every device change and
    // ignores a second add.
    deviceManager.addAudioCallback (this);
}

juce::String AudioEngine::openDevices (const juce::XmlElement* savedState)
{
    attachToDeviceManager();
    const auto error = deviceManager.initialise (engine::numChannels, engine::numChannels, savedState, true);
    enableAllDeviceChannels();
    return error;
}

void AudioEngine::enableAllDeviceChannels()
{
    auto* device = deviceManager.getCurrentAudioDevice();

    if (device == nullptr)
        return;

    auto setup = deviceManager.getAudioDeviceSetup();
    const auto inputs = firstBits (juce::jmin (device->getInputChannelNames().size(), engine::numChannels));
    const auto outputs = firstBits (juce::jmin (device->getOutputChannelNames().size(), engine::numChannels));

    if (inputs == setup.inputChannels && outputs == setup.outputChannels)
        return;

    setup.inputChannels = inputs;
    setup.outputChannels = outputs;
    setup.useDefaultInputChannels = false;
    setup.useDefaultOutputChannels = false;
    deviceManager.setAudioDeviceSetup (setup, true);
}

} // namespace tarvik
