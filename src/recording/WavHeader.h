#pragma once

#include "platform/RawFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace orvel
{

/** Sample formats of a track file. */
enum TrackSampleFormat
{
    sampleFormatPcm24 = 0,
    sampleFormatFloat32 = 1
};

/** Where the audio of every track file made here begins. */
constexpr std::uint32_t trackHeaderLength = 4096;

/** What goes into the header of a new track file. The texts are UTF-8 bytes,
    cut to their fixed field widths of the broadcast chunk. */
struct TrackHeaderInfo
{
    int sampleRate = 48000;
    int sampleFormat = sampleFormatPcm24;
    std::string description, originator, originatorReference, originationDate, originationTime;
    std::uint64_t timeReference = 0;
};

/** The 4096-byte header of a new, empty mono track file: RIFF, a 28-byte
    reserve that becomes the ds64 chunk past 4 GiB, bext, fmt, a filler and the
    data chunk header (RIFF size 4088, data size 0). */
std::vector<std::uint8_t> writeWavHeader (const TrackHeaderInfo& info);

/** Brings the sizes of an open RIFF/RF64 file up to date for dataBytes bytes
    of audio after a header of headerLength bytes, and leaves the file
    positioned at its end. frameBytes is the block align (for the ds64 sample
    count). rewriteReserve says whether the 28-byte reserve at byte 12 may be
    rewritten; without it a file past 4 GiB is refused (false, nothing written).
    False when any seek or write failed. */
bool updateRf64Header (tarvik::platform::RawFile& file, std::uint64_t headerLength, std::uint64_t dataBytes,
                       std::uint32_t frameBytes, bool rewriteReserve);

/** A sample as the 24-bit integer it is stored as: NaN is 0, the value is
    clamped in floating point to the 24-bit range, then rounded to the
    nearest integer (ties to even). */
inline std::int32_t pcm24Value (float sample) noexcept
{
    // Clamp before converting: turning infinity or a huge value into an
    // integer first is undefined. Scaling by 2^23 is exact; adding and taking
    // away 1.5 * 2^52 rounds to the nearest integer, ties to even, without a
    // call into the maths library.
    constexpr double roundingShift = 6755399441055744.0;
    float v = sample * 8388608.0f;
    v = v != v ? 0.0f : std::min (8388607.0f, std::max (-8388608.0f, v));
    const double shifted = (double) v + roundingShift; // not folded away without -ffast-math
    return (std::int32_t) (shifted - roundingShift);
}

/** One sample as 24-bit PCM, least significant byte first. */
inline void encodePcm24 (float sample, std::uint8_t* out) noexcept
{
    const auto i = pcm24Value (sample);
    out[0] = (std::uint8_t) i;
    out[1] = (std::uint8_t) (i >> 8);
    out[2] = (std::uint8_t) (i >> 16);
}

/** count samples in the sample format given, packed one after the other;
    3 or 4 bytes each. */
void encodeSamples (const float* samples, size_t count, int sampleFormat, std::uint8_t* out) noexcept;

/** Bytes of one sample in a sample format: 4 for float, else 3. */
inline std::uint32_t bytesPerSampleOf (int sampleFormat) noexcept { return sampleFormat == sampleFormatFloat32 ? 4u : 3u; }

} // namespace orvel
