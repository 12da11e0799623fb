#pragma once

#include "engine/PluginStateReads.h"
#include "engine/session/AutosaveWriter.h"
#include "mainwindow/AppContext.h"
#include "mainwindow/FileChooserPresenter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tarvik
{

class AudioDevices;
class AudioEngine;
class CommandUndo;
class DialogPresenter;
class PluginSlotJobs;
class PluginWindows;
class RouteBanner;

/** The session as a file and its changes: Save, Save as, Open and the load
    of a file (SessionCommands.cpp); New, Close, the clean slate after the
    quick setup and the recent list (SessionCommandsLife.cpp); the count of
    changes since the last save and the question before a mix with changes
    is replaced (SessionCommandsChanges.cpp); the autosave and the steps that
    wait for the sandboxed plug-ins' states (SessionCommandsAutosave.cpp).

    Owns the current session file (stored as "sessionFile"), the session
    dialog and its presenter, the change count and the fingerprint of the mix
    seen last, the state reads of the sandboxed plug-ins and the steps
    waiting for them, and the autosave's writer thread (its destructor
    writes the autosave given last before it returns). Calls the engine's session, the settings, the banner,
    the plug-in windows, the undo of the commands, the audio devices and the
    slot jobs (which bring a loaded session's sandboxed plug-ins up);
    reaches the window (its dialogs, the strips, the home screen) through its
    Host. Owned by the main component, which outlives it with all of those.
    Message thread only; the answers of its dialogs and the ends of its state
    reads do nothing once it is gone. */
class SessionCommands
{
public:
    /** What the session commands ask of the window. */
    struct Host
    {
        virtual ~Host() = default;
        virtual DialogPresenter& dialogs() = 0;
        virtual void rebuildStrips() = 0;
        virtual void refreshStrips() = 0;
        /** Fills the home screen and shows it (not while volunteer mode is locked). */
        virtual void showHomeScreen() = 0;
    };

    /** Reads the stored "sessionFile" (an absolute path, else none). */
    SessionCommands (Host& host, AudioEngine& engine, const AppContext& context, RouteBanner& banner,
                     PluginWindows& windows, CommandUndo& undo, AudioDevices& devices, PluginSlotJobs& slotJobs);
    ~SessionCommands();

    //==============================================================================
    // Changes (SessionCommandsChanges.cpp).

    /** Changes to the session since it was last saved or opened: every
        mixer action, command and remote action counts one. */
    int getSessionChanges() const noexcept { return sessionChanges; }
    /** Counts one change of the session. */
    void noteSessionChange();
    /** With changes not saved, asks "Save changes to ...?" (Save, Don't
        save, Cancel) and runs then after a save that worked or on Don't
        save; without changes runs then at once. Nothing on Cancel. */
    void askToSaveChanges (std::function<void()> then);
    /** Counts one change when the mix differs from the one seen last (the
        heartbeat calls it). */
    void lookForSessionChanges();
    /** No changes from the mix as it is now (a save, an open, a new session). */
    void resetSessionChanges();

    //==============================================================================
    // The autosave and the state reads (SessionCommandsAutosave.cpp).

    /** Writes the session to the autosave file in the application data
        folder: the session tree is built here and handed to the autosave's
        writer thread (AutosaveWriter), which makes the text and the file and
        says on the standard error when it could not write. Returns false
        when there is no application data folder. With sandboxed plug-ins
        running it writes their last states at once and writes again once
        they gave their states (PluginStateReads). */
    bool autosaveSession();
    /** The autosave at the program's end, when no message loop runs any
        more: the sandboxed plug-ins' states are read side by side and waited
        for (within their bound); a child that did not answer keeps its last.
        Returns once the file is written (after the autosaves given before),
        false when it could not be. */
    bool autosaveSessionAtQuit();
    /** Waits until the autosaves given so far are written; false when the
        last could not be. */
    bool waitForAutosaves();
    /** The file autosaveSession writes. */
    juce::File getAutosaveFile() const;

    /** Runs step once the running sandboxed plug-ins' states were read off
        this thread (at once when there is none), with the states they gave
        (session::CachedSandboxStates), so a snapshot it takes never waits on
        a child; steps asked meanwhile follow in order. A banner says so when
        the reads take longer than a moment. */
    void afterPluginStates (std::function<void()> step);
    /** True when a snapshot taken now waits on no child (nothing sandboxed
        runs, or a step of afterPluginStates runs); else again goes to
        afterPluginStates and the command waits for it. */
    bool readyForSnapshot (std::function<void()> again);
    static constexpr int stateReadsMomentMs = 150;
    static constexpr const char* readingStatesHeadline = "Reading the plugins' settings";
    PluginStateReads& getStateReads() noexcept { return stateReads; }

    //==============================================================================
    // Session files (SessionCommands.cpp: save and open;
    // SessionCommandsLife.cpp: new, close, the recent list).

    static constexpr int maxRecentSessions = 8;

    /** Save (false) writes the session to the current file, or goes on as
        Save as when it is untitled; Save as (true) opens the save dialog at
        the current file, or at "Untitled" in Documents. A failed write shows
        "Couldn't save" and changes nothing. */
    void saveSession (bool saveAs);
    /** The save dialog's result: writes the session to the file with the
        session extension (asking first when that changed the name onto a
        file that exists). An empty file does nothing. */
    void writeSessionTo (const juce::File& chosen);
    /** The Open dialog; afterLoaded (may be empty) runs once a chosen file
        was loaded. */
    void showOpenSessionDialog (std::function<void()> afterLoaded = {});
    /** Opens a session file. A file that is no session leaves the mix, the
        current file and the recent list as they were and says why. The
        other makers' plug-ins are held back by the load and come back on
        the slot jobs, off this thread (heldbackloads; each slot says
        loadingMessage meanwhile); the plug-ins that did not load are named
        once the last one ended. */
    void loadSession (const juce::File& file);
    /** The start restored the autosave with the other makers' plug-ins held
        back, and is not in safe mode: they come back as an opened session's
        do. Once the last ended, the autosave's problems and the plug-ins
        that did not load are named in one box (the start's, without the
        hint); "plugin_load_failed" for these unless the start reported the
        autosave's problems. */
    void startRestoredPlugins (const juce::StringArray& autosaveProblems);
    static constexpr const char* loadingMessage = "Still loading with the session.";
    /** Asks before clearing; on "Clear" the session is new and afterCleared
        (may be empty) runs. */
    void confirmNewSession (std::function<void()> afterCleared = {});
    /** Autosaves and shows the home screen (not while volunteer mode is locked). */
    void closeSession();
    /** The quick-setup wizard built the mix: a new untitled session; the
        notes (may be empty) are shown in one box. */
    void quickSetupFinished (const juce::StringArray& notes);
    /** Puts the file first in the recent list, without a second copy, at most
        maxRecentSessions. */
    void addRecentSession (const juce::File& file);
    /** The paths of "recentSessions", newest first (any line end; no blank lines). */
    static juce::StringArray readRecentSessions (const juce::PropertySet& settings);
    /** True once closeSession ran; never cleared. */
    bool isSessionClosed() const noexcept { return sessionClosed; }
    const juce::File& getCurrentSessionFile() const noexcept { return currentSessionFile; }
    /** The user's Documents folder, where untitled sessions are saved first. */
    static juce::File documentsFolder();
    /** Tests put in their own chooser presenter; null restores the system's. */
    void setFileChooserPresenter (std::unique_ptr<FileChooserPresenter> presenter);
    /** Ends the session dialog that is up, if any (its answer never comes). */
    void closeSessionChooser() { sessionChooser.reset(); }

private:
    DialogPresenter& dialogs() const { return host.dialogs(); }
    juce::PropertiesFile& settings() const noexcept { return *context.settings; }

    void newSession();
    void setCurrentSessionFile (const juce::File& file);
    void writeSessionAs (const juce::File& target);
    /** A save that worked: no changes any more, and what waited for it goes on. */
    void sessionSaved();
    /** The Open dialog itself, once the changes were seen to. */
    void launchOpenDialog (std::function<void()> afterLoaded);
    void showSaveFailure (const juce::File& file);
    void launchSessionChooser (const FileChooserPresenter::Request& request,
                               std::function<void (const juce::File&)> onChosen);
    /** Brings the held-back plug-ins back; once the last ended, the problems
        and the failures in the "Some plugins didn't load" box (then hint,
        when not empty) and, unless problemsReported, "plugin_load_failed".
        A session replaced meanwhile says nothing. */
    void loadHeldBackPlugins (const juce::StringArray& problems, bool problemsReported, const juce::String& hint);
    /** A hash of what the strips edit in the engine. */
    juce::uint64 mixFingerprint() const;

    Host& host;
    AudioEngine& engine;
    AppContext context;
    RouteBanner& banner;
    PluginWindows& pluginWindows;
    CommandUndo& commandUndo;
    AudioDevices& audioDevices;
    PluginSlotJobs& slotJobs;

    juce::File currentSessionFile;
    std::unique_ptr<juce::FileChooser> sessionChooser;
    std::unique_ptr<FileChooserPresenter> fileChoosers = std::make_unique<NativeFileChooserPresenter>();
    bool sessionClosed = false;
    int sessionChanges = 0;
    juce::uint64 lastMixFingerprint = 0;
    std::function<void()> afterSessionSaved; // what waits for the save dialog's write
    int pluginRounds = 0; // the latest load of held-back plug-ins, the one whose failures are named

    /** The sandboxed plug-ins' state reads of the autosave and the undo
        snapshots, and the steps waiting for a round of them. */
    PluginStateReads stateReads;
    std::vector<std::function<void()>> stepsAfterStates;
    AutosaveWriter autosaveWriter;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SessionCommands)
    JUCE_DECLARE_NON_COPYABLE (SessionCommands)
};

} // namespace tarvik
