// OrvelTestStereoGain: a compressor's parameter set on a plain gain, mono or
// stereo. Only "Makeup" (dB) changes the sound, so a test can check the output
// against one factor; the other parameters are there for the control list:
// Threshold, Ratio, Attack, Release, Makeup, Knee, Mix, "Soft Clip" (a
// switch), "Mode" (5 choices) and "Delay Time" (1 to 2000 ms, shown in
// seconds from 1000 ms). The state is every parameter's value.
#include "vst3/common/TestProcessor.h"

namespace
{
juce::String milliseconds (float value, int)
{
    return value >= 1000.0f ? juce::String (value / 1000.0f, 2) + " s" : juce::String (juce::roundToInt (value)) + " ms";
}

class StereoGainProcessor final : public orveltest::TestProcessor
{
public:
    StereoGainProcessor() : TestProcessor (stereoInOut())
    {
        using Range = juce::NormalisableRange<float>;
        auto oneDecimal = [] (float v, int) { return juce::String (v, 1); };
        auto decibels = juce::AudioParameterFloatAttributes().withLabel ("dB").withStringFromValueFunction (oneDecimal);
        auto ms = juce::AudioParameterFloatAttributes().withLabel ("ms").withStringFromValueFunction (oneDecimal);

        addParameter (new juce::AudioParameterFloat ({ "threshold", 1 }, "Threshold", Range (-60.0f, 0.0f), -20.0f, decibels));
        addParameter (new juce::AudioParameterFloat ({ "ratio", 1 }, "Ratio", Range (1.0f, 20.0f), 4.0f,
                                                     juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                                                         [] (float v, int) { return juce::String (v, 1) + ":1"; })));
        addParameter (new juce::AudioParameterFloat ({ "attack", 1 }, "Attack", Range (0.1f, 100.0f), 10.0f, ms));
        addParameter (new juce::AudioParameterFloat ({ "release", 1 }, "Release", Range (5.0f, 1000.0f), 100.0f, ms));
        addParameter (makeup = new juce::AudioParameterFloat ({ "makeup", 1 }, "Makeup", Range (-24.0f, 24.0f), 0.0f, decibels));
        addParameter (new juce::AudioParameterFloat ({ "knee", 1 }, "Knee", Range (0.0f, 24.0f), 6.0f, decibels));
        addParameter (new juce::AudioParameterFloat ({ "mix", 1 }, "Mix", Range (0.0f, 100.0f), 100.0f,
                                                     juce::AudioParameterFloatAttributes().withLabel ("%").withStringFromValueFunction (oneDecimal)));
        addParameter (new juce::AudioParameterBool ({ "softclip", 1 }, "Soft Clip", false));
        addParameter (new juce::AudioParameterChoice ({ "mode", 1 }, "Mode",
                                                      juce::StringArray { "Clean", "Warm", "Punch", "Glue", "Vintage" }, 0));
        addParameter (new juce::AudioParameterFloat ({ "delaytime", 1 }, "Delay Time", Range (1.0f, 2000.0f, 0.0f, 0.5f), 250.0f,
                                                     juce::AudioParameterFloatAttributes().withStringFromValueFunction (milliseconds)));
    }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return mainIsOneOf (layouts, { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() });
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        orveltest::applyDecibels (buffer, makeup->get());
    }

private:
    juce::AudioParameterFloat* makeup = nullptr;
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new StereoGainProcessor();
}
