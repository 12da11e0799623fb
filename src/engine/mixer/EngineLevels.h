#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>

namespace tarvik
{

/** Gain of a fader, send, bus or key level: 0 at or below -59.95 dB, at or
    below -100 dB and for any non-finite value (NaN, +inf); otherwise 10 to
    the power dB/20. A result that would not be finite is 0 as well, so no
    infinite gain ever reaches an output. Any thread. */
float dbToGain (float dB) noexcept;

/** Gain of an input trim: like dbToGain but without the -59.95 dB floor;
    silent only at or below -100 dB (and for non-finite values). */
float trimToGain (float dB) noexcept;

/** The default strip colour of a channel: the two channels of a pair share a
    colour and the six colours repeat every twelve channels. */
juce::Colour channelPairColour (int index) noexcept;

/** Clamps a level coming from the message thread into lo..hi; NaN gives
    the fallback, so nothing non-finite reaches cos, sin or a dip gain. */
float clampFinite (float value, float lo, float hi, float fallback) noexcept;

/** Raises an audio-thread meter to peak when peak is larger; the views read
    it and reset it to 0. Lock-free, never lowers the stored value. */
inline void raiseMeter (std::atomic<float>& meter, float peak) noexcept
{
    auto current = meter.load (std::memory_order_relaxed);

    while (peak > current && ! meter.compare_exchange_weak (current, peak))
    {
    }
}

} // namespace tarvik
