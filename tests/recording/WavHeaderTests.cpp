/*
 * Pins down the bytes of a new track header, the encoding of samples and the in-place switch
 * between RIFF and RF64. A new header is 4096 bytes long and begins with a 28-byte JUNK chunk,
 * which updateRf64Header turns into ds64 when the sizes outgrow 32 bits and back again when they
 * shrink. Offsets are written as plain numbers, so a field that moves in the layout fails here.
 * The encoders for runs of samples are held to the single-sample encodePcm24 as their reference,
 * byte for byte.
 */
#include "RecordingTestSupport.h"
#include "recording/LittleEndian.h"
#include "recording/SampleRuns.h"
#include "recording/WavHeader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvel
{
namespace
{
using tarvik::platform::FileOpener;
using tarvik::platform::RawFile;

// The values in a header that depend on the sample format. fmtSize and fillerSize move together:
// the filler shrinks by what fmt grows, which keeps the audio at 4096.
struct HeaderCase
{
    int sampleFormat;
    std::uint32_t fmtSize, fillerSize;
    std::uint16_t formatTag, bits;
};

void PrintTo (const HeaderCase& c, std::ostream* os) { *os << (c.sampleFormat == sampleFormatFloat32 ? "float" : "pcm24"); }

class NewTrackHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P (NewTrackHeader, isExactly4096BytesWithTheSamplesAt4096)
{
    const auto& c = GetParam();
    TrackHeaderInfo info;
    info.sampleRate = 44100;
    info.sampleFormat = c.sampleFormat;
    const auto h = writeWavHeader (info);

    ASSERT_EQ (h.size(), 4096u);
    EXPECT_TRUE (le::isId (h.data(), "RIFF"));
    // 4096 - 8 = 4088, since the RIFF size does not count its own ID and size field.
    EXPECT_EQ (le::get32 (h.data() + 4), 4088u);
    EXPECT_TRUE (le::isId (h.data() + 8, "WAVE"));
    EXPECT_TRUE (le::isId (h.data() + 12, "JUNK"));
    EXPECT_EQ (le::get32 (h.data() + 16), 28u);
    // The reserve's body runs from 20 to 47, so bext starts at 48. Its own body runs from 56 to
    // 657, which puts fmt at 658.
    EXPECT_TRUE (le::isId (h.data() + 48, "bext"));
    EXPECT_EQ (le::get32 (h.data() + 52), 602u);
    EXPECT_EQ (le::get16 (h.data() + 402), 1u); // bext version
    EXPECT_TRUE (le::isId (h.data() + 658, "fmt "));
    EXPECT_EQ (le::get32 (h.data() + 662), c.fmtSize);
    EXPECT_EQ (le::get16 (h.data() + 666), c.formatTag);
    EXPECT_EQ (le::get16 (h.data() + 668), 1u);
    EXPECT_EQ (le::get32 (h.data() + 670), 44100u);
    // Bytes per second for one channel: 44100 * 24 / 8 = 132300 for PCM and 44100 * 32 / 8 =
    // 176400 for float.
    EXPECT_EQ (le::get32 (h.data() + 674), 44100u * c.bits / 8);
    EXPECT_EQ (le::get16 (h.data() + 678), c.bits / 8);
    EXPECT_EQ (le::get16 (h.data() + 680), c.bits);

    // The fmt body starts at 666, so the filler chunk starts at 682 for PCM and 684 for float.
    // Adding its 8-byte chunk header and its body, 682 + 8 + 3398 and 684 + 8 + 3396, gives 4088
    // both times, where the data chunk begins.
    const auto filler = 666 + c.fmtSize;
    EXPECT_TRUE (le::isId (h.data() + filler, "JUNK"));
    EXPECT_EQ (le::get32 (h.data() + filler + 4), c.fillerSize);
    EXPECT_TRUE (le::isId (h.data() + 4088, "data"));
    EXPECT_EQ (le::get32 (h.data() + 4092), 0u);

    // Every chunk of the header is even-sized.
    for (std::uint32_t size : { 28u, 602u, c.fmtSize, c.fillerSize })
        EXPECT_EQ (size % 2, 0u);
}

INSTANTIATE_TEST_SUITE_P (Formats, NewTrackHeader,
                          ::testing::Values (HeaderCase { sampleFormatPcm24, 16, 3398, 1, 24 },
                                             HeaderCase { sampleFormatFloat32, 18, 3396, 3, 32 }));

TEST (TrackHeaderText, isCutAtItsFieldWidthWithoutTerminatorAndPaddedWithZeros)
{
    TrackHeaderInfo info;
    // 300 characters overflow the 256-byte description field. The check of the originator that
    // follows it at 312 shows that the excess is dropped and does not spill over.
    info.description = std::string (300, 'x');
    info.originator = "";
    info.originatorReference = "Sunday";
    info.originationDate = "2026-12-20";
    info.originationTime = "10:30:00";
    info.timeReference = 0x123456789abcull;
    const auto h = writeWavHeader (info);

    EXPECT_EQ (std::string (h.begin() + 56, h.begin() + 312), std::string (256, 'x'));
    EXPECT_EQ (std::vector<std::uint8_t> (h.begin() + 312, h.begin() + 344), std::vector<std::uint8_t> (32, 0));
    EXPECT_EQ (std::string (h.begin() + 344, h.begin() + 350), "Sunday");
    EXPECT_EQ (h[350], 0);
    // The ten-character date and eight-character time fill their fields completely, so the time
    // follows the date with no zero between them.
    EXPECT_EQ (std::string (h.begin() + 376, h.begin() + 386), "2026-12-20");
    EXPECT_EQ (std::string (h.begin() + 386, h.begin() + 394), "10:30:00");
    // The 64-bit time reference is stored as two 32-bit halves, the low one first: 0x123456789abc
    // splits into 0x56789abc and 0x1234.
    EXPECT_EQ (le::get32 (h.data() + 394), 0x56789abcu);
    EXPECT_EQ (le::get32 (h.data() + 398), 0x1234u);
}

struct EncodeCase
{
    float input;
    std::int32_t expected;
};

void PrintTo (const EncodeCase& c, std::ostream* os) { *os << c.input << " -> " << c.expected; }

class Pcm24Encoding : public ::testing::TestWithParam<EncodeCase> {};

// The clamp has to come before the conversion to an integer, because converting a float that is
// out of range, such as 1.0e30 or infinity, is undefined in C++. NaN has no place in the range and
// encodes as 0.
TEST_P (Pcm24Encoding, clampsInFloatingPointThenRoundsToNearestEven)
{
    std::uint8_t out[3];
    encodePcm24 (GetParam().input, out);
    // Sign-extend the three bytes back.
    const auto value = (std::int32_t) ((std::uint32_t) out[0] << 8 | (std::uint32_t) out[1] << 16 | (std::uint32_t) out[2] << 24) >> 8;
    EXPECT_EQ (value, GetParam().expected);
}

// One step of a 24-bit sample is 1 / fullScale, so 2.5f / fullScale lies exactly halfway between
// two codes. Ties go to the even one: 2.5 becomes 2, 3.5 becomes 4 and -2.5 becomes -2.
constexpr float fullScale = 8388608.0f;

INSTANTIATE_TEST_SUITE_P (Values, Pcm24Encoding,
                          ::testing::Values (EncodeCase { 0.0f, 0 }, EncodeCase { 0.5f, 4194304 },
                                             EncodeCase { 1.0f, 8388607 }, EncodeCase { 1.5f, 8388607 },
                                             EncodeCase { -1.0f, -8388608 }, EncodeCase { -2.0f, -8388608 },
                                             EncodeCase { 2.5f / fullScale, 2 }, EncodeCase { 3.5f / fullScale, 4 },
                                             EncodeCase { -2.5f / fullScale, -2 },
                                             EncodeCase { std::numeric_limits<float>::quiet_NaN(), 0 },
                                             EncodeCase { std::numeric_limits<float>::infinity(), 8388607 },
                                             EncodeCase { -std::numeric_limits<float>::infinity(), -8388608 },
                                             EncodeCase { 1.0e30f, 8388607 }, EncodeCase { -3.4e38f, -8388608 }));

TEST (Pcm24Runs, encodeEverySampleAsTheSingleSampleRuleAndFindTheirPeak)
{
    std::vector<float> samples { 0.0f, 0.5f, -1.0f, 1.5f, 2.5f / fullScale, 3.5f / fullScale, -2.5f / fullScale,
                                 std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), 1.0e30f, 1.0e-40f };
    // The fixed seed gives the same samples on each run. They reach from -1.1 to 1.1, so some of
    // them need clamping.
    juce::Random random (42);
    for (int i = 0; i < 1000; ++i)
        samples.push_back ((random.nextFloat() * 2.2f - 1.1f));

    using Path = void (*) (const float*, size_t, std::uint8_t*, float&) noexcept;
    // The paths share one signature, so the same checks run on the encoder picked by default and
    // on the named variants called directly.
    std::vector<std::pair<const char*, Path>> paths { { "chosen", encodePcm24Run }, { "SSE2", pcm24::encodeRunSse2 } };

    // The wide path is called only when hasWidePath() reports it, since running AVX2 instructions
    // on a processor without them would crash the test.
    if (pcm24::hasWidePath())
        paths.push_back ({ "AVX2", pcm24::encodeRunWide });

    // Every remainder a vector step of 4, 8 or 16 can leave, and NaNs in every lane.
    for (auto& [pathName, encode] : paths)
    {
        for (size_t count : { 0, 1, 4, 5, 7, 8, 9, 15, 16, 17, 23, 24, 31, 32, 33, 1000 })
        {
            // Starting 1 or 3 floats in gives pointers that are not aligned to a vector, and moves
            // the special values to other lanes. The largest read ends at 3 + 1000 = 1003, within
            // the 1012 samples.
            for (size_t offset : { 0, 1, 3 })
            {
                // Both buffers have one spare byte set to 0xAB. A vector store that writes past
                // the last sample changes it in run but not in single, and the comparison fails.
                std::vector<std::uint8_t> run (count * 3 + 1, 0xAB), single (count * 3 + 1, 0xAB);
                float peak = 0.0f, expectedPeak = 0.0f;
                encode (samples.data() + offset, count, run.data(), peak);

                for (size_t i = 0; i < count; ++i)
                {
                    encodePcm24 (samples[offset + i], single.data() + 3 * i);
                    // The peak is taken before clamping, so 1.5 counts as 1.5 and infinity as
                    // infinity. A comparison with NaN is false, so NaN never becomes the peak.
                    if (std::abs (samples[offset + i]) > expectedPeak)
                        expectedPeak = std::abs (samples[offset + i]);
                }

                EXPECT_EQ (run, single) << pathName << ", " << count << " samples from " << offset
                                        << "; the byte after the run stays untouched";
                EXPECT_EQ (peak, expectedPeak) << pathName << ", " << count << " from " << offset;
            }
        }
    }
}

TEST (FloatEncoding, storesTheSampleUnchangedWithoutClamping)
{
    const float samples[] = { 1.5f, -7.25f, std::numeric_limits<float>::infinity() };
    float out[3];
    encodeSamples (samples, 3, sampleFormatFloat32, reinterpret_cast<std::uint8_t*> (out));
    EXPECT_EQ (out[0], 1.5f);
    EXPECT_EQ (out[1], -7.25f);
    EXPECT_TRUE (std::isinf (out[2]));
}

// Holds a file with nothing but a fresh header, open for reading and writing, so that a test can
// change the header through file and look at the result through bytes().
class Rf64Update : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = temp.file ("t.wav");
        const auto header = writeWavHeader (TrackHeaderInfo());
        test::writeAllBytes (path, header);
        juce::String error;
        file = FileOpener::system().open (path, RawFile::Mode::readWrite, error);
        ASSERT_NE (file, nullptr) << error;
    }

    std::vector<std::uint8_t> bytes() { return test::readAllBytes (path); }

    // The order of these members matters: they are destroyed from last to first, so file is
    // released before the folder that holds it.
    tarvik::test::ScopedTempFolder temp;
    juce::File path;
    std::unique_ptr<RawFile> file;
};

