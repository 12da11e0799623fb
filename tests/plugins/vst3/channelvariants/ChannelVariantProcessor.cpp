// OrvelTestMonoOnly and OrvelTestStereoOnly (chosen by ORVEL_TEST_STEREO):
// a unity pass-through that accepts only one main layout, the same in and out.
#include "vst3/common/TestProcessor.h"

namespace
{
#if ORVEL_TEST_STEREO
const auto onlySet = juce::AudioChannelSet::stereo();
#else
const auto onlySet = juce::AudioChannelSet::mono();
#endif

class ChannelVariantProcessor final : public orveltest::TestProcessor
{
public:
    ChannelVariantProcessor()
        : TestProcessor (BusesProperties().withInput ("Input", onlySet, true).withOutput ("Output", onlySet, true))
    {
    }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return mainIsOneOf (layouts, { onlySet });
    }

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ChannelVariantProcessor();
}
