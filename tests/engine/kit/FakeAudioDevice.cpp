/*
 * Provides an audio device without hardware, and a device type that lists and creates such
 * devices, so that tests can drive code built on juce::AudioDeviceManager. The manager opens and
 * starts the device as it would a real one, but no audio thread runs: each call of runBlock()
 * makes one callback on the calling thread and keeps the output for inspection. The type offers
 * one default device until offer() gives it a list.
 */
#include "engine/kit/FakeAudioDevice.h"

namespace tarvik::test
{

FakeAudioDevice::FakeAudioDevice (const juce::String& name, juce::StringArray ins, juce::StringArray outs)
    : juce::AudioIODevice (name, FakeAudioDeviceType::typeName), inputNames (std::move (ins)), outputNames (std::move (outs))
{
}

// Closing tells a callback that is still attached that the device has stopped, so the callback
// must outlive the device.
FakeAudioDevice::~FakeAudioDevice()
{
    close();
}

// Following JUCE, an empty text means success. A refused rate, matched to within 1 Hz, leaves the
// device closed with its earlier channels, rate and block size; a refusedRate of 0 or less refuses
// nothing.
juce::String FakeAudioDevice::open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int block)
{
    if (refusedRate > 0.0 && std::abs (rate - refusedRate) < 1.0)
    {
        opened = false;
        return "The device cannot run at " + juce::String (rate) + " Hz.";
    }

    activeInputs = inputs;
    // Channels beyond the named ones are cleared. With two names and bits 0 to 3 set, the highest
    // bit is 3, so 3 + 1 - 2 = 2 bits are cleared from bit 2 on. An empty mask has a highest bit
    // of -1, and jmax keeps the count from going negative.
    activeInputs.setRange (inputNames.size(), juce::jmax (0, activeInputs.getHighestBit() + 1 - inputNames.size()), false);
    activeOutputs = outputs;
    activeOutputs.setRange (outputNames.size(), juce::jmax (0, activeOutputs.getHighestBit() + 1 - outputNames.size()), false);
    sampleRate = rate > 0.0 ? rate : 48000.0;
    blockSize = block > 0 ? block : 256;
    opened = true;
    // Refused attempts have returned before this and are not counted.
    ++timesOpened;
    return {};
}

void FakeAudioDevice::close()
{
    stop();
    opened = false;
}

void FakeAudioDevice::start (juce::AudioIODeviceCallback* callback)
{
    if (callback == nullptr || current == callback)
        return;

    // The old callback is stopped before the new one is prepared, and the new one becomes current
    // only after audioDeviceAboutToStart(), so it gets no block before it is ready.
    stop();
    callback->audioDeviceAboutToStart (this);
    current = callback;
}

void FakeAudioDevice::stop()
{
    // The pointer is cleared before the call, so stopping again, even from within
    // audioDeviceStopped(), does not notify twice.
    if (auto* old = std::exchange (current, nullptr))
        old->audioDeviceStopped();
}

void FakeAudioDevice::runBlock (float inputValue, int numSamples)
{
    // Active channels are packed together: with bits 0 and 3 set, the callback gets two channels
    // and the second is device channel 3.
    const auto ins = activeInputs.countNumberOfSetBits();
    const auto outs = activeOutputs.countNumberOfSetBits();
    juce::AudioBuffer<float> inputs (juce::jmax (1, ins), numSamples);

    for (int ch = 0; ch < ins; ++ch)
        juce::FloatVectorOperations::fill (inputs.getWritePointer (ch), inputValue, numSamples);

    // With no active outputs one channel is still allocated, though the callback is told there are
    // 0. Clearing first means that a block run without a callback leaves silence and not the
    // previous output.
    lastOutputs.setSize (juce::jmax (1, outs), numSamples);
    lastOutputs.clear();

    if (current != nullptr)
        current->audioDeviceIOCallbackWithContext (inputs.getArrayOfReadPointers(), ins, lastOutputs.getArrayOfWritePointers(),
                                                   outs, numSamples, {});
}

//==============================================================================
FakeAudioDeviceType::FakeAudioDeviceType (juce::StringArray ins, juce::StringArray outs)
    : juce::AudioIODeviceType (typeName), inputNames (std::move (ins)), outputNames (std::move (outs))
{
}

// Names count from 1, so 3 gives "1", "2" and "3".
juce::StringArray FakeAudioDeviceType::numberedNames (int count)
{
    juce::StringArray names;

    for (int i = 1; i <= count; ++i)
        names.add (juce::String (i));

    return names;
}

juce::StringArray FakeAudioDeviceType::getDeviceNames (bool) const
{
    if (offered.empty())
        return { deviceName };

    juce::StringArray names;

    for (const auto& device : offered)
        names.add (device.name);

    return names;
}

// The index refers to the list getDeviceNames() returns now, so a device no longer offered gives
// -1, as null does.
int FakeAudioDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    return device != nullptr ? getDeviceNames (asInput).indexOf (device->getName()) : -1;
}

// The caller owns the new device. With a list on offer, the input name decides and the output name
// is used only when that is empty; a name not on the list gives null and leaves lastDevice as it
// was.
juce::AudioIODevice* FakeAudioDeviceType::createDevice (const juce::String& outputName, const juce::String& inputName)
{
    FakeAudioDevice* device = nullptr;

    if (offered.empty())
    {
        device = new FakeAudioDevice (deviceName, inputNames, outputNames);
    }
    else
    {
        const auto& wanted = inputName.isNotEmpty() ? inputName : outputName;

        for (const auto& d : offered)
            if (d.name == wanted)
                device = new FakeAudioDevice (d.name, numberedNames (d.inputs), numberedNames (d.outputs));

        if (device == nullptr)
            return nullptr;
    }

    lastDevice = device;
    return device;
}

void FakeAudioDeviceType::offer (std::vector<Offered> devices)
{
    offered = std::move (devices);
    // The list is replaced first because listeners may ask for the names straight away. An empty
    // list brings back the single default device.
    callDeviceChangeListeners();
}

// Registers a new fake type with the manager and opens its device. The manager owns both, so the
// returned pointer is valid only while it keeps this device open.
FakeAudioDevice* openFakeDevice (juce::AudioDeviceManager& manager, juce::StringArray inputNames,
                                 juce::StringArray outputNames, const juce::BigInteger& inputs,
                                 const juce::BigInteger& outputs, double rate, int block)
{
    manager.addAudioDeviceType (std::make_unique<FakeAudioDeviceType> (std::move (inputNames), std::move (outputNames)));
    // The type has to be current before the setup is applied, since the manager looks for the
    // device names in the current type.
    manager.setCurrentAudioDeviceType (FakeAudioDeviceType::typeName, true);

    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.inputDeviceName = FakeAudioDeviceType::deviceName;
    setup.outputDeviceName = FakeAudioDeviceType::deviceName;
    setup.sampleRate = rate;
    setup.bufferSize = block;
    setup.inputChannels = inputs;
    setup.outputChannels = outputs;
    // With the defaults left on, the manager would choose the channels itself and ignore the masks
    // given.
    setup.useDefaultInputChannels = false;
    setup.useDefaultOutputChannels = false;

    // The manager returns an error text on failure, which the caller sees as null.
    if (manager.setAudioDeviceSetup (setup, true).isNotEmpty())
        return nullptr;

    return dynamic_cast<FakeAudioDevice*> (manager.getCurrentAudioDevice());
}

} // namespace tarvik::test
