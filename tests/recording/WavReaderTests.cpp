/*
 * Checks how WAV headers are read, using one sound track file and a set of files built by hand,
 * chunk by chunk, with a single defect in each. A damaged file goes through parseWavFile,
 * fixWavHeader, repairWavFile and readWavHeaderBytes in turn; each must refuse it, and its bytes
 * must be the same at the end. The limits of the parser are tested as well: how many chunks and
 * how many bytes may come before the audio, and which chunks may follow it.
 */
#include "RecordingTestSupport.h"
#include "recording/LittleEndian.h"
#include "recording/WavRepair.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace orvel
{
namespace
{
using Bytes = std::vector<std::uint8_t>;

// The declared size and the number of body bytes are separate, so a chunk can claim more than it
// holds. No pad byte is added: for an odd size the caller must count it in bodyBytes, as with
// LIST, 5 and 6.
void appendChunk (Bytes& b, const char* id, std::uint32_t size, std::uint32_t bodyBytes)
{
    le::append (b, id);
    le::append32 (b, size);
    b.insert (b.end(), bodyBytes, 0);
}

// The RIFF size stays 0. The parser does not stop at that, so the damaged files built on this
// start fail for their own defect.
Bytes riffStart (const char* form = "RIFF", const char* type = "WAVE")
{
    Bytes b;
    le::append (b, form);
    le::append32 (b, 0);
    le::append (b, type);
    return b;
}

// The byte rate and frame size are worked out from channels and bits, so the chunk agrees with
// itself. With 0 bits both become 0.
void appendFmt (Bytes& b, std::uint16_t channels, std::uint16_t bits, std::uint16_t tag = 1)
{
    le::append (b, "fmt ");
    le::append32 (b, 16);
    le::append16 (b, tag);
    le::append16 (b, channels);
    le::append32 (b, 48000);
    le::append32 (b, 48000u * channels * bits / 8);
    le::append16 (b, (std::uint16_t) (channels * bits / 8));
    le::append16 (b, bits);
}

TEST (WavReader, readsTheHeaderOfATrackFile)
{
    tarvik::test::ScopedTempFolder temp;
    const auto path = test::writeTestTrack (temp.file ("a.wav"), 1000, sampleFormatPcm24, "Keys L");
    const auto info = parseWavFile (path);

    ASSERT_TRUE (info.ok) << info.error;
    EXPECT_FALSE (info.isRf64);
    EXPECT_TRUE (info.hasReserve);
    EXPECT_EQ (info.formatTag, 1);
    EXPECT_EQ (info.channels, 1);
    EXPECT_EQ (info.sampleRate, 48000u);
    EXPECT_EQ (info.bitsPerSample, 24);
    EXPECT_EQ (info.dataOffset, 4096u);
    EXPECT_EQ (info.dataSize, 3000u);
    EXPECT_EQ (info.fileSize, 7096u);
    EXPECT_EQ (info.dataBytes(), 3000u);
    EXPECT_EQ (info.timeReference, 123456789u);
    EXPECT_EQ (info.description, "Keys L");
    EXPECT_EQ (info.originator, "Orvel Rack");

    // The header bytes are everything before dataOffset, 4096 here, and must match the start of
    // the file exactly.
    Bytes header;
    juce::String error;
    ASSERT_TRUE (readWavHeaderBytes (path, info, header, error));
    const auto whole = test::readAllBytes (path);
    EXPECT_EQ (header, Bytes (whole.begin(), whole.begin() + 4096));
}

TEST (WavReader, dataBytesCountsOnlyWholeFramesThatAreReallyThere)
{
    WavInfo info;
    info.bitsPerSample = 24;
    info.channels = 2;
    info.dataOffset = 4096;
    // There are 1000 bytes after the header and a stereo 24-bit frame takes 6, so 166 whole frames
    // fit: 166 * 6 = 996.
    info.fileSize = 4096 + 1000;
    info.dataSize = 0;
    EXPECT_EQ (info.dataBytes(), 996u) << "declared 0: what the file holds";
    info.dataSize = 600;
    EXPECT_EQ (info.dataBytes(), 600u);
    info.dataSize = 5000;
    EXPECT_EQ (info.dataBytes(), 996u) << "a header that claims more than the file holds";
    // The file now ends before dataOffset. Subtracting the two as unsigned numbers would wrap to a
    // huge count, so this case has to give 0.
    info.fileSize = 100;
    EXPECT_EQ (info.dataBytes(), 0u) << "a file that ends before its audio";
}

//==============================================================================
// Damaged files: each gives a clear phrase, and the repair leaves it as it was.

struct DamagedCase
{
    // Also used as the suffix of the test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    // A function and not the bytes themselves, so a file is built only when its test runs; one of
    // them is over 2 MiB.
    std::function<Bytes()> make;
    const char* error;
};

void PrintTo (const DamagedCase& c, std::ostream* os) { *os << c.name; }

class DamagedWavFile : public ::testing::TestWithParam<DamagedCase> {};

TEST_P (DamagedWavFile, isRefusedWithAClearPhraseAndNeverChanged)
{
    tarvik::test::ScopedTempFolder temp;
    const auto path = temp.file ("damaged.wav");
    const auto bytes = GetParam().make();
    test::writeAllBytes (path, bytes);

    const auto info = parseWavFile (path);
    EXPECT_FALSE (info.ok);
    EXPECT_EQ (info.error, GetParam().error);

    // The repair functions must pass on the parser's phrase unchanged, so a user sees the same
    // reason from each of them.
    const auto fix = fixWavHeader (path);
    EXPECT_FALSE (fix.ok);
    EXPECT_FALSE (fix.changed);
    EXPECT_EQ (fix.message, GetParam().error);

    juce::String error;
    EXPECT_FALSE (repairWavFile (path, { { 0, "Start" } }, error));
    EXPECT_EQ (error, GetParam().error);

    Bytes header;
    EXPECT_FALSE (readWavHeaderBytes (path, info, header, error));
    EXPECT_EQ (test::readAllBytes (path), bytes) << "the file must not be touched";
}

INSTANTIATE_TEST_SUITE_P (
    Cases, DamagedWavFile,
    ::testing::Values (
        DamagedCase { "Empty", [] { return Bytes(); }, "file too short" },
        DamagedCase { "Short", [] { return Bytes { 'R', 'I', 'F', 'F', 0 }; }, "file too short" },
        DamagedCase { "NotRiff", [] { return riffStart ("FORM", "AIFF"); }, "not a RIFF/RF64 file" },
        DamagedCase { "NotWave", [] { return riffStart ("RIFF", "AVI "); }, "not a WAVE file" },
        DamagedCase { "NoChunks", [] { return riffStart(); }, "no fmt chunk" },
        DamagedCase { "NoData",
                      [] {
                          auto b = riffStart();
                          appendFmt (b, 1, 24);
                          return b;
                      },
                      "no data chunk" },
        DamagedCase { "TruncatedFmt",
                      [] {
                          auto b = riffStart();
                          // The chunk declares 16 bytes but the file ends after 6. It counts as
                          // missing, and no field is taken from the part that is there.
                          appendChunk (b, "fmt ", 16, 6);
                          return b;
                      },
                      "no fmt chunk" },
        DamagedCase { "ZeroBits",
                      [] {
                          auto b = riffStart();
                          // With 0 bits a frame has 0 bytes, and dividing the audio into frames
                          // would divide by zero. The format is refused although both chunks are
                          // present.
                          appendFmt (b, 1, 0);
                          appendChunk (b, "data", 0, 30);
                          return b;
                      },
                      "invalid format" },
        DamagedCase { "ChunkClaimsGigabytes",
                      [] {
                          auto b = riffStart();
                          appendFmt (b, 1, 24);
                          // The claimed size is about 3.75 GiB, while only 100 bytes follow. The
                          // next chunk would lie far past the end of the file, so the real data
                          // chunk after those bytes is not found.
                          appendChunk (b, "JUNK", 0xF0000000u, 100);
                          appendChunk (b, "data", 0, 30);
                          return b;
                      },
                      "no data chunk" },
        DamagedCase { "ThousandsOfChunks",
                      [] {
                          auto b = riffStart();
                          appendFmt (b, 1, 24);

                          // The 3000 chunks take 10 bytes each, about 30 KB in all. That is far
                          // below the size limit, so it is the number of chunks that stops the
                          // parser.
                          for (int i = 0; i < 3000; ++i)
                              appendChunk (b, "JUNK", 2, 2);

                          appendChunk (b, "data", 0, 30);
                          return b;
                      },
                      "too many chunks before the audio" },
        DamagedCase { "DataBeyondOneMiB",
                      [] {
                          auto b = riffStart();
                          appendFmt (b, 1, 24);
                          // Here the body is really there and the file is well formed. It is
                          // refused only because the audio would start more than 2 MiB into the
                          // file.
                          appendChunk (b, "JUNK", 2 * 1024 * 1024, 2 * 1024 * 1024);
                          appendChunk (b, "data", 0, 30);
                          return b;
                      },
                      "header too large" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (WavReader, aMissingFileCannotBeSized)
{
    tarvik::test::ScopedTempFolder temp;
    const auto info = parseWavFile (temp.file ("none.wav"));
    EXPECT_FALSE (info.ok);
    EXPECT_EQ (info.error, "cannot read file size");
    // A size that cannot be read is reported as the largest 64-bit value, which keeps it apart
    // from an empty file of size 0.
    EXPECT_EQ (info.fileSize, ~(std::uint64_t) 0);
}

TEST (WavReader, onlyKnownChunksMayFollowTheAudio)
{
    tarvik::test::ScopedTempFolder temp;
    const auto path = temp.file ("tail.bin");
    // Ten bytes stand in for the audio. The cue chunk then runs from 10 to 22 and LIST from 22 to
    // 36, its pad byte included.
    Bytes b (10, 0);
    appendChunk (b, "cue ", 4, 4);
    appendChunk (b, "LIST", 5, 6); // odd size and its pad byte
    test::writeAllBytes (path, b);

    EXPECT_TRUE (hasOnlyKnownChunksAfter (path, 10, b.size()));
    // A tail of no bytes is accepted, as in a file that ends with its audio.
    EXPECT_TRUE (hasOnlyKnownChunksAfter (path, b.size(), b.size()));
    EXPECT_FALSE (hasOnlyKnownChunksAfter (path, 10, b.size() - 1)) << "the last chunk must end exactly at the end";
    EXPECT_FALSE (hasOnlyKnownChunksAfter (path, 0, b.size())) << "zero bytes are no known chunk";

    Bytes many;
    for (int i = 0; i < 65; ++i)
        appendChunk (many, "JUNK", 0, 0);
    test::writeAllBytes (path, many);
    // An empty chunk is 8 bytes, so 64 of them end at 512 and pass. The 65th is just as valid but
    // goes over the limit, and the answer is then false.
    EXPECT_TRUE (hasOnlyKnownChunksAfter (path, 0, 64 * 8));
    EXPECT_FALSE (hasOnlyKnownChunksAfter (path, 0, many.size())) << "at most 64 chunks are looked at";
}

} // namespace
} // namespace orvel
