/*
 * Drives a whole AudioEngine, first with no device and then through JUCE's device manager with a
 * fake one, and checks what it makes of the rate, block size, channels and names it is given. The
 * parameterised cases call prepare directly. The fixture's tests go through open, which hooks the
 * engine up as the audio callback, so that starting the device is what prepares it. The last test
 * pushes blocks by hand and reads back the outputs the device received.
 */
#include "engine/AudioEngine.h"
#include "engine/kit/FakeAudioDevice.h"
#include "engine/kit/FakePlugins.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::FakeAudioDeviceType;

// Takes zero-based channel numbers: bits ({ 2, 3, 6 }) stands for the device's third, fourth and
// seventh channels.
juce::BigInteger bits (std::initializer_list<int> set)
{
    juce::BigInteger b;

    for (auto bit : set)
        b.setBit (bit);

    return b;
}

// Sets bits 0 to count - 1, so firstBits (5) ends at bit 4.
juce::BigInteger firstBits (int count)
{
    juce::BigInteger b;
    b.setRange (0, count, true);
    return b;
}

TEST (AudioEngineObject, aNewEngineIsPreparedForTheDefaultsWithoutADevice)
{
    AudioEngine engine;
    EXPECT_EQ (engine.channelsInUse.load(), 0);
    EXPECT_EQ (engine.numInputs.load(), 0);
    EXPECT_EQ (engine.numOutputs.load(), 2);
    EXPECT_EQ (engine.sampleRate.load(), 48000.0);
    EXPECT_EQ (engine.maxBlock.load(), 512);
    EXPECT_TRUE (engine.main.inUse.load());
    EXPECT_TRUE (engine.mixer().getActiveBuses().isEmpty());
    EXPECT_FALSE (engine.running);
    EXPECT_TRUE (engine.main.chain.isPrepared());
    EXPECT_TRUE (engine.channels[127]->chain.isPrepared());
    EXPECT_EQ (engine.deviceLabels().getDeviceName(), "No audio device");
    EXPECT_GT (engine.formatManager.getNumFormats(), 0);
}

struct PrepareCase
{
    double rate;
    int block, inputs, outputs, channelCount;
    double expectedRate;
    int expectedBlock, expectedInputs, expectedOutputs, expectedInUse;
};

class EnginePrepare : public testing::TestWithParam<PrepareCase> {};

TEST_P (EnginePrepare, clampsRateBlockAndCountsAndPicksTheChannelsInUse)
{
    const auto& c = GetParam();
    AudioEngine engine;
    // Set before prepare, because that is where the channels in use are worked out.
    engine.channelCount = c.channelCount;
    engine.prepare (c.rate, c.block, c.inputs, c.outputs);
    EXPECT_EQ (engine.sampleRate.load(), c.expectedRate);
    EXPECT_EQ (engine.maxBlock.load(), c.expectedBlock);
    EXPECT_EQ (engine.numInputs.load(), c.expectedInputs);
    EXPECT_EQ (engine.numOutputs.load(), c.expectedOutputs);
    EXPECT_EQ (engine.channelsInUse.load(), c.expectedInUse);
    EXPECT_EQ (engine.channels[0]->blockSize, c.expectedBlock);
    EXPECT_EQ (engine.main.chain.getBlockSize(), c.expectedBlock);
}

// A rate of zero or below falls back to 48000, and a block of 0 becomes 1. Inputs and outputs stop
// at 128. With a channelCount of 0 the clamped inputs decide the channels in use, so 200 inputs
// give 128; a count of 12 holds with 2 inputs as well as with 200.
INSTANTIATE_TEST_SUITE_P (Cases, EnginePrepare, testing::Values (
    PrepareCase { 0.0, 256, 8, 2, 0, 48000.0, 256, 8, 2, 8 },
    PrepareCase { -5.0, 0, 0, 0, 0, 48000.0, 1, 0, 0, 0 },
    PrepareCase { 96000.0, 64, 200, 300, 0, 96000.0, 64, 128, 128, 128 },
    PrepareCase { 44100.0, 128, 2, 2, 12, 44100.0, 128, 2, 2, 12 },
    PrepareCase { 48000.0, 512, 200, 2, 12, 48000.0, 512, 128, 2, 12 }));

