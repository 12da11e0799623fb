/*
 * Records known samples through a disk writer and compares the files with what was pushed, frame
 * by frame. The feeder plays the audio thread: it fills the taps from a formula of tap and frame,
 * pushes blocks and notes which were dropped, and the fixture rebuilds the expected track from
 * those notes. Stopping takes a request, one more pushed block that carries the stop and is not
 * recorded, and then a wait. Openers that stall or fail stand in for bad drives, and tests poll
 * the status where the result comes from the writer's own thread.
 */
#include "RecordingTestSupport.h"
#include "recording/DiskWriter.h"
#include "recording/SessionRecorder.h"
#include "recording/LittleEndian.h"
#include "recording/WavReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace tarvik
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockFrames = 512;

/** The value every tap carries at a frame of the timeline: exact in 24 bits,
    different per tap and per frame. */
float tapSample (int tap, std::uint64_t frame)
{
    // The integer lies between -4000 and 3999, and dividing by 2 to the 23rd makes it a 24-bit
    // sample value that a float holds exactly. Tap 3 at frame 10 gives 10 + 111 - 4000 = -3879. At
    // tap 129 and frame 3999 the sum 8772 wraps to 772 and gives -3228. Taps differ at the same
    // frame because the largest offset, 129 * 37 = 4773, stays below 8000. The pattern of a tap
    // repeats after 4000 frames.
    return (float) (((std::int64_t) (frame % 4000) + tap * 37) % 8000 - 4000) / 8388608.0f;
}

// Undoes the division in tapSample, so -3879 / 8388608 comes back as exactly -3879 and files can
// be compared without a tolerance.
std::int32_t pcmValue (float sample) { return (std::int32_t) std::lround ((double) sample * 8388608.0); }

std::vector<std::int32_t> readPcm24 (const juce::File& file)
{
    const auto bytes = orvel::test::audioBytes (file);
    std::vector<std::int32_t> values (bytes.size() / 3);

    // The three little-endian bytes go into the upper part of a 32-bit word, and the signed shift
    // back by 8 extends the sign. Bytes D9 F0 FF make FFF0D900, which becomes -3879. Placed in the
    // lower part, they would read as a large positive number.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = (std::int32_t) ((std::uint32_t) bytes[3 * i] << 8 | (std::uint32_t) bytes[3 * i + 1] << 16
                                    | (std::uint32_t) bytes[3 * i + 2] << 24) >> 8;

    return values;
}

/** Plays the audio thread: blocks of the 130-entry tap table with known samples. */
class TapFeeder
{
public:
    static constexpr int maxFrames = 4096;

    // The table points into the inner vectors, so these must not be resized later, and a copied
    // feeder would still point at the samples of the original.
    TapFeeder() : buffers (DiskWriter::numTaps, std::vector<float> (maxFrames))
    {
        for (int k = 0; k < DiskWriter::numTaps; ++k)
            taps[(size_t) k] = buffers[(size_t) k].data();
    }

    /** Pushes the next block of the timeline; returns whether it was dropped. */
    bool push (DiskWriter& writer, int frames = blockFrames)
    {
        jassert (frames <= maxFrames);

        for (int k = 0; k < DiskWriter::numTaps; ++k)
            for (int f = 0; f < frames; ++f)
                buffers[(size_t) k][(size_t) f] = tapSample (k, frame + (std::uint64_t) f);

        // The drop counter is read on both sides of the call, which tells whether this very block
        // was lost. That works because pushBlock counts a drop before it returns and the feeder is
        // the one pushing.
        const auto before = writer.getStatus().droppedBlocks;
        writer.pushBlock (taps.data(), DiskWriter::numTaps, frames);
        const bool dropped = writer.getStatus().droppedBlocks != before;
        blocks.push_back ({ frame, (std::uint64_t) frames, dropped });
        // The timeline moves on after a dropped block too. Later samples then keep their place,
        // and the gap has to show up as silence of the same length.
        frame += (std::uint64_t) frames;
        return dropped;
    }

    struct Block
    {
        std::uint64_t first, frames;
        bool dropped;
    };

    std::vector<std::vector<float>> buffers;
    // push refills the buffers but leaves this table alone, so an entry that a test sets to null
    // or to its own samples stays that way for later blocks.
    std::array<const float*, DiskWriter::numTaps> taps {};
    std::vector<Block> blocks;
    std::uint64_t frame = 0;
};

