#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <vector>

namespace tarvik::test
{

/** An audio device with no thread of its own: it reports the channels,
    names and latencies a test gives it and calls its callback only when
    the test runs a block. Made by FakeAudioDeviceType. */
class FakeAudioDevice : public juce::AudioIODevice
{
public:
    FakeAudioDevice (const juce::String& name, juce::StringArray inputNames, juce::StringArray outputNames);
    ~FakeAudioDevice() override;

    juce::StringArray getOutputChannelNames() override { return outputNames; }
    juce::StringArray getInputChannelNames() override { return inputNames; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0, 96000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 64, 128, 256, 512 }; }
    int getDefaultBufferSize() override { return 256; }
    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int block) override;
    void close() override;
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override { return current != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return outputLatency; }
    int getInputLatencyInSamples() override { return inputLatency; }

    /** Runs one block through the callback: every active input holds the
        given constant; the outputs land in lastOutputs. */
    void runBlock (float inputValue, int numSamples);

    juce::AudioBuffer<float> lastOutputs;
    int inputLatency = 0;
    int outputLatency = 0;
    int timesOpened = 0;
    /** When above 0, open fails at this rate, as a device that cannot run at it. */
    double refusedRate = 0.0;

private:
    juce::StringArray inputNames, outputNames;
    juce::BigInteger activeInputs, activeOutputs;
    double sampleRate = 48000.0;
    int blockSize = 256;
    bool opened = false;
    juce::AudioIODeviceCallback* current = nullptr;
};

/** A device type offering one FakeAudioDevice, named "Fake device", with as
    many inputs and outputs as the test asks for. */
class FakeAudioDeviceType : public juce::AudioIODeviceType
{
public:
    static constexpr const char* typeName = "Fake";
    static constexpr const char* deviceName = "Fake device";

    FakeAudioDeviceType (juce::StringArray inputNames, juce::StringArray outputNames);

    /** Numbered channel names "1", "2", ... */
    static juce::StringArray numberedNames (int count);

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override;
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override;
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override;

    /** A device the test plugs in: its name and numbered channels. */
    struct Offered
    {
        juce::String name;
        int inputs = 2, outputs = 2;
    };

    /** Offers these devices in place of the one "Fake device" and tells the
        device manager, as a driver does when a device comes or goes. */
    void offer (std::vector<Offered> devices);

    /** The device most recently made, while it lives. */
    FakeAudioDevice* lastDevice = nullptr;

private:
    juce::StringArray inputNames, outputNames;
    std::vector<Offered> offered;
};

/** Puts a fake device type into a device manager and opens its device with
    the given active channels, rate and block. Returns the device or null. */
FakeAudioDevice* openFakeDevice (juce::AudioDeviceManager& manager, juce::StringArray inputNames,
                                 juce::StringArray outputNames, const juce::BigInteger& inputs,
                                 const juce::BigInteger& outputs, double rate = 48000.0, int block = 256);

} // namespace tarvik::test
