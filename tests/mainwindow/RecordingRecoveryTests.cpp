/*
 * Runs startup recovery against takes that a crash left behind and checks the files, the notice
 * and the settings that result. A test puts files in a folder, names that folder in the kit's
 * settings under recording.active (a take was running) or recording.pending (a take still had to
 * be finished), and then calls recoverRecordingAtStartup, which reads those keys, so they must be
 * set first. Finishing goes on as a recorder job after the call returns, so waitForJobs has to
 * come before the finished files are read. A follow-up take waits in kit.delayed until runLater
 * starts it.
 */
#include "mainwindow/RecordingCommands.h"

#include "mainwindow/kit/RecordingCommandsKit.h"
#include "recording/RecordingTestSupport.h"
#include "recording/SessionRecorder.h"
#include "recording/TakeSignal.h"
#include "recording/WavRepair.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <map>

namespace tarvik
{
namespace
{
using Kit = test::RecordingCommandsKit;

// Main L and Main R are two halves of one pair, so finishing joins them into the stereo "01
// Main.wav"; Vocal has no side and stays a file of its own, "03 Vocal.wav". The numbers 128 and
// 129 come back in the sample check of the first test.
const std::vector<RecordTrackSpec> takeTracks { { 128, "Main L", "L" }, { 129, "Main R", "R" }, { 0, "Vocal", "" } };
// Half a second at 48000 Hz, which is why the repair texts below give the length as 0 min 00 s.
constexpr std::uint64_t takeFrames = 24000;

/** A take as a crash leaves it: the folder of a running take copied while
    its writer holds the files, so the headers declare less than the files
    hold and the left and right halves are still in ".parts". The frames the
    files hold go to framesOnDisk: a running writer writes 2048 frames or
    more at a time, so the last few hundred may wait in its ring for a stop
    that never comes, as in a real crash. */
juce::File makeCutShortTake (const juce::File& where, const juce::String& name, bool withMarkers,
                             std::uint64_t* framesOnDisk = nullptr)
{
    constexpr std::uint64_t leastWrite = 2048;
    SessionRecorder recorder;
    std::string error;
    const auto live = where.getChildFile (name + " live");
    EXPECT_TRUE (recorder.start (live.getFullPathName().toStdString(), 48000.0, "Kill test", takeTracks, error)) << error;

    test::SignalFeeder feeder;
    // 24000 / 480 makes 50 blocks. A marker is added after its block is pushed, so "Verse" comes
    // when 4800 + 480 = 5280 frames have been fed.
    for (std::uint64_t frame = 0; frame < takeFrames; frame += 480)
    {
        feeder.push (recorder.getDiskWriter(), frame);

        if (withMarkers && (frame == 4800 || frame == 9600))
            recorder.addMarker (frame == 4800 ? "Verse" : "Chorus");
    }

    // Once less than one write is left, the writer writes nothing more.
    std::uint64_t written = 0;
    // The lambda stores each count it reads, so the number handed to the caller is the one that
    // ended the wait. The earliest end is at 21953 frames, as 21953 + 2048 = 24001 is the first
    // sum above 24000.
    EXPECT_TRUE (test::pumpUntil ([&] { return (written = recorder.getDiskWriter().getStatus().framesWritten) + leastWrite > takeFrames; },
                                  test::generousMs))
        << "written " << written << ", dropped " << recorder.getDiskWriter().getStatus().droppedFrames << ": "
        << recorder.writingProblem();
    // The copy has to be taken before stop(): stopping finishes the live take, and a copy made
    // later would leave nothing to repair. waitForJobs then lets that finishing end while the
    // local recorder still exists.
    const auto copy = where.getChildFile (name);
    EXPECT_TRUE (live.copyDirectoryTo (copy));
    recorder.stop();
    recorder.waitForJobs();

    if (framesOnDisk != nullptr)
        *framesOnDisk = written;

    return copy;
}

// Maps each file's path relative to the folder to its bytes, subfolders included. Two snapshots
// are equal only when no file was added, removed, renamed or changed; an empty subfolder does not
// show up.
std::map<juce::String, std::vector<std::uint8_t>> folderBytes (const juce::File& folder)
{
    std::map<juce::String, std::vector<std::uint8_t>> bytes;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        bytes[entry.getFile().getRelativePathFrom (folder)] = orvel::test::readAllBytes (entry.getFile());
    return bytes;
}

// Searches the raw bytes without parsing chunks, so it proves that a marker's text is in the file
// but not where. The needle leaves out the terminating zero of the literal.
bool holdsText (const juce::File& file, const char* text)
{
    const auto bytes = orvel::test::readAllBytes (file);
    const std::string needle (text);
    return std::search (bytes.begin(), bytes.end(), needle.begin(), needle.end()) != bytes.end();
}

TEST (RecordingRecovery, aTakeCutShortMidwayIsRepairedFinishedWithItsMarkersAndRecordedOnInANewTake)
{
    Kit kit;
    std::uint64_t frames = 0;
    const auto take = makeCutShortTake (kit.folder.file ("Shows"), "Crashed", true, &frames);
    // Guards the fixture: if the halves were not in ".parts" here, the later check that ".parts"
    // is gone would prove nothing.
    ASSERT_TRUE (take.getChildFile (".parts/01 Main L.wav").existsAsFile());
    kit.settings().setValue ("recording.active", take.getFullPathName());
    kit.settings().setValue ("recording.multitrack", false);
    // Without an input on Main, the follow-up take has to stop at a question. That makes the
    // main-only choice visible at the end of the test without recording anything.
    kit.engine.main.input = -1;

    kit.commands->recoverRecordingAtStartup();

    ASSERT_EQ (kit.notices.size(), 1u);
    const auto& notice = kit.notices[0];
    EXPECT_EQ (notice.tone, RouteBanner::problem);
    EXPECT_EQ (notice.headline, "The last recording was cut short and has been repaired");
    // The count is three because the repair works on the files as the crash left them: two halves
    // and the vocal. The halves are joined only afterwards.
    EXPECT_EQ (notice.detail, "The recording in \"Crashed\" was cut short and has been repaired: 3 of 3 files, 0 min 00 s."
                              " Recording again in a new take.");
    EXPECT_EQ (notice.seconds, 0);
    ASSERT_EQ (notice.actions.size(), 1u);
    EXPECT_EQ (notice.actions[0].label, "Show the files");
    notice.actions[0].callback();
    EXPECT_EQ (kit.revealed.getLast(), take);

    // Both keys are read before waitForJobs, while the take is still to be collected. The path has
    // moved from active to pending, so at no point checked here is an unfinished take missing from
    // the settings.
    EXPECT_EQ (kit.storedValue ("recording.active"), "");
    EXPECT_EQ (kit.storedValue ("recording.pending"), take.getFullPathName()) << "a crash in the recovery repeats it";

    kit.engine.recorder.waitForJobs();
    const auto stereo = take.getChildFile ("01 Main.wav");
    const auto info = orvel::parseWavFile (stereo);
    ASSERT_TRUE (info.ok) << info.error;
    EXPECT_EQ (info.channels, 2);
    // Six bytes a frame: two channels of 24-bit samples. Comparing with the count from the writer,
    // not with takeFrames, keeps the test right when some frames never reached the disk.
    EXPECT_EQ (info.dataBytes(), frames * 6) << "every frame the parts held, not only what their headers said";
    // An index equal to the number of interleaved samples, two for each frame, means that no wrong
    // sample came before the end.
    EXPECT_EQ (test::firstWrongSample (test::readPcm24 (stereo), { 128, 129 }), (size_t) frames * 2);
    EXPECT_TRUE (holdsText (stereo, "labl") && holdsText (stereo, "Verse") && holdsText (stereo, "Chorus"));
    EXPECT_FALSE (take.getChildFile (".parts").exists());

    for (const auto& entry : juce::RangedDirectoryIterator (take, false, "*.wav"))
        EXPECT_EQ (orvel::fixWavHeader (entry.getFile()).message, "already correct") << entry.getFile().getFileName();

    // Its result is collected, and the repair's notice stays in place.
    kit.commands->updateRecordingStatus();
    EXPECT_EQ (kit.notices.size(), 1u);
    EXPECT_FALSE (kit.settings().containsKey ("recording.pending"));

    // 1500 ms later a new take with the lost take's choice: main only,
    // which asks first while Main has no input.
    ASSERT_EQ (kit.delayed.size(), 1u);
    EXPECT_EQ (kit.delayed[0].first, 1500);
    // Runs the stored callback at once, so the test checks the 1500 ms as a number and does not
    // wait for them.
    kit.runLater();
    ASSERT_FALSE (kit.dialogs.shown.empty());
    EXPECT_EQ (kit.dialogs.shown.back().title, "Main L/R has no input");
    EXPECT_FALSE (kit.commands->isTakeRunning());
}

TEST (RecordingRecovery, theNewTakeUsesTheLostTakesChoiceAndNeverStartsOverOneRunning)
{
    // The first round lets the delayed start go ahead; in the second the user has begun a
    // main-only take before it fires. A fresh kit for each round keeps settings and notices apart.
    for (const bool startedMeanwhile : { false, true })
    {
        Kit kit;
        const auto take = makeCutShortTake (kit.folder.file ("Shows"), "Crashed", false);
        kit.settings().setValue ("recording.active", take.getFullPathName()); // "recording.multitrack" missing: true
        kit.commands->recoverRecordingAtStartup();
        EXPECT_TRUE (kit.notices[0].detail.startsWith ("The recording in \"Crashed\""));
        kit.engine.recorder.waitForJobs();

        if (startedMeanwhile)
            kit.commands->startRecording (false);

        // Read before runLater, so that in the second round a changed folder would reveal a take
        // started over the running one.
        const auto live = juce::String (kit.engine.recorder.getLiveFolder());
        kit.runLater();
        ASSERT_TRUE (kit.commands->isTakeRunning());
        // Without a stored choice the delayed take records multitrack, giving true in the first
        // round. In the second the value stays false from startRecording (false), which shows that
        // the delayed start left it alone.
        EXPECT_EQ (kit.commands->getLastMultitrack(), ! startedMeanwhile);
        if (startedMeanwhile)
            EXPECT_EQ (juce::String (kit.engine.recorder.getLiveFolder()), live) << "the running take goes on";
        EXPECT_EQ (kit.storedValue ("recording.active"), juce::String (kit.engine.recorder.getLiveFolder()));
        // The recovery's result is collected during the new take, and only
        // then does the repaired take leave the pending list.
        EXPECT_EQ (kit.count ("The recording is ready"), 0) << "the repair's notice stays";
        EXPECT_FALSE (kit.storedValue ("recording.pending").contains (take.getFullPathName()));
        kit.commands->stopRecording();
    }
}

TEST (RecordingRecovery, aTakeStillPendingAfterASecondCrashIsRepairedAndFinishedAgain)
{
    Kit kit;
    std::uint64_t frames = 0;
    const auto take = makeCutShortTake (kit.folder.file ("Shows"), "Stopped", true, &frames);
    // The blank lines around the path check that the list is read line by line and that empty
    // entries are not taken for folders. With recording.active unset, this is a take that had
    // already been stopped.
    kit.settings().setValue ("recording.pending", "\r\n" + take.getFullPathName() + "\r\n\r\n");

    kit.commands->recoverRecordingAtStartup();
    EXPECT_TRUE (kit.notices.empty()) << "a stopped take is finished without a notice of its own";
    EXPECT_TRUE (kit.delayed.empty()) << "no take ran, so none starts";

    kit.engine.recorder.waitForJobs();
    const auto info = orvel::parseWavFile (take.getChildFile ("01 Main.wav"));
    ASSERT_TRUE (info.ok) << info.error;
    EXPECT_EQ (info.dataBytes(), frames * 6) << "the tail beyond the stale header is kept";
    EXPECT_TRUE (holdsText (take.getChildFile ("01 Main.wav"), "Chorus"));
    // Vocal has no other half to be joined with, so this shows that a file which is not rebuilt as
    // part of a pair gets its header corrected too.
    EXPECT_EQ (orvel::fixWavHeader (take.getChildFile ("03 Vocal.wav")).message, "already correct");
}

TEST (RecordingRecovery, anActiveFolderOnADriveThatIsGoneLosesItsKeyAndNothingElseHappens)
{
    Kit kit;
    // No step of this test creates the folder, so its path behaves like one on a drive that is no
    // longer there.
    kit.settings().setValue ("recording.active", kit.folder.file ("unplugged/Show").getFullPathName());

    kit.commands->recoverRecordingAtStartup();

    EXPECT_EQ (kit.storedValue ("recording.active"), "");
    EXPECT_FALSE (kit.settings().containsKey ("recording.pending"));
    EXPECT_TRUE (kit.notices.empty());
    EXPECT_TRUE (kit.delayed.empty());
    EXPECT_FALSE (kit.engine.recorder.isBusy());
}

TEST (RecordingRecovery, onlyFilesOfThisProgramInATakeFolderAreTouched)
{
    Kit kit;

    // A folder without the tracks file is no take: left byte for byte.
    const auto stranger = kit.folder.file ("Someone else");
    orvel::test::writeTestTrack (stranger.getChildFile ("a.wav"), 4800);
    // Seven bytes that start like a WAV file but end inside the header. Together with the valid
    // a.wav this shows that neither the extension nor the first bytes are enough for a file to be
    // touched.
    orvel::test::writeAllBytes (stranger.getChildFile ("b.wav"), { 'R', 'I', 'F', 'F', 1, 2, 3 });
    const auto before = folderBytes (stranger);
    // Called directly, the repair answers a folder that is no take with an empty text; through the
    // command below, the user still gets a notice that says why nothing was changed.
    EXPECT_EQ (repairCutShortRecording (stranger.getFullPathName()), "");
    kit.settings().setValue ("recording.active", stranger.getFullPathName());
    kit.commands->recoverRecordingAtStartup();
    kit.engine.recorder.waitForJobs();
    EXPECT_EQ (folderBytes (stranger), before);
    ASSERT_EQ (kit.notices.size(), 1u);
    EXPECT_EQ (kit.notices[0].headline, "The last recording was cut short");
    EXPECT_EQ (kit.notices[0].detail, "\"Someone else\" holds no \"Orvel Rack Tracks.txt\", so nothing in it was changed."
                                      " Recording again in a new take.");

    // In a take, a file another program wrote (no bext of ours) and an
    // upper-case extension are left alone; the text names the first.
    const auto take = makeCutShortTake (kit.folder.file ("Shows"), "Mixed", false);
    const auto foreign = take.getChildFile ("Phone.wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (foreign), 48000, 1, 16, {}, 0));
        juce::AudioBuffer<float> silence (1, 480);
        silence.clear();
        writer->writeFromAudioSampleBuffer (silence, 0, 480);
    }
    orvel::test::writeTestTrack (take.getChildFile ("Upper.WAV"), 4800);
    const auto foreignBytes = orvel::test::readAllBytes (foreign);
    const auto upperBytes = orvel::test::readAllBytes (take.getChildFile ("Upper.WAV"));

    // Upper.WAV appears neither in the count of three nor among the files left alone: it is passed
    // over without a word, while Phone.wav is looked at and then reported.
    EXPECT_EQ (repairCutShortRecording (take.getFullPathName()),
               "The recording in \"Mixed\" was cut short and has been repaired: 3 of 3 files, 0 min 00 s."
               " Left as it was (not written by Orvel Rack, or unreadable): Phone.wav.");
    EXPECT_EQ (orvel::test::readAllBytes (foreign), foreignBytes);
    EXPECT_EQ (orvel::test::readAllBytes (take.getChildFile ("Upper.WAV")), upperBytes);
    // A folder that does not exist gives the same empty text as one that holds no take.
    EXPECT_EQ (repairCutShortRecording (kit.folder.file ("missing").getFullPathName()), "");
}

} // namespace
} // namespace tarvik
