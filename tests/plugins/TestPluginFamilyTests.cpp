// The family of test plug-ins, scanned and run in this process by JUCE's own
// VST3 host: each bundle is real and does what its name says. The crashing
// ones run in a death-test child so that this program survives them.
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <csignal>
#include <sys/wait.h>
#include <thread>

namespace tarvik
{
namespace
{
// A bundle is scanned into a description, loaded from it, prepared and given blocks whose contents
// are known, and the output is compared with the arithmetic the plug-in should have done. A table
// drives the checks that apply to most bundles, and separate tests cover what one plug-in does
// differently. Faults are observed from outside: a child process runs the plug-in, and its signal
// or exit code tells what happened. Loading and preparing share the rate and block size below, so
// an instance is prepared with the values it was created with.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// Anything but exactly one type in the bundle counts as failure and gives null. The description is
// copied because the array deletes its own objects on return.
std::unique_ptr<juce::PluginDescription> scanBundle (const juce::String& name)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, test::testPluginBundle (name).getFullPathName());
    return types.size() == 1 ? std::make_unique<juce::PluginDescription> (*types[0]) : nullptr;
}

// Null stands for a failed scan as well as a failed load; the error text is dropped, so callers
// can test for null but can't tell why.
std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::String& name)
{
    auto description = scanBundle (name);

    if (description == nullptr)
        return nullptr;

    juce::VST3PluginFormat format;
    juce::String error;
    return format.createInstanceFromDescription (*description, sampleRate, blockSize, error);
}

// The pointer belongs to the processor and is valid only as long as it lives. Null means that no
// parameter has exactly this name.
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (64) == name)
            return parameter;

    return nullptr;
}

// The value is scale * (channel + 1) * 0.001 * (i % 100): channel 1 holds 0.1 at sample 50 and
// 0.034 at sample 17. Channels differ, so a swap would show. Samples 0, 100 and 200 are zero and
// prove nothing about gain.
void fillRamp (juce::AudioBuffer<float>& buffer, float scale = 1.0f)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, scale * (float) (c + 1) * 0.001f * (float) (i % 100));
}

struct FamilyMember
{
    const char* name;
    const char* manufacturer;
    // Totals over the enabled buses, not just the main one. The stereo side-chain plug-in has 2 +
    // 2 = 4 inputs, while the mono one shows 2 because its side bus starts disabled.
    int inputs, outputs;
    // False keeps the shared loading test from calling prepareToPlay, which would end the whole
    // test program.
    bool survivesPrepare = true;
};

class TestPluginFamily : public testing::TestWithParam<FamilyMember> {};

TEST_P (TestPluginFamily, eachBundleScansWithItsOwnNameAndMaker)
{
    const auto description = scanBundle (GetParam().name);

    ASSERT_NE (description, nullptr) << GetParam().name;
    EXPECT_EQ (description->name, GetParam().name);
    EXPECT_EQ (description->manufacturerName, GetParam().manufacturer);
    EXPECT_EQ (description->pluginFormatName, "VST3");
}

TEST_P (TestPluginFamily, eachBundleLoadsAndPreparesWithItsChannels)
{
    auto instance = loadBundle (GetParam().name);
    ASSERT_NE (instance, nullptr) << GetParam().name;

    // OrvelTestCrashOnLoad crashes when prepared; its death test shows that.
    if (GetParam().survivesPrepare)
        instance->prepareToPlay (sampleRate, blockSize);

    // The totals are read for a plug-in that was not prepared too, so its channels must be right
    // from loading alone.
    EXPECT_EQ (instance->getTotalNumInputChannels(), GetParam().inputs);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), GetParam().outputs);
    instance->releaseResources();
}

