/*
 * Drives the recording commands through their menus, direct calls and status ticks, and checks
 * what reaches the user, the recorder and the settings. A start writes "recording.active", a stop
 * moves the take to "recording.pending", and a later tick of updateRecordingStatus collects the
 * result, clears the key and shows a notice. The recorder finishes a take in the background, so
 * tests wait for its jobs before they tick. The tests use a kit with canned dialog answers and
 * collected notices, or the whole main component where the window itself takes part. Faulty file
 * openers stand in for slow and full drives.
 */
#include "mainwindow/RecordingCommands.h"

#include "mainwindow/kit/MainComponentKit.h"
#include "mainwindow/kit/RecordingCommandsKit.h"
#include "mainwindow/kit/UsageCounts.h"
#include "recording/RecordingTestSupport.h"
#include "recording/SessionRecorder.h"
#include "recording/TakeSignal.h"
#include "recording/WavReader.h"
#include "views/ViewTestHelpers.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using Kit = test::RecordingCommandsKit;

// Gives the first item with this id, skipping separators, or nullptr when the menu has none. The
// pointer leads into the caller's menu, so that menu must be kept in a variable for as long as the
// item is read.
const RecordingCommands::MenuItem* findItem (const RecordingCommands::Menu& menu, int id)
{
    for (const auto& item : menu)
        if (item.id == id && ! item.separator)
            return &item;

    return nullptr;
}

// Each case gives the armed channels, the channels made stereo, and the text and state that item 1
// must then have. Disarming follows the same rule as recording the channels, while recording the
// main mix alone stays possible with nothing armed.
TEST (RecordingCommands, theRecordMenuCountsArmedChannelsAndEnablesWhatCanBeDone)
{
    struct Case
    {
        std::vector<int> armed;
        // Holds the first channel of each pair: 2 here joins channels 2 and 3.
        std::vector<int> stereo;
        const char* item1;
        bool recordEnabled;
    };
    const std::vector<Case> cases {
        { {}, {}, "Record the main mix and the armed channels (none armed: press R on a channel)", false },
        { { 3 }, {}, "Record the main mix and the 1 armed channel", true },
        { { 0, 1, 5 }, {}, "Record the main mix and the 3 armed channels", true },
        // The hidden half of a stereo pair is no channel of its own.
        { { 2, 3 }, { 2 }, "Record the main mix and the 1 armed channel", true },
    };

    for (const auto& c : cases)
    {
        // A new kit for each case, so no armed flag or stereo pair carries over into the next one.
        Kit kit;
        juce::String error;
        for (auto s : c.stereo)
            ASSERT_TRUE (kit.engine.mixer().setChannelStereo (s, true, error)) << error;
        // The flags are set on the channels directly, so the hidden half of a pair can be armed
        // too. In the last case channels 2 and 3 are both armed but 3 is hidden behind 2, and the
        // menu counts 1.
        for (auto a : c.armed)
            kit.engine.channels[a]->armed = true;

        const auto menu = kit.commands->buildRecordMenu();
        ASSERT_NE (findItem (menu, 1), nullptr);
        EXPECT_EQ (findItem (menu, 1)->text, c.item1);
        EXPECT_EQ (findItem (menu, 1)->enabled, c.recordEnabled);
        EXPECT_EQ (findItem (menu, 7)->enabled, c.recordEnabled) << "Disarm every channel";
        EXPECT_TRUE (findItem (menu, 2)->enabled) << "the main mix only can always be recorded";
        EXPECT_EQ (menu.front().text, "Record to Music / Orvel Rack / Recordings");
        EXPECT_EQ (findItem (menu, 5), nullptr) << "the default folder is in use";
        // Item -1 is the line about a missing folder, so it must not be there while no folder has
        // been chosen.
        EXPECT_EQ (findItem (menu, -1), nullptr);
    }
}

