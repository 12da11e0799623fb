#pragma once

#include "platform/RawFile.h"

#include <cstdint>
#include <vector>

namespace orvel
{

/** Caps on what the reader believes of a header, so that a damaged file can
    never make it read or allocate without bound. */
constexpr std::uint64_t maxWavHeaderBytes = 1024 * 1024;
constexpr int maxWavChunks = 1024;

/** The parsed header of a RIFF or RF64 WAV file. A plain value. */
struct WavInfo
{
    bool ok = false;
    juce::String error;          ///< a short lower-case phrase when ok is false
    bool isRf64 = false;
    bool hasReserve = false;     ///< the first chunk is a 28-byte "JUNK" or "ds64"
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint64_t dataOffset = 0; ///< offset of the data chunk's body; 0 when none
    std::uint64_t dataSize = 0;   ///< the size the header declares
    std::uint64_t fileSize = 0;   ///< all bits set when it could not be read
    std::uint64_t timeReference = 0;
    juce::String description, originator;

    /** Bytes of one frame over all channels (0 for a broken format). */
    std::uint32_t frameBytes() const noexcept { return (std::uint32_t) (bitsPerSample / 8) * channels; }

    /** Audio bytes really present: the declared size when the file holds at
        least that much, else what the file holds; whole frames only. */
    std::uint64_t dataBytes() const noexcept;
};

/** Whether the header describes audio of the kind the recorder writes: one
    or two channels of 24-bit PCM or 32-bit PCM or float (plain or extensible
    format). Only such files are joined, copied or repaired, so that a
    crafted header can never size a buffer or a frame. */
bool isRecorderFormat (const WavInfo& info) noexcept;

/** The phrase that refuses a file of another format: "unsupported format in "
    + the file's name + " (B bits, C channels)". */
juce::String unsupportedFormatText (const juce::File& path, const WavInfo& info);

/** Reads the header of a WAV file; never throws, never reads more than
    maxWavHeaderBytes of header or walks more than maxWavChunks chunks. */
WavInfo parseWavFile (const juce::File& path);

/** The same, from an open file of the given length (the fuzz target reads
    from memory through this). */
WavInfo parseWavStream (tarvik::platform::RawFile& file, std::int64_t fileSize);

/** True when the bytes from offset to end are only chunks of the kinds that
    may follow the audio of a finished file (cue, LIST, iXML, ...), at most 64
    of them, the last ending exactly at end. True when offset equals end. */
bool hasOnlyKnownChunksAfter (const juce::File& path, std::uint64_t offset, std::uint64_t end);

/** Reads everything before the audio (the first dataOffset bytes of a file
    that parsed) into bytes; on failure error is "cannot read " + the file's
    name. */
bool readWavHeaderBytes (const juce::File& path, const WavInfo& info, std::vector<std::uint8_t>& bytes,
                         juce::String& error);

} // namespace orvel
