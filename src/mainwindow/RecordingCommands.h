#pragma once

#include "mainwindow/DialogPresenter.h"
#include "mainwindow/RouteBanner.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace tarvik
{

class AudioEngine;
class SessionRecorder;

/** The window's recording commands: the REC button's two menus and what
    their items do, starts, stops, saves and markers, the recordings folder,
    the REC button's clock and the notices about jobs and drives, and the
    repair of takes cut short by a crash at the next start
    (RecordingRecovery.cpp). It keeps the settings "recordingsFolder",
    "recording.active", "recording.multitrack" and "recording.pending" so
    that a take is never lost: a take running when the program dies is named
    by "recording.active", a stopped take whose finishing has not been
    reported by "recording.pending".

    Headless: menus are lists of items, and the notices, the REC button, the
    boxes, the choosers and the file manager go through the hooks, which the
    main component fills in (MainComponentRecording.cpp) and tests replace.
    Owned by the main component; the engine, its recorder and the settings
    outlive it. Message thread only; callbacks of menus, boxes, choosers and
    delayed calls do nothing once it is gone. */
class RecordingCommands
{
public:
    /** One line of a menu: an item (id above 0), the disabled header line
        (id 0), a disabled note (id -1) or a separator. */
    struct MenuItem
    {
        int id = 0;
        juce::String text;
        bool enabled = true;
        bool separator = false;
    };
    using Menu = std::vector<MenuItem>;

    struct Hooks
    {
        /** The notice banner (RouteBanner::show). */
        std::function<void (int tone, const juce::String& headline, const juce::String& detail,
                            std::vector<RouteBanner::Action> actions, int seconds)> showNotice;
        /** The REC button (TopBar::setRecordState). */
        std::function<void (bool recording, const juce::String& label, bool finishing)> setRecordState;
        /** The session file in use; none when empty. */
        std::function<juce::File()> sessionFile;
        /** Every box and question. */
        std::function<DialogPresenter&()> dialogs;
        /** Shows a menu and hands the chosen id (0 for none) to onResult;
            empty: a pop-up menu at the REC button's place. */
        std::function<void (const Menu& menu, std::function<void (int id)> onResult)> showMenu;
        /** Asks for a folder (directoriesOnly) or a file to save to, starting
            at start; onResult gets the choice, or an empty file. Empty: the
            system's own chooser. */
        std::function<void (const juce::String& title, const juce::File& start, bool directoriesOnly,
                            std::function<void (const juce::File& chosen)> onResult)> choose;
        /** Opens the file manager at the file; empty: File::revealToUser. */
        std::function<void (const juce::File&)> reveal;
        /** The strips show their arm buttons anew. */
        std::function<void()> armedChanged;
        /** Runs fn after ms on the message thread; empty: Timer::callAfterDelay. */
        std::function<void (int ms, std::function<void()> fn)> later;
        /** Local time for take names; empty: the clock. */
        std::function<juce::Time()> now;
        /** Starts a take on the recorder; empty: AudioEngine::startRecording. */
        std::function<bool (const juce::File& takeFolder, bool multitrack, const juce::String& baseName,
                            juce::String& error)> startTake;
        /** The user's Music folder; empty: the system's. */
        std::function<juce::File()> musicFolder;
    };

    static constexpr int restartDelayMs = 1500;
    static constexpr const char* defaultFolderText = "Music / Orvel Rack / Recordings";
    static constexpr const char* tracksFileName = "Orvel Rack Tracks.txt";

    /** The recorder is the engine's unless a test gives its own. */
    RecordingCommands (AudioEngine& engine, juce::PropertiesFile& settings, Hooks hooks, SessionRecorder* recorder = nullptr);
    ~RecordingCommands();

    /** True while a take runs and has not been asked to stop. */
    bool isTakeRunning() const;
    /** Closes the system's chooser when one is open (its answer never comes). */
    void closeChooser();

    //==============================================================================
    // The REC button.

    /** What the button does: the recording menu while a take runs, else the record menu. */
    void recordButtonClicked();
    Menu buildRecordMenu() const;
    Menu buildRecordingMenu() const;
    void showRecordMenu();
    void showRecordingMenu();
    void handleRecordMenuResult (int id);
    void handleRecordingMenuResult (int id);

    /** The record user key: asks to stop while a take runs, else starts with the last choice. */
    void recordKeyPressed();
    /** The marker user key and recording-menu item 5: a numbered marker while a take runs. */
    void addMarker();
    /** A user key went down or up: the record and marker keys act as they go
        down; false for keys of other kinds (and for no key). */
    bool performRecordingKey (int key, bool pressed);

    //==============================================================================
    // Takes.

    void startRecording (bool multitrack);
    void confirmStopRecording();
    /** Stops the running take and lists it as pending; nothing while none runs. */
    void stopRecording();
    void saveRecordingSoFar();
    void showSaveRecordingAsChooser();
    /** The save-as chooser's answer: the take's destination becomes chosen
        (its extension dropped). */
    void saveRecordingAs (const juce::File& chosen);
    /** Arms (true) or disarms every channel in use, hidden ones included. */
    void armAll (bool armed);

    //==============================================================================
    // The recordings folder.

    /** The folder chooser's answer. */
    void setRecordingsFolder (const juce::File& chosen);
    /** "recordingsFolder" when it names an existing folder, else the default one (made when missing). */
    juce::File getRecordingsFolder() const;
    juce::File defaultRecordingsFolder() const;
    /** Appends the folder to "recording.pending" unless listed already. */
    void addPendingRecording (const juce::String& folder);

    //==============================================================================
    /** Every 330 ms and after a start and a stop: the REC button's clock or
        finishing state, dropped frames, failed drives, job results. */
    void updateRecordingStatus();

    /** Once, 1200 ms after the window was built: repairs the take that ran
        when the program ended, finishes every pending take, tells the user
        and records on in a new take 1500 ms later (RecordingRecovery.cpp). */
    void recoverRecordingAtStartup();

    //==============================================================================
    /** The REC button's clock: "m:ss" below an hour, then "h:mm:ss". */
    static juce::String formatElapsed (std::int64_t seconds);
    /** The first free child of parent named name, then name (2), name (3)... */
    static juce::File firstFreeChild (const juce::File& parent, const juce::String& name);

    bool getLastMultitrack() const noexcept { return lastMultitrack; }
    const juce::String& getLastTakeFolder() const noexcept { return lastTakeFolder; }

private:
    SessionRecorder& recorder() const noexcept { return *recorderInUse; }
    DialogPresenter& dialogs() const { return hooks.dialogs(); }
    void notice (int tone, const juce::String& headline, const juce::String& detail, int seconds,
                 std::vector<RouteBanner::Action> actions = {});
    void reveal (const juce::File& file) const;
    /** The choose hook, else the system's own chooser. */
    void choose (const juce::String& title, const juce::File& start, bool directoriesOnly,
                 std::function<void (const juce::File& chosen)> onResult);
    void later (int ms, std::function<void()> fn);
    void saveSettingsNow();
    void concludeStoppedTake (const juce::String& liveFolder);
    void reportDrives();
    void collectResults();
    int countArmed() const;
    bool folderIsDefault (const juce::File& folder) const;

    AudioEngine& engine;
    SessionRecorder* recorderInUse;
    juce::PropertiesFile& settings;
    Hooks hooks;
    /** The system's chooser while it is open; a new one replaces the last. */
    std::unique_ptr<juce::FileChooser> chooser;

    bool lastMultitrack = true;
    juce::String lastTakeFolder;
    std::uint64_t lastDroppedFrames = 0;
    /** The take this window started and has not yet stopped (its live folder). */
    juce::String windowTake;
    /** A stop or a recovery was queued since results were last collected. */
    bool readyOwed = false;
    /** Drives of the running take whose failure has been shown. */
    std::set<juce::String> drivesShown;
    bool allFailedShown = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RecordingCommands)
    JUCE_DECLARE_NON_COPYABLE (RecordingCommands)
};

/** Sets the header sizes of every track file of a take folder (and of its
    ".parts") from the files' lengths, and says so: "The recording in "X"
    was cut short and has been repaired: G of F files, M min SS s.", with
    the files not written by this program (or unreadable) named as left
    alone; empty when the folder is missing or holds no track file. A folder
    without "Orvel Rack Tracks.txt" is no take of ours: nothing in it is
    touched and the text is empty. Reads and rewrites headers only; any
    thread. */
juce::String repairCutShortRecording (const juce::String& folder);

} // namespace tarvik
