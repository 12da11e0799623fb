/*
 * Sets up an input channel and, in prepare, resets what carries sound from one block to the next.
 * The trim ramp starts on its level, while the ramps to Main, the sends and the direct output
 * start at zero and so fade in once processing sets their targets. CachedGain spares the audio
 * thread a power calculation while a level stands still.
 */
#include "engine/mixer/EngineChannel.h"

#include "engine/mixer/EngineLevels.h"

namespace tarvik
{

namespace
{
constexpr double rampSeconds = 0.02;
constexpr float defaultSendDb = -60.0f;
} // namespace

EngineChannel::EngineChannel (int channelIndex)
    : name ("Input " + juce::String (channelIndex + 1)),
      colour (channelPairColour (channelIndex).getARGB()),
      index (channelIndex),
      delayLeft ((size_t) engine::delayLineLength, 0.0f),
      delayRight ((size_t) engine::delayLineLength, 0.0f)
{
    for (auto& send : sends)
        send.store (defaultSendDb);

    workBuffer.clear();
}

void EngineChannel::prepare (double rate, int block, PluginChain::ChildParts* childParts)
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    blockSize = juce::jmax (1, block);

    if (workBuffer.getNumSamples() != blockSize || workBuffer.getNumChannels() != 2)
        workBuffer.setSize (2, blockSize);

    workBuffer.clear();
    std::fill (delayLeft.begin(), delayLeft.end(), 0.0f);
    std::fill (delayRight.begin(), delayRight.end(), 0.0f);
    delayWritePosition = 0;
    // Both lines have just been cleared, so the right one already counts as full of zeros and a
    // one-sided channel need not clear it again.
    rightLineZeros = engine::delayLineLength;

    trimRamp.reset (sampleRate, rampSeconds);
    trimRamp.setCurrentAndTargetValue (trimToGain (trimDb.load()));

    for (auto* ramp : { &mainLeftRamp, &mainRightRamp, &directRamp })
    {
        ramp->reset (sampleRate, rampSeconds);
        ramp->setCurrentAndTargetValue (0.0f);
    }

    for (auto& ramp : sendRamps)
    {
        ramp.reset (sampleRate, rampSeconds);
        ramp.setCurrentAndTargetValue (0.0f);
    }

    chain.prepare (sampleRate, blockSize, childParts);
}

// The initial pair, 0 dB and gain 1, already agrees, so a first call with 0 dB needs no
// calculation.
float EngineChannel::CachedGain::of (float newDb) noexcept
{
    // NaN never equals itself, so a NaN level is looked at every time.
    if (newDb != dB)
    {
        dB = newDb;
        gain = dbToGain (newDb);
    }

    return gain;
}

} // namespace tarvik