//==============================================================================
/** An engine whose device is a fake one the test drives block by block. */
class EngineOnFakeDevice : public testing::Test
{
protected:
    // Returns null, with no callback added, when the device does not open, so callers assert on
    // the result first. Otherwise JUCE calls the engine's device start as soon as the callback is
    // added to the open device, and the engine is prepared by the time this returns.
    test::FakeAudioDevice* open (juce::StringArray inputNames, juce::StringArray outputNames,
                                 const juce::BigInteger& inputs, const juce::BigInteger& outputs, int block = 256)
    {
        auto* device = test::openFakeDevice (engine.deviceManager, std::move (inputNames), std::move (outputNames),
                                             inputs, outputs, 48000.0, block);

        if (device != nullptr)
        {
            engine.deviceManager.addAudioCallback (&engine);
            engine.running = true;
        }

        return device;
    }

    // GoogleTest builds the fixture anew for each test, so no device or channel setting carries
    // over.
    AudioEngine engine;
};

TEST_F (EngineOnFakeDevice, physicalNumbersCountTheActiveChannelsOfTheDevice)
{
    // Without a device an index is simply counted from one.
    EXPECT_EQ (engine.deviceLabels().getPhysicalInputNumber (0), 1);
    EXPECT_EQ (engine.deviceLabels().getPhysicalInputNumber (4), 5);

    ASSERT_NE (open (FakeAudioDeviceType::numberedNames (8), FakeAudioDeviceType::numberedNames (8),
                     bits ({ 2, 3, 6 }), firstBits (8)), nullptr);
    // Indexes run over the active inputs in order: the third active one is bit 6, which is
    // physical input 7.
    EXPECT_EQ (engine.deviceLabels().getPhysicalInputNumber (0), 3);
    EXPECT_EQ (engine.deviceLabels().getPhysicalInputNumber (1), 4);
    EXPECT_EQ (engine.deviceLabels().getPhysicalInputNumber (2), 7);
    // Index 3 is past the three active inputs, so it falls back to index + 1.
    EXPECT_EQ (engine.deviceLabels().getPhysicalInputNumber (3), 4);
    EXPECT_EQ (engine.numInputs.load(), 3);
    EXPECT_EQ (engine.deviceLabels().getDeviceName(), FakeAudioDeviceType::deviceName);
}

// A device name that merely repeats the number is dropped, whether it is "1" or "input 3" in
// another case with spaces round it. An empty name adds nothing either.
TEST_F (EngineOnFakeDevice, inputLabelsAddTheDeviceNameOnlyWhenItSaysMore)
{
    const juce::StringArray names { "1", "Pastor mic", "  input 3  ", "4", "" };
    ASSERT_NE (open (names, FakeAudioDeviceType::numberedNames (2), firstBits (5), firstBits (2)), nullptr);
    EXPECT_EQ (engine.deviceLabels().getInputLabels(),
               juce::StringArray ({ "Input 1", "Input 2   Pastor mic", "Input 3", "Input 4", "Input 5" }));
    EXPECT_EQ (engine.deviceLabels().getOutputLabels(), juce::StringArray ({ "Output 1", "Output 2" }));
}

TEST_F (EngineOnFakeDevice, outputLabelsNameOneOutputOrAPair)
{
    EXPECT_EQ (engine.deviceLabels().getOutputLabel (-1, false), "None");
    EXPECT_EQ (engine.deviceLabels().getOutputLabel (-1, true), "None");
    ASSERT_NE (open (FakeAudioDeviceType::numberedNames (2), FakeAudioDeviceType::numberedNames (8),
                     firstBits (2), firstBits (8)), nullptr);
    EXPECT_EQ (engine.deviceLabels().getOutputLabel (4, false), "Output 5");
    EXPECT_EQ (engine.deviceLabels().getOutputLabel (4, true), "Outputs 5-6");
}

