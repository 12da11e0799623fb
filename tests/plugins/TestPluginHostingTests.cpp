#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace tarvik
{
namespace
{
TEST (TestPluginHosting, theGainBundleScansLoadsAndScalesItsInput)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    const auto bundle = test::testPluginBundle ("OrvelTestGain");
    ASSERT_TRUE (bundle.getChildFile ("Contents/x86_64-linux/OrvelTestGain.so").existsAsFile()) << bundle.getFullPathName();

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    ASSERT_EQ (types.size(), 1);
    EXPECT_EQ (types[0]->name, "OrvelTestGain");
    EXPECT_EQ (types[0]->manufacturerName, "Orvel Audio");

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    ASSERT_NE (instance, nullptr) << error;

    // The VST3 wrapper adds its own bypass parameter beside ours.
    juce::AudioProcessorParameter* gain = nullptr;
    for (auto* parameter : instance->getParameters())
        if (parameter->getName (32) == "Gain")
            gain = parameter;
    ASSERT_NE (gain, nullptr);
    gain->setValueNotifyingHost (0.25f);

    instance->prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (ch, i, std::sin ((float) i * 0.05f));

    // The parameter change reaches the processor with the next block.
    instance->processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (ch, i, std::sin ((float) i * 0.05f));
    instance->processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_NEAR (buffer.getSample (ch, i), 0.25f * std::sin ((float) i * 0.05f), 1.0e-6f) << "channel " << ch << " sample " << i;

    instance->releaseResources();
}
} // namespace
} // namespace tarvik
