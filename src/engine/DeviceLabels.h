#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace tarvik
{

class Mixer;

/** The names the views give the open device's inputs and outputs, from the
    device manager and the channels the mixer counts.

    Owned by AudioEngine (engine.deviceLabels()). Message thread. */
class DeviceLabels
{
public:
    DeviceLabels (const juce::AudioDeviceManager& devices, const Mixer& mixer);

    /** The 1-based device channel number of the activeIndex-th active input
        (output); activeIndex + 1 without a device or with fewer actives. */
    int getPhysicalInputNumber (int activeIndex) const;
    int getPhysicalOutputNumber (int activeIndex) const;

    /** "Input N" per active input, with the device's own channel name after
        three spaces when it says more; likewise "Output N". */
    juce::StringArray getInputLabels() const;
    juce::StringArray getOutputLabels() const;

    /** "None" below 0, "Output N" or, for stereo, "Outputs N-M". */
    juce::String getOutputLabel (int output, bool stereo) const;

    /** The current device's name, or "No audio device". */
    juce::String getDeviceName() const;

private:
    int physicalNumber (bool isInput, int activeIndex) const;
    juce::StringArray channelLabels (bool isInput) const;

    const juce::AudioDeviceManager& deviceManager;
    const Mixer& mixer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceLabels)
};

} // namespace tarvik
