/*
 * Checks how the left and right mono WAV halves of a stereo track are joined into one interleaved
 * file, using real files in a temporary folder. Typically a test writes seeded halves and a tracks
 * file naming them, runs makeStereoFiles over the folder, then checks the bytes, the files left
 * behind and the returned text. Rows marked "stereo" have their halves in ".parts"; older rows
 * marked "L" and "R" name halves beside the tracks file, which is rewritten once they are joined.
 * A successful run deletes the halves, so expected bytes must be taken from them beforehand.
 */
#include "RecordingTestSupport.h"
#include "recording/StereoFiles.h"
#include "recording/TracksFile.h"
#include "recording/WavReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace orvel
{
namespace
{
// A track number is cut only when it leads the name and a blank follows. Exactly one blank goes
// with it: "03  Keys" keeps its second blank, while "03Keys" and the bare "12" stay whole.
TEST (StereoNames, stripTrackNumberAndSuffix)
{
    EXPECT_EQ (stripTrackNumber ("03 Keys L"), "Keys L");
    EXPECT_EQ (stripTrackNumber ("003 Keys"), "Keys");
    EXPECT_EQ (stripTrackNumber ("03  Keys"), " Keys");
    EXPECT_EQ (stripTrackNumber ("03Keys"), "03Keys");
    EXPECT_EQ (stripTrackNumber ("Keys 03"), "Keys 03");
    EXPECT_EQ (stripTrackNumber ("12"), "12");
    EXPECT_EQ (stripSuffix ("Vox L", " L"), "Vox");
    // The blank is part of the suffix, so an L without a blank before it is not cut.
    EXPECT_EQ (stripSuffix ("Left", " L"), "Left");

    EXPECT_TRUE (isPlainWavFileName ("01 Main.wav"));
    EXPECT_TRUE (isPlainWavFileName ("x.WAV"));
    // A plain name needs a stem before ".wav" and may hold neither slash nor backslash, so a row
    // cannot lead out of the take folder. ".wav" alone fails for want of a stem.
    for (auto bad : { "", ".", "..", ".wav", "../x.wav", "sub/x.wav", "a\\b.wav", "x.txt", "/etc/x.wav" })
        EXPECT_FALSE (isPlainWavFileName (bad)) << bad;
}

// GoogleTest builds a new fixture object for each test, so no test sees another's folder or
// progress value.
class StereoFiles : public ::testing::Test
{
protected:
    // The path is relative to the temporary folder and may lead into ".parts". Halves of one pair
    // get different seeds, so that swapped or doubled channels show up in the byte comparisons.
    juce::File part (const juce::String& relative, int frames, int seed, int format = sampleFormatPcm24)
    {
        return test::writePart (temp.file (relative), frames, seed, format);
    }

    // Returns void because ASSERT_TRUE can only be used in a function that does. A failed write
    // ends this helper and is recorded against the running test.
    void writeRows (const std::vector<TrackRow>& rows)
    {
        ASSERT_TRUE (writeTracksFile (temp.file (tracksFileName), { tracksFileHeader() }, rows));
    }

    // The comment lines are dropped here; tests that care about the header read the file as text.
    std::vector<TrackRow> readRows()
    {
        juce::StringArray comments;
        return readTracksFile (temp.file (tracksFileName), comments);
    }

    juce::String make (const std::atomic<bool>* cancel = nullptr)
    {
        // The text starts out filled, so an empty result proves that makeStereoFiles cleared it
        // and did not merely leave it alone.
        juce::String error = "not emptied";
        makeStereoFiles (temp.get(), {}, error, cancel, &progress);
        return error;
    }

    tarvik::test::ScopedTempFolder temp;
    // Handed to makeStereoFiles by make(); it has to read exactly 1.0 after a run that finished
    // its pairs.
    std::atomic<double> progress { 0 };
};

TEST_F (StereoFiles, interleavesTheLongerPartsLengthWithSilenceOnTheShortSide)
{
    const auto l = part ("l.wav", 1000, 1);
    const auto r = part ("r.wav", 990, 2);
    juce::String error;
    std::atomic<double> p { 0 };
    // The right half is 10 frames shorter, so its channel ends in 10 frames of silence rather than
    // the left one being cut to 990.
    ASSERT_TRUE (interleaveStereoFile (l, r, temp.file ("out.wav"), "Keys", { { 10, "A" } }, error, nullptr, &p)) << error;

    const auto info = parseWavFile (temp.file ("out.wav"));
    EXPECT_EQ (info.channels, 2);
    // 1000 frames of 2 channels at 3 bytes a sample make 6000 bytes.
    EXPECT_EQ (info.dataSize, 6000u);
    EXPECT_EQ (info.description, "Keys");
    EXPECT_EQ (test::audioBytes (temp.file ("out.wav")), test::interleavedParts (l, r));
    // The output grows under the ".part" name, which must be gone once the finished file has its
    // own name.
    EXPECT_FALSE (temp.file ("out.wav.part").exists());
    EXPECT_EQ (p.load(), 1.0);
    EXPECT_TRUE (l.existsAsFile() && r.existsAsFile()) << "the parts are only read";
}

// The halves agree in length and differ only in sample format, which is enough to refuse the pair.
// The message names both files, because the user has to find them, and no output may appear.
TEST_F (StereoFiles, partsThatDoNotMatchAreNamedAndKept)
{
    const auto l = part ("Keys L.wav", 100, 1, sampleFormatPcm24);
    const auto r = part ("Keys R.wav", 100, 2, sampleFormatFloat32);
    juce::String error;
    EXPECT_FALSE (interleaveStereoFile (l, r, temp.file ("Keys.wav"), "Keys", {}, error, nullptr));
    EXPECT_EQ (error, "Keys L.wav and Keys R.wav do not match");
    EXPECT_FALSE (temp.file ("Keys.wav").exists());

    // A half that cannot be read gets its own message naming just that file, and it replaces the
    // text of the earlier failure.
    r.deleteFile();
    EXPECT_FALSE (interleaveStereoFile (l, r, temp.file ("Keys.wav"), "Keys", {}, error, nullptr));
    EXPECT_EQ (error, "cannot read Keys R.wav");
}

TEST_F (StereoFiles, aCancelledPairLeavesNoTemporaryFile)
{
    const auto l = part ("l.wav", 100, 1);
    const auto r = part ("r.wav", 100, 2);
    // Set before the call, so the join has to notice the flag even for a pair this short. Stopping
    // counts as a failure with the text "stopped", and neither the output nor its ".part" may
    // stay.
    std::atomic<bool> cancel { true };
    juce::String error;
    EXPECT_FALSE (interleaveStereoFile (l, r, temp.file ("out.wav"), "X", {}, error, &cancel));
    EXPECT_EQ (error, "stopped");
    EXPECT_FALSE (temp.file ("out.wav.part").exists());
    EXPECT_FALSE (temp.file ("out.wav").exists());
}

// The halves carry number 04 while the row says 05, so they can only be found by the name after
// the number, "Keys L" and "Keys R".
TEST_F (StereoFiles, currentFormFindsRenumberedPartsByNameAndRemovesThemWhenDone)
{
    const auto l = part (".parts/04 Keys L.wav", 2000, 1);
    const auto r = part (".parts/04 Keys R.wav", 2000, 2);
    // Taken before make(), which deletes both halves.
    const auto expected = test::interleavedParts (l, r);
    writeRows ({ { "05 Keys.wav", "5,6", "Keys", "stereo" } });

    EXPECT_EQ (make(), "");
    EXPECT_EQ (test::audioBytes (temp.file ("05 Keys.wav")), expected);
    EXPECT_EQ (parseWavFile (temp.file ("05 Keys.wav")).description, "Keys");
    EXPECT_FALSE (l.exists());
    EXPECT_FALSE (r.exists());
    EXPECT_FALSE (temp.file (".parts").exists()) << "the empty parts folder goes";
}

/** The names a pair's halves have in ".parts": the recorder numbers the
    right half one after the left ("05 Keys L", "06 Keys R"). */
struct HalfNames
{
    // Becomes the last piece of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    const char* left;
    const char* right;
};

// Lets GoogleTest show the case by its name in place of a dump of the struct's bytes.
void PrintTo (const HalfNames& names, std::ostream* out) { *out << names.name; }

// Uses WithParamInterface because StereoFiles already derives from ::testing::Test; TestWithParam
// would bring in that base a second time.
class StereoFilesLeftoverHalf : public StereoFiles, public ::testing::WithParamInterface<HalfNames>
{
};

// The first run makes the stereo file and removes both halves; writing the right half back then
// gives the state of a run that died between its two deletes. The next run has only one half, so
// it cannot join again. It must compare that half with the stereo file and delete it only if its
// samples are already in there.
TEST_P (StereoFilesLeftoverHalf, aHalfLeftByARunCutShortBetweenItsDeletesGoesOnlyWhenTheStereoFileHoldsIt)
{
    const auto& names = GetParam();
    writeRows ({ { "05 Keys.wav", "5,6", "Keys", "stereo" } });
    part (juce::String (".parts/") + names.left, 3000, 1);
    const auto r = part (juce::String (".parts/") + names.right, 3000, 2);
    // Kept in memory because the run below deletes the file.
    const auto rightBytes = test::readAllBytes (r);
    ASSERT_EQ (make(), "");
    const auto stereo = test::readAllBytes (temp.file ("05 Keys.wav"));

    // The run died after the left half went: the right one is left over.
    test::writeAllBytes (r, rightBytes);
    EXPECT_EQ (make(), "");
    EXPECT_FALSE (r.exists());
    EXPECT_FALSE (temp.file (".parts").exists());
    EXPECT_EQ (test::readAllBytes (temp.file ("05 Keys.wav")), stereo) << "the stereo file stays as it was";

    // A half the stereo file does not hold (another take's, or longer) is kept.
    for (const auto& [frames, seed] : { std::pair { 3000, 3 }, std::pair { 3100, 2 } })
    {
        // The first case has the right length but other samples, the second is 100 frames longer
        // than the stereo file. Deleting either would lose audio that exists nowhere else.
        const auto other = part (juce::String (".parts/") + names.right, frames, seed);
        EXPECT_EQ (make(), "");
        EXPECT_TRUE (other.existsAsFile()) << frames << " frames of seed " << seed;
        EXPECT_EQ (test::readAllBytes (temp.file ("05 Keys.wav")), stereo);
        // Removed by hand so that the next case again meets a single leftover half.
        other.deleteFile();
    }
}

INSTANTIATE_TEST_SUITE_P (Namings, StereoFilesLeftoverHalf,
                          ::testing::Values (HalfNames { "numberedAsTheRecorderDoes", "05 Keys L.wav", "06 Keys R.wav" },
                                             HalfNames { "bothUnderOneNumber", "05 Keys L.wav", "05 Keys R.wav" }),
                          [] (const auto& info) { return std::string (info.param.name); });

// "01 Main L" and "07 Main L" both match the row once the number is ignored. Choosing one could
// join the wrong take's audio, so nothing is made, nothing is deleted and no problem is reported.
TEST_F (StereoFiles, currentFormRowWithTwoMatchingLeftPartsIsLeftAlone)
{
    part (".parts/01 Main L.wav", 100, 1);
    part (".parts/07 Main L.wav", 100, 3);
    part (".parts/02 Main R.wav", 100, 2);
    writeRows ({ { "01 Main.wav", "0,0", "Main", "stereo" } });

    EXPECT_EQ (make(), "");
    EXPECT_FALSE (temp.file ("01 Main.wav").exists());
    EXPECT_EQ (temp.file (".parts").getNumberOfChildFiles (juce::File::findFiles), 3);
}

TEST_F (StereoFiles, currentFormProblemsAreListedAndThePartsKept)
{
    part (".parts/01 Main L.wav", 100, 1);
    part (".parts/01 Main R.wav", 100, 2, sampleFormatFloat32);
    writeRows ({ { "01 Main.wav", "0,0", "Main", "stereo" } });

    // One heading line comes first, then a line for the failed row with its name, a colon and the
    // reason that the join gave.
    EXPECT_EQ (make(), "Some stereo files could not be made, so their left and right files are kept:\n"
                       "Main: 01 Main L.wav and 01 Main R.wav do not match");
    EXPECT_TRUE (temp.file (".parts/01 Main L.wav").exists());
    EXPECT_TRUE (temp.file (".parts/01 Main R.wav").exists());
}

// An L row and the R row after it become one row in the place of the L row. "Vox L.wav" loses its
// suffix and gives "Vox.wav"; "Left.wav" has no such suffix, so its output is "Left stereo.wav",
// which cannot collide with the half itself. The row's name goes the same way: "Vox L" becomes
// "Vox", "Pads" stays.
TEST_F (StereoFiles, olderFormJoinsLAndRRowsAndRewritesTheTracksFile)
{
    const auto vl = part ("Vox L.wav", 500, 1);
    const auto vr = part ("Vox R.wav", 500, 2);
    const auto expected = test::interleavedParts (vl, vr);
    part ("Left.wav", 300, 3);
    part ("Right.wav", 300, 4);
    part ("Kick.wav", 300, 5);
    writeRows ({ { "Kick.wav", "1", "Kick", "" },
                 { "Vox L.wav", "3", "Vox L", "L" },
                 { "Vox R.wav", "4", "Vox R", "R" },
                 { "Left.wav", "5", "Pads", "L" },
                 { "Right.wav", "6", "Pads R", "R" } });

    EXPECT_EQ (make(), "");
    EXPECT_EQ (test::audioBytes (temp.file ("Vox.wav")), expected);
    EXPECT_TRUE (temp.file ("Left stereo.wav").existsAsFile());
    EXPECT_FALSE (vl.exists());
    EXPECT_FALSE (temp.file ("Right.wav").exists());
    EXPECT_EQ (progress.load(), 1.0);

    const auto rows = readRows();
    ASSERT_EQ (rows.size(), 3u);
    EXPECT_EQ (rows[0].file, "Kick.wav");
    EXPECT_EQ (rows[1].file, "Vox.wav");
    // The inputs of both rows, "3" and "4", are joined with a comma, the form that "stereo" rows
    // use.
    EXPECT_EQ (rows[1].input, "3,4");
    EXPECT_EQ (rows[1].name, "Vox");
    EXPECT_EQ (rows[1].stereo, "stereo");
    EXPECT_EQ (rows[2].file, "Left stereo.wav");
    EXPECT_EQ (rows[2].name, "Pads");
    EXPECT_TRUE (temp.file (tracksFileName).loadFileAsString().startsWith (tracksFileHeader() + "\r\n"));

    // Run again: nothing left to do, nothing changes.
    const auto tracks = temp.file (tracksFileName).loadFileAsString();
    EXPECT_EQ (make(), "");
    EXPECT_EQ (temp.file (tracksFileName).loadFileAsString(), tracks);
}

// "Vox.wav" is the output name of the pair but also belongs to the mono row. Writing over it would
// destroy another track, so the pair is refused and all three rows stay.
TEST_F (StereoFiles, olderFormNeverReplacesAnotherTracksFileOfTheOutputName)
{
    const auto mono = part ("Vox.wav", 100, 9);
    const auto monoBytes = test::readAllBytes (mono);
    part ("Vox L.wav", 500, 1);
    part ("Vox R.wav", 500, 2);
    writeRows ({ { "Vox.wav", "1", "Vox", "" }, { "Vox L.wav", "3", "Vox L", "L" }, { "Vox R.wav", "4", "Vox R", "R" } });

    EXPECT_EQ (make(), "Some stereo files could not be made, so their left and right files are kept:\n"
                       "Vox: Vox.wav already exists");
    EXPECT_EQ (test::readAllBytes (mono), monoBytes);
    EXPECT_TRUE (temp.file ("Vox L.wav").exists());
    EXPECT_TRUE (temp.file ("Vox R.wav").exists());
    EXPECT_EQ (readRows().size(), 3u);
}

// Here "Vox.wav" exists but no row names it: the state after the output was finished and before
// the tracks file was rewritten. The file therefore counts as the run's own and is made again,
// unlike one that a row lays claim to.
TEST_F (StereoFiles, olderFormRedoesItsOwnOutputLeftByAnInterruptedRun)
{
    const auto l = part ("Vox L.wav", 500, 1);
    const auto r = part ("Vox R.wav", 500, 2);
    juce::String error;
    ASSERT_TRUE (interleaveStereoFile (l, r, temp.file ("Vox.wav"), "Vox", {}, error, nullptr));
    writeRows ({ { "Vox L.wav", "3", "Vox L", "L" }, { "Vox R.wav", "4", "Vox R", "R" } });

    EXPECT_EQ (make(), "");
    EXPECT_FALSE (l.exists());
    EXPECT_EQ (readRows()[0].file, "Vox.wav");
}

TEST_F (StereoFiles, olderFormNeedsTwiceTheLeftFilesAndSpareSpace)
{
    // A sparse left file far larger than the free space of any test disk.
    const auto l = part ("Vox L.wav", 10, 1);
    part ("Vox R.wav", 10, 2);
    // The cast applies to the 1 before the shift, giving 2^42 bytes, or 4 TiB; the shift would
    // overflow a 32-bit int. Twice that is 8 TiB, and the run must give up before it creates any
    // output.
    ASSERT_EQ (::truncate (l.getFullPathName().toRawUTF8(), (off_t) 1 << 42), 0);
    writeRows ({ { "Vox L.wav", "3", "Vox L", "L" }, { "Vox R.wav", "4", "Vox R", "R" } });

    EXPECT_EQ (make(), "Not enough free disk space to make the stereo files: the left and right files are kept as they are.");
    EXPECT_TRUE (l.exists());
    EXPECT_FALSE (temp.file ("Vox.wav").exists());
}

TEST_F (StereoFiles, rowsNamingFilesOutsideTheTakeAreNeverTouched)
{
    tarvik::test::ScopedTempFolder outside;
    const auto ol = test::writePart (outside.file ("Vox L.wav"), 100, 1);
    // The underscore is needed because "or" is an operator word in C++.
    const auto or_ = test::writePart (outside.file ("Vox R.wav"), 100, 2);
    // Climbs out of the take folder and down into the other one, which works because both
    // temporary folders lie in the same parent.
    const auto up = "../" + outside.get().getFileName() + "/";
    writeRows ({ { up + "Vox L.wav", "3", "Vox L", "L" },
                 { up + "Vox R.wav", "4", "Vox R", "R" },
                 { up + "Main.wav", "0,0", "Main", "stereo" },
                 { "..", "0,0", "Dots", "stereo" } });

    const auto error = make();
    EXPECT_TRUE (error.contains ("Vox: the tracks file names no plain .wav file of this take")) << error;
    EXPECT_TRUE (error.contains ("Main: the tracks file names no plain .wav file of this take")) << error;
    EXPECT_TRUE (ol.existsAsFile());
    EXPECT_TRUE (or_.existsAsFile());
    // Still exactly the two halves: no output and no temporary file was written there either.
    EXPECT_EQ (outside.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}

TEST_F (StereoFiles, leftoverTemporaryFilesAreDeletedButOnlyRegularFiles)
{
    temp.file ("01 Main.wav.part").replaceWithText ("half a file");
    temp.file ("folder.part").createDirectory();
    tarvik::test::ScopedTempFolder outside;
    const auto target = outside.file ("precious.part");
    target.replaceWithText ("keep");
    // Makes "link.part" in the take folder point at the outside file. The cleanup must not reach
    // through the link, so the target's text is what counts.
    ASSERT_TRUE (target.createSymbolicLink (temp.file ("link.part"), true));
    writeRows ({});

    EXPECT_EQ (make(), "");
    EXPECT_FALSE (temp.file ("01 Main.wav.part").exists());
    EXPECT_TRUE (temp.file ("folder.part").isDirectory());
    EXPECT_EQ (target.loadFileAsString(), "keep");
}

// A cancelled run is no problem to report, so the text is empty here, while interleaveStereoFile
// itself answers "stopped".
TEST_F (StereoFiles, cancelStartsNoFurtherPairAndListsNone)
{
    part ("A L.wav", 100, 1);
    part ("A R.wav", 100, 2);
    writeRows ({ { "A L.wav", "1", "A L", "L" }, { "A R.wav", "2", "A R", "R" } });
    std::atomic<bool> cancel { true };
    EXPECT_EQ (make (&cancel), "");
    EXPECT_FALSE (temp.file ("A.wav").exists());
    EXPECT_TRUE (temp.file ("A L.wav").exists());
}

TEST_F (StereoFiles, joinedFilesReadInOutsideReadersWithThePartsSamples)
{
    ORVEL_REQUIRE_TOOL ("ffmpeg");
    ORVEL_REQUIRE_TOOL ("sndfile-info");
    const auto l = part (".parts/01 Main L.wav", 48000, 1);
    const auto r = part (".parts/02 Main R.wav", 47990, 2);
    const auto expected = test::interleavedParts (l, r);
    writeRows ({ { "01 Main.wav", "0,0", "Main", "stereo" } });
    juce::String error;
    // Called directly because make() passes no markers, and the marker "Start" must turn up as a
    // label in the file.
    makeStereoFiles (temp.get(), { { 100, "Start" } }, error, nullptr, &progress);
    ASSERT_EQ (error, "");

    const auto out = temp.file ("01 Main.wav");
    const auto info = test::runTool ({ "sndfile-info", out.getFullPathName() });
    EXPECT_TRUE (info.text.contains ("Channels    : 2")) << info.text;
    // The length of the longer half; the right one has only 47990 frames.
    EXPECT_TRUE (info.text.contains ("Frames      : 48000")) << info.text;
    EXPECT_TRUE (info.text.contains ("labl : 1 : Start")) << info.text;
    EXPECT_EQ (test::ffprobeStreamField (out, "channels"), "2");
    EXPECT_EQ (test::ffprobeStreamField (out, "duration_ts"), "48000");
    // Decoding back to raw 24-bit samples compares the audio itself, apart from how the header is
    // laid out.
    EXPECT_EQ (test::ffmpegRawPcm24 (out, temp.file ("raw.s24")), expected);
}

} // namespace
} // namespace orvel