// A missing folder changes where takes go but not the stored choice, and the menu says so in an
// item that cannot be picked. Choosing a folder that exists then brings up item 5, which leads
// back to the default.
TEST (RecordingCommands, aChosenFolderThatIsGoneIsSaidAndTakesGoToTheDefault)
{
    Kit kit;
    // Written straight into the settings, as an earlier run would have left it, and the folder is
    // never created.
    kit.settings().setValue ("recordingsFolder", kit.folder.file ("unplugged/Shows").getFullPathName());

    const auto menu = kit.commands->buildRecordMenu();
    ASSERT_NE (findItem (menu, -1), nullptr);
    EXPECT_EQ (findItem (menu, -1)->text,
               "The chosen folder is not there (a drive unplugged?): recording to Music / Orvel Rack / Recordings");
    EXPECT_FALSE (findItem (menu, -1)->enabled);
    EXPECT_EQ (kit.commands->getRecordingsFolder(), kit.music.getChildFile ("Orvel Rack/Recordings"));

    // A chosen folder that exists is used and named, and item 5 goes back.
    const auto shows = kit.folder.file ("Shows");
    shows.createDirectory();
    kit.commands->setRecordingsFolder (shows);
    ASSERT_FALSE (kit.notices.empty());
    EXPECT_EQ (kit.notices.back().headline, "Recordings are saved in Shows");
    EXPECT_EQ (kit.notices.back().tone, RouteBanner::good);
    const auto chosen = kit.commands->buildRecordMenu();
    EXPECT_EQ (chosen.front().text, "Record to " + shows.getFullPathName());
    ASSERT_NE (findItem (chosen, 5), nullptr);
    EXPECT_EQ (findItem (chosen, 5)->text, "Save recordings in Music / Orvel Rack / Recordings again");

    kit.commands->handleRecordMenuResult (5);
    // Going back removes the key instead of storing the default path, so the default is simply the
    // state without a choice.
    EXPECT_FALSE (kit.settings().containsKey ("recordingsFolder"));
    EXPECT_EQ (kit.notices.back().headline, "Recordings are saved in Music / Orvel Rack / Recordings");
}

// Item 6 arms and item 7 disarms. Channel 4 is made stereo first, which hides channel 5, so both
// commands are also checked on a channel that has no strip of its own.
TEST (RecordingCommands, armingAndDisarmingReachEveryChannelInUseAndTheStrips)
{
    Kit kit;
    juce::String error;
    ASSERT_TRUE (kit.engine.mixer().setChannelStereo (4, true, error)) << error;
    kit.commands->handleRecordMenuResult (6);
    // One change is reported for the whole command, not one for each channel.
    EXPECT_EQ (kit.armedChanges, 1);

    for (int c = 0; c < kit.engine.channelsInUse.load(); ++c)
        EXPECT_TRUE (kit.engine.channels[c]->armed.load()) << c;

    kit.commands->handleRecordMenuResult (7);
    // The count leaves out hidden halves, so a count of 0 would not show that channel 5 is still
    // armed; its flag is read separately.
    EXPECT_EQ (kit.engine.mixer().countArmedChannels(), 0);
    EXPECT_FALSE (kit.engine.channels[5]->armed.load()) << "hidden ones too";
}

// The hours appear from 3600 seconds on, and the minutes get two digits only then: 425 is 7 * 60 +
// 5 and gives 7:05, while 4025 is 3600 + 425 and gives 1:07:05.
TEST (RecordingCommands, theClockShowsMinutesThenHours)
{
    const std::vector<std::pair<std::int64_t, const char*>> cases {
        { 0, "0:00" }, { 425, "7:05" }, { 3599, "59:59" }, { 3600, "1:00:00" }, { 4025, "1:07:05" }, { 36000 + 61, "10:01:01" },
    };

    for (const auto& [seconds, text] : cases)
        EXPECT_EQ (RecordingCommands::formatElapsed (seconds), text) << seconds;
}