TEST_F (EngineOnFakeDevice, enablingAllChannelsTakesAtMost128AndDoesNothingWhenTheyAreOn)
{
    auto* device = open (FakeAudioDeviceType::numberedNames (192), FakeAudioDeviceType::numberedNames (4),
                         firstBits (2), firstBits (2));
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (engine.numInputs.load(), 2);

    engine.enableAllDeviceChannels();
    // Fetched again instead of reusing the first pointer, since a changed setup may leave the
    // manager with another device object.
    auto* reopened = dynamic_cast<test::FakeAudioDevice*> (engine.deviceManager.getCurrentAudioDevice());
    ASSERT_NE (reopened, nullptr);
    EXPECT_EQ (reopened->getActiveInputChannels(), firstBits (128));
    EXPECT_EQ (reopened->getActiveOutputChannels(), firstBits (4));
    EXPECT_EQ (engine.numInputs.load(), 128);
    EXPECT_EQ (engine.numOutputs.load(), 4);
    EXPECT_EQ (engine.channelsInUse.load(), 128);

    // 64 of the 192 inputs are still off, so the second call has to recognise the limit as
    // reached, or it would reopen the device and interrupt the audio.
    const auto opened = reopened->timesOpened;
    engine.enableAllDeviceChannels();
    EXPECT_EQ (engine.deviceManager.getCurrentAudioDevice(), reopened);
    EXPECT_EQ (reopened->timesOpened, opened);
}

TEST_F (EngineOnFakeDevice, theDeviceStartPreparesEverythingAndEnablesChannelsLater)
{
    // Inserted while the engine still has its default block of 512, so the 128 read from the
    // plugin below has to come from the device start.
    engine.channels[0]->chain.insertSlot (test::makeFakeSlot (test::FakeKind::gain, 0.5), 0);
    auto* device = open (FakeAudioDeviceType::numberedNames (4), FakeAudioDeviceType::numberedNames (4),
                         firstBits (2), firstBits (2), 128);
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (engine.maxBlock.load(), 128);
    EXPECT_EQ (engine.channels[0]->chain.getBlockSize(), 128);
    EXPECT_EQ (test::fakeOf (engine.channels[0]->getSlot (0))->getBlockSize(), 128);

    // The channels are enabled on the message thread after the start.
    EXPECT_TRUE (test::pumpUntil ([&] { return engine.numInputs.load() == 4; }));

    engine.shutdownAudio();
    EXPECT_FALSE (engine.running);
    EXPECT_FALSE (engine.channels[0]->chain.isPrepared()) << "a stopped device releases every chain";
    EXPECT_FALSE (engine.main.chain.isPrepared());
    EXPECT_EQ (engine.deviceManager.getCurrentAudioDevice(), nullptr);
}

TEST_F (EngineOnFakeDevice, theCallbackRunsTheMixerAndSilencedOutputsStaySilent)
{
    auto* device = open (FakeAudioDeviceType::numberedNames (2), FakeAudioDeviceType::numberedNames (2),
                         firstBits (2), firstBits (2));
    ASSERT_NE (device, nullptr);
    // The count takes effect in the prepare that follows; the device start has already run by now.
    engine.channelCount = 2;
    engine.prepare (48000.0, 256, 2, 2);

    // Eight blocks are 2048 samples, more than the 960 of a 20 ms fader ramp at 48 kHz, so the
    // last block is steady.
    for (int block = 0; block < 8; ++block)
        device->runBlock (0.5f, 256);

    // Both mono channels sit at centre, and 0.5 * 0.7071 from each adds up to 0.7071 on the left
    // output.
    EXPECT_NEAR (device->lastOutputs.getSample (0, 255), 2 * 0.5f * 0.70710677f, 1.0e-4f);
    EXPECT_GT (engine.channels[0]->peak.load(), 0.49f);

    engine.outputsSilenced = true;
    // Cleared so that the reading below has to come from the silenced block and not from the eight
    // before it.
    engine.channels[0]->peak = 0.0f;
    device->runBlock (0.5f, 256);
    EXPECT_EQ (device->lastOutputs.getMagnitude (0, 256), 0.0f);
    EXPECT_GT (engine.channels[0]->peak.load(), 0.49f) << "meters go on while the outputs are held silent";
}
} // namespace
} // namespace tarvik
