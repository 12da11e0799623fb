// OrvelTestProcessState: one "Level" control (0..1, default 0.5) that scales
// its input. Its state is the level its audio last ran with, as with plug-ins
// whose state belongs to their processing side: a control change that never
// reached a process call is not in the state.
#include "vst3/common/TestProcessor.h"

namespace
{
class ProcessStateProcessor final : public orveltest::TestProcessor
{
public:
    ProcessStateProcessor() : TestProcessor (stereoInOut())
    {
        addParameter (level = new juce::AudioParameterFloat ({ "level", 1 }, "Level", juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
        applied = level->get();
    }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return mainIsOneOf (layouts, { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() });
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        applied = level->get();
        buffer.applyGain (applied.load());
    }

    void getStateInformation (juce::MemoryBlock& data) override
    {
        juce::MemoryOutputStream (data, false).writeFloat (applied.load());
    }

    void setStateInformation (const void* data, int size) override
    {
        if (size < (int) sizeof (float))
            return;

        applied = juce::jlimit (0.0f, 1.0f, juce::MemoryInputStream (data, (size_t) size, false).readFloat());
        *level = applied.load();
    }

private:
    juce::AudioParameterFloat* level = nullptr;
    std::atomic<float> applied { 0.5f };
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ProcessStateProcessor();
}
