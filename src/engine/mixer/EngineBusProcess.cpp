// The audio-thread half of EngineBus: input, tap, chain, fader, meters and
// outputs of one bus or Main for one sub-block.
#include "engine/mixer/EngineBus.h"

#include "engine/mixer/EngineLevels.h"
#include "engine/mixer/RampMix.h"

namespace tarvik
{

void EngineBus::applyInput (const float* const* inputs, int numInputs, int offset, int numSamples) noexcept
{
    const auto source = input.load();
    const auto n = juce::jmin (numSamples, mixBuffer.getNumSamples());
    auto* left = mixBuffer.getWritePointer (0);
    auto* right = mixBuffer.getWritePointer (1);

    // -2 leaves the buffer alone, because it already holds what the channels' sends have added;
    // every other source overwrites it.
    if (source == -2 || n <= 0)
        return;

    if (source < 0)
    {
        juce::FloatVectorOperations::clear (left, n);
        juce::FloatVectorOperations::clear (right, n);
        return;
    }

    auto deviceInput = [&] (int k) -> const float*
    {
        // The offset is added to the device pointer alone: a device buffer spans several
        // sub-blocks, while the mix buffer starts at 0 for each.
        return inputs != nullptr && k < numInputs && inputs[k] != nullptr ? inputs[k] + offset : nullptr;
    };

    const auto* sourceLeft = deviceInput (source);

    if (sourceLeft != nullptr)
        juce::FloatVectorOperations::copy (left, sourceLeft, n);
    else
        juce::FloatVectorOperations::clear (left, n);

    const auto* sourceRight = (stereo.load() || isMain) ? deviceInput (source + 1) : nullptr;

    // A mono bus, or a stereo one whose second input is absent, gets the left signal on both
    // sides.
    if (sourceRight != nullptr)
        juce::FloatVectorOperations::copy (right, sourceRight, n);
    else
        juce::FloatVectorOperations::copy (right, left, n);
}

void EngineBus::process (int numSamples, float* const* outputs, int numOutputs, int outputOffset,
                         float* mainLeft, float* mainRight, KeyTaps* taps, int ownCode, int counter) noexcept
{
    if (beginProcess (numSamples, taps, ownCode, counter))
        while (chain.resumeProcess()) {}

    finishProcess (outputs, numOutputs, outputOffset, mainLeft, mainRight);
}

bool EngineBus::beginProcess (int numSamples, KeyTaps* taps, int ownCode, int counter) noexcept
{
    const auto n = juce::jmin (numSamples, blockSize);
    pendingSamples = juce::jmax (0, n);

    if (n <= 0)
        return false;

    auto* left = mixBuffer.getWritePointer (0);
    auto* right = mixBuffer.getWritePointer (1);
    const auto isStereo = stereo.load();

    // Mono sends add into the left side only, so the right is made a copy here before the tap, the
    // chain and the Main feed read both sides.
    if (! isStereo)
        juce::FloatVectorOperations::copy (right, left, n);

    // Keeps the tap filled for 50 ms after the bus stops being a key source. At 48000 Hz that is
    // 2400 samples: with sub-blocks of 480, four more are tapped and the fifth brings the count to
    // 0.
    if (keySource.load())
        keyHold = (int) (sampleRate * 0.05);
    else if (keyHold > 0)
        keyHold -= n;

    if (keyHold > 0 && tapBuffer.getNumSamples() >= n)
    {
        juce::FloatVectorOperations::copy (tapBuffer.getWritePointer (0), left, n);
        juce::FloatVectorOperations::copy (tapBuffer.getWritePointer (1), right, n);
        // The stamp marks which sub-block the tap's contents belong to, and is left old when
        // nothing was copied.
        tapStamp = counter;
    }

    return chain.beginProcess (mixBuffer.getArrayOfWritePointers(), n, taps, ownCode);
}

void EngineBus::finishProcess (float* const* outputs, int numOutputs, int outputOffset, float* mainLeft, float* mainRight) noexcept
{
    const auto n = pendingSamples;
    // Cleared once taken, so a finishProcess without a new beginProcess does nothing.
    pendingSamples = 0;

    if (n <= 0)
        return;

    auto* left = mixBuffer.getWritePointer (0);
    auto* right = mixBuffer.getWritePointer (1);
    const auto isStereo = stereo.load();

    // Mute is just another ramp target, so muting and unmuting fade over 20 ms instead of
    // clicking.
    gainRamp.setTargetValue (mute.load() ? 0.0f : dbToGain (faderDb.load()));
    rampmix::apply (gainRamp, left, right, n);

    raiseMeter (peakLeft, rampmix::magnitude (left, n));
    raiseMeter (peakRight, rampmix::magnitude (right, n));

    if (group.load() && mainLeft != nullptr && mainRight != nullptr)
    {
        juce::FloatVectorOperations::add (mainLeft, left, n);
        juce::FloatVectorOperations::add (mainRight, right, n);
    }

    if (outputs == nullptr)
        return;

    // Adds rather than copies, since several strips can share an output; an output out of range or
    // null is skipped.
    auto addTo = [&] (int output, const float* samples)
    {
        if (output >= 0 && output < numOutputs && outputs[output] != nullptr)
            juce::FloatVectorOperations::add (outputs[output] + outputOffset, samples, n);
    };

    addTo (outLeft.load(), left);

    // A mono bus goes to its left output alone, though its group feed above fills both sides of
    // Main.
    if (isStereo)
        addTo (outRight.load(), right);
}

} // namespace tarvik
