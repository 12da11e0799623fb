// The names of the open device's inputs and outputs. Message thread.
#include "engine/DeviceLabels.h"

#include "engine/mixer/Mixer.h"

namespace tarvik
{

DeviceLabels::DeviceLabels (const juce::AudioDeviceManager& devices, const Mixer& owner)
    : deviceManager (devices), mixer (owner)
{
}

// Walks the set bits of the active-channel mask and counts them until activeIndex is reached. With
// bits 2 and 5 active, activeIndex 1 passes bit 2 (seen 0), stops at bit 5 (seen 1) and gives 6.
int DeviceLabels::physicalNumber (bool isInput, int activeIndex) const
{
    if (auto* device = deviceManager.getCurrentAudioDevice())
    {
        const auto active = isInput ? device->getActiveInputChannels() : device->getActiveOutputChannels();
        int seen = 0;

        for (int bit = active.findNextSetBit (0); bit >= 0; bit = active.findNextSetBit (bit + 1))
            if (seen++ == activeIndex)
                return bit + 1;
    }

    return activeIndex + 1;
}

int DeviceLabels::getPhysicalInputNumber (int activeIndex) const
{
    return physicalNumber (true, activeIndex);
}

int DeviceLabels::getPhysicalOutputNumber (int activeIndex) const
{
    return physicalNumber (false, activeIndex);
}

juce::StringArray DeviceLabels::channelLabels (bool isInput) const
{
    juce::StringArray labels;
    juce::StringArray deviceNames;

    if (auto* device = deviceManager.getCurrentAudioDevice())
        deviceNames = isInput ? device->getInputChannelNames() : device->getOutputChannelNames();

    // The count comes from the mixer, not the device, so i is an active index that physicalNumber
    // still has to map to a device channel.
    const auto count = isInput ? mixer.numInputs.load() : mixer.numOutputs.load();
    const juce::String prefix = isInput ? "Input " : "Output ";

    for (int i = 0; i < count; ++i)
    {
        const auto number = physicalNumber (isInput, i);
        auto label = prefix + juce::String (number);
        // number is 1-based, the name list 0-based. Without a device the list is empty, and
        // StringArray gives an empty string for an index out of range.
        const auto own = deviceNames[number - 1].trim();

        // A name that only repeats the number is left out: for channel 3, "input 3" and "3" add
        // nothing, while "Mic" gives "Input 3   Mic".
        if (own.isNotEmpty() && ! own.equalsIgnoreCase (label) && own != juce::String (number))
            label << "   " << own;

        labels.add (label);
    }

    return labels;
}

juce::StringArray DeviceLabels::getInputLabels() const
{
    return channelLabels (true);
}

juce::StringArray DeviceLabels::getOutputLabels() const
{
    return channelLabels (false);
}

juce::String DeviceLabels::getOutputLabel (int output, bool stereo) const
{
    if (output < 0)
        return "None";

    // Both halves are looked up, since neighbouring active outputs need not be neighbours on the
    // device: with channels 1 and 4 active, output 0 reads "Outputs 1-4".
    if (stereo)
        return "Outputs " + juce::String (getPhysicalOutputNumber (output)) + "-"
             + juce::String (getPhysicalOutputNumber (output + 1));

    return "Output " + juce::String (getPhysicalOutputNumber (output));
}

juce::String DeviceLabels::getDeviceName() const
{
    if (auto* device = deviceManager.getCurrentAudioDevice())
        return device->getName();

    return "No audio device";
}

} // namespace tarvik
