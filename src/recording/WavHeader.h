#pragma once

#include "platform/RawFile.h"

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

/** One sample as 24-bit PCM, least significant byte first: NaN is 0, the
    value is clamped in floating point to the 24-bit range, then rounded to
    the nearest integer (ties to even). */
void encodePcm24 (float sample, std::uint8_t* out) noexcept;

/** count samples in the sample format given, packed one after the other;
    3 or 4 bytes each. */
void encodeSamples (const float* samples, size_t count, int sampleFormat, std::uint8_t* out) noexcept;

/** Bytes of one sample in a sample format: 4 for float, else 3. */
inline std::uint32_t bytesPerSampleOf (int sampleFormat) noexcept { return sampleFormat == sampleFormatFloat32 ? 4u : 3u; }

} // namespace orvel
