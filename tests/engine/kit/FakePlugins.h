#pragma once

#include "engine/chains/PluginSlot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace tarvik::test
{

/** What a fake plug-in does. Its description's fileOrIdentifier is
    "orveltest:<kind>" or "orveltest:<kind>:<number>". */
enum class FakeKind
{
    gain,              // multiplies by its gain (number, default 1); mono or stereo
    latency,           // delays by number samples and reports that latency
    nanEmitter,        // halves the signal and writes a NaN into sample 3 of channel 0
    loudEmitter,       // the same with 1000.5
    slow,              // advances the FakeClock by number percent of each block's length
    wide,              // stereo in, 18 discrete channels out
    sideChain,         // mono/stereo main bus and a side-chain bus that accepts mono and stereo
    sideChainRefusing, // a side-chain bus that accepts only being disabled
    monoOnly,          // accepts only a mono main bus
    stereoOnly         // accepts only a stereo main bus
};

/** An in-process plug-in for engine tests: no editor, no MIDI, its gain as
    its state. Made by TestPluginFormat; tests reach it through
    dynamic_cast from a slot's processor. */
class FakePlugin : public juce::AudioPluginInstance
{
public:
    FakePlugin (FakeKind kind, double number, const juce::PluginDescription& description);

    FakeKind getKind() const noexcept { return kind; }

    // Settings a test may change while it runs.
    std::atomic<float> gain { 1.0f };
    std::atomic<float> rightGain { 1.0f };   // extra factor on channel 1, to tell sides apart
    std::atomic<bool> emitting { true };
    std::atomic<double> blockShare { 0.0 };  // share of the block time a slow plug-in takes
    std::function<void()> onPrepare;         // runs inside prepareToPlay (message thread)
    std::function<void()> onProcess;         // runs first in processBlock (audio thread); set before audio runs

    // What it saw.
    std::atomic<int> blocksProcessed { 0 };
    std::atomic<int> lastChannels { 0 };
    std::atomic<int> lastSamples { 0 };
    juce::AudioBuffer<float> lastInput;      // copy of the last block's input, sized at prepare
    juce::String trackName;                  // the last track properties the host sent
    juce::Colour trackColour;

    //==============================================================================
    void fillInPluginDescription (juce::PluginDescription& d) const override { d = description; }
    const juce::String getName() const override { return description.name; }
    void prepareToPlay (double rate, int block) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void updateTrackProperties (const TrackProperties& properties) override
    {
        trackName = properties.name;
        trackColour = properties.colour;
    }

    void getStateInformation (juce::MemoryBlock& data) override;
    void setStateInformation (const void* data, int size) override;

protected:
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

private:
    static BusesProperties busesFor (FakeKind kind);

    const FakeKind kind;
    const double number;
    const juce::PluginDescription description;
    juce::AudioBuffer<float> delayLine;
    int delayPosition = 0;
};

/** The description of a fake plug-in, with a manufacturer that is not the
    maker's own unless given. */
juce::PluginDescription makeFakeDescription (FakeKind kind, double number = 0.0,
                                             const juce::String& manufacturer = "Test Maker");

/** A slot holding a new fake plug-in (not prepared), its description set. */
std::unique_ptr<PluginSlot> makeFakeSlot (FakeKind kind, double number = 0.0);

/** The fake plug-in of a slot, or null. */
FakePlugin* fakeOf (PluginSlot* slot);

} // namespace tarvik::test