// The folder name is the session's name plus the minute, and " (2)" is added when that folder is
// already there. The session's name counts only while its file exists; otherwise the name is
// "Orvel Rack".
TEST (RecordingCommands, aTakeIsNamedAfterTheSessionAndTheMinuteAndCountsUpOnACollision)
{
    test::ScopedUsageCounts usage;
    Kit kit;

    // No session yet, then one whose file is gone: "Orvel Rack".
    kit.sessionFile = kit.folder.file ("gone/Sunday service.orvelrack");
    kit.commands->startRecording (true);
    // A refused start explains itself in a dialog, so the failure message prints the text of the
    // last one.
    ASSERT_TRUE (kit.commands->isTakeRunning()) << (kit.dialogs.shown.empty() ? "" : kit.dialogs.shown.back().text);
    const auto first = kit.music.getChildFile ("Orvel Rack/Recordings/Orvel Rack 2025-03-02 10-29");
    EXPECT_EQ (juce::String (kit.engine.recorder.getLiveFolder()), first.getFullPathName());
    EXPECT_EQ (kit.storedValue ("recording.active"), first.getFullPathName()) << "on disk at once";
    EXPECT_EQ (kit.storedValue ("recording.multitrack"), "1");
    EXPECT_EQ (usage.count ("record_multitrack"), 1);
    kit.commands->stopRecording();

    // The first take's folder stays on disk after its stop and the minute is the same, so this
    // start meets a taken name.
    kit.commands->startRecording (true);
    EXPECT_EQ (juce::String (kit.engine.recorder.getLiveFolder()), first.getFullPathName() + " (2)");
    kit.commands->stopRecording();

    kit.sessionFile = kit.folder.file ("Sunday service.orvelrack");
    // Now the session file exists, so its name is used. That makes a new folder name, which needs
    // no number.
    kit.sessionFile.replaceWithText ("<session/>");
    kit.commands->startRecording (false);
    EXPECT_EQ (juce::File (kit.engine.recorder.getLiveFolder()).getFileName(), "Sunday service 2025-03-02 10-29");
    EXPECT_EQ (kit.storedValue ("recording.multitrack"), "0");
    EXPECT_EQ (usage.count ("record_start"), 1);
    EXPECT_FALSE (kit.commands->getLastMultitrack());
}

// Runs the same start twice, with the question declined (0) and accepted (1). Declining records
// nothing at all; accepting starts a take of the channels instead.
TEST (RecordingCommands, mainOnlyWithoutAMainInputAsksAndRecordsTheChannelsOnlyWhenTold)
{
    for (const int answer : { 0, 1 })
    {
        Kit kit;
        // An input of -1 means that nothing is connected to the main mix.
        kit.engine.main.input = -1;
        kit.dialogs.answer = answer;
        kit.commands->startRecording (false);

        ASSERT_EQ (kit.dialogs.shown.size(), 1u);
        EXPECT_EQ (kit.dialogs.shown[0].title, "Main L/R has no input");
        EXPECT_EQ (kit.dialogs.shown[0].text,
                   "Main is off, so a recording of the main mix would be silent. Record every armed channel instead?");
        EXPECT_EQ (kit.commands->isTakeRunning(), answer == 1);
        // True in both runs: an accepted take is a multitrack one, and a declined start does not
        // leave main only behind as the last choice.
        EXPECT_EQ (kit.commands->getLastMultitrack(), true);
    }
}

// The engine is stopped, so the recorder turns the start down and its reason becomes the text of
// the dialog. No active take may be stored, because the next start would try to recover a take
// that never began.
TEST (RecordingCommands, aStartTheRecorderRefusesSaysWhy)
{
    Kit kit;
    kit.engine.running = false;
    kit.commands->startRecording (true);

    ASSERT_EQ (kit.dialogs.shown.size(), 1u);
    EXPECT_EQ (kit.dialogs.shown[0].title, "Could not start recording");
    EXPECT_EQ (kit.dialogs.shown[0].text, "No audio interface is running.");
    EXPECT_FALSE (kit.settings().containsKey ("recording.active"));
}