class DiskWriterTest : public ::testing::Test
{
protected:
    // Gives settings that start without error: one name for each input, "Track 1" onwards, and one
    // folder for each drive, drive0 onwards. Peaks are off, so tests that need them switch them
    // on.
    RecorderSettings settingsFor (std::vector<int> inputs, int drives = 1)
    {
        RecorderSettings s;
        s.sampleRate = sampleRate;
        s.trackInputs = inputs;
        s.originator = "Orvel Rack";
        s.writePeaks = false;

        for (size_t i = 0; i < inputs.size(); ++i)
            s.trackNames.add ("Track " + juce::String ((int) i + 1));

        for (int d = 0; d < drives; ++d)
            s.folders.push_back (temp.file ("drive" + juce::String (d)));

        return s;
    }

    void stopAndWait (DiskWriter& writer)
    {
        // The request must come before the push, since the block pushed after it is the one that
        // carries the stop. The assertion below leaves just this helper when it fails; the calling
        // test runs on.
        writer.requestStop();
        feeder.push (writer); // the audio side sees the stop
        ASSERT_TRUE (writer.waitStopped (10000));
        EXPECT_FALSE (writer.isActive());
    }

    /** The tap's samples as the file must hold them: dropped blocks silent. */
    std::vector<std::int32_t> expectedTrack (int tap) const
    {
        // Good after stopAndWait, when the last noted block is the one that carried the stop.
        // Called earlier, it would leave out a block that was recorded. With 40 blocks and the
        // stop block noted, it returns 40 * 512 = 20480 values.
        std::vector<std::int32_t> values;

        for (auto& b : feeder.blocks)
        {
            if (&b == &feeder.blocks.back())
                break; // the block that carried the stop is not recorded

            for (std::uint64_t f = 0; f < b.frames; ++f)
                values.push_back (b.dropped ? 0 : pcmValue (tapSample (tap, b.first + f)));
        }

        return values;
    }

    // The writers are locals of the test bodies, so they are destroyed before this folder and the
    // feeder are.
    tarvik::test::ScopedTempFolder temp;
    TapFeeder feeder;
    juce::String error;
};

// Each case takes settings that would start and spoils one thing, so the expected error can be put
// down to that change.
struct StartErrorCase
{
    const char* name;
    std::function<void (RecorderSettings&)> change;
    const char* error;
};

// Lets the test framework print the case by its name in place of the raw bytes of the struct.
void PrintTo (const StartErrorCase& c, std::ostream* os) { *os << c.name; }

class DiskWriterStart : public DiskWriterTest, public ::testing::WithParamInterface<StartErrorCase> {};

TEST_P (DiskWriterStart, refusesBadSettingsAndStaysIdle)
{
    DiskWriter writer;
    auto s = settingsFor ({ 0, 1, 2 });
    GetParam().change (s);
    EXPECT_FALSE (writer.start (s, error));
    EXPECT_EQ (error, GetParam().error);
    EXPECT_FALSE (writer.isActive());
    // A wait of zero succeeds at once, as a refused start leaves nothing to wait for.
    EXPECT_TRUE (writer.waitStopped (0));
}

