/*
 * Builds the header of a mono WAV file, keeps its sizes current as the audio grows, and converts
 * float samples to the stored format. The header starts out declaring no audio and reserves a
 * 36-byte chunk near its start. Later updates patch the sizes in place and turn that reserve into
 * a ds64 chunk once the file outgrows 32-bit sizes, so the audio never has to move.
 */
#include "recording/WavHeader.h"

#include "recording/LittleEndian.h"

#include <cmath>

namespace orvel
{
namespace
{
    constexpr std::uint64_t fourGiB = 0x100000000ull;

    // Writes exactly width bytes: longer text is cut by bytes, shorter text is filled with zeros.
    // A text that fills the field has no terminating zero.
    void appendFixedText (std::vector<std::uint8_t>& out, const std::string& text, size_t width)
    {
        const auto n = std::min (text.size(), width);
        out.insert (out.end(), text.begin(), text.begin() + (std::ptrdiff_t) n);
        out.insert (out.end(), width - n, 0);
    }

    bool writeAt (tarvik::platform::RawFile& file, std::uint64_t position, const std::uint8_t* bytes, size_t length)
    {
        return file.seek (position) && file.write (bytes, length) == length;
    }
} // namespace

std::vector<std::uint8_t> writeWavHeader (const TrackHeaderInfo& info)
{
    const bool isFloat = info.sampleFormat == sampleFormatFloat32;
    const auto bytesPerSample = bytesPerSampleOf (info.sampleFormat);
    const auto rate = (std::uint32_t) std::max (0, info.sampleRate);

    std::vector<std::uint8_t> h;
    h.reserve (trackHeaderLength);

    le::append (h, "RIFF");
    le::append32 (h, 0);
    le::append (h, "WAVE");

    le::append (h, "JUNK");
    le::append32 (h, 28);
    h.insert (h.end(), 28, 0);

    le::append (h, "bext");
    // The fields below must add up to this size: 338 bytes of text, 8 of time reference, 2 of
    // version and 254 zeros make 602.
    le::append32 (h, 602);
    appendFixedText (h, info.description, 256);
    appendFixedText (h, info.originator, 32);
    appendFixedText (h, info.originatorReference, 32);
    appendFixedText (h, info.originationDate, 10);
    appendFixedText (h, info.originationTime, 8);
    le::append32 (h, (std::uint32_t) info.timeReference);
    le::append32 (h, (std::uint32_t) (info.timeReference >> 32));
    le::append16 (h, 1);
    h.insert (h.end(), 254, 0);

    le::append (h, "fmt ");
    le::append32 (h, isFloat ? 18u : 16u);
    le::append16 (h, isFloat ? 3 : 1);
    le::append16 (h, 1);
    le::append32 (h, rate);
    le::append32 (h, rate * bytesPerSample);
    le::append16 (h, (std::uint16_t) bytesPerSample);
    le::append16 (h, (std::uint16_t) (bytesPerSample * 8));

    if (isFloat)
        le::append16 (h, 0);

    // The filler makes the audio start at the next multiple of 4096, counting
    // its own chunk header and that of the data chunk.
    const auto filler = (std::uint32_t) ((4096 - (h.size() + 16) % 4096) % 4096);
    le::append (h, "JUNK");
    le::append32 (h, filler);
    h.insert (h.end(), filler, 0);

    le::append (h, "data");
    le::append32 (h, 0);

    le::put32 (h.data() + 4, (std::uint32_t) (h.size() - 8));
    return h;
}

bool updateRf64Header (tarvik::platform::RawFile& file, std::uint64_t headerLength, std::uint64_t dataBytes,
                       std::uint32_t frameBytes, bool rewriteReserve)
{
    if (headerLength < 12)
        return false;

    // Chunks are padded to even length. The pad byte counts in the RIFF size but not in the data
    // size: 3 data bytes after a 4096-byte header give 4092 and 3.
    const std::uint64_t pad = dataBytes & 1;
    const std::uint64_t riffSize = headerLength + dataBytes + pad - 8;
    const bool fits = riffSize < fourGiB;

    // Without a reserve to overwrite there is no place for 64-bit sizes, so this gives up before
    // touching the file.
    if (! fits && ! rewriteReserve)
        return false;

    bool ok = true;

    std::uint8_t riff[8];
    std::memcpy (riff, fits ? "RIFF" : "RF64", 4);
    le::put32 (riff + 4, fits ? (std::uint32_t) riffSize : 0xFFFFFFFFu);
    ok = writeAt (file, 0, riff, sizeof (riff)) && ok;

    if (rewriteReserve)
    {
        // Covers the 28-byte JUNK chunk and its 8-byte chunk header, right after "WAVE". It is
        // rewritten as JUNK while the sizes fit, so a stale ds64 cannot remain.
        std::uint8_t reserve[36] = {};
        std::memcpy (reserve, fits ? "JUNK" : "ds64", 4);
        le::put32 (reserve + 4, 28);

        if (! fits)
        {
            le::put64 (reserve + 8, riffSize);
            le::put64 (reserve + 16, dataBytes);
            le::put64 (reserve + 24, frameBytes == 0 ? 0 : dataBytes / frameBytes);
            le::put32 (reserve + 32, 0);
        }

        ok = ok && writeAt (file, 12, reserve, sizeof (reserve));
    }

    std::uint8_t size[4];
    le::put32 (size, fits ? (std::uint32_t) dataBytes : 0xFFFFFFFFu);
    // The data chunk's size must be the last four bytes of the header.
    ok = ok && writeAt (file, headerLength - 4, size, sizeof (size));

    // The seek comes first so that it runs even after a failed write: track data is appended at
    // the current position, which must be back at the end.
    return file.seekToEnd() && ok;
}

void encodeSamples (const float* samples, size_t count, int sampleFormat, std::uint8_t* out) noexcept
{
    if (sampleFormat == sampleFormatFloat32)
    {
        std::memcpy (out, samples, count * sizeof (float));
        return;
    }

    // Each sample takes 3 bytes, so out needs 3 * count bytes here and 4 * count for float.
    for (size_t i = 0; i < count; ++i)
        encodePcm24 (samples[i], out + 3 * i);
}

} // namespace orvel