// The chosen name becomes a folder and a ".wav" ending is dropped, so "Taken" and "Taken.wav" both
// meet the existing folder. A refusal must leave the running take, its destination and the stored
// path as they were.
TEST (RecordingCommands, saveAsOntoANameThatExistsAsksForAnotherAndLeavesTheTake)
{
    Kit kit;
    kit.commands->startRecording (true);
    const auto live = juce::String (kit.engine.recorder.getLiveFolder());
    const auto taken = kit.folder.file ("Taken");
    taken.createDirectory();

    for (const auto& chosen : { taken, kit.folder.file ("Taken.wav") })
    {
        // Cleared on each pass, so that exactly one dialog belongs to this choice.
        kit.dialogs.shown.clear();
        kit.commands->saveRecordingAs (chosen);
        ASSERT_EQ (kit.dialogs.shown.size(), 1u) << chosen.getFullPathName();
        EXPECT_EQ (kit.dialogs.shown[0].title, "Save the recording as");
        EXPECT_EQ (kit.dialogs.shown[0].text, "\"Taken\" already exists. Choose another name.");
        EXPECT_EQ (juce::String (kit.engine.recorder.getDestFolder()), live);
        EXPECT_EQ (kit.storedValue ("recording.active"), live);
    }

    // A free name moves the take, and the settings on disk follow at once:
    // a crash now must find the take where it went.
    kit.commands->saveRecordingAs (kit.folder.file ("Evening.wav"));
    // The live folder is read again after the move, since the value taken at the start may no
    // longer be where the files are.
    const auto moved = juce::String (kit.engine.recorder.getLiveFolder());
    EXPECT_EQ (juce::String (kit.engine.recorder.getDestFolder()), kit.folder.file ("Evening").getFullPathName());
    EXPECT_EQ (kit.storedValue ("recording.active"), moved);
    EXPECT_EQ (kit.notices.back().headline, "Saving the recording as \"Evening\"...");
}

// The take's own folder already holds its name, so the first free one beside it ends in " (2)".
// Item 4 only opens the chooser here; nothing is saved until a name comes back.
TEST (RecordingCommands, theSaveAsChooserSuggestsTheFirstFreeNameBesideTheTake)
{
    Kit kit;
    kit.commands->startRecording (true);
    const juce::File live (kit.engine.recorder.getLiveFolder());

    kit.commands->handleRecordingMenuResult (4);
    ASSERT_EQ (kit.choices.size(), 1u);
    EXPECT_EQ (kit.choices[0].title, "Save the recording as");
    EXPECT_FALSE (kit.choices[0].directoriesOnly);
    EXPECT_EQ (kit.choices[0].start, live.getParentDirectory().getChildFile (live.getFileName() + " (2)"));
}

// Follows one take through its whole life: recording, a marker, a confirmed stop, pending, then
// ready. The stored keys must change along with it, because they are what a later start reads.
TEST (RecordingCommands, aStopListsTheTakeAsPendingUntilItsReadyNoticeShows)
{
    Kit kit;
    kit.commands->startRecording (true);
    const juce::File live (kit.engine.recorder.getLiveFolder());
    test::SignalFeeder feeder;
    // Ten blocks of 480 frames, so the take has some audio to finish.
    for (std::uint64_t frame = 0; frame < 4800; frame += 480)
        feeder.push (kit.engine.recorder.getDiskWriter(), frame);

    kit.commands->handleRecordingMenuResult (5);
    EXPECT_EQ (kit.notices.back().headline, "Marker 1 added");

    // The answer is set before the menu item is chosen, since the stop asks first and goes on only
    // when told to.
    kit.dialogs.answer = 1;
    kit.commands->handleRecordingMenuResult (2);
    EXPECT_EQ (kit.dialogs.shown.back().title, "Stop recording?");
    EXPECT_FALSE (kit.commands->isTakeRunning());
    EXPECT_FALSE (kit.settings().containsKey ("recording.active"));
    // The take is listed as pending on disk at once, unless its finishing
    // was quick enough to end within the stop itself: then the ready notice
    // is already up and the list is cleared.
    const bool readyAlready = kit.notices.back().headline == "The recording is ready";
    if (! readyAlready)
        EXPECT_EQ (kit.storedValue ("recording.pending"), live.getFullPathName()) << "on disk at once";

    // The order matters: the result exists once the jobs are done, and the tick after that
    // collects it. A tick before the wait could find nothing yet.
    kit.engine.recorder.waitForJobs();
    kit.commands->updateRecordingStatus();
    EXPECT_EQ (kit.notices.back().headline, "The recording is ready");
    EXPECT_EQ (kit.notices.back().detail, live.getFileName());
    ASSERT_EQ (kit.notices.back().actions.size(), 1u);
    EXPECT_EQ (kit.notices.back().actions[0].label, "Show the files");
    EXPECT_FALSE (kit.settings().containsKey ("recording.pending"));
    EXPECT_FALSE (kit.recordState.finishing);

    // Collected once: the next ticks show nothing new.
    const auto shown = kit.notices.size();
    kit.commands->updateRecordingStatus();
    EXPECT_EQ (kit.notices.size(), shown);
}

