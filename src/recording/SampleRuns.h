#pragma once

#include "recording/WavHeader.h"

#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace orvel
{

/** Encodes a run of samples as packed 24-bit PCM (as encodePcm24 does each
    one) and raises peak to the run's largest magnitude, NaN ignored. Writes
    exactly count * 3 bytes. The disk writer's thread calls it. */
inline void encodePcm24Run (const float* in, size_t count, std::uint8_t* out, float& peak) noexcept
{
    size_t i = 0;

#if defined(__SSE2__)
    // Four at a time: cvtps2dq rounds to nearest, ties to even (the default
    // rounding mode), after NaN became 0 and the value was clamped.
    const auto scale = _mm_set1_ps (8388608.0f);
    const auto low = _mm_set1_ps (-8388608.0f);
    const auto high = _mm_set1_ps (8388607.0f);
    const auto absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    auto peaks = _mm_set1_ps (peak);

    // Each group's last 4-byte store would reach one byte past the run, so
    // the last group is left to the exact loop below.
    for (; i + 5 <= count; i += 4)
    {
        const auto x = _mm_loadu_ps (in + i);
        peaks = _mm_max_ps (_mm_and_ps (x, absMask), peaks); // a NaN lane keeps the peak
        auto v = _mm_mul_ps (x, scale);
        v = _mm_and_ps (v, _mm_cmpord_ps (v, v));
        v = _mm_min_ps (_mm_max_ps (v, low), high);
        alignas (16) std::int32_t values[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (values), _mm_cvtps_epi32 (v));

        for (int k = 0; k < 4; ++k)
            std::memcpy (out + (i + (size_t) k) * 3, values + k, 4); // the top byte is overwritten next
    }

    alignas (16) float lanes[4];
    _mm_store_ps (lanes, peaks);
    peak = std::max ({ peak, lanes[0], lanes[1], lanes[2], lanes[3] });
#endif

    for (; i < count; ++i)
    {
        encodePcm24 (in[i], out + i * 3);
        peak = std::max (peak, std::abs (in[i]));
    }
}

} // namespace orvel