// OrvelTestCrashOnScan and OrvelTestStallOnScan crash or stall while scanned;
// their death tests cover them.
INSTANTIATE_TEST_SUITE_P (Bundles, TestPluginFamily, testing::Values (
    FamilyMember { "OrvelTestGain", "Orvel Audio", 2, 2 },
    FamilyMember { "OrvelTestStereoGain", "Orvel Test", 2, 2 },
    FamilyMember { "OrvelTestMonoOnly", "Orvel Test", 1, 1 },
    FamilyMember { "OrvelTestStereoOnly", "Orvel Test", 2, 2 },
    FamilyMember { "OrvelTestSidechain", "Orvel Test", 4, 2 },
    FamilyMember { "OrvelTestMonoSidechain", "Orvel Test", 2, 2 },
    FamilyMember { "OrvelTestLatency", "Orvel Test", 2, 2 },
    FamilyMember { "OrvelTestWide", "Orvel Test", 2, 18 },
    FamilyMember { "OrvelTestProcessState", "Orvel Test", 2, 2 },
    FamilyMember { "OrvelTestCrashOnLoad", "Orvel Test", 2, 2, false },
    FamilyMember { "OrvelTestCrashInProcess", "Orvel Test", 2, 2 },
    FamilyMember { "OrvelTestHang", "Orvel Test", 2, 2 },
    FamilyMember { "OrvelTestNaN", "Orvel Test", 2, 2 },
    FamilyMember { "OrvelTestSlowState", "Orvel Test", 2, 2 },
    FamilyMember { "OrvelTestSlowProcess", "Orvel Test", 2, 2 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (TestPluginFamilyMembers, theStereoGainAppliesMakeupAndRestoresItsState)
{
    auto instance = loadBundle ("OrvelTestStereoGain");
    ASSERT_NE (instance, nullptr);

    for (auto* name : { "Threshold", "Ratio", "Attack", "Release", "Makeup", "Knee", "Mix", "Soft Clip", "Mode", "Delay Time" })
        EXPECT_NE (findParameter (*instance, name), nullptr) << name;

    auto* makeup = findParameter (*instance, "Makeup");
    auto* mode = findParameter (*instance, "Mode");
    ASSERT_NE (makeup, nullptr);
    ASSERT_NE (mode, nullptr);
    // The range is 48 dB wide, so the normalised value is (6 + 24) / 48 = 0.625.
    makeup->setValueNotifyingHost (0.625f); // +6 dB of -24..+24
    mode->setValueNotifyingHost (0.75f);
    EXPECT_EQ (makeup->getText (makeup->getValue(), 32).trim(), "6.0");

    instance->prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize), dry (2, blockSize);
    juce::MidiBuffer midi;
    fillRamp (dry);
    // processBlock overwrites its buffer, so the input is kept in dry to compare against.
    buffer.makeCopyOf (dry);
    instance->processBlock (buffer, midi);

    const auto gain = juce::Decibels::decibelsToGain (6.0f);
    // The input here is 0.1 and 6 dB is a factor of about 1.995, so about 0.1995 is expected.
    EXPECT_NEAR (buffer.getSample (1, 50), gain * dry.getSample (1, 50), 1.0e-5f);

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    // The state goes into a second, fresh instance. Restoring it into the first would prove
    // nothing, as that one already holds the values.
    auto other = loadBundle ("OrvelTestStereoGain");
    ASSERT_NE (other, nullptr);
    other->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FLOAT_EQ (findParameter (*other, "Makeup")->getValue(), 0.625f);
    EXPECT_FLOAT_EQ (findParameter (*other, "Mode")->getValue(), 0.75f);
}

TEST (TestPluginFamilyMembers, theChannelVariantsAcceptOnlyTheirOwnLayout)
{
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();

    for (auto [name, accepted, refused] : { std::tuple { "OrvelTestMonoOnly", mono, stereo },
                                            std::tuple { "OrvelTestStereoOnly", stereo, mono } })
    {
        auto instance = loadBundle (name);
        ASSERT_NE (instance, nullptr) << name;
        auto layout = instance->getBusesLayout();
        // Main input and output change together, so a refusal is about the channel count and not
        // about a mismatch between the two sides. This is a copy of the layout: the instance is
        // asked about it but not switched to it.
        layout.inputBuses.getReference (0) = layout.outputBuses.getReference (0) = refused;
        EXPECT_FALSE (instance->checkBusesLayoutSupported (layout)) << name;
        layout.inputBuses.getReference (0) = layout.outputBuses.getReference (0) = accepted;
        EXPECT_TRUE (instance->checkBusesLayoutSupported (layout)) << name;
    }
}

TEST (TestPluginFamilyMembers, theSidechainPluginsAddTheirSideInputAndOfferTheirSideLayouts)
{
    auto stereoSide = loadBundle ("OrvelTestSidechain");
    auto monoSide = loadBundle ("OrvelTestMonoSidechain");
    ASSERT_NE (stereoSide, nullptr);
    ASSERT_NE (monoSide, nullptr);
    ASSERT_EQ (stereoSide->getBusCount (true), 2);
    ASSERT_EQ (monoSide->getBusCount (true), 2);
    // The two plug-ins differ here on purpose: one side bus is on from the start, the other has to
    // be enabled by the host.
    EXPECT_TRUE (stereoSide->getBus (true, 1)->isEnabled());
    EXPECT_FALSE (monoSide->getBus (true, 1)->isEnabled());

    auto layout = monoSide->getBusesLayout();
    // Index 1 is the side bus. The main buses keep their layout, so the answer depends on the side
    // bus alone.
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
    EXPECT_FALSE (monoSide->checkBusesLayoutSupported (layout));
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::mono();
    EXPECT_TRUE (monoSide->checkBusesLayoutSupported (layout));

    stereoSide->prepareToPlay (sampleRate, blockSize);
    // The buffer carries the buses one after the other: channels 0 and 1 are the main input and,
    // after processing, the output; channels 2 and 3 are the side-chain.
    juce::AudioBuffer<float> buffer (4, blockSize);
    juce::MidiBuffer midi;
    buffer.clear();
    buffer.setSample (0, 10, 0.25f);
    buffer.setSample (2, 10, 0.5f);  // side-chain left
    buffer.setSample (3, 20, 0.125f); // side-chain right
    stereoSide->processBlock (buffer, midi);
    // The side-chain is added to the main signal: 0.25 + 0.5 = 0.75 on the left, 0 + 0.125 on the
    // right. Separate positions and values would reveal crossed channels.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 10), 0.75f);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 20), 0.125f);
}

TEST (TestPluginFamilyMembers, theLatencyPluginReportsAndDelaysByItsParameter)
{
    auto instance = loadBundle ("OrvelTestLatency");
    ASSERT_NE (instance, nullptr);
    auto* latency = findParameter (*instance, "Latency");
    ASSERT_NE (latency, nullptr);
    // The parameter spans 9600 samples, so this asks for 100. It is set before prepareToPlay,
    // after which the reported latency is read.
    latency->setValueNotifyingHost (100.0f / 9600.0f);
    instance->prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (instance->getLatencySamples(), 100);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    buffer.clear();
    buffer.setSample (0, 5, 1.0f);
    instance->processBlock (buffer, midi);
    // The impulse goes in at sample 5 and must come out at 5 + 100 = 105, still inside the block
    // of 256. The zero at sample 5 shows that no undelayed copy gets through.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 105), 1.0f);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 5), 0.0f);
}

TEST (TestPluginFamilyMembers, theNaNPluginWritesNaN)
{
    auto instance = loadBundle ("OrvelTestNaN");
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    fillRamp (buffer);
    instance->processBlock (buffer, midi);
    // The input at this place is 0.034, an ordinary number, so the NaN can only come from the
    // plug-in.
    EXPECT_TRUE (std::isnan (buffer.getSample (1, 17)));
}

TEST (TestPluginFamilyMembers, theSlowStatePluginTakesItsDelayToGetAndSetItsState)
{
    auto instance = loadBundle ("OrvelTestSlowState");
    ASSERT_NE (instance, nullptr);
    auto* delay = findParameter (*instance, "State Delay");
    ASSERT_NE (delay, nullptr);
    // 300 / 20000 = 0.015 of the range. It is set before the clock starts, so only the two state
    // calls are timed.
    delay->setValueNotifyingHost (300.0f / 20000.0f); // 0..20000 ms

    const auto start = juce::Time::getMillisecondCounterHiRes();
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    instance->setStateInformation (state.getData(), (int) state.getSize());
    // A lower bound only: the machine may be slower, never faster.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 2 * 300.0 - 5.0);
}

/** A crash: killed by SIGSEGV, or (in a sanitizer build, whose handler
    reports the fault first) ended with a non-zero code. */
bool crashed (int status)
{
    // The signal number and the exit code have meaning only after the matching WIFSIGNALED or
    // WIFEXITED test, so that order must stay. Exit code 0 is not a crash.
    return (WIFSIGNALED (status) && WTERMSIG (status) == SIGSEGV) || (WIFEXITED (status) && WEXITSTATUS (status) != 0);
}

// The faults below end a process, so each runs in a child of its own.
class TestPluginFaults : public testing::Test
{
protected:
    // In this style the child starts the test program afresh and runs the test again up to the
    // death statement, instead of going on from a fork of a process that may have several threads.
    // Code ahead of EXPECT_EXIT therefore runs in the child too.
    void SetUp() override { GTEST_FLAG_SET (death_test_style, "threadsafe"); }

    // Prepares once and refills the buffer for every block, since the previous call has
    // overwritten it. The count is thus the number of processBlock calls since preparing, which
    // the crash after a set number of blocks depends on.
    static void processBlocks (juce::AudioPluginInstance& instance, int count)
    {
        instance.prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int i = 0; i < count; ++i)
        {
            fillRamp (buffer);
            instance.processBlock (buffer, midi);
        }
    }
};

TEST_F (TestPluginFaults, theCrashOnScanPluginCrashesItsScanner)
{
    // A scan that returned normally would fail the test as well, because the statement has to end
    // the process.
    EXPECT_EXIT (scanBundle ("OrvelTestCrashOnScan"), crashed, "");
}

TEST_F (TestPluginFaults, theCrashOnLoadPluginScansButCrashesWhenPrepared)
{
    // Loading stays outside the death statement, so a plug-in that crashed already at this point
    // would not pass as one that crashes when prepared.
    auto instance = loadBundle ("OrvelTestCrashOnLoad");
    ASSERT_NE (instance, nullptr);
    EXPECT_EXIT (instance->prepareToPlay (sampleRate, blockSize), crashed, "");
}

TEST_F (TestPluginFaults, theCrashInProcessPluginCrashesAfterItsBlockCount)
{
    // The two halves pin the limit from both sides: 20 blocks reach the exit with code 3, and one
    // block more crashes. Without the first half, a plug-in that crashed at once would pass.
    EXPECT_EXIT ({
        auto instance = loadBundle ("OrvelTestCrashInProcess");
        processBlocks (*instance, 20);
        std::_Exit (3); // the twentieth block still returned
    }, testing::ExitedWithCode (3), "");

    EXPECT_EXIT ({
        auto instance = loadBundle ("OrvelTestCrashInProcess");
        processBlocks (*instance, 21);
    }, crashed, "");
}

TEST_F (TestPluginFaults, theStallOnScanPluginNeverFinishesItsScan)
{
    // The scan runs on a detached thread because joining it would wait for ever. After 500 ms the
    // flag decides: 6 if the scan is still busy, 1 if it returned. _Exit ends the process without
    // leaving this block, so the flag the thread refers to stays alive.
    EXPECT_EXIT ({
        std::atomic<bool> returned { false };
        std::thread scanning ([&] { scanBundle ("OrvelTestStallOnScan"); returned = true; });
        scanning.detach();
        juce::Thread::sleep (500);
        std::_Exit (returned ? 1 : 6);
    }, testing::ExitedWithCode (6), "");
}

TEST_F (TestPluginFaults, theHangPluginNeverReturnsFromProcessBlock)
{
    // The plug-in is loaded before the thread starts, so a stall while loading would not be taken
    // for the hang. The thread then prepares it and runs one block; code 4 means that this had not
    // returned after 500 ms.
    EXPECT_EXIT ({
        auto instance = loadBundle ("OrvelTestHang");
        std::atomic<bool> returned { false };
        std::thread audio ([&] { processBlocks (*instance, 1); returned = true; });
        audio.detach();
        juce::Thread::sleep (500);
        std::_Exit (returned ? 1 : 4);
    }, testing::ExitedWithCode (4), "");
}

} // namespace
} // namespace tarvik