TEST (RecordingCommands, okResultsShowReadyOnlyForAStopWhoseFolderIsThere)
{
    // A save so far that went well says nothing more.
    {
        Kit kit;
        kit.commands->startRecording (true);
        kit.commands->saveRecordingSoFar();
        EXPECT_EQ (kit.notices.back().headline, "Saving the recording so far...");
        // The result is there after this wait, so the headline that stays the same below shows
        // that the tick kept quiet about it.
        kit.engine.recorder.waitForJobs();
        kit.commands->updateRecordingStatus();
        EXPECT_EQ (kit.notices.back().headline, "Saving the recording so far...");
        EXPECT_TRUE (kit.recordState.recording);
    }

    // A stopped take whose folder went before the result: nothing.
    {
        Kit kit;
        kit.commands->startRecording (true);
        kit.commands->stopRecording();
        kit.engine.recorder.waitForJobs();
        // Deleted only after the jobs have ended, so nothing is still writing into the folder, and
        // before the tick that would announce it.
        ASSERT_TRUE (juce::File (kit.commands->getLastTakeFolder()).deleteRecursively());
        // Counted after the stop, so notices that the start and the stop showed are left out and
        // only the tick is judged.
        const auto shown = kit.notices.size();
        kit.commands->updateRecordingStatus();
        EXPECT_EQ (kit.notices.size(), shown);
        // The key goes even without a notice, or the next start would look for a take that is
        // gone.
        EXPECT_FALSE (kit.settings().containsKey ("recording.pending"));
    }
}

// Destroying the component has to end the take by itself, without a question or a tick. The
// recorder belongs to the kit's engine, so its state can still be read afterwards.
TEST (RecordingCommands, closingTheWindowDuringATakeKeepsItPendingForTheNextStart)
{
    test::MainComponentKit kit;
    kit.engine.running = true;
    auto component = kit.make();
    component->getRecordingCommands().startRecording (true);
    ASSERT_TRUE (kit.engine.recorder.isRecording());
    const auto live = juce::String (kit.engine.recorder.getLiveFolder());
    test::SignalFeeder feeder; // the audio the device would deliver
    for (std::uint64_t frame = 0; frame < 4800; frame += 480)
        feeder.push (kit.engine.recorder.getDiskWriter(), frame);

    // The close under test. The folder's path was copied before it, while the take was still live.
    component.reset();

    EXPECT_FALSE (kit.engine.recorder.isRecording());
    EXPECT_FALSE (kit.settings->containsKey ("recording.active"));
    // Pending for the next start, unless its finishing was over (and its
    // result collected) before the window went: then the take is whole.
    const juce::File take (live);
    const auto finished = take.getChildFile ("01 Main.wav").existsAsFile() && ! take.getChildFile (".parts").exists();
    EXPECT_TRUE (kit.settings->getValue ("recording.pending") == live || finished)
        << "pending: " << kit.settings->getValue ("recording.pending");
    kit.engine.running = false;
}