TEST_F (Rf64Update, turnsTheReserveIntoDs64PastFourGiBAndBackWhenItShrinks)
{
    // Only the number is passed on; no audio is written. The sample count, big / 3 = 4294967296,
    // is itself one more than 32 bits can hold, so ds64 must store it in 64 bits too.
    const std::uint64_t big = 0x100000000ull * 3; // 12 GiB of 24-bit audio
    ASSERT_TRUE (updateRf64Header (*file, 4096, big, 3, true));
    auto b = bytes();
    EXPECT_TRUE (le::isId (b.data(), "RF64"));
    // In RF64 both 32-bit sizes, here and at 4092, are set to 0xFFFFFFFF, which sends a reader to
    // the 64-bit values in ds64.
    EXPECT_EQ (le::get32 (b.data() + 4), 0xFFFFFFFFu);
    EXPECT_TRUE (le::isId (b.data() + 12, "ds64"));
    EXPECT_EQ (le::get32 (b.data() + 16), 28u);
    EXPECT_EQ (le::get64 (b.data() + 20), 4096 + big - 8);
    EXPECT_EQ (le::get64 (b.data() + 28), big);
    EXPECT_EQ (le::get64 (b.data() + 36), big / 3);
    EXPECT_EQ (le::get32 (b.data() + 44), 0u);
    EXPECT_EQ (le::get32 (b.data() + 4092), 0xFFFFFFFFu);
    EXPECT_EQ (b.size(), 4096u) << "only the header fields are written";

    // Shrinking to 15 bytes must undo the whole change: real 32-bit sizes return, and the 28 bytes
    // of the reserve are zeroed so that no old ds64 values remain.
    ASSERT_TRUE (updateRf64Header (*file, 4096, 15, 3, true));
    b = bytes();
    EXPECT_TRUE (le::isId (b.data(), "RIFF"));
    EXPECT_EQ (le::get32 (b.data() + 4), 4096u + 15 + 1 - 8);
    EXPECT_TRUE (le::isId (b.data() + 12, "JUNK"));
    EXPECT_EQ (std::vector<std::uint8_t> (b.begin() + 20, b.begin() + 48), std::vector<std::uint8_t> (28, 0));
    EXPECT_EQ (le::get32 (b.data() + 4092), 15u);
}

// A data size of 0x100000000 is one more than the 32-bit field can hold, and the last argument
// forbids using the reserve for ds64. The call must fail before it writes anything, so the bytes
// stay as they were.
TEST_F (Rf64Update, refusesAFilePastFourGiBWhoseReserveMayNotBeRewritten)
{
    const auto before = bytes();
    EXPECT_FALSE (updateRf64Header (*file, 4096, 0x100000000ull, 3, false));
    EXPECT_EQ (bytes(), before);
}

} // namespace
} // namespace orvel
