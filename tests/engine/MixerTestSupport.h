#pragma once

#include "engine/AudioEngine.h"

#include <gtest/gtest.h>

namespace tarvik::test
{

/** An engine prepared without a device for 48000 Hz and 512-sample blocks,
    with 8 device inputs and 8 outputs that the test fills and reads. Every
    input holds a constant by default (input k is 0.1 x (k + 1)) so that a
    settled output is one number. */
class MixerFixture : public testing::Test
{
protected:
    static constexpr double rate = 48000.0;
    static constexpr int block = 512;
    static constexpr int ios = 8;
    static constexpr int settle = 4096; // well past the 960-sample ramps

    explicit MixerFixture (int channels = 8)
    {
        engine.channelCount = channels;
        engine.prepare (rate, block, ios, ios);

        for (int k = 0; k < ios; ++k)
            setInput (k, 0.1f * (float) (k + 1));
    }

    void setInput (int k, float value)
    {
        levels[k] = value;
        juce::FloatVectorOperations::fill (inputs.getWritePointer (k), value, inputs.getNumSamples());
    }

    /** Runs numSamples in one device block; the outputs hold that block. */
    void run (int numSamples)
    {
        if (inputs.getNumSamples() < numSamples)
        {
            inputs.setSize (ios, numSamples, false, false, true);

            for (int k = 0; k < ios; ++k)
                setInput (k, levels[k]);
        }

        outputs.setSize (ios, numSamples, false, true, true);
        engine.processBlock (inputs.getArrayOfReadPointers(), ios, outputs.getArrayOfWritePointers(), ios, numSamples);
    }

    /** Runs long enough for every ramp to settle, then one more block. */
    void settleAndRun()
    {
        run (settle);
        run (block);
    }

    /** The last sample of output k of the last block. */
    float out (int k) const { return outputs.getSample (k, outputs.getNumSamples() - 1); }

    EngineChannel& channel (int c) { return *engine.channels[c]; }
    EngineBus& bus (int b) { return *engine.buses[b]; }

    /** A bus in use on outputs left and right (a mono bus uses left only). */
    EngineBus& useBus (int b, int left, int right, bool stereo = true, bool preFader = true)
    {
        auto& record = bus (b);
        record.inUse = true;
        record.stereo = stereo;
        record.preFader = preFader;
        record.outLeft = left;
        record.outRight = right;
        return record;
    }

    /** Every channel silent on Main except those the test turns on. */
    void onlyChannelsToMain (std::initializer_list<int> feeding)
    {
        for (int c = 0; c < engine.channelsInUse.load(); ++c)
            channel (c).toMain = false;

        for (auto c : feeding)
            channel (c).toMain = true;
    }

    AudioEngine engine;
    float levels[ios] {};
    juce::AudioBuffer<float> inputs { ios, settle };
    juce::AudioBuffer<float> outputs { ios, block };
};

} // namespace tarvik::test