// NoInputs clears the names as well, so that the counts still agree and the missing tracks are the
// one fault. TwoNames removes the third of three names, which leaves two for three tracks.
INSTANTIATE_TEST_SUITE_P (
    Cases, DiskWriterStart,
    ::testing::Values (StartErrorCase { "NoInputs", [] (auto& s) { s.trackInputs.clear(); s.trackNames.clear(); }, "No tracks are armed." },
                       StartErrorCase { "TwoNames", [] (auto& s) { s.trackNames.remove (2); }, "Track names do not match tracks." },
                       StartErrorCase { "TwoFileNames", [] (auto& s) { s.fileNames = { "a.wav", "b.wav" }; }, "File names do not match tracks." },
                       StartErrorCase { "NoFolders", [] (auto& s) { s.folders.clear(); }, "No recording folder set." },
                       StartErrorCase { "NoRate", [] (auto& s) { s.sampleRate = 0; }, "No audio device is running." }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (DiskWriterTest, recordsEveryTrackToItsFileWithTheDefaultNames)
{
    DiskWriter writer;
    auto s = settingsFor ({ 0, 128, 129 });
    s.trackNames = { "Vocal", "Main L", "Main R" };
    ASSERT_TRUE (writer.start (s, error)) << error;
    EXPECT_TRUE (writer.isActive());

    for (int i = 0; i < 40; ++i)
        ASSERT_FALSE (feeder.push (writer));

    // The refused start gets its own error string, and the file comparison below shows that the
    // running take was not disturbed by it.
    juce::String again;
    EXPECT_FALSE (writer.start (s, again));
    EXPECT_EQ (again, "Already recording.");

    stopAndWait (writer);
    const auto folder = temp.file ("drive0");
    const char* names[] = { "01 Vocal.wav", "02 Main L.wav", "03 Main R.wav" };
    const int taps[] = { 0, 128, 129 };

    for (int t = 0; t < 3; ++t)
    {
        const auto file = folder.getChildFile (names[t]);
        const auto info = orvel::parseWavFile (file);
        ASSERT_TRUE (info.ok) << names[t];
        EXPECT_EQ (info.description, s.trackNames[t]);
        EXPECT_EQ (info.originator, "Orvel Rack");
        EXPECT_EQ (info.sampleRate, 48000u);
        EXPECT_EQ (readPcm24 (file), expectedTrack (taps[t])) << names[t];
    }

    // The feeder has pushed 41 blocks by now, but the one that carried the stop counts neither as
    // written nor in the position, which leaves 20480 frames.
    const auto status = writer.getStatus();
    EXPECT_EQ (status.framesWritten, 40u * blockFrames);
    EXPECT_EQ (status.position, 40u * blockFrames);
    EXPECT_EQ (status.droppedBlocks, 0u);
    EXPECT_FALSE (status.stopPending);
    EXPECT_FALSE (status.running);
}

TEST_F (DiskWriterTest, missingAndOutOfRangeSourcesRecordSilence)
{
    DiskWriter writer;
    // Input 200 lies past the 130 taps, -1 lies before them, and tap 5 is set to null below. All
    // three must give files of full length, so that the tracks stay aligned.
    auto s = settingsFor ({ 200, 5, -1 });
    // File names given here replace the default ones and may contain folders, which have to be
    // made under the drive's folder.
    s.fileNames = { ".parts/01 Far.wav", "sub/deeper/02 Null.wav", "03 Negative.wav" };
    ASSERT_TRUE (writer.start (s, error)) << error;
    feeder.taps[5] = nullptr;

    for (int i = 0; i < 4; ++i)
        feeder.push (writer);

    stopAndWait (writer);
    const std::vector<std::int32_t> silence (4 * blockFrames, 0);

    for (auto name : { ".parts/01 Far.wav", "sub/deeper/02 Null.wav", "03 Negative.wav" })
        EXPECT_EQ (readPcm24 (temp.file ("drive0").getChildFile (name)), silence) << name;
}

TEST_F (DiskWriterTest, theOpenFileLimitIsRaisedOnlyWhenNeededAndReported)
{
    std::vector<int> asked;
    // Stands in for the system's limit: it notes each number asked for and answers that 8192 files
    // may be open, whatever was wanted.
    auto limit = [&] (int wanted) { asked.push_back (wanted); return 8192; };

    {
        DiskWriter writer (platform::FileOpener::system(), limit);
        std::vector<int> inputs (40, 0);
        ASSERT_TRUE (writer.start (settingsFor (inputs, 2), error)) << error;
        // A request of 0 leaves the limit as it is. The 40 tracks on two drives make 80 files,
        // which is 128 below the number in the message.
        EXPECT_EQ (asked.back(), 0) << "208 files need no raise";
        stopAndWait (writer);
    }

    DiskWriter writer (platform::FileOpener::system(), limit);
    // The same tap may feed many tracks. Here 4100 tracks on two drives need 8200 files, more than
    // the 8192 allowed, and the request itself stops at 8192.
    std::vector<int> inputs (4100, 0);
    auto big = settingsFor (inputs, 2);
    // These folders are new to the test, while drive0 already exists from the first writer and
    // could not show that nothing was created.
    big.folders = { temp.file ("big0"), temp.file ("big1") };
    EXPECT_FALSE (writer.start (big, error));
    EXPECT_EQ (asked.back(), 8192);
    EXPECT_EQ (error, "The system allows only 8192 open files, but 8200 tracks need recording. "
                      "Record fewer tracks or turn off the backup.");
    EXPECT_FALSE (temp.file ("big0").exists()) << "nothing is created before the check";
}

TEST_F (DiskWriterTest, aFailedStartClosesWhatItOpenedAndNamesTheCause)
{
    // A plain file stands where the second drive's parent folder should be, so that folder cannot
    // be made. The good drive comes first in the list and already has its files open when the
    // start fails.
    temp.file ("blocked").replaceWithText ("a file where a folder should be");
    DiskWriter writer;
    auto s = settingsFor ({ 0, 1 });
    s.folders = { temp.file ("good"), temp.file ("blocked/drive") };
    EXPECT_FALSE (writer.start (s, error));
    EXPECT_TRUE (error.startsWith ("Cannot create folder " + temp.file ("blocked/drive").getFullPathName() + ": ")) << error;
    EXPECT_FALSE (writer.isActive());
    EXPECT_TRUE (orvel::parseWavFile (temp.file ("good/01 Track 1.wav")).ok) << "closed with a valid header";

    // Here the folder can be made but opening the file is refused, which has its own error text.
    orvel::test::FaultyOpener refusing;
    refusing.failOpen = true;
    DiskWriter refused (refusing);
    EXPECT_FALSE (refused.start (settingsFor ({ 0 }), error));
    EXPECT_EQ (error, "Cannot create " + temp.file ("drive0/01 Track 1.wav").getFullPathName());
}

TEST_F (DiskWriterTest, aStalledDriveDropsWholeBlocksThatBecomeSilenceInEveryFile)
{
    orvel::test::FaultyOpener stalling;
    stalling.gate = std::make_shared<orvel::test::FaultyOpener::Gate>();
    DiskWriter writer (stalling);
    auto s = settingsFor ({ 3, 128 });
    s.ringSeconds = 0.1; // the ring's smallest size, 32768 frames
    ASSERT_TRUE (writer.start (s, error)) << error;
    // The gate closes after the start, so that the opening writes get through and the stall begins
    // with the recorded samples.
    stalling.gate->close();

    // The writer takes what gathered, then hangs in its first write; the
    // audio side never waits for it.
    for (int i = 0; i < 8; ++i)
        feeder.push (writer);

    // Waiting until the writer is stuck fixes what it has taken out of the ring. From here on the
    // ring can just fill, so the point where drops begin no longer depends on thread timing.
    ASSERT_TRUE (tarvik::test::pumpUntil ([&] { return stalling.gate->waiting() > 0; }, 5000));

    int dropped = 0, firstDropped = -1;

    // 120 blocks are 61440 frames, far more than the ring's 32768, or 64 blocks. Even if the first
    // 8 blocks still take up room, 56 more fit before the first drop, well above the 40 checked
    // below.
    for (int i = 0; i < 120; ++i)
    {
        const bool lost = feeder.push (writer);
        dropped += lost ? 1 : 0;

        if (lost && firstDropped < 0)
        {
            firstDropped = i;
        }
        else if (firstDropped >= 0)
        {
            EXPECT_TRUE (lost) << "once the ring is full every block is dropped whole, block " << i;
        }
    }

    EXPECT_GT (firstDropped, 40) << "the ring holds 32768 frames first";
    const auto stalled = writer.getStatus();
    EXPECT_EQ (stalled.droppedFrames, (std::uint64_t) dropped * blockFrames);
    // The position counts dropped blocks as well, because time goes on for the audio side: 128
    // blocks pushed make 65536 frames.
    EXPECT_EQ (stalled.position, feeder.frame);
    EXPECT_GT (stalled.bufferFill, 0.9f);

    stalling.gate->open();
    // The ring needs room again before the next pushes, which must not be dropped. They show that
    // recording resumes at the right place after the gap.
    ASSERT_TRUE (tarvik::test::pumpUntil ([&] { return writer.getStatus().bufferFill < 0.5f; }, 10000));

    for (int i = 0; i < 10; ++i)
        ASSERT_FALSE (feeder.push (writer));

    stopAndWait (writer);
    EXPECT_EQ (readPcm24 (temp.file ("drive0/01 Track 1.wav")), expectedTrack (3));
    EXPECT_EQ (readPcm24 (temp.file ("drive0/02 Track 2.wav")), expectedTrack (128));
    // Silence written for dropped blocks counts as written. Of the 139 blocks pushed, all but the
    // stop block are in the file, which makes 70656 frames.
    EXPECT_EQ (writer.getStatus().framesWritten, feeder.frame - blockFrames);
}

TEST_F (DiskWriterTest, aFullBackupDriveIsSwitchedOffWhileTheMainDriveRecords)
{
    orvel::test::FaultyOpener backup;
    backup.onlyUnder = temp.file ("drive1");
    // The samples start after 4096 bytes, so the limit leaves room for 5000 whole frames of three
    // bytes and one byte more. That byte makes the failing write end inside a frame, and the file
    // must still come out with 15000 bytes of samples.
    backup.maxLength = 4096 + 3 * 5000 + 1;
    backup.writeError = EIO; // pulled, not full
    DiskWriter writer (backup);
    ASSERT_TRUE (writer.start (settingsFor ({ 0, 1 }, 2), error)) << error;

    for (int i = 0; i < 60; ++i)
        feeder.push (writer);

    // The push never reports a failed drive; the failure shows up in the status once the writer's
    // thread has run into it.
    ASSERT_TRUE (tarvik::test::pumpUntil ([&] { return ! writer.getStatus().drives[1].ok; }, 10000));
    const auto during = writer.getStatus();
    EXPECT_EQ (writingProblemText (during),
               "Writing stopped on this drive (disk full or disconnected?): 01 Track 1.wav. The files in "
                   + temp.file ("drive1").getFullPathName().toStdString() + " hold the recording up to "
                   + orvel::formatTakeTime (during.drives[1].framesKept, sampleRate).toStdString() + ". Recording goes on in "
                   + temp.file ("drive0").getFullPathName().toStdString() + ".");
    EXPECT_TRUE (writer.isActive());

    stopAndWait (writer);
    const auto status = writer.getStatus();
    ASSERT_EQ (status.drives.size(), 2u);
    EXPECT_TRUE (status.drives[0].ok);
    EXPECT_FALSE (status.drives[1].ok);
    EXPECT_EQ (status.drives[1].message, "Writing stopped on this drive (disk full or disconnected?): 01 Track 1.wav");

    EXPECT_EQ (readPcm24 (temp.file ("drive0/02 Track 2.wav")), expectedTrack (1));
    const auto cut = orvel::parseWavFile (temp.file ("drive1/01 Track 1.wav"));
    ASSERT_TRUE (cut.ok);
    EXPECT_EQ (cut.dataSize, cut.dataBytes()) << "the header says what the file holds";
    EXPECT_EQ (cut.dataSize, 3u * 5000);

    // Track 2's file stopped at the last whole write before track 1 failed.
    const auto other = orvel::parseWavFile (temp.file ("drive1/02 Track 2.wav"));
    // The drive keeps as many frames as its shortest file holds, so that all its tracks are
    // complete up to that point. Track 1 sets the upper bound of 5000.
    EXPECT_EQ (status.drives[1].framesKept, std::min<std::uint64_t> (5000, other.dataBytes() / 3));
    EXPECT_FALSE (status.allDrivesFailed);
    EXPECT_EQ (status.framesWritten, feeder.frame - blockFrames) << "the main drive holds the whole take";
    EXPECT_EQ (writingProblemText (status).find ("goes on"), std::string::npos) << "the take has ended";
}

TEST_F (DiskWriterTest, headersThatCannotBeUpdatedSwitchTheDriveOff)
{
    orvel::test::FaultyOpener noSeek;
    noSeek.failSeeks = true;
    DiskWriter writer (noSeek);
    auto s = settingsFor ({ 0 });
    // Headers are refreshed almost at once with this setting, so the failing seek is reached
    // within the timeout.
    s.headerRefreshSeconds = 0.01;
    ASSERT_TRUE (writer.start (s, error));

    ASSERT_TRUE (tarvik::test::pumpUntil ([&] {
        // Each poll pushes another block, so the writer keeps getting data until it comes to a
        // header refresh.
        feeder.push (writer);
        return ! writer.getStatus().drives[0].ok;
    }, 5000));

    EXPECT_EQ (writer.getStatus().drives[0].message, "Cannot update file headers on this drive.");
    stopAndWait (writer);
}

TEST_F (DiskWriterTest, aStopWithNoMoreCallbacksIsEndedByTheWatchdog)
{
    DiskWriter writer;
    ASSERT_TRUE (writer.start (settingsFor ({ 0 }), error));
    feeder.push (writer);
    // stopAndWait would push a block that carries the stop, and this test must not have one. As no
    // such block exists, the single block pushed before is recorded whole and the file holds 512
    // frames.
    writer.requestStop();
    EXPECT_TRUE (writer.getStatus().stopPending);
    ASSERT_TRUE (writer.waitStopped (10000));
    EXPECT_EQ (readPcm24 (temp.file ("drive0/01 Track 1.wav")).size(), (size_t) blockFrames);
}

TEST_F (DiskWriterTest, aSecondStopAfterOneThatTimedOutDoesNotBlockTheNextTake)
{
    orvel::test::FaultyOpener stalling;
    stalling.gate = std::make_shared<orvel::test::FaultyOpener::Gate>();
    DiskWriter writer (stalling);
    ASSERT_TRUE (writer.start (settingsFor ({ 0 }), error));
    stalling.gate->close();

    for (int i = 0; i < 8; ++i)
        feeder.push (writer);

    writer.requestStop();
    feeder.push (writer);
    // A wait that times out returns false and leaves the writer active, so the caller may try
    // again.
    EXPECT_FALSE (writer.waitStopped (50)) << "the writer hangs in its drive";
    EXPECT_TRUE (writer.isActive());

    stalling.gate->open();
    // stopPending going false shows that the writer has finished by itself, with nobody waiting
    // for it.
    ASSERT_TRUE (tarvik::test::pumpUntil ([&] { return ! writer.getStatus().stopPending; }, 10000));

    // No block follows this request. If it were left pending, it would hang over the next take,
    // which the start below must be able to begin.
    writer.requestStop(); // after the writer has ended on its own
    ASSERT_TRUE (writer.waitStopped (2000));
    EXPECT_FALSE (writer.isActive());
    EXPECT_TRUE (writer.start (settingsFor ({ 0 }), error)) << error;
    stopAndWait (writer);
}

TEST_F (DiskWriterTest, metersHoldEachInputsPeakAndClipFlag)
{
    DiskWriter writer;
    ASSERT_TRUE (writer.start (settingsFor ({ 7, 8 }), error));
    // The last push in stopAndWait still reads these two vectors through the table. They must
    // therefore live until then and hold at least one block of 512 frames.
    std::vector<float> loud (blockFrames, 0.25f), clipping (blockFrames, -0.9995f);
    feeder.taps[7] = loud.data();
    feeder.taps[8] = clipping.data();
    // Pushed past the feeder, so the block is not noted and the timeline does not move. No file
    // contents are compared here.
    writer.pushBlock (feeder.taps.data(), DiskWriter::numTaps, blockFrames);

    EXPECT_FLOAT_EQ (writer.takeInputPeak (7), 0.25f);
    // No block comes between the two calls, so the second returns zero because the first took the
    // peak away.
    EXPECT_EQ (writer.takeInputPeak (7), 0.0f) << "taking the peak resets it";
    EXPECT_FALSE (writer.hasClipped (7));
    // The samples are negative, so the clip flag goes by magnitude, and 0.9995 already counts as
    // clipped.
    EXPECT_TRUE (writer.hasClipped (8));
    EXPECT_EQ (writer.takeInputPeak (500), 0.0f);
    stopAndWait (writer);
}

TEST_F (DiskWriterTest, writesThePeaksFileOfEveryWorkingDrive)
{
    DiskWriter writer;
    auto s = settingsFor ({ 0, 1 }, 2);
    s.writePeaks = true;
    ASSERT_TRUE (writer.start (s, error));
    // 1000 frames do not fill an entry of 1024, so the single entry is made when the take ends. If
    // the 512 frames of the stop block were counted, there would be 1512 and a second entry.
    feeder.push (writer, 1000);
    stopAndWait (writer);

    for (auto drive : { "drive0", "drive1" })
    {
        const auto bytes = orvel::test::readAllBytes (temp.file (drive).getChildFile ("Waveforms.orvelpeaks"));
        // After the first 32 bytes come two more, for two tracks with one entry each.
        ASSERT_EQ (bytes.size(), 32u + 2) << drive;
        EXPECT_EQ (orvel::le::get64 (bytes.data() + 16), 1u) << "the last entry is made for fewer than 1024 frames";
    }
}

} // namespace
} // namespace tarvik
