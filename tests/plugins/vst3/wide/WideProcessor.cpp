// OrvelTestWide: needs 18 output channels, a stereo main bus and eight stereo
// auxiliary outputs, all on; more than a host of 16 channels can give it.
#include "vst3/common/TestProcessor.h"

namespace
{
constexpr int auxOutputs = 8;

class WideProcessor final : public orveltest::TestProcessor
{
public:
    WideProcessor() : TestProcessor (wideBuses()) {}

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        if (layouts.getMainInputChannelSet() != juce::AudioChannelSet::stereo())
            return false;

        for (const auto& output : layouts.outputBuses)
            if (output != juce::AudioChannelSet::stereo())
                return false;

        return true;
    }

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

private:
    static BusesProperties wideBuses()
    {
        auto buses = stereoInOut();

        for (int i = 0; i < auxOutputs; ++i)
            buses = buses.withOutput ("Aux " + juce::String (i + 1), juce::AudioChannelSet::stereo(), true);

        return buses;
    }
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new WideProcessor();
}
