/*
 * Turns dB levels into finite linear gains, picks strip colours and clamps values. The two gain
 * functions differ only in their silence tests and share one formula.
 */
#include "engine/mixer/EngineLevels.h"

#include "engine/chains/TargetId.h"

#include <cmath>

namespace tarvik
{

namespace
{
float gainFromDb (float dB) noexcept
{
    const auto gain = std::pow (10.0f, dB / 20.0f);
    // A huge level overflows float: 800 dB would be 10 to the power 40, so it gives silence.
    return std::isfinite (gain) ? gain : 0.0f;
}
} // namespace

float dbToGain (float dB) noexcept
{
    // The comparisons are written so that NaN fails them and gives silence.
    if (! (dB > engine::levelFloorDb) || ! (dB > engine::silentTrimDb) || ! std::isfinite (dB))
        return 0.0f;

    return gainFromDb (dB);
}

float trimToGain (float dB) noexcept
{
    if (! (dB > engine::silentTrimDb) || ! std::isfinite (dB))
        return 0.0f;

    return gainFromDb (dB);
}

juce::Colour channelPairColour (int index) noexcept
{
    static constexpr juce::uint32 colours[] = { 0xffd4b072, 0xff7fa8e8, 0xffa993e0,
                                                0xffe39a6e, 0xffe07a7a, 0xff86c79a };
    // Channels 12 and 13 both give 6 % 6 = 0, the first colour again; negative indexes count as 0.
    const auto entry = ((index < 0 ? 0 : index) / 2) % 6;
    return juce::Colour (colours[entry]);
}

float clampFinite (float value, float lo, float hi, float fallback) noexcept
{
    // NaN would pass through jlimit, since its comparisons all fail.
    if (std::isnan (value))
        return fallback;

    return juce::jlimit (lo, hi, value);
}

} // namespace tarvik
