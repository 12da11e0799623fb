#pragma once

#include <algorithm>
#include <cmath>

namespace tarvik
{

/** A linear gain ramp of 20 ms: a new target starts a straight ramp over
    floor(rate x 0.02) samples; the same target again changes nothing.

    Sample by sample it gives what a per-sample smoother gives: with the
    current value c, the step d and r samples left, sample k of the next
    ones (k from 0) takes c + d x (k + 1) while k + 1 < r, the last sample of
    the ramp takes the target exactly, and every sample after it the target.
    The mixing loops read that as one run (`getRunGain`, `getStep`,
    `getMovingSamples`) and move the ramp on with skip(), so a moving gain
    costs a multiply-add per sample like a resting one.

    Owned by a channel or bus; reset on the message thread before the device
    runs, everything else on the audio thread. Nothing here allocates. */
class GainRamp
{
public:
    /** Sets the ramp length to floor(seconds x rate) samples and the ramp at
        rest on its target. */
    void reset (double sampleRate, double seconds) noexcept
    {
        rampLength = sampleRate > 0.0 && seconds > 0.0 ? (int) std::floor (seconds * sampleRate) : 0;
        setCurrentAndTargetValue (target);
    }

    /** Puts the ramp at rest on value at once. */
    void setCurrentAndTargetValue (float value) noexcept
    {
        target = current = value;
        step = 0.0f;
        remaining = 0;
    }

    /** Starts a ramp from the current value towards value; the same target
        again changes nothing, and with no ramp length it jumps. */
    void setTargetValue (float value) noexcept
    {
        if (value == target)
            return;

        if (rampLength <= 0)
        {
            setCurrentAndTargetValue (value);
            return;
        }

        target = value;
        remaining = rampLength;
        step = (target - current) / (float) remaining;
    }

    bool isSmoothing() const noexcept { return remaining > 0; }
    float getTargetValue() const noexcept { return target; }
    float getCurrentValue() const noexcept { return current + step; }

    /** How many of the next n samples take a moving gain: sample i of them
        (i from 0) takes getRunGain() + getStep() x i; the rest take the
        target. 0 at rest. */
    int getMovingSamples (int n) const noexcept { return std::max (0, std::min (n, remaining - 1)); }
    float getRunGain() const noexcept { return current + step; }
    float getStep() const noexcept { return step; }

    /** The gain of the next sample, moving the ramp on by one. */
    float getNextValue() noexcept
    {
        skip (1);
        return current;
    }

    /** Moves the ramp on by n samples (n >= 0) and returns the current value. */
    float skip (int n) noexcept
    {
        if (n >= remaining)
        {
            setCurrentAndTargetValue (target);
            return current;
        }

        current += step * (float) n;
        remaining -= n;
        return current;
    }

private:
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int remaining = 0, rampLength = 0;
};

} // namespace tarvik
