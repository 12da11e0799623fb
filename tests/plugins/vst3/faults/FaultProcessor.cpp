// The fault plug-ins, one fault each, chosen by ORVEL_TEST_FAULT:
//   1 OrvelTestCrashOnScan    crashes in its factory, so scanning it crashes
//   2 OrvelTestCrashOnLoad    scans, crashes when the host prepares it
//   3 OrvelTestCrashInProcess crashes in processBlock after "Blocks" blocks (default 20)
//   4 OrvelTestHang           never returns from processBlock after "Blocks" blocks (default 0)
//   5 OrvelTestNaN            writes NaN into every output sample
//   6 OrvelTestSlowState      takes "State Delay" ms (0..20000) to get or set its state; the
//                             default 0 keeps loading quick (JUCE's host reads the state while
//                             it builds the instance), so a test sets the delay it needs
//   7 OrvelTestStallOnScan    never returns from its factory, so scanning it stalls
//   8 OrvelTestSlowProcess    halves its input; its first "Late Blocks" blocks after each prepare
//                             (default 0) take "Late Delay" ms (default 100) each
//   9 OrvelTestSlowControls   a stereo pass-through with one control whose text takes
//                             2000 ms to give, so its control list answers late
// Otherwise each is a stereo unity pass-through.
#include "vst3/common/TestProcessor.h"

#include <csignal>

namespace
{
[[noreturn]] void crashNow()
{
    std::raise (SIGSEGV);
    std::abort();
}

/** A control that is slow to say its value. */
class SlowTextParameter final : public juce::AudioParameterFloat
{
public:
    SlowTextParameter() : juce::AudioParameterFloat ({ "slow", 1 }, "Slow", 0.0f, 1.0f, 0.5f) {}

    juce::String getText (float value, int length) const override
    {
        juce::Thread::sleep (2000);
        return juce::String (value, 2).substring (0, length > 0 ? length : 1000);
    }
};

class FaultProcessor final : public orveltest::TestProcessor
{
public:
    FaultProcessor() : TestProcessor (stereoInOut())
    {
       #if ORVEL_TEST_FAULT == 1
        crashNow();
       #elif ORVEL_TEST_FAULT == 7
        for (;;)
            juce::Thread::sleep (100);
       #elif ORVEL_TEST_FAULT == 3
        addParameter (blocks = new juce::AudioParameterInt ({ "blocks", 1 }, "Blocks", 0, 100000, 20));
       #elif ORVEL_TEST_FAULT == 4
        addParameter (blocks = new juce::AudioParameterInt ({ "blocks", 1 }, "Blocks", 0, 100000, 0));
       #elif ORVEL_TEST_FAULT == 8
        addParameter (lateBlocks = new juce::AudioParameterInt ({ "lateblocks", 1 }, "Late Blocks", 0, 1000, 0));
        addParameter (lateDelay = new juce::AudioParameterInt ({ "latedelay", 1 }, "Late Delay", 0, 5000, 100,
                                                                juce::AudioParameterIntAttributes().withLabel ("ms")));
       #elif ORVEL_TEST_FAULT == 9
        addParameter (new SlowTextParameter());
       #elif ORVEL_TEST_FAULT == 6
        addParameter (stateDelay = new juce::AudioParameterInt ({ "statedelay", 1 }, "State Delay", 0, 20000, 0,
                                                                juce::AudioParameterIntAttributes().withLabel ("ms")));
       #endif
    }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return mainIsOneOf (layouts, { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() });
    }

    void prepareToPlay (double, int) override
    {
       #if ORVEL_TEST_FAULT == 2
        crashNow();
       #endif
        processed = 0;
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        const auto count = processed++;
        juce::ignoreUnused (buffer, count);

       #if ORVEL_TEST_FAULT == 3
        if (count >= blocks->get())
            crashNow();
       #elif ORVEL_TEST_FAULT == 4
        if (count >= blocks->get())
            for (;;)
                juce::Thread::sleep (100);
       #elif ORVEL_TEST_FAULT == 8
        if (count < lateBlocks->get())
            juce::Thread::sleep (lateDelay->get());

        buffer.applyGain (0.5f);
       #elif ORVEL_TEST_FAULT == 5
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), std::numeric_limits<float>::quiet_NaN(),
                                               buffer.getNumSamples());
       #endif
    }

    void getStateInformation (juce::MemoryBlock& data) override
    {
        waitStateDelay();
        TestProcessor::getStateInformation (data);
    }

    void setStateInformation (const void* data, int size) override
    {
        waitStateDelay();
        TestProcessor::setStateInformation (data, size);
    }

private:
    void waitStateDelay()
    {
        if (stateDelay != nullptr)
            juce::Thread::sleep (stateDelay->get());
    }

    juce::AudioParameterInt* blocks = nullptr;
    juce::AudioParameterInt* stateDelay = nullptr;
    juce::AudioParameterInt* lateBlocks = nullptr;
    juce::AudioParameterInt* lateDelay = nullptr;
    std::atomic<int> processed { 0 };
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new FaultProcessor();
}
