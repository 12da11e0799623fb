// The audio-thread half of EngineChannel: one strip for one sub-block.
// Nothing here allocates, locks (other than the chain's try-enter) or waits.
#include "engine/mixer/EngineChannel.h"

#include "engine/mixer/EngineLevels.h"
#include "engine/mixer/RampMix.h"

#include <cmath>

namespace tarvik
{

namespace
{
constexpr float quarterPi = 3.1415927f / 4.0f;

// Writes n samples into a delay line at position without reading: the line
// is kept filled even while no delay is asked for, so that switching
// compensation on never plays stale audio.
void writeLine (float* line, int position, const float* src, int n) noexcept
{
    // Splits the write where the line ends: 10 samples before the end, a run of 64 puts 10 there
    // and 54 at the start. It wraps once, so n must not exceed the line's length.
    const auto first = juce::jmin (n, engine::delayLineLength - position);
    juce::FloatVectorOperations::copy (line + position, src, first);

    if (first < n)
        juce::FloatVectorOperations::copy (line, src + first, n - first);
}

void clearLine (float* line, int position, int n) noexcept
{
    const auto first = juce::jmin (n, engine::delayLineLength - position);
    juce::FloatVectorOperations::clear (line + position, first);

    if (first < n)
        juce::FloatVectorOperations::clear (line, n - first);
}

// Writes each sample and replaces it by the one written delay samples
// earlier, sample by sample, in place.
void delayThroughLine (float* line, int position, int delay, float* samples, int n) noexcept
{
    auto write = position;
    auto read = position - delay;

    if (read < 0)
        read += engine::delayLineLength;

    for (int i = 0; i < n; ++i)
    {
        // Writing before reading, one sample at a time, lets a delay shorter than n work: with a
        // delay of 3, sample 3 reads back sample 0 of this same run. It also saves the input
        // before the next line overwrites it.
        line[write] = samples[i];
        samples[i] = line[read];

        if (++write == engine::delayLineLength)
            write = 0;

        if (++read == engine::delayLineLength)
            read = 0;
    }
}
} // namespace

void EngineChannel::runLatencyLine (bool twoSided, int n) noexcept
{
    const auto delay = juce::jlimit (0, engine::maxCompensation, delaySamples.load());
    auto* left = workBuffer.getWritePointer (0);
    auto* right = workBuffer.getWritePointer (1);

    if (delay == 0)
        writeLine (delayLeft.data(), delayWritePosition, left, n);
    else
        delayThroughLine (delayLeft.data(), delayWritePosition, delay, left, n);

    if (twoSided)
    {
        if (delay == 0)
            writeLine (delayRight.data(), delayWritePosition, right, n);
        else
            delayThroughLine (delayRight.data(), delayWritePosition, delay, right, n);

        // Sound may have entered the right line, so the count of zeros starts again.
        rightLineZeros = 0;
    }
    else if (rightLineZeros < engine::delayLineLength)
    {
        // A one-sided channel writes zeros into its right line; once the
        // whole line holds zeros there is nothing left to write.
        clearLine (delayRight.data(), delayWritePosition, n);
        // The count can stand for the whole line because the zeros are written one run after
        // another from a position that moves on by n each time.
        rightLineZeros += n;
    }

    // Both lines share this position, so it moves on even when the right line was left untouched.
    delayWritePosition = (delayWritePosition + n) % engine::delayLineLength;
}

void EngineChannel::process (const float* left, const float* right, int numSamples, const MixContext& context) noexcept
{
    if (beginProcess (left, right, numSamples, context))
        while (chain.resumeProcess()) {}

    finishProcess (context);
}

bool EngineChannel::beginProcess (const float* left, const float* right, int numSamples, const MixContext& context) noexcept
{
    const auto n = juce::jmin (blockSize, numSamples);
    // Stored even when it is 0, so that finishProcess then returns early instead of reusing an
    // older length.
    pendingSamples = juce::jmax (0, n);

    if (n <= 0)
        return false;

    const auto isStereo = stereo.load();
    const auto width = outWidth.load();
    // Width 2 forces a stereo output, 0 follows the input, and any other value gives a mono
    // output.
    const auto outStereo = width == 2 || (width == 0 && isStereo);
    const auto twoSided = isStereo || outStereo;
    auto* workLeft = workBuffer.getWritePointer (0);
    auto* workRight = workBuffer.getWritePointer (1);

    if (left != nullptr)
        juce::FloatVectorOperations::copy (workLeft, left, n);
    else
        juce::FloatVectorOperations::clear (workLeft, n);

    if (isStereo)
    {
        if (right != nullptr)
            juce::FloatVectorOperations::copy (workRight, right, n);
        else
            juce::FloatVectorOperations::clear (workRight, n);
    }
    else if (twoSided)
    {
        // A mono input with a stereo output carries the same signal on both sides, so the chain
        // and the later stages find a filled right side.
        juce::FloatVectorOperations::copy (workRight, workLeft, n);
    }

    trimRamp.setTargetValue (trimToGain (trimDb.load()));

    if (twoSided)
        rampmix::apply (trimRamp, workLeft, workRight, n);
    else
        rampmix::apply (trimRamp, workLeft, n);

    // Remembered for finishProcess, which must treat the buffer as it was filled here even if the
    // message thread changes stereo or outWidth in between.
    pendingStereo = twoSided;
    pendingOutStereo = outStereo;
    return chain.beginProcess (workBuffer.getArrayOfWritePointers(), n, context.taps, index + 1);
}

void EngineChannel::finishProcess (const MixContext& context) noexcept
{
    const auto n = pendingSamples;
    pendingSamples = 0;

    if (n <= 0)
        return;

    const auto twoSided = pendingStereo;
    const auto outStereo = pendingOutStereo;
    auto* workLeft = workBuffer.getWritePointer (0);
    auto* workRight = workBuffer.getWritePointer (1);
    // The delay comes after the chain and before the meters and feeds, so Main, the sends and the
    // direct output all get the same delayed signal.
    runLatencyLine (twoSided, n);

    // From here on a one-sided channel's right side is its left side.
    const float* sideRight = twoSided ? workRight : workLeft;
    const auto levelLeft = rampmix::magnitude (workLeft, n);
    const auto levelRight = twoSided ? rampmix::magnitude (workRight, n) : levelLeft;
    raiseMeter (peakLeft, levelLeft);
    raiseMeter (peakRight, levelRight);
    raiseMeter (peak, juce::jmax (levelLeft, levelRight));

    const auto faderGain = mute.load() ? 0.0f : faderGainCache.of (faderDb.load());
    const auto p = clampFinite (pan.load(), -1.0f, 1.0f, 0.0f);
    float leftGain, rightGain;

    if (twoSided)
    {
        // A two-sided signal is balanced: the side panned away from is lowered and the other stays
        // at 1. A pan of 0.5 gives left 0.5 and right 1.
        leftGain = p > 0.0f ? 1.0f - p : 1.0f;
        rightGain = p < 0.0f ? p + 1.0f : 1.0f;
    }
    else
    {
        // A one-sided signal is panned with constant power: -1..1 becomes an angle of 0 to a
        // quarter turn, so the squares of the two gains add up to 1. The centre gives about 0.707
        // on each side.
        const auto angle = (p + 1.0f) * quarterPi;
        leftGain = std::cos (angle);
        rightGain = std::sin (angle);
    }

    // Zero stands unless feedMain finds that the channel really feeds, so a soloed-out channel
    // does not count as sounding.
    mainLevel.store (0.0f, std::memory_order_relaxed);

    if (context.mainLeft != nullptr && context.mainRight != nullptr)
    {
        float f = 1.0f;

        if (context.focusOn)
        {
            const auto role = effectiveRole.load (std::memory_order_relaxed);

            // Voices and others dip under the lead; instruments dip under both lead and voices, so
            // two gains of 0.5 give 0.25. Every other role keeps 1.
            if (role == roleVoice || role == roleOther)
                f = context.leadDipGain;
            else if (role == roleInstrument)
                f = context.leadDipGain * context.voiceDipGain;
        }

        // Shown as a positive number of dB: a gain of 0.5 gives about 6. The lower bound keeps the
        // logarithm finite and ends the display at 120 dB.
        focusDipDb.store (f >= 0.9999f ? 0.0f : -20.0f * std::log10 (juce::jmax (f, 0.000001f)), std::memory_order_relaxed);
        // The fader gain is passed without the dip as well, so the level reported to vocal focus
        // does not fall because of the channel's own dip.
        feedMain (sideRight, faderGain * f, leftGain, rightGain, juce::jmax (levelLeft, levelRight), faderGain, n, context);
    }

    feedSends (sideRight, twoSided, faderGain, leftGain, rightGain, n, context);
    feedDirectOut (sideRight, twoSided, outStereo, faderGain, n, context);
}

void EngineChannel::feedMain (const float* right, float focusedGain, float leftGain, float rightGain, float level,
                              float faderGain, int n, const MixContext& context) noexcept
{
    auto* destLeft = context.mainLeft;
    auto* destRight = context.mainRight;
    const auto groupBus = group.load();

    if (groupBus >= 0 && groupBus < engine::numBuses)
    {
        const auto& entry = context.buses[groupBus];

        // The group bus takes the place of Main here, and brings the signal to Main itself in
        // EngineBus::finishProcess. If it is not in use, not a group or not stereo, the channel
        // feeds Main directly.
        if (entry.inUse && entry.group && entry.stereo)
        {
            destLeft = entry.left;
            destRight = entry.right;
        }
    }

    // Turning the feed off only sets the targets to 0, so the mix below still runs and fades the
    // channel out.
    const auto feeds = toMain.load() && ! context.soloedOut;
    const auto gain = feeds ? focusedGain : 0.0f;
    mainLeftRamp.setTargetValue (gain * leftGain);
    mainRightRamp.setTargetValue (gain * rightGain);
    rampmix::addSplit (mainLeftRamp, destLeft, mainRightRamp, destRight, workBuffer.getReadPointer (0), right, n);

    if (feeds)
        mainLevel.store (level * faderGain, std::memory_order_relaxed);
}

void EngineChannel::feedSends (const float* workRight, bool twoSided, float faderGain, float leftGain, float rightGain,
                               int n, const MixContext& context) noexcept
{
    const auto muted = mute.load();
    const auto* workLeft = workBuffer.getReadPointer (0);

    for (int j = 0; j < engine::numBuses; ++j)
    {
        auto& rampA = sendRamps[2 * j];
        auto& rampB = sendRamps[2 * j + 1];
        const auto& entry = context.buses[j];

        if (! entry.inUse)
        {
            // Dropped to zero at once, so a bus that comes into use again has its send faded in
            // from silence.
            rampA.setCurrentAndTargetValue (0.0f);
            rampB.setCurrentAndTargetValue (0.0f);
            continue;
        }

        // Mute is tested here because a pre-fader send never sees faderGain, where mute is
        // otherwise applied.
        auto s = muted ? 0.0f : sendGainCache[j].of (sends[j].load (std::memory_order_relaxed));

        if (! entry.preFader)
            s *= faderGain;

        if (entry.stereo)
        {
            rampA.setTargetValue (s * leftGain);
            rampB.setTargetValue (s * rightGain);
        }
        else if (twoSided)
        {
            // Both sides go into one mono bus at half gain, so equal left and right signals come
            // out at the send level and not at twice it.
            rampA.setTargetValue (s * 0.5f);
            rampB.setTargetValue (s * 0.5f);
        }
        else
        {
            rampA.setTargetValue (s);
            rampB.setTargetValue (0.0f);
        }

        // A send resting at zero adds nothing and is skipped; one still fading out must be mixed
        // until its ramp ends.
        if (! rampA.isSmoothing() && ! rampB.isSmoothing()
            && rampA.getTargetValue() <= 0.0f && rampB.getTargetValue() <= 0.0f)
            continue;

        if (entry.stereo)
        {
            rampmix::addSplit (rampA, entry.left, rampB, entry.right, workLeft, workRight, n);
        }
        else if (twoSided)
        {
            rampmix::add (rampA, entry.left, workLeft, n);
            rampmix::add (rampB, entry.left, workRight, n);
        }
        else
        {
            rampmix::add (rampA, entry.left, workLeft, n);
            // The second ramp has no signal here but must still move on, or a ramp left running by
            // an earlier layout would never come to rest and the skip above would never apply.
            rampB.skip (n);
        }
    }
}

void EngineChannel::feedDirectOut (const float* workRight, bool twoSided, bool outStereo, float faderGain, int n,
                                   const MixContext& context) noexcept
{
    auto o = directOut.load();

    if (outStereo && o >= 0)
        o &= ~1;

    if (o < 0 || o >= context.numOutputs || context.outputs == nullptr)
    {
        directRamp.setCurrentAndTargetValue (0.0f);
        return;
    }

    // A pre-fader direct output runs at full gain but still obeys mute. Neither pan nor the
    // vocal-focus dip reaches it.
    directRamp.setTargetValue (directOutPre.load() ? (mute.load() ? 0.0f : 1.0f) : faderGain);
    const auto* workLeft = workBuffer.getReadPointer (0);

    if (outStereo)
    {
        // With an odd number of outputs the last one has no partner, and the left side alone is
        // sent.
        if (o + 1 < context.numOutputs)
            rampmix::addPair (directRamp, context.outputs[o], workLeft, context.outputs[o + 1], workRight, n);
        else
            rampmix::add (directRamp, context.outputs[o], workLeft, n);
    }
    else if (twoSided)
    {
        rampmix::addSum (directRamp, context.outputs[o], workLeft, workRight, n);
    }
    else
    {
        rampmix::add (directRamp, context.outputs[o], workLeft, n);
    }
}

} // namespace tarvik
