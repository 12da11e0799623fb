#pragma once

#include "recording/WavHeader.h"

#include <cstddef>
#include <cstdint>

namespace orvel
{

/** Encodes a run of samples as packed 24-bit PCM (as encodePcm24 does each
    one) and raises peak to the run's largest magnitude, NaN ignored. Writes
    exactly count * 3 bytes. Vectorised: the widest path this processor has
    (AVX2 where present, else SSE2) is chosen once, at the first call. The
    disk writer's thread calls it; never from the audio thread (the first
    call asks the processor what it can do). */
void encodePcm24Run (const float* in, size_t count, std::uint8_t* out, float& peak) noexcept;

namespace pcm24
{
    /** The paths encodePcm24Run chooses from, each giving the same bytes and
        peak; for tests and benchmarks. */
    void encodeRunPortable (const float* in, size_t count, std::uint8_t* out, float& peak) noexcept;

    /** The SSE2 path (the portable one on other processors). */
    void encodeRunSse2 (const float* in, size_t count, std::uint8_t* out, float& peak) noexcept;

    /** Whether this processor and build have the wide (AVX2) path. */
    bool hasWidePath() noexcept;

    /** The AVX2 path; call only when hasWidePath() is true. */
    void encodeRunWide (const float* in, size_t count, std::uint8_t* out, float& peak) noexcept;
} // namespace pcm24

} // namespace orvel
