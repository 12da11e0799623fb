#pragma once

#include "engine/mixer/GainRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarvik::rampmix
{

// Mixing helpers of the block processor, audio thread only. Every sample
// takes its ramp's own gain: while a ramp moves, its moving samples go
// through one vectorised loop with gain = start + step x i, and the samples
// after it lands (or every sample of a ramp at rest) through one vector
// operation with the target (nothing at all when the target is 0).

/** dest[i] *= gain + step x i, for i below n. */
void multiplyRamp (float* dest, int n, float gain, float step) noexcept;

/** dest[i] += src[i] x (gain + step x i), for i below n; dest is not src. */
void addRamp (float* dest, const float* src, int n, float gain, float step) noexcept;

/** Runs ramp over n samples: moving (count, start gain, step) for the
    samples it moves, from the first, and resting (offset, count, target)
    for the rest; the ramp ends n samples on. */
template <typename Moving, typename Resting>
inline void overRamp (GainRamp& ramp, int n, Moving&& moving, Resting&& resting) noexcept
{
    const auto m = ramp.getMovingSamples (n);

    if (m > 0)
        moving (m, ramp.getRunGain(), ramp.getStep());

    ramp.skip (n);

    if (m < n)
        resting (m, n - m, ramp.getTargetValue());
}

/** dest *= ramp. */
inline void apply (GainRamp& ramp, float* dest, int n) noexcept
{
    overRamp (ramp, n,
              [&] (int m, float gain, float step) { multiplyRamp (dest, m, gain, step); },
              [&] (int from, int count, float gain)
              {
                  if (gain != 1.0f)
                      juce::FloatVectorOperations::multiply (dest + from, gain, count);
              });
}

/** a *= ramp and b *= ramp with the same gain per sample. */
inline void apply (GainRamp& ramp, float* a, float* b, int n) noexcept
{
    overRamp (ramp, n,
              [&] (int m, float gain, float step)
              {
                  multiplyRamp (a, m, gain, step);
                  multiplyRamp (b, m, gain, step);
              },
              [&] (int from, int count, float gain)
              {
                  if (gain != 1.0f)
                  {
                      juce::FloatVectorOperations::multiply (a + from, gain, count);
                      juce::FloatVectorOperations::multiply (b + from, gain, count);
                  }
              });
}

/** dest += src x ramp. */
inline void add (GainRamp& ramp, float* dest, const float* src, int n) noexcept
{
    overRamp (ramp, n,
              [&] (int m, float gain, float step) { addRamp (dest, src, m, gain, step); },
              [&] (int from, int count, float gain)
              {
                  if (gain != 0.0f)
                      juce::FloatVectorOperations::addWithMultiply (dest + from, src + from, gain, count);
              });
}

/** destA += srcA x rampA and destB += srcB x rampB (srcB may be srcA):
    a stereo feed. At rest both sides go in one pass over the samples. */
inline void addSplit (GainRamp& rampA, float* destA, GainRamp& rampB, float* destB,
                      const float* srcA, const float* srcB, int n) noexcept
{
    const auto gainA = rampA.getTargetValue();
    const auto gainB = rampB.getTargetValue();

    if (rampA.isSmoothing() || rampB.isSmoothing() || gainA == 0.0f || gainB == 0.0f || destA == destB)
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
    overRamp (ramp, n,
              [&] (int m, float gain, float step)
              {
                  addRamp (destA, srcA, m, gain, step);
                  addRamp (destB, srcB, m, gain, step);
              },
              [&] (int from, int count, float gain)
              {
                  if (gain != 0.0f)
                  {
                      juce::FloatVectorOperations::addWithMultiply (destA + from, srcA + from, gain, count);
                      juce::FloatVectorOperations::addWithMultiply (destB + from, srcB + from, gain, count);
                  }
              });
}

/** dest += (a + b) x 0.5 x ramp. */
inline void addSum (GainRamp& ramp, float* dest, const float* a, const float* b, int n) noexcept
{
    overRamp (ramp, n,
              [&] (int m, float gain, float step)
              {
                  addRamp (dest, a, m, gain * 0.5f, step * 0.5f);
                  addRamp (dest, b, m, gain * 0.5f, step * 0.5f);
              },
              [&] (int from, int count, float gain)
              {
                  if (gain != 0.0f)
                  {
                      juce::FloatVectorOperations::addWithMultiply (dest + from, a + from, gain * 0.5f, count);
                      juce::FloatVectorOperations::addWithMultiply (dest + from, b + from, gain * 0.5f, count);
                  }
              });
}

/** The largest magnitude of n samples. */
inline float magnitude (const float* samples, int n) noexcept
{
    const auto range = juce::FloatVectorOperations::findMinAndMax (samples, n);
    return juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));
}

} // namespace tarvik::rampmix
