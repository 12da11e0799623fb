// OrvelTestSidechain (side-chain bus mono or stereo, on by default) and
// OrvelTestMonoSidechain (ORVEL_TEST_MONO_SIDECHAIN: mono side-chain only,
// off by default). Main bus mono or stereo. The output is the main input
// plus the side-chain input (side channel min (c, last)), so a test can hear
// what reached the side-chain bus.
#include "vst3/common/TestProcessor.h"

namespace
{
#if ORVEL_TEST_MONO_SIDECHAIN
constexpr bool monoSideOnly = true;
#else
constexpr bool monoSideOnly = false;
#endif

class SidechainProcessor final : public orveltest::TestProcessor
{
public:
    SidechainProcessor()
        : TestProcessor (stereoInOut().withInput ("Sidechain",
                                                  monoSideOnly ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(),
                                                  ! monoSideOnly))
    {
        addParameter (new juce::AudioParameterFloat ({ "threshold", 1 }, "Threshold",
                                                     juce::NormalisableRange<float> (-60.0f, 0.0f), -20.0f));
    }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        if (! mainIsOneOf (layouts, { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() }))
            return false;

        const auto side = layouts.getChannelSet (true, 1);

        if (side.isDisabled() || side == juce::AudioChannelSet::mono())
            return true;

        return ! monoSideOnly && side == juce::AudioChannelSet::stereo();
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        const auto mainChannels = getMainBusNumInputChannels();
        const auto sideChannels = getBusCount (true) > 1 ? getBus (true, 1)->getNumberOfChannels() : 0;

        if (sideChannels == 0)
            return;

        const auto firstSide = getChannelIndexInProcessBlockBuffer (true, 1, 0);

        for (int c = 0; c < mainChannels; ++c)
        {
            const auto source = firstSide + juce::jmin (c, sideChannels - 1);

            if (source < buffer.getNumChannels())
                buffer.addFrom (c, 0, buffer, source, 0, buffer.getNumSamples());
        }
    }
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SidechainProcessor();
}
