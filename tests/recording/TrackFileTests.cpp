/*
 * Takes a track file through open, write, refresh and close, then judges it by its bytes on disk,
 * by parseWavFile and by outside audio programs. Opening puts a 4096-byte header in place, writes
 * append bytes that are already encoded, and a refresh or close brings the sizes in the header up
 * to date with what was written. The TrackFile record carries its state from call to call: after a
 * failed write it refuses more data, and opening it again closes the earlier file first. Disk
 * trouble is staged with a FaultyOpener whose maxLength caps how long the file can grow.
 */
#include "RecordingTestSupport.h"
#include "recording/LittleEndian.h"
#include "recording/TrackFile.h"
#include "recording/WavReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace orvel
{
namespace
{
constexpr int sampleRate = 48000;

TrackHeaderInfo headerInfo (int format = sampleFormatPcm24)
{
    TrackHeaderInfo info;
    info.sampleRate = sampleRate;
    info.sampleFormat = format;
    info.description = "Vocal";
    return info;
}

// Encodes count equal samples to packed 24-bit PCM, three bytes per sample, because writeTrackData
// takes encoded bytes and not floats. Five samples therefore give 15 bytes, an odd length that
// needs a pad byte in the file.
std::vector<std::uint8_t> pcm24Samples (int count)
{
    std::vector<float> samples ((size_t) count, 0.25f);
    std::vector<std::uint8_t> bytes ((size_t) count * 3);
    encodeSamples (samples.data(), samples.size(), sampleFormatPcm24, bytes.data());
    return bytes;
}

TEST (TrackFile, closedAfterFiveSamplesHoldsFifteenDataBytesAndAPadByte)
{
    tarvik::test::ScopedTempFolder temp;
    TrackFile track;
    juce::String error;
    ASSERT_TRUE (openTrackFile (track, temp.file ("a.wav"), headerInfo(), error)) << error;
    EXPECT_EQ (track.headerLength, 4096u);
    // The header is on disk as soon as the open returns, before any sample is written.
    EXPECT_EQ (temp.file ("a.wav").getSize(), 4096);

    const auto samples = pcm24Samples (5);
    ASSERT_TRUE (writeTrackData (track, samples.data(), samples.size()));
    ASSERT_TRUE (closeTrackFile (track));
    EXPECT_FALSE (track.isOpen());

    const auto b = test::readAllBytes (temp.file ("a.wav"));
    ASSERT_EQ (b.size(), 4096u + 15 + 1);
    // The RIFF size leaves out the first 8 bytes of the file but counts the pad byte: 4096 + 15 +
    // 1 - 8 = 4104. The data size at 4092 counts only the samples, so it stays 15.
    EXPECT_EQ (le::get32 (b.data() + 4), 4104u);
    EXPECT_EQ (le::get32 (b.data() + 4092), 15u);
    EXPECT_EQ (b.back(), 0);
}

TEST (TrackFile, refreshWhileOpenKeepsTheFileReadableUpToWhatWasWritten)
{
    tarvik::test::ScopedTempFolder temp;
    TrackFile track;
    juce::String error;
    ASSERT_TRUE (openTrackFile (track, temp.file ("a.wav"), headerInfo(), error));

    const auto samples = pcm24Samples (1000);
    ASSERT_TRUE (writeTrackData (track, samples.data(), samples.size()));
    // Writes need not end on a sample boundary. The track now holds 3002 bytes of audio, of which
    // the refreshed header may declare only the 1000 whole samples, 3000 bytes.
    ASSERT_TRUE (writeTrackData (track, samples.data(), 2)); // a half sample
    ASSERT_TRUE (refreshTrackHeader (track, true));

    // The track is still open here, so this reads the file as another program would during a
    // recording.
    const auto info = parseWavFile (temp.file ("a.wav"));
    ASSERT_TRUE (info.ok) << info.error;
    EXPECT_EQ (info.dataSize, 3000u);

    // The next write lands after the samples, not over the header.
    ASSERT_TRUE (writeTrackData (track, samples.data() + 2, 1));
    // The one byte just written completes the half sample: 3000 + 2 + 1 = 3003 bytes, or 1001
    // samples. A refresh that dropped the two loose bytes, or left the write position inside the
    // header, would break this count.
    ASSERT_TRUE (closeTrackFile (track));
    EXPECT_EQ (parseWavFile (temp.file ("a.wav")).dataSize, 3003u);
}

TEST (TrackFile, aShortWriteMarksItFailedAndCloseKeepsWhatWasWritten)
{
    tarvik::test::ScopedTempFolder temp;
    test::FaultyOpener opener;
    // The cap is 4096 + 30 + 2 = 4128 bytes, so the header fits and the 300-byte write below stops
    // after 32 bytes.
    opener.maxLength = 4096 + 3 * 10 + 2; // header, ten samples and a third of one more

    TrackFile track;
    juce::String error;
    ASSERT_TRUE (openTrackFile (track, temp.file ("full.wav"), headerInfo(), error, opener));

    const auto samples = pcm24Samples (100);
    EXPECT_FALSE (writeTrackData (track, samples.data(), samples.size()));
    EXPECT_TRUE (track.failed);
    EXPECT_FALSE (writeTrackData (track, samples.data(), 3)) << "a failed file takes no more data";

    // Closing still has to correct the header of a failed file. It declares 30 bytes, the ten
    // whole samples, and leaves out the 2 bytes of the eleventh.
    closeTrackFile (track);
    const auto info = parseWavFile (temp.file ("full.wav"));
    ASSERT_TRUE (info.ok) << info.error;
    EXPECT_EQ (info.dataSize, 30u);
    EXPECT_EQ (info.dataBytes(), 30u);
}

TEST (TrackFile, openFailuresNameThePathAndLeaveTheRecordFailed)
{
    tarvik::test::ScopedTempFolder temp;
    TrackFile track;
    juce::String error;

    // The parent folder does not exist, so the file cannot be created at all. This is a different
    // failure, with a different message, from the header write that runs out of room below.
    const auto missing = temp.file ("no such folder/a.wav");
    EXPECT_FALSE (openTrackFile (track, missing, headerInfo(), error));
    EXPECT_EQ (error, "Cannot create " + missing.getFullPathName());
    EXPECT_TRUE (track.failed);
    EXPECT_FALSE (track.isOpen());

    test::FaultyOpener noRoom;
    // 100 bytes is less than the 4096-byte header, so the file can be created but the open fails
    // while writing to it. The record must not be left holding that half-made file.
    noRoom.maxLength = 100;
    const auto path = temp.file ("b.wav");
    EXPECT_FALSE (openTrackFile (track, path, headerInfo(), error, noRoom));
    EXPECT_EQ (error, "Cannot write header to " + path.getFullPathName());
    EXPECT_FALSE (track.isOpen());
    EXPECT_TRUE (track.failed);
    EXPECT_FALSE (writeTrackData (track, "abc", 3));
    EXPECT_TRUE (closeTrackFile (track)) << "closing a record with no file is a success";
}

TEST (TrackFile, openingAgainClosesTheEarlierFileAndStartsAfresh)
{
    tarvik::test::ScopedTempFolder temp;
    TrackFile track;
    juce::String error;
    ASSERT_TRUE (openTrackFile (track, temp.file ("a.wav"), headerInfo(), error));
    const auto samples = pcm24Samples (4);
    writeTrackData (track, samples.data(), samples.size());

    // The same record is opened again without a close in between. The second format differs so
    // that a bytesPerSample of 3 left over from the first file would show.
    ASSERT_TRUE (openTrackFile (track, temp.file ("b.wav"), headerInfo (sampleFormatFloat32), error));
    EXPECT_EQ (track.bytesWritten, 0u);
    EXPECT_EQ (track.bytesPerSample, 4u);
    // Four samples of 3 bytes: the size is right only if the second open finished the first file's
    // header before letting go of it.
    EXPECT_EQ (parseWavFile (temp.file ("a.wav")).dataSize, 12u);
    closeTrackFile (track);
}

//==============================================================================
// The files read back by programs that no one here wrote.

struct ReaderCase
{
    int sampleFormat;
    int rate;
    int frames;
    const char* sndfileSubtype; // as sndfile-info names it in its Format line
    const char* ffprobeCodec;
};

// GoogleTest calls this to describe a case in its output; without it the struct would be shown as
// raw bytes.
void PrintTo (const ReaderCase& c, std::ostream* os) { *os << c.ffprobeCodec << " " << c.rate << " Hz " << c.frames << " frames"; }

class TrackFileInOutsideReaders : public ::testing::TestWithParam<ReaderCase> {};

TEST_P (TrackFileInOutsideReaders, agreeOnFormatRateSampleCountAndBroadcastFields)
{
    ORVEL_REQUIRE_TOOL ("sndfile-info");
    ORVEL_REQUIRE_TOOL ("ffprobe");
    ORVEL_REQUIRE_TOOL ("soxi");

    const auto& c = GetParam();
    tarvik::test::ScopedTempFolder temp;
    // The name has a blank in it, so the path must reach the tools below as one argument.
    const auto path = test::writeTestTrack (temp.file ("03 Vocal.wav"), c.frames, c.sampleFormat, "Lead vocal", c.rate);
    ASSERT_TRUE (path.existsAsFile());

    const auto info = test::runTool ({ "sndfile-info", path.getFullPathName() });
    ASSERT_EQ (info.exitCode, 0) << info.text;
    EXPECT_TRUE (info.text.contains ("Sample Rate : " + juce::String (c.rate))) << info.text;
    EXPECT_TRUE (info.text.contains ("Frames      : " + juce::String (c.frames))) << info.text;
    EXPECT_TRUE (info.text.contains ("Channels    : 1")) << info.text;
    EXPECT_TRUE (info.text.contains (c.sndfileSubtype)) << info.text;

    // The description is the text passed to writeTestTrack above; the other broadcast fields are
    // values that the helper fills in itself.
    const auto bext = test::runTool ({ "sndfile-info", "--broadcast", path.getFullPathName() });
    EXPECT_TRUE (bext.text.contains ("Description              : Lead vocal")) << bext.text;
    EXPECT_TRUE (bext.text.contains ("Originator               : Orvel Rack")) << bext.text;
    EXPECT_TRUE (bext.text.contains ("Origination ref          : Sunday Service")) << bext.text;
    EXPECT_TRUE (bext.text.contains ("Origination date         : 2026-12-20")) << bext.text;
    EXPECT_TRUE (bext.text.contains ("Origination time         : 10:30:00")) << bext.text;
    EXPECT_TRUE (bext.text.contains ("BWF version              : 1")) << bext.text;

    EXPECT_EQ (test::ffprobeStreamField (path, "codec_name"), c.ffprobeCodec);
    EXPECT_EQ (test::ffprobeStreamField (path, "sample_rate"), juce::String (c.rate));
    EXPECT_EQ (test::ffprobeStreamField (path, "channels"), "1");
    // duration_ts is counted in ticks of the stream's time base. For these files one tick is one
    // sample, so it equals the frame count exactly, with no rounding through seconds.
    EXPECT_EQ (test::ffprobeStreamField (path, "duration_ts"), juce::String (c.frames));
    EXPECT_EQ (test::ffprobeFormatTag (path, "comment"), "Lead vocal");
    EXPECT_EQ (test::ffprobeFormatTag (path, "encoded_by"), "Orvel Rack");
    EXPECT_EQ (test::ffprobeFormatTag (path, "time_reference"), "123456789");

    EXPECT_EQ (test::runTool ({ "soxi", "-s", path.getFullPathName() }).text.trim(), juce::String (c.frames));
    EXPECT_EQ (test::runTool ({ "soxi", "-r", path.getFullPathName() }).text.trim(), juce::String (c.rate));
    EXPECT_EQ (test::runTool ({ "soxi", "-c", path.getFullPathName() }).text.trim(), "1");
    EXPECT_EQ (test::runTool ({ "soxi", "-b", path.getFullPathName() }).text.trim(), c.sampleFormat == sampleFormatFloat32 ? "32" : "24");
}

// The middle case has an odd number of data bytes, 4411 * 3 = 13233, so the outside readers also
// meet a file with a pad byte.
INSTANTIATE_TEST_SUITE_P (Formats, TrackFileInOutsideReaders,
                          ::testing::Values (ReaderCase { sampleFormatPcm24, 48000, 48000, "0x00010003", "pcm_s24le" },
                                             ReaderCase { sampleFormatPcm24, 44100, 4411, "0x00010003", "pcm_s24le" },
                                             ReaderCase { sampleFormatFloat32, 96000, 9600, "0x00010006", "pcm_f32le" }));

TEST (TrackFileInOutsideReaders, samplesDecodeToTheValuesWritten)
{
    ORVEL_REQUIRE_TOOL ("ffmpeg");
    tarvik::test::ScopedTempFolder temp;
    const auto path = temp.file ("a.wav");
    TrackFile track;
    juce::String error;
    ASSERT_TRUE (openTrackFile (track, path, headerInfo(), error));
    // 1.0 and 2.0 both lie above the largest 24-bit value and must come back as 8388607, while
    // -1.0 fits exactly as -8388608.
    const float samples[] = { 0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.0f };
    std::uint8_t bytes[sizeof (samples) / sizeof (float) * 3];
    encodeSamples (samples, 6, sampleFormatPcm24, bytes);
    writeTrackData (track, bytes, sizeof (bytes));
    closeTrackFile (track);

    const auto raw = temp.file ("a.raw");
    // The decoder writes headerless 32-bit little-endian samples, so the result can be compared by
    // offset without parsing another container.
    const auto run = test::runTool ({ "ffmpeg", "-v", "error", "-i", path.getFullPathName(), "-f", "s32le", "-acodec", "pcm_s32le", raw.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.text;
    const auto decoded = test::readAllBytes (raw);
    ASSERT_EQ (decoded.size(), 6u * 4);
    const std::int32_t expected[] = { 0, 4194304, -4194304, 8388607, -8388608, 8388607 };

    // Widening to 32 bits puts the 24-bit value in the upper three bytes: 4194304 comes back as
    // 1073741824. The signed shift by 8 undoes this and keeps the sign of negative samples.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ ((std::int32_t) le::get32 (decoded.data() + 4 * i) >> 8, expected[i]) << "sample " << i;
}

} // namespace
} // namespace orvel
