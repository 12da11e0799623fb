/*
 * Pins down how finishTarget turns the part files of a recorded track into its final WAV file: two
 * mono parts are interleaved into one stereo file, while a lone part is copied, or only given its
 * markers when it already lies in its final place. The tests fill a SaveTarget, run it through the
 * fixture's finish() and read the result back. Several pass one SaveTarget through two runs,
 * because its framesDone carries the progress of the first into the second. With final false a run
 * stops at the shorter part; with final true it fills that side with silence.
 */
#include "RecordingTestSupport.h"
#include "recording/FinalFiles.h"
#include "recording/LittleEndian.h"
#include "recording/WavReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace orvel
{
namespace
{
class FinalFiles : public ::testing::Test
{
protected:
    SaveTarget stereoTarget (int leftFrames, int rightFrames)
    {
        SaveTarget t;
        t.firstPart = test::writePart (temp.file (".parts/01 Main L.wav"), leftFrames, 1, sampleFormatPcm24, 48000, "Main L");
        t.secondPart = test::writePart (temp.file (".parts/02 Main R.wav"), rightFrames, 2, sampleFormatPcm24, 48000, "Main R");
        t.finalFile = temp.file ("01 Main.wav");
        t.name = "Main";
        return t;
    }

    bool finish (SaveTarget& t, bool final, const std::vector<RecorderMarker>& markers = {}, const std::atomic<bool>* cancel = nullptr)
    {
        // Filled beforehand so that a later check for an empty error shows that finishTarget
        // cleared it, not that it was never touched.
        error = "not emptied";
        return finishTarget (t, markers, final, error, cancel);
    }

    tarvik::test::ScopedTempFolder temp;
    juce::String error;
};

TEST_F (FinalFiles, aMonoTrackRecordedInPlaceOnlyGetsItsMarkers)
{
    SaveTarget t;
    t.firstPart = t.finalFile = test::writePart (temp.file ("03 Vocal.wav"), 500, 3);
    t.name = "Vocal";
    const auto audio = test::audioBytes (t.finalFile);

    ASSERT_TRUE (finish (t, true, { { 0, "Intro" }, { 100, "Song" } }));
    EXPECT_TRUE (error.isEmpty());
    EXPECT_EQ (test::audioBytes (t.finalFile), audio);
    const auto b = test::readAllBytes (t.finalFile);
    // The audio starts at byte 4096 and takes 500 frames of 3 bytes, 1500 in all; that is even, so
    // the cue chunk follows with no pad byte.
    EXPECT_TRUE (le::isId (b.data() + 4096 + 1500, "cue "));
    EXPECT_EQ (t.framesDone, 0u);
}

TEST_F (FinalFiles, whileRecordingCopiesWhatBothPartsHoldThenAppendsOnlyTheRest)
{
    // Parts still being written: their headers say nothing yet.
    TrackHeaderInfo info;
    TrackFile left, right;
    temp.file (".parts").createDirectory();
    ASSERT_TRUE (openTrackFile (left, temp.file (".parts/01 Main L.wav"), info, error));
    ASSERT_TRUE (openTrackFile (right, temp.file (".parts/02 Main R.wav"), info, error));
    std::vector<std::uint8_t> samples (3 * 10000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (std::uint8_t) (i * 13 + 1);
    writeTrackData (left, samples.data(), samples.size());
    // The right side starts 30 bytes into the buffer, which is 10 frames of 3 bytes, so the two
    // sides differ and the right holds 9990 frames against 10000 on the left.
    writeTrackData (right, samples.data() + 30, samples.size() - 30);

    SaveTarget t { temp.file ("01 Main.wav"), left.path, right.path, "Main", 0 };
    ASSERT_TRUE (finish (t, false)) << error;
    EXPECT_EQ (t.framesDone, 9990u);
    auto info1 = parseWavFile (t.finalFile);
    EXPECT_EQ (info1.channels, 2);
    EXPECT_EQ (info1.dataSize, 9990u * 6);
    EXPECT_EQ (info1.description, "Main");

    // Mark the copied audio: a resumed run must not write it again.
    {
        auto bytes = test::readAllBytes (t.finalFile);
        bytes[4096] ^= 0xFF;
        test::writeAllBytes (t.finalFile, bytes);
    }

    writeTrackData (right, samples.data() + samples.size() - 30, 30);
    closeTrackFile (left);
    closeTrackFile (right);

    ASSERT_TRUE (finish (t, true)) << error;
    EXPECT_EQ (t.framesDone, 10000u);
    const auto result = test::audioBytes (t.finalFile);
    auto expected = test::interleavedParts (left.path, right.path);
    // The flipped byte must still be there: a run that copied from the start again would have put
    // the part's own byte back.
    expected[0] ^= 0xFF;
    EXPECT_EQ (result, expected);
    EXPECT_TRUE (finalFileHoldsParts (t));
}

TEST_F (FinalFiles, afterTheTakeTheShorterSideIsFilledWithSilence)
{
    // The right part is 1000 frames short, so frames 9000 to 9999 of the result are silent on the
    // right, and framesDone counts the longer side.
    auto t = stereoTarget (10000, 9000);
    ASSERT_TRUE (finish (t, true, { { 5000, "Half" } })) << error;
    EXPECT_TRUE (error.isEmpty());
    EXPECT_EQ (t.framesDone, 10000u);
    EXPECT_EQ (test::audioBytes (t.finalFile), test::interleavedParts (t.firstPart, t.secondPart));
    EXPECT_TRUE (finalFileHoldsParts (t));

    // Run again with nothing new: nothing changes but the markers.
    const auto before = test::readAllBytes (t.finalFile);
    ASSERT_TRUE (finish (t, true, { { 5000, "Half" } }));
    EXPECT_EQ (test::readAllBytes (t.finalFile), before);
}

TEST_F (FinalFiles, aFinalFileDeletedBetweenSavesIsStartedAgain)
{
    auto t = stereoTarget (3000, 3000);
    ASSERT_TRUE (finish (t, false));
    EXPECT_EQ (t.framesDone, 3000u);
    // framesDone stays at 3000 while the file is gone, so the next run has to look at the file
    // itself and begin at frame 0.
    t.finalFile.deleteFile();

    ASSERT_TRUE (finish (t, true)) << error;
    EXPECT_EQ (t.framesDone, 3000u);
    EXPECT_EQ (test::audioBytes (t.finalFile), test::interleavedParts (t.firstPart, t.secondPart));
}

TEST_F (FinalFiles, aFinalFileCutShortByHandIsStartedAgainRatherThanResumedOverAHole)
{
    auto t = stereoTarget (3000, 3000);
    ASSERT_TRUE (finish (t, true));
    // Keeps 600 bytes of audio, or 100 stereo frames of 6 bytes, while framesDone still says 3000;
    // going on from there would leave frames 100 to 2999 without their audio.
    t.finalFile.replaceWithData (test::readAllBytes (t.finalFile).data(), 4096 + 600);

    ASSERT_TRUE (finish (t, true)) << error;
    EXPECT_EQ (test::audioBytes (t.finalFile), test::interleavedParts (t.firstPart, t.secondPart));
}

TEST_F (FinalFiles, aCancelledRunLeavesAValidFileThatTheNextRunCompletes)
{
    auto t = stereoTarget (200000, 200000);
    // Set before the run starts: cancelling counts as success with no error, and the header must
    // declare just the framesDone frames that were copied, however many those are.
    std::atomic<bool> cancel { true };
    ASSERT_TRUE (finish (t, true, { { 10, "M" } }, &cancel)) << error;
    EXPECT_TRUE (error.isEmpty());
    const auto partial = parseWavFile (t.finalFile);
    ASSERT_TRUE (partial.ok);
    EXPECT_EQ (partial.dataSize, t.framesDone * 6);
    EXPECT_LT (t.framesDone, 200000u);

    cancel = false;
    ASSERT_TRUE (finish (t, true, {}, &cancel));
    EXPECT_EQ (t.framesDone, 200000u);
    EXPECT_TRUE (finalFileHoldsParts (t));
}

TEST_F (FinalFiles, aMonoTrackSavedElsewhereIsCopiedWithItsName)
{
    SaveTarget t;
    t.firstPart = test::writePart (temp.file ("take/03 Vocal.wav"), 1001, 4);
    t.finalFile = temp.file ("elsewhere/deeper/03 Vocal.wav");
    // The accented letter takes bytes 255 and 256, so a cut at 255 would split it; the whole
    // letter goes and 254 bytes remain.
    t.name = juce::String (std::string (254, 'v')) + juce::String::fromUTF8 ("\xc3\xa9"); // 256 bytes
    ASSERT_TRUE (finish (t, true)) << error;

    const auto info = parseWavFile (t.finalFile);
    EXPECT_EQ (info.channels, 1);
    EXPECT_EQ (info.description, juce::String (std::string (254, 'v'))) << "cut at 255 bytes, on a character boundary";
    EXPECT_EQ (test::audioBytes (t.finalFile), test::audioBytes (t.firstPart));
    // 1001 frames of 3 bytes make 3003, an odd size, and RIFF pads chunks to an even length: 4096
    // + 3003 + 1 = 7100.
    EXPECT_EQ (test::readAllBytes (t.finalFile).size(), 4096u + 3003 + 1) << "the pad byte";
    EXPECT_TRUE (finalFileHoldsParts (t));
}

struct MismatchCase
{
    int leftFormat, rightFormat, leftRate, rightRate;
};

void PrintTo (const MismatchCase& c, std::ostream* os) { *os << c.leftFormat << "/" << c.rightFormat << " " << c.leftRate << "/" << c.rightRate; }

// FinalFiles already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class MismatchedParts : public FinalFiles, public ::testing::WithParamInterface<MismatchCase> {};

TEST_P (MismatchedParts, areRefusedWithTheTrackName)
{
    const auto& c = GetParam();
    SaveTarget t;
    t.firstPart = test::writePart (temp.file ("l.wav"), 100, 1, c.leftFormat, c.leftRate);
    t.secondPart = test::writePart (temp.file ("r.wav"), 100, 2, c.rightFormat, c.rightRate);
    t.finalFile = temp.file ("Keys.wav");
    t.name = "Keys";
    EXPECT_FALSE (finish (t, true));
    EXPECT_EQ (error, "Keys: the recorded files do not match");
    EXPECT_FALSE (t.finalFile.exists());
}

// The first case differs only in sample format and the second only in rate, so either mismatch has
// to be enough for a refusal.
INSTANTIATE_TEST_SUITE_P (Cases, MismatchedParts,
                          ::testing::Values (MismatchCase { sampleFormatPcm24, sampleFormatFloat32, 48000, 48000 },
                                             MismatchCase { sampleFormatPcm24, sampleFormatPcm24, 44100, 48000 }));

TEST_F (FinalFiles, aMissingOrUnreadablePartIsNamed)
{
    auto t = stereoTarget (100, 100);
    t.secondPart.deleteFile();
    EXPECT_FALSE (finish (t, true));
    EXPECT_EQ (error, "cannot read 02 Main R.wav");

    t.firstPart.replaceWithText ("not a wav file");
    EXPECT_FALSE (finish (t, true));
    EXPECT_EQ (error, "cannot read 01 Main L.wav") << "the first part when both fail";
    EXPECT_FALSE (finalFileHoldsParts (t));
}

TEST_F (FinalFiles, stereoFinalsReadInOutsideReadersWithTheInterleavedSamples)
{
    ORVEL_REQUIRE_TOOL ("ffmpeg");
    ORVEL_REQUIRE_TOOL ("sndfile-info");
    // The right side ends 1001 frames early, so the outside readers are also checked over the
    // stretch filled with silence.
    auto t = stereoTarget (48001, 47000);
    ASSERT_TRUE (finish (t, true, { { 0, "Intro" }, { 24000, "Song" } })) << error;

    const auto info = test::runTool ({ "sndfile-info", t.finalFile.getFullPathName() });
    EXPECT_TRUE (info.text.contains ("Channels    : 2")) << info.text;
    EXPECT_TRUE (info.text.contains ("Frames      : 48001")) << info.text;
    EXPECT_TRUE (info.text.contains ("labl : 2 : Song")) << info.text;
    const auto bext = test::runTool ({ "sndfile-info", "--broadcast", t.finalFile.getFullPathName() });
    EXPECT_TRUE (bext.text.contains ("Description              : Main")) << bext.text;

    EXPECT_EQ (test::ffprobeStreamField (t.finalFile, "channels"), "2");
    // For WAV, ffprobe counts duration_ts in ticks of one sample frame, so it equals the frame
    // count.
    EXPECT_EQ (test::ffprobeStreamField (t.finalFile, "duration_ts"), "48001");
    EXPECT_EQ (test::ffmpegRawPcm24 (t.finalFile, temp.file ("raw.s24")), test::interleavedParts (t.firstPart, t.secondPart));
}

} // namespace
} // namespace orvel
