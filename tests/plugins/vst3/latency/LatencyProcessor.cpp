// OrvelTestLatency: delays its mono or stereo input by "Latency" samples
// (0..9600, default 480) and reports exactly that latency to the host, so a
// test can check both the reported figure and where the sound comes out.
#include "vst3/common/TestProcessor.h"

namespace
{
constexpr int maxLatency = 9600;

class LatencyProcessor final : public orveltest::TestProcessor,
                               private juce::AudioProcessorParameter::Listener
{
public:
    LatencyProcessor() : TestProcessor (stereoInOut())
    {
        addParameter (latency = new juce::AudioParameterInt ({ "latency", 1 }, "Latency", 0, maxLatency, 480,
                                                             juce::AudioParameterIntAttributes().withLabel ("samples")));
        latency->addListener (this);
        setLatencySamples (latency->get());
    }

    ~LatencyProcessor() override { latency->removeListener (this); }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return mainIsOneOf (layouts, { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() });
    }

    void prepareToPlay (double, int) override
    {
        delayLine.setSize (2, maxLatency + 1);
        delayLine.clear();
        writePosition = 0;
        setLatencySamples (latency->get());
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        const auto delay = juce::jlimit (0, maxLatency, latency->get());
        const auto size = delayLine.getNumSamples();
        const auto channels = juce::jmin (buffer.getNumChannels(), delayLine.getNumChannels());

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto readPosition = (writePosition - delay + size) % size;

            for (int c = 0; c < channels; ++c)
            {
                delayLine.setSample (c, writePosition, buffer.getSample (c, i));
                buffer.setSample (c, i, delayLine.getSample (c, readPosition));
            }

            writePosition = (writePosition + 1) % size;
        }
    }

private:
    void parameterValueChanged (int, float) override { setLatencySamples (latency->get()); }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioParameterInt* latency = nullptr;
    juce::AudioBuffer<float> delayLine { 2, maxLatency + 1 };
    int writePosition = 0;
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new LatencyProcessor();
}
