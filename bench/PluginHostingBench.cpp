// How long one block through a hosted VST3 plug-in takes, in the process.
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
void hostedGainBlock (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, tarvik::test::testPluginBundle ("OrvelTestGain").getFullPathName());

    if (types.isEmpty())
    {
        state.SkipWithError ("OrvelTestGain is not built");
        return;
    }

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, blockSize, error);

    if (instance == nullptr)
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    instance->prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.clear();
        instance->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    instance->releaseResources();
}
BENCHMARK (hostedGainBlock)->Arg (64)->Arg (256);
} // namespace