// Takes the route a user takes: a click on the button, a choice in the menu, then heartbeats that
// bring the state to the top bar and the banner. The two menus share ids with different meanings:
// 5 goes back to the default folder in the record menu but adds a marker in the recording menu.
TEST (RecordingCommands, theWindowsRecButtonOpensTheMenusAndItsTickDrivesTheButtonAndTheBanner)
{
    test::MainComponentKit kit;
    kit.engine.running = true;
    kit.engine.channels[0]->armed = true;
    auto component = kit.make();
    // The heartbeat is stopped so that only the ticks made below run, and none falls between two
    // checks.
    component->heartbeat().setHeartbeatRunning (false);
    std::vector<RecordingCommands::Menu> menus;
    std::function<void (int)> choose;
    // Catches the menu instead of showing it and keeps its callback. Each click replaces the
    // callback, so a choice always goes to the menu opened last.
    test::MenuRecorder::of (*component).catchItems (MenuPresenter::Kind::record, [&] (const RecordingCommands::Menu& menu, std::function<void (int)> onResult) {
        menus.push_back (menu);
        choose = std::move (onResult);
    });
    auto& rec = component->views().topBar.getRecordButton();

    test::clickAt (rec, { 10.0f, 10.0f });
    ASSERT_EQ (menus.size(), 1u);
    EXPECT_EQ (findItem (menus[0], 1)->text, "Record the main mix and the 1 armed channel");
    choose (1);
    ASSERT_TRUE (kit.engine.recorder.isRecording());
    test::SignalFeeder feeder; // the audio the device would deliver
    for (std::uint64_t frame = 0; frame < 4800; frame += 480)
        feeder.push (kit.engine.recorder.getDiskWriter(), frame);
    // Ten ticks in a row pass through every last digit of the count once, so work done on one tick
    // in ten is reached wherever the count stood.
    for (int i = 0; i < 10; ++i)
        component->heartbeat().heartbeat();
    EXPECT_TRUE (component->views().topBar.isRecording());

    test::clickAt (rec, { 10.0f, 10.0f });
    ASSERT_EQ (menus.size(), 2u);
    EXPECT_EQ (menus[1].front().text, "Recording into " + juce::String (kit.engine.recorder.getDestFolder()));
    choose (5);
    EXPECT_EQ (component->views().banner.getHeadline(), "Marker 1 added");

    kit.dialogs->answer = 1;
    choose (2);
    EXPECT_EQ (kit.dialogs->shown.back().title, "Stop recording?");
    EXPECT_FALSE (kit.engine.recorder.isRecording());
    kit.engine.recorder.waitForJobs();

    for (int i = 0; i < 10; ++i)
        component->heartbeat().heartbeat(); // the tick whose count ends in 5 collects the result
    EXPECT_EQ (component->views().banner.getHeadline(), "The recording is ready") << component->views().banner.getDetail().toStdString();
    EXPECT_FALSE (component->views().topBar.isRecording());
    EXPECT_FALSE (component->views().topBar.isFinishing());
    kit.engine.running = false;
}

