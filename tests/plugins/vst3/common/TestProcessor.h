// What every test plug-in shares: the boilerplate of juce::AudioProcessor, a
// layout test for "same set in and out, from this list", and a state made of
// the parameter values, so that each plug-in file shows only its own idea.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <initializer_list>
#include <vector>

namespace orveltest
{

class TestProcessor : public juce::AudioProcessor
{
public:
    explicit TestProcessor (const BusesProperties& buses) : juce::AudioProcessor (buses) {}

    static BusesProperties stereoInOut()
    {
        return BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
    }

    const juce::String getName() const override { return JucePlugin_Name; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    /** The state is every parameter's normalised value, in order. */
    void getStateInformation (juce::MemoryBlock& data) override
    {
        juce::MemoryOutputStream out (data, false);
        out.writeInt (getParameters().size());

        for (auto* parameter : getParameters())
            out.writeFloat (parameter->getValue());
    }

    void setStateInformation (const void* data, int size) override
    {
        juce::MemoryInputStream in (data, (size_t) juce::jmax (0, size), false);
        const auto count = juce::jmin (in.readInt(), getParameters().size());

        for (int i = 0; i < count && ! in.isExhausted(); ++i)
            getParameters()[i]->setValueNotifyingHost (in.readFloat());
    }

protected:
    /** True when main in and main out are the same set and it is one of sets. */
    static bool mainIsOneOf (const BusesLayout& layouts, std::initializer_list<juce::AudioChannelSet> sets)
    {
        const auto& in = layouts.getMainInputChannelSet();

        if (in != layouts.getMainOutputChannelSet())
            return false;

        for (const auto& set : sets)
            if (in == set)
                return true;

        return false;
    }
};

/** Multiplies every channel by a gain given in dB. */
inline void applyDecibels (juce::AudioBuffer<float>& buffer, float decibels)
{
    buffer.applyGain (juce::Decibels::decibelsToGain (decibels, -100.0f));
}

} // namespace orveltest
