/*
 * Starts a bus silent and, in prepare, fits its buffers, ramp and plug-in chain to the given rate
 * and block size.
 */
#include "engine/mixer/EngineBus.h"

#include "engine/mixer/EngineLevels.h"

namespace tarvik
{

EngineBus::EngineBus (bool main)
    : isMain (main),
      name (main ? "Main L/R" : "Bus"),
      inUse (main)
{
    mixBuffer.clear();
    tapBuffer.clear();
}

void EngineBus::prepare (double rate, int block, PluginChain::ChildParts* childParts)
{
    blockSize = juce::jmax (1, block);

    if (mixBuffer.getNumSamples() != blockSize || mixBuffer.getNumChannels() != 2)
        mixBuffer.setSize (2, blockSize);

    if (tapBuffer.getNumSamples() != blockSize || tapBuffer.getNumChannels() != 2)
        tapBuffer.setSize (2, blockSize);

    mixBuffer.clear();
    tapBuffer.clear();
    sampleRate = rate > 0.0 ? rate : 48000.0;
    gainRamp.reset (sampleRate, 0.02);
    // Puts the ramp at rest on the fader's gain, so playback doesn't fade in from zero.
    gainRamp.setCurrentAndTargetValue (dbToGain (faderDb.load()));
    chain.prepare (sampleRate, blockSize, childParts);
}

} // namespace tarvik