// Both faults are still there at the next tick, so each part ticks twice and expects a single
// notice. Dropped frames leave the take running, while a failed drive ends it.
TEST (RecordingCommands, droppedFramesAndAFailedDriveAreEachShownOnce)
{
    // A stalled drive: the ring fills and blocks are dropped.
    {
        Kit kit;
        orvel::test::FaultyOpener stalling;
        stalling.gate = std::make_shared<orvel::test::FaultyOpener::Gate>();
        kit.useOwnRecorder (stalling);
        kit.commands->startRecording (true);
        ASSERT_TRUE (kit.commands->isTakeRunning());

        stalling.gate->close();
        test::SignalFeeder feeder;
        std::uint64_t frame = 0;
        // Pushes until the first frames are dropped. The limit of 48000 * 120 frames, or 12000
        // blocks, ends the loop if none ever are, so the test fails instead of hanging.
        while (kit.ownRecorder->getDiskWriter().getStatus().droppedFrames == 0 && frame < 48000 * 120)
            feeder.push (kit.ownRecorder->getDiskWriter(), frame += 480);

        kit.commands->updateRecordingStatus();
        kit.commands->updateRecordingStatus();
        EXPECT_EQ (kit.count ("The drive fell behind the recording"), 1);
        EXPECT_EQ (kit.notices.back().seconds, 15);
        // Opened before the stop, which would otherwise wait for a writer that cannot move.
        stalling.gate->open();
        kit.commands->stopRecording();
    }

    // A drive that fills: the take ends, the banner stays and says so, and
    // the take is listed as pending like a stopped one.
    {
        Kit kit;
        orvel::test::FaultyOpener full;
        // The limit comes to 10096, which the 48000 frames fed below go far beyond.
        full.maxLength = 4096 + 3 * 2000;
        kit.useOwnRecorder (full);
        kit.commands->startRecording (true);
        const auto live = juce::String (kit.ownRecorder->getLiveFolder());
        test::SignalFeeder feeder;
        for (std::uint64_t frame = 0; frame < 48000; frame += 480)
            feeder.push (kit.ownRecorder->getDiskWriter(), frame);

        // The failure reaches the status some time after the pushes, so the test waits for it; an
        // earlier tick would see a healthy take.
        ASSERT_TRUE (test::pumpUntil ([&] { return kit.ownRecorder->getDiskWriter().getStatus().allDrivesFailed; }, test::generousMs));
        kit.commands->updateRecordingStatus();
        kit.commands->updateRecordingStatus();
        EXPECT_EQ (kit.count ("Nothing is being recorded"), 1);
        const auto* shown = kit.find ("Nothing is being recorded");
        ASSERT_NE (shown, nullptr);
        EXPECT_EQ (shown->seconds, 0);
        EXPECT_TRUE (shown->detail.contains ("The recording drive is full.")) << shown->detail;
        EXPECT_TRUE (shown->detail.contains ("nothing more is being recorded")) << shown->detail;
        // The tick ended the take here; the test never calls stopRecording.
        EXPECT_FALSE (kit.recordState.recording);
        EXPECT_FALSE (kit.settings().containsKey ("recording.active"));

        kit.ownRecorder->waitForJobs();
        kit.commands->updateRecordingStatus();
        EXPECT_EQ (kit.notices.back().headline, "The recording needs a look") << "never ready: a drive failed";
        EXPECT_FALSE (kit.notices.back().detail.contains ("Nothing is lost"));
        EXPECT_TRUE (juce::File (live).isDirectory());
    }
}

// The closed gate holds the writer, so the stop returns with the take still unfinished. It must
// then show as finishing and stay pending until the gate opens and a tick collects the result.
TEST (RecordingCommands, aStopWhoseWriterStallsShowsFinishingThenReadyOnceTheDriveMovesAgain)
{
    Kit kit;
    orvel::test::FaultyOpener stalling;
    stalling.gate = std::make_shared<orvel::test::FaultyOpener::Gate>();
    kit.useOwnRecorder (stalling);
    kit.commands->startRecording (true);
    const auto live = juce::String (kit.ownRecorder->getLiveFolder());

    stalling.gate->close();
    test::SignalFeeder feeder;
    for (std::uint64_t frame = 0; frame < 9600; frame += 480)
        feeder.push (kit.ownRecorder->getDiskWriter(), frame);

    kit.commands->stopRecording(); // the recorder gives up waiting after 8 s
    EXPECT_FALSE (kit.commands->isTakeRunning());
    EXPECT_FALSE (kit.recordState.recording);
    EXPECT_TRUE (kit.recordState.finishing);
    EXPECT_EQ (kit.storedValue ("recording.pending"), live);

    // Stop again and a tick change nothing while the writer is held.
    kit.commands->stopRecording();
    kit.commands->updateRecordingStatus();
    EXPECT_TRUE (kit.recordState.finishing);
    EXPECT_EQ (kit.count ("The recording is ready"), 0);

    stalling.gate->open();
    // The tick belongs inside the condition: the recorder finishes in its own time, but only a
    // tick collects the result and shows the notice.
    ASSERT_TRUE (test::pumpUntil ([&] {
        kit.commands->updateRecordingStatus();
        return kit.count ("The recording is ready") == 1;
    }, test::generousMs));
    EXPECT_FALSE (kit.recordState.finishing);
    EXPECT_FALSE (kit.settings().containsKey ("recording.pending"));

    // And the button starts a new take again.
    kit.commands->recordButtonClicked();
    ASSERT_FALSE (kit.menus.empty());
    // "Record to " opens the menu for a new take; during a take the first line would begin with
    // "Recording into ".
    EXPECT_TRUE (kit.menus.back().front().text.startsWith ("Record to "));
}

} // namespace
} // namespace tarvik
