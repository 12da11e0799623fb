// The REC button's menus, starts, stops, saves, markers, the recordings
// folder and the recording status of the window.
#include "mainwindow/RecordingCommands.h"

#include "engine/AudioEngine.h"
#include "platform/SettingsValues.h"
#include "recording/SessionRecorder.h"
#include "telemetry/Session.h"

namespace tarvik
{

namespace
{
constexpr const char* goesOnText = "The take goes on recording meanwhile.";

juce::String quoted (const juce::String& text) { return "\"" + text + "\""; }

// Recorder paths and messages arrive as std::string and are read as UTF-8, so a folder name with
// accents survives the trip into the settings and the notices.
juce::String toJuce (const std::string& text) { return juce::String::fromUTF8 (text.c_str()); }
} // namespace

// Without a recorder passed in, the engine's own is used. Starting a take does not go through this
// pointer: startRecording uses hooks.startTake or the engine.
RecordingCommands::RecordingCommands (AudioEngine& e, juce::PropertiesFile& s, Hooks h, SessionRecorder* r)
    : engine (e), recorderInUse (r != nullptr ? r : &e.recorder), settings (s), hooks (std::move (h))
{
}

RecordingCommands::~RecordingCommands() = default;

// Destroying the chooser also drops its callback, so a dialog closed this way delivers no result.
void RecordingCommands::closeChooser()
{
    chooser.reset();
}

// The result comes later, and a cancelled dialog delivers an empty juce::File, so every onResult
// must accept that. The hook, when set, replaces the dialog entirely.
void RecordingCommands::choose (const juce::String& title, const juce::File& start, bool directoriesOnly,
                                std::function<void (const juce::File& chosen)> onResult)
{
    if (hooks.choose != nullptr)
    {
        hooks.choose (title, start, directoriesOnly, std::move (onResult));
        return;
    }

    // Kept in a member because an asynchronous chooser must outlive this call; a second choose
    // replaces the first. The save flags ask for no overwrite warning, as saveRecordingAs refuses
    // existing names itself.
    chooser = std::make_unique<juce::FileChooser> (title, start, juce::String(), true);
    const auto flags = directoriesOnly ? juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories
                                       : juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;
    chooser->launchAsync (flags, [onResult = std::move (onResult)] (const juce::FileChooser& closed) {
        onResult (closed.getResult());
    });
}

// A take whose stop is still draining counts as not running, although the recorder may still say
// it records. Markers, "Save as" and the choice of menu all depend on this distinction.
bool RecordingCommands::isTakeRunning() const
{
    return recorder().isRecording() && ! recorder().getDiskWriter().getStatus().stopPending;
}

//==============================================================================
void RecordingCommands::notice (int tone, const juce::String& headline, const juce::String& detail, int seconds,
                                std::vector<RouteBanner::Action> actions)
{
    if (hooks.showNotice != nullptr)
        hooks.showNotice (tone, headline, detail, std::move (actions), seconds);
}

void RecordingCommands::reveal (const juce::File& file) const
{
    if (hooks.reveal != nullptr)
        hooks.reveal (file);
    else
        file.revealToUser();
}

// A delayed call cannot be taken back, so fn is wrapped to do nothing once this object is gone.
// The hook gets the same guarded function as the timer.
void RecordingCommands::later (int ms, std::function<void()> fn)
{
    juce::WeakReference<RecordingCommands> weak (this);
    auto guarded = [weak, fn = std::move (fn)] {
        if (weak != nullptr)
            fn();
    };

    if (hooks.later != nullptr)
        hooks.later (ms, std::move (guarded));
    else
        juce::Timer::callAfterDelay (ms, std::move (guarded));
}

void RecordingCommands::saveSettingsNow()
{
    // The keys that point recovery at a take must be on disk before anything
    // else can go wrong, not after the settings' delayed save.
    const juce::ScopedLock sl (settings.getLock());
    settings.saveIfNeeded();
}

int RecordingCommands::countArmed() const { return engine.mixer().countArmedChannels(); }

//==============================================================================
juce::String RecordingCommands::formatElapsed (std::int64_t seconds)
{
    // Negative input shows as "0:00". Minutes are padded only behind an hour: 75 gives "1:15",
    // while 3725 gives h = 1, m = 62 % 60 = 2 and s = 5, so "1:02:05". Hours are not wrapped into
    // days.
    seconds = juce::jmax<std::int64_t> (0, seconds);
    const auto s = (int) (seconds % 60);
    const auto m = (int) ((seconds / 60) % 60);
    const auto h = seconds / 3600;

    if (h == 0)
        return juce::String (m) + ":" + juce::String (s).paddedLeft ('0', 2);

    return juce::String (h) + ":" + juce::String (m).paddedLeft ('0', 2) + ":" + juce::String (s).paddedLeft ('0', 2);
}

// Tries "name", then "name (2)", "name (3)" and so on. It only looks and creates nothing, so the
// answer holds just for the moment of the check.
juce::File RecordingCommands::firstFreeChild (const juce::File& parent, const juce::String& name)
{
    auto file = parent.getChildFile (name);

    for (int n = 2; file.exists(); ++n)
        file = parent.getChildFile (name + " (" + juce::String (n) + ")");

    return file;
}

juce::File RecordingCommands::defaultRecordingsFolder() const
{
    const auto music = hooks.musicFolder != nullptr ? hooks.musicFolder()
                                                    : juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    return music.getChildFile ("Orvel Rack").getChildFile ("Recordings");
}

// The stored folder counts only while it exists. When it is missing, the default is used but the
// setting stays, so a drive plugged in again is used again. The default folder is created on
// demand, which means that even building the menu can create it.
juce::File RecordingCommands::getRecordingsFolder() const
{
    const auto chosen = settings.getValue ("recordingsFolder");

    if (chosen.isNotEmpty() && juce::File::isAbsolutePath (chosen) && juce::File (chosen).isDirectory())
        return juce::File (chosen);

    auto folder = defaultRecordingsFolder();

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder;
}

bool RecordingCommands::folderIsDefault (const juce::File& folder) const { return folder == defaultRecordingsFolder(); }

// The list is one text value with a folder per line. With "A" and "B" stored, adding "B" changes
// nothing and adding "C" gives three lines. It changes the settings in memory only: callers follow
// with saveSettingsNow when the entry must survive a crash.
void RecordingCommands::addPendingRecording (const juce::String& folder)
{
    juce::StringArray lines;
    lines.addLines (settings.getValue ("recording.pending"));
    lines.removeEmptyStrings (true);

    if (! lines.contains (folder))
        lines.add (folder);

    settings.setValue ("recording.pending", lines.joinIntoString ("\n"));
}

void RecordingCommands::setRecordingsFolder (const juce::File& chosen)
{
    // A cancelled chooser ends here with an empty file, which leaves the earlier choice as it was.
    if (chosen == juce::File() || ! chosen.isDirectory())
        return;

    settings.setValue ("recordingsFolder", chosen.getFullPathName());
    notice (RouteBanner::good, "Recordings are saved in " + chosen.getFileName(), chosen.getFullPathName(), 6);
}

//==============================================================================
RecordingCommands::Menu RecordingCommands::buildRecordMenu() const
{
    // The ids are the contract with handleRecordMenuResult and do not follow the display order.
    // Entries with 0 or -1 are text or dividers and fall into its default case, so a new command
    // needs an id of its own in both places.
    const auto folder = getRecordingsFolder();
    const auto armed = countArmed();
    Menu menu;

    menu.push_back ({ 0, "Record to " + (folderIsDefault (folder) ? juce::String (defaultFolderText) : folder.getFullPathName()), false });

    // getRecordingsFolder has already fallen back to the default by now, so this line tells the
    // user why the heading above does not name the folder they chose.
    if (const auto chosen = settings.getValue ("recordingsFolder"); chosen.isNotEmpty() && ! juce::File (chosen).isDirectory())
        menu.push_back ({ -1, "The chosen folder is not there (a drive unplugged?): recording to " + juce::String (defaultFolderText), false });

    // With nothing armed the entry stays in the menu but is passed false, and its text then says
    // how to arm a channel.
    menu.push_back ({ 1, armed == 0 ? juce::String ("Record the main mix and the armed channels (none armed: press R on a channel)")
                                    : "Record the main mix and the " + juce::String (armed) + (armed == 1 ? " armed channel" : " armed channels"),
                      armed > 0 });
    menu.push_back ({ 2, "Record the main mix only (stereo)" });
    menu.push_back ({ 0, {}, false, true });
    menu.push_back ({ 6, "Arm every channel" });
    menu.push_back ({ 7, "Disarm every channel", armed > 0 });
    menu.push_back ({ 0, {}, false, true });
    menu.push_back ({ 3, "Show the recordings folder" });
    menu.push_back ({ 4, "Choose where recordings are saved..." });

    if (! folderIsDefault (folder))
        menu.push_back ({ 5, "Save recordings in " + juce::String (defaultFolderText) + " again" });

    return menu;
}

// These ids belong to handleRecordingMenuResult and mean other things than in the record menu: 3
// reveals this take's folder and 4 is "Save as". The user is shown the destination folder, while
// the recovery settings follow the recorder's live folder.
RecordingCommands::Menu RecordingCommands::buildRecordingMenu() const
{
    return { { 0, "Recording into " + toJuce (recorder().getDestFolder()), false },
             { 1, "Save (everything recorded so far; keeps recording)" },
             { 4, "Save as..." },
             { 0, {}, false, true },
             { 5, "Add a marker here" },
             { 0, {}, false, true },
             { 2, "Stop recording..." },
             { 0, {}, false, true },
             { 3, "Show the recording's folder" } };
}

// The menu is chosen at the click, but its answer comes later, when the take may have ended.
// Stopping, adding a marker and "Save as" therefore check the take's state again.
void RecordingCommands::recordButtonClicked()
{
    if (isTakeRunning())
        showRecordingMenu();
    else
        showRecordMenu();
}

void RecordingCommands::showRecordMenu()
{
    // The answer can arrive after this object is gone, so the callback holds a weak reference
    // instead of this.
    juce::WeakReference<RecordingCommands> weak (this);

    if (hooks.showMenu != nullptr)
        hooks.showMenu (buildRecordMenu(), [weak] (int id) {
            if (weak != nullptr)
                weak->handleRecordMenuResult (id);
        });
}

void RecordingCommands::showRecordingMenu()
{
    juce::WeakReference<RecordingCommands> weak (this);

    if (hooks.showMenu != nullptr)
        hooks.showMenu (buildRecordingMenu(), [weak] (int id) {
            if (weak != nullptr)
                weak->handleRecordingMenuResult (id);
        });
}

void RecordingCommands::handleRecordMenuResult (int id)
{
    switch (id)
    {
        case 1: startRecording (true); break;
        case 2: startRecording (false); break;
        case 3: reveal (getRecordingsFolder()); break;
        case 4:
        {
            juce::WeakReference<RecordingCommands> weak (this);

            choose ("Choose where Orvel Rack saves its recordings", getRecordingsFolder(), true,
                    [weak] (const juce::File& chosen) {
                        if (weak != nullptr)
                            weak->setRecordingsFolder (chosen);
                    });
            break;
        }
        // The key is removed rather than set to the default path, so the default is worked out
        // afresh at each use.
        case 5:
            settings.removeValue ("recordingsFolder");
            notice (RouteBanner::neutral, "Recordings are saved in " + juce::String (defaultFolderText), {}, 6);
            break;
        case 6: armAll (true); break;
        case 7: armAll (false); break;
        default: break;
    }
}

void RecordingCommands::handleRecordingMenuResult (int id)
{
    switch (id)
    {
        case 1: saveRecordingSoFar(); break;
        case 2: confirmStopRecording(); break;
        case 3: reveal (juce::File (toJuce (recorder().getDestFolder()))); break;
        case 4: showSaveRecordingAsChooser(); break;
        case 5: addMarker(); break;
        default: break;
    }
}

void RecordingCommands::armAll (bool armed)
{
    // getUnchecked does no bounds check, so the count is clamped to the channels that exist.
    // Channels beyond those in use keep their armed state, and the hook is told once, after the
    // last store.
    const auto inUse = juce::jlimit (0, engine::numChannels, engine.channelsInUse.load());

    for (int c = 0; c < inUse; ++c)
        engine.channels.getUnchecked (c)->armed.store (armed);

    if (hooks.armedChanged != nullptr)
        hooks.armedChanged();
}

// The key shows no menu. It asks before it stops a take, but starts one at once in the mode last
// used, main mix only or with the armed channels.
void RecordingCommands::recordKeyPressed()
{
    if (isTakeRunning())
        confirmStopRecording();
    else
        startRecording (lastMultitrack);
}

void RecordingCommands::addMarker()
{
    if (! isTakeRunning())
        return;

    // The number is one more than the markers already there: with two in the take this adds
    // "Marker 3", and the notice then reads the new count, 3.
    recorder().addMarker ("Marker " + std::to_string (recorder().getMarkers().size() + 1));
    notice (RouteBanner::neutral, "Marker " + juce::String ((int) recorder().getMarkers().size()) + " added", {}, 3);
}

// True means that the key belongs to recording, not that something happened: a release returns
// true as well but acts on nothing. The range check must come before the key indexes the array.
bool RecordingCommands::performRecordingKey (int key, bool pressed)
{
    if (key < 0 || key >= UserKeys::numKeys)
        return false;

    const auto kind = engine.userKeys.keys[key].kind;

    if (kind != UserKey::Kind::record && kind != UserKey::Kind::marker)
        return false;

    if (pressed)
    {
        if (kind == UserKey::Kind::record)
            recordKeyPressed();
        else
            addMarker();
    }

    return true;
}

//==============================================================================
void RecordingCommands::startRecording (bool multitrack)
{
    // An input of -1 means that Main has no source. The question is answered later, and its first
    // button calls back with true, which skips this check, so it cannot ask twice. Cancelling
    // leaves lastMultitrack untouched.
    if (! multitrack && engine.main.input.load() == -1)
    {
        juce::WeakReference<RecordingCommands> weak (this);
        dialogs().askQuestion ("Main L/R has no input",
                               "Main is off, so a recording of the main mix would be silent. Record every armed channel instead?",
                               "Record the channels", "Cancel", [weak] (int result) {
                                   if (weak != nullptr && result == 1)
                                       weak->startRecording (true);
                               });
        return;
    }

    lastMultitrack = multitrack;

    const auto session = hooks.sessionFile != nullptr ? hooks.sessionFile() : juce::File();
    const auto baseName = session != juce::File() && session.existsAsFile() ? session.getFileNameWithoutExtension()
                                                                           : juce::String ("Orvel Rack");
    const auto time = hooks.now != nullptr ? hooks.now() : juce::Time::getCurrentTime();
    // A session file named "Sunday" gives "Sunday", the date and, at five past ten, "10-05"; a
    // second take within the same minute gets " (2)". The time uses a hyphen because Windows
    // allows no colon in file names.
    const auto takeFolder = firstFreeChild (getRecordingsFolder(), baseName + time.formatted (" %Y-%m-%d %H-%M"));

    juce::String error;
    const auto started = hooks.startTake != nullptr ? hooks.startTake (takeFolder, multitrack, baseName, error)
                                                    : engine.recording().startRecording (takeFolder.getFullPathName(), multitrack, baseName, error);

    // A refused start returns before any recovery key is written, so the settings never point at a
    // take that did not begin.
    if (! started)
    {
        dialogs().showMessage ("Could not start recording", error.isNotEmpty() ? error : juce::String ("The recorder refused the take."));
        return;
    }

    orvel::telemetry::Session::countFeature (multitrack ? "record_multitrack" : "record_start");
    // The recorder is asked where it really writes, since its live folder and its destination are
    // separate values. A non-empty windowTake makes updateRecordingStatus watch the take, and the
    // resets let this take report its own drive failures and dropped frames.
    windowTake = toJuce (recorder().getLiveFolder());
    drivesShown.clear();
    allFailedShown = false;
    lastDroppedFrames = 0;
    settings.setValue ("recording.active", windowTake);
    platform::writeSettingBool (settings, "recording.multitrack", multitrack);
    saveSettingsNow();
    updateRecordingStatus();
}

void RecordingCommands::confirmStopRecording()
{
    juce::WeakReference<RecordingCommands> weak (this);
    dialogs().askQuestion ("Stop recording?", "The files are safe either way; stopping closes them and writes the scene markers.",
                           "Stop recording", "Keep recording", [weak] (int result) {
                               if (weak != nullptr && result == 1)
                                   weak->stopRecording();
                           });
}

void RecordingCommands::stopRecording()
{
    if (! recorder().getDiskWriter().isActive())
        return;

    // A stop already asked (its writer still draining) is not asked twice.
    if (! isTakeRunning() && windowTake.isEmpty())
        return;

    // Both paths are read before the stop, while they still belong to this take. The live folder
    // goes to the pending list, and the destination is kept for the "ready" notice.
    const auto live = toJuce (recorder().getLiveFolder());
    lastTakeFolder = toJuce (recorder().getDestFolder());
    recorder().stop();
    concludeStoppedTake (live);
    updateRecordingStatus();
}

void RecordingCommands::concludeStoppedTake (const juce::String& liveFolder)
{
    // Listed as pending before "recording.active" goes, so that at no moment
    // the settings on disk forget the take.
    addPendingRecording (liveFolder);
    settings.removeValue ("recording.active");
    saveSettingsNow();
    // Cleared only after liveFolder has been used, because updateRecordingStatus passes windowTake
    // itself and both names can then mean the same string. Once it is empty, the next update does
    // not conclude this take again.
    windowTake.clear();
    // One "ready" notice is now due; collectResults gives it when the finishing has reported.
    readyOwed = true;
}

void RecordingCommands::saveRecordingSoFar()
{
    std::string error;

    // Success here means that the save has begun, which is why the notice speaks of saving and not
    // of saved.
    if (recorder().saveSoFar (error))
    {
        orvel::telemetry::Session::countFeature ("record_save");
        notice (RouteBanner::neutral, "Saving the recording so far...", goesOnText, 4);
    }
    else
    {
        notice (RouteBanner::problem, "Could not save the recording", toJuce (error), 8);
    }
}

void RecordingCommands::showSaveRecordingAsChooser()
{
    if (! isTakeRunning())
        return;

    const juce::File dest (toJuce (recorder().getDestFolder()));
    // If the take's folder already exists under its name, the suggestion is that name with " (2)",
    // so accepting it unchanged does not run into the check for existing names.
    const auto suggested = firstFreeChild (dest.getParentDirectory(), dest.getFileName());
    juce::WeakReference<RecordingCommands> weak (this);

    choose ("Save the recording as", suggested, false, [weak] (const juce::File& chosen) {
        if (weak != nullptr)
            weak->saveRecordingAs (chosen);
    });
}

void RecordingCommands::saveRecordingAs (const juce::File& chosen)
{
    // The take may have ended while the chooser was open, so it is checked again here.
    if (chosen == juce::File() || ! isTakeRunning())
        return;

    // A take is a folder, so an extension added in the dialog is dropped: "Concert.wav" becomes
    // "Concert". The check for an existing name comes after this, on the name that will really be
    // used.
    const auto target = chosen.withFileExtension ({});

    if (target.exists())
    {
        dialogs().showMessage ("Save the recording as", quoted (target.getFileName()) + " already exists. Choose another name.");
        return;
    }

    // A rename moves the take before "recording.active" can follow: the
    // target is listed first, so that a crash between the two still finds it.
    const auto pendingBefore = settings.getValue ("recording.pending");
    addPendingRecording (target.getFullPathName());
    saveSettingsNow();
    std::string error;

    if (! recorder().saveAs (target.getFullPathName().toStdString(), error))
    {
        // The whole earlier list is put back instead of removing the target, which may have been
        // listed before this attempt. An empty list means that the key goes away.
        if (pendingBefore.isEmpty())
            settings.removeValue ("recording.pending");
        else
            settings.setValue ("recording.pending", pendingBefore);

        saveSettingsNow();
        dialogs().showMessage ("Could not save the recording there", toJuce (error) + "\n\nThe recording carries on where it was.");
        return;
    }

    orvel::telemetry::Session::countFeature ("record_save_as");
    windowTake = toJuce (recorder().getLiveFolder());
    settings.setValue ("recording.active", windowTake);
    saveSettingsNow(); // a crash now must find the take where the rename put it
    notice (RouteBanner::neutral, "Saving the recording as " + quoted (target.getFileName()) + "...", goesOnText, 4);
}

//==============================================================================
void RecordingCommands::updateRecordingStatus()
{
    auto& writer = recorder().getDiskWriter();

    // A non-empty windowTake is a take that this window has not yet concluded. Its end is dealt
    // with first, so that the button state and the results below already reflect it.
    if (windowTake.isNotEmpty())
    {
        reportDrives();

        // Every drive failed: the writer ended the take by itself. The
        // window stops it as a stop would, so that its finishing is queued
        // and the settings list it as pending.
        if (writer.isActive() && writer.allDrivesFailed())
        {
            lastTakeFolder = toJuce (recorder().getDestFolder());
            const auto live = windowTake;
            recorder().stop();
            concludeStoppedTake (live);
        }
        else if (! writer.isActive())
        {
            concludeStoppedTake (windowTake); // ended elsewhere (the engine went away)
        }
    }

    const auto status = writer.getStatus();

    if (isTakeRunning())
    {
        // The position counts frames: 7,200,000 at 48,000 per second is 150 seconds, shown as
        // "2:30". A rate of zero shows no time instead of dividing by it.
        const auto seconds = status.sampleRate > 0 ? (std::int64_t) ((double) status.position / status.sampleRate) : 0;

        if (hooks.setRecordState != nullptr)
            hooks.setRecordState (true, formatElapsed (seconds), false);

        const auto dropped = writer.getStatus().droppedFrames;

        // droppedFrames is a running total, so only growth is news: a rise from 0 to 512 shows the
        // notice, further ticks at 512 stay silent, and 900 shows it again.
        if (dropped > lastDroppedFrames)
        {
            lastDroppedFrames = dropped;
            notice (RouteBanner::problem, "The drive fell behind the recording",
                    "A moment of silence was put in so every track stays in time. Record to a faster drive (an SSD) if this happens again.",
                    15);
        }
    }
    else
    {
        lastDroppedFrames = 0;

        // With no take running, the last argument tells the button that an earlier take is still
        // being finished or its writer still drains.
        if (hooks.setRecordState != nullptr)
            hooks.setRecordState (false, {}, recorder().isBusy() || status.stopPending);
    }

    // Collected on every tick, during a take too: a stop whose writer
    // drained past the recorder's wait is completed here.
    collectResults();
}

void RecordingCommands::reportDrives()
{
    const auto status = recorder().getDiskWriter().getStatus();
    const auto problem = toJuce (recorder().writingProblem());

    // The total failure is reported once per take and takes the place of the notices for single
    // drives, which would only repeat it.
    if (status.allDrivesFailed)
    {
        if (! allFailedShown)
        {
            allFailedShown = true;
            notice (RouteBanner::problem, "Nothing is being recorded",
                    problem + (problem.isEmpty() ? "" : " ") + "Every recording drive has failed, so nothing more is being recorded.", 0);
        }

        return;
    }

    for (const auto& drive : status.drives)
    {
        const auto key = drive.folder.getFullPathName();

        // The status lists a failed drive on every tick, so its path is remembered and each drive
        // is reported once per take. startRecording empties the set.
        if (drive.ok || drivesShown.count (key) > 0)
            continue;

        drivesShown.insert (key);
        notice (RouteBanner::problem, "A recording drive has failed", problem.isNotEmpty() ? problem : drive.message, 15);
    }
}

void RecordingCommands::collectResults()
{
    const auto results = recorder().takeResults();

    if (results.empty())
        return;

    const auto text = toJuce (results);
    // These are the results of every job queued so far. A stopped take whose
    // finishing is not queued yet (its writer still drains) is not among
    // them: it stays listed, so that a crash before it runs still finds it.
    // The recorder says so itself; the writer's own flag drops before the
    // finishing is queued.
    const auto stillPending = recorder().awaitsFinishing();

    if (! stillPending)
    {
        settings.removeValue ("recording.pending");
        saveSettingsNow();
    }

    // Exactly "ok" means that nothing went wrong; other text is shown to the user as it stands. An
    // "ok" that no stopped take is waiting for stays silent, and while a finishing is outstanding
    // the notice is held back for a later call.
    if (text == "ok")
    {
        if (! readyOwed || stillPending)
            return;

        // Paid off before the folder is checked, so a take whose folder has gone is not announced
        // later with some other job's result.
        readyOwed = false;
        const juce::File folder (lastTakeFolder);

        if (lastTakeFolder.isEmpty() || ! folder.isDirectory())
            return;

        juce::WeakReference<RecordingCommands> weak (this);
        // The action keeps its own copy of the folder, because lastTakeFolder may name a later
        // take by the time the button is pressed.
        notice (RouteBanner::good, "The recording is ready", folder.getFileName(), 12,
                { { "Show the files", [weak, folder] {
                       if (weak != nullptr)
                           weak->reveal (folder);
                   } } });
        return;
    }

    // The problem notice stands in for the "ready" one, unless a stopped take is still to be
    // finished: that one keeps its claim to a notice.
    if (! stillPending)
        readyOwed = false;

    notice (RouteBanner::problem, "The recording needs a look", text, 0);
}

} // namespace tarvik
