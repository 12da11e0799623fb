#include "recording/SampleRuns.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
 #define ORVEL_X86_RUNS 1
 #include <immintrin.h>
#endif

namespace orvel::pcm24
{
namespace
{
    /** The exact per-sample rule for what a vector step leaves over. */
    void encodeTail (const float* in, size_t from, size_t count, std::uint8_t* out, float& peak) noexcept
    {
        for (size_t i = from; i < count; ++i)
        {
            encodePcm24 (in[i], out + i * 3);
            peak = std::max (peak, std::abs (in[i])); // a NaN leaves the peak as it was
        }
    }
} // namespace

void encodeRunPortable (const float* in, size_t count, std::uint8_t* out, float& peak) noexcept
{
    encodeTail (in, 0, count, out, peak);
}

#if ORVEL_X86_RUNS

void encodeRunSse2 (const float* in, size_t count, std::uint8_t* out, float& peak) noexcept
{
    size_t i = 0;

    // Four at a time: cvtps2dq rounds to nearest, ties to even (the default
    // rounding mode), after NaN became 0 and the value was clamped.
    const auto scale = _mm_set1_ps (8388608.0f);
    const auto low = _mm_set1_ps (-8388608.0f);
    const auto high = _mm_set1_ps (8388607.0f);
    const auto absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    auto peaks = _mm_set1_ps (peak);

    // Each group's last 4-byte store would reach one byte past the run, so
    // the last group is left to the exact loop.
    for (; i + 5 <= count; i += 4)
    {
        if ((i & 15) == 0)
            _mm_prefetch (reinterpret_cast<const char*> (in + i + 256), _MM_HINT_T0); // as the wide path does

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
    encodeTail (in, i, count, out, peak);
}

bool hasWidePath() noexcept
{
    static const bool avx2 = __builtin_cpu_supports ("avx2");
    return avx2;
}

namespace
{
    struct Wide
    {
        __m256 scale, low, high, absMask;
        __m256i pack, join;
    };

    /** Eight samples: peaks raised, 24 bytes stored exactly. */
    __attribute__ ((target ("avx2"))) inline void encode8 (const Wide& k, const float* from, std::uint8_t* to, __m256& peaks) noexcept
    {
        const auto x = _mm256_loadu_ps (from);
        peaks = _mm256_max_ps (_mm256_and_ps (x, k.absMask), peaks); // a NaN lane keeps the peak
        auto v = _mm256_mul_ps (x, k.scale);
        v = _mm256_and_ps (v, _mm256_cmp_ps (v, v, _CMP_ORD_Q));
        v = _mm256_min_ps (_mm256_max_ps (v, k.low), k.high);
        auto q = _mm256_shuffle_epi8 (_mm256_cvtps_epi32 (v), k.pack);
        q = _mm256_permutevar8x32_epi32 (q, k.join);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (to), _mm256_castsi256_si128 (q));
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (to + 16), _mm256_extracti128_si256 (q, 1));
    }
} // namespace

__attribute__ ((target ("avx2"))) void encodeRunWide (const float* in, size_t count, std::uint8_t* out, float& peak) noexcept
{
    Wide k;
    k.scale = _mm256_set1_ps (8388608.0f);
    k.low = _mm256_set1_ps (-8388608.0f);
    k.high = _mm256_set1_ps (8388607.0f);
    k.absMask = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));

    // Within each 128-bit lane: the low three bytes of its four values
    // packed into its first 12 bytes; then the two lanes' 12 bytes joined
    // into the first 24 bytes, which are stored exactly (16 + 8).
    k.pack = _mm256_setr_epi8 (0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
                               0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    k.join = _mm256_setr_epi32 (0, 1, 2, 4, 5, 6, 3, 7);

    auto peaksA = _mm256_set1_ps (peak);
    auto peaksB = peaksA;

    size_t i = 0;

    // Two independent steps per turn keep both vector units busy.
    for (; i + 16 <= count; i += 16)
    {
        // One cache line a kilobyte ahead per line used: a track's run in
        // the ring is long, but 130 of them take turns, which the hardware
        // prefetcher alone follows poorly. (A prefetch never faults.)
        _mm_prefetch (reinterpret_cast<const char*> (in + i + 256), _MM_HINT_T0);
        encode8 (k, in + i, out + i * 3, peaksA);
        encode8 (k, in + i + 8, out + i * 3 + 24, peaksB);
    }

    for (; i + 8 <= count; i += 8)
        encode8 (k, in + i, out + i * 3, peaksA);

    const auto both = _mm256_max_ps (peaksA, peaksB);
    const auto half = _mm_max_ps (_mm256_castps256_ps128 (both), _mm256_extractf128_ps (both, 1));
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, half);
    peak = std::max ({ peak, lanes[0], lanes[1], lanes[2], lanes[3] });
    encodeTail (in, i, count, out, peak);
}

#else

void encodeRunSse2 (const float* in, size_t count, std::uint8_t* out, float& peak) noexcept
{
    encodeRunPortable (in, count, out, peak);
}

bool hasWidePath() noexcept { return false; }

void encodeRunWide (const float* in, size_t count, std::uint8_t* out, float& peak) noexcept
{
    encodeRunPortable (in, count, out, peak);
}

#endif

} // namespace orvel::pcm24

namespace orvel
{

void encodePcm24Run (const float* in, size_t count, std::uint8_t* out, float& peak) noexcept
{
    if (pcm24::hasWidePath())
        pcm24::encodeRunWide (in, count, out, peak);
    else
        pcm24::encodeRunSse2 (in, count, out, peak);
}

} // namespace orvel
