#pragma once

#include "engine/EngineChannel.h"

namespace tarvik::rampmix
{

// Mixing helpers of the block processor, audio thread only. While a ramp
// moves, every sample takes its own gain; a ramp at rest is one vector
// operation with its target (and nothing at all when the target is 0).

/** dest *= ramp, sample by sample. */
inline void apply (GainRamp& ramp, float* dest, int n) noexcept
{
    if (! ramp.isSmoothing())
    {
        const auto gain = ramp.getTargetValue();

        if (gain != 1.0f)
            juce::FloatVectorOperations::multiply (dest, gain, n);

        return;
    }

    for (int i = 0; i < n; ++i)
        dest[i] *= ramp.getNextValue();
}

/** a *= ramp and b *= ramp with the same gain per sample. */
inline void apply (GainRamp& ramp, float* a, float* b, int n) noexcept
{
    if (! ramp.isSmoothing())
    {
        const auto gain = ramp.getTargetValue();

        if (gain != 1.0f)
        {
            juce::FloatVectorOperations::multiply (a, gain, n);
            juce::FloatVectorOperations::multiply (b, gain, n);
        }

        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const auto gain = ramp.getNextValue();
        a[i] *= gain;
        b[i] *= gain;
    }
}

/** dest += src x ramp. */
inline void add (GainRamp& ramp, float* dest, const float* src, int n) noexcept
{
    if (! ramp.isSmoothing())
    {
        const auto gain = ramp.getTargetValue();

        if (gain != 0.0f)
            juce::FloatVectorOperations::addWithMultiply (dest, src, gain, n);

        return;
    }

    for (int i = 0; i < n; ++i)
        dest[i] += src[i] * ramp.getNextValue();
}

/** destA += srcA x rampA and destB += srcB x rampB (srcB may be srcA):
    a stereo feed. At rest both sides go in one pass over the samples. */
inline void addSplit (GainRamp& rampA, float* destA, GainRamp& rampB, float* destB,
                      const float* srcA, const float* srcB, int n) noexcept
{
    if (rampA.isSmoothing() || rampB.isSmoothing())
    {
        add (rampA, destA, srcA, n);
        add (rampB, destB, srcB, n);
        return;
    }

    const auto gainA = rampA.getTargetValue();
    const auto gainB = rampB.getTargetValue();

    if (gainA == 0.0f || gainB == 0.0f || destA == destB)
    {
        add (rampA, destA, srcA, n);
        add (rampB, destB, srcB, n);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        destA[i] += srcA[i] * gainA;
        destB[i] += srcB[i] * gainB;
    }
}

/** destA += srcA x ramp and destB += srcB x ramp, one gain per sample. */
inline void addPair (GainRamp& ramp, float* destA, const float* srcA, float* destB, const float* srcB, int n) noexcept
{
    if (! ramp.isSmoothing())
    {
        const auto gain = ramp.getTargetValue();

        if (gain != 0.0f)
        {
            juce::FloatVectorOperations::addWithMultiply (destA, srcA, gain, n);
            juce::FloatVectorOperations::addWithMultiply (destB, srcB, gain, n);
        }

        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const auto gain = ramp.getNextValue();
        destA[i] += srcA[i] * gain;
        destB[i] += srcB[i] * gain;
    }
}

/** dest += (a + b) x 0.5 x ramp. */
inline void addSum (GainRamp& ramp, float* dest, const float* a, const float* b, int n) noexcept
{
    if (! ramp.isSmoothing())
    {
        const auto gain = ramp.getTargetValue() * 0.5f;

        if (gain != 0.0f)
        {
            juce::FloatVectorOperations::addWithMultiply (dest, a, gain, n);
            juce::FloatVectorOperations::addWithMultiply (dest, b, gain, n);
        }

        return;
    }

    for (int i = 0; i < n; ++i)
        dest[i] += (a[i] + b[i]) * 0.5f * ramp.getNextValue();
}

/** The largest magnitude of n samples. */
inline float magnitude (const float* samples, int n) noexcept
{
    const auto range = juce::FloatVectorOperations::findMinAndMax (samples, n);
    return juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));
}

} // namespace tarvik::rampmix
