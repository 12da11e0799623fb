// Session files: Save, Save as, Open and the load of a chosen file. The
// dialogs are asynchronous; every callback holds a weak reference, so
// commands gone while one is up ignore its answer. Writes go through a temporary
// file beside the target, so a failed save keeps the file that was there.
#include "mainwindow/SessionCommands.h"

#include "engine/AudioEngine.h"
#include "engine/session/SessionFile.h"
#include "engine/session/SessionIds.h"
#include "mainwindow/CommandUndo.h"
#include "mainwindow/DialogPresenter.h"
#include "mainwindow/HeldBackLoads.h"
#include "mainwindow/PluginWindows.h"
#include "telemetry/Session.h"

namespace tarvik
{
namespace
{
constexpr const char* saveTitle = "Save Orvel Rack session";
constexpr const char* openTitle = "Open a Orvel Rack session";
constexpr const char* pluginsTitle = "Some plugins didn't load";
constexpr const char* pluginsHint = "Their settings are kept. Click a red slot to try again.";
constexpr const char* notOpenedTitle = "Couldn't open the session";
} // namespace

SessionCommands::SessionCommands (Host& hostToUse, AudioEngine& engineToUse, const AppContext& contextToUse,
                                  RouteBanner& bannerToUse, PluginWindows& windows, CommandUndo& undo,
                                  AudioDevices& devices, PluginSlotJobs& jobs)
    : host (hostToUse),
      engine (engineToUse),
      context (contextToUse),
      banner (bannerToUse),
      pluginWindows (windows),
      commandUndo (undo),
      audioDevices (devices),
      slotJobs (jobs),
      stateReads (engineToUse)
{
    const auto sessionPath = settings().getValue ("sessionFile");
    currentSessionFile = juce::File::isAbsolutePath (sessionPath) ? juce::File (sessionPath) : juce::File();
}

SessionCommands::~SessionCommands() = default;

juce::File SessionCommands::documentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

void SessionCommands::setFileChooserPresenter (std::unique_ptr<FileChooserPresenter> presenter)
{
    sessionChooser.reset();
    fileChoosers = presenter != nullptr ? std::move (presenter) : std::make_unique<NativeFileChooserPresenter>();
}

void SessionCommands::launchSessionChooser (const FileChooserPresenter::Request& request,
                                            std::function<void (const juce::File&)> onChosen)
{
    // The new dialog replaces the one that was up: one session dialog at a time.
    sessionChooser = fileChoosers->launch (request, std::move (onChosen));
}

void SessionCommands::saveSession (bool saveAs)
{
    if (! saveAs && currentSessionFile != juce::File())
    {
        if (! writeSessionFile (engine.session().createSessionTree(), currentSessionFile))
        {
            showSaveFailure (currentSessionFile);
            return;
        }

        orvel::telemetry::Session::countFeature ("session_save");

        // An autosave older than this file would otherwise come back after a
        // crash and be saved over it.
        autosaveSession();
        sessionSaved();
        return;
    }

    FileChooserPresenter::Request request;
    request.title = saveTitle;
    request.initialFile = currentSessionFile != juce::File()
                              ? currentSessionFile
                              : documentsFolder().getChildFile (juce::String ("Untitled") + session::fileExtension);
    request.patterns = juce::String ("*") + session::fileExtension;
    request.save = true;

    juce::WeakReference<SessionCommands> safeThis (this);
    launchSessionChooser (request, [safeThis] (const juce::File& chosen) {
        if (safeThis != nullptr)
            safeThis->writeSessionTo (chosen);
    });
}

void SessionCommands::writeSessionTo (const juce::File& chosen)
{
    if (chosen == juce::File())
    {
        afterSessionSaved = nullptr; // the save was called off, and what waited for it
        return;
    }

    const auto target = chosen.withFileExtension (session::fileExtension);

    // The dialog asked about the name typed; a changed extension can point at
    // another file that is there, so that one is asked about here.
    if (target != chosen && target.existsAsFile())
    {
        juce::WeakReference<SessionCommands> safeThis (this);
        dialogs().askQuestion ("Replace \"" + target.getFileName() + "\"?",
                               "Sessions are saved with the " + juce::String (session::fileExtension)
                                   + " extension, and \"" + target.getFileName() + "\" already exists in "
                                   + target.getParentDirectory().getFullPathName() + ". Replace it?",
                               "Replace", "Cancel", [safeThis, target] (int result) {
                                   if (safeThis == nullptr)
                                       return;

                                   if (result == 1)
                                       safeThis->writeSessionAs (target);
                                   else
                                       safeThis->afterSessionSaved = nullptr;
                               });
        return;
    }

    writeSessionAs (target);
}

void SessionCommands::writeSessionAs (const juce::File& target)
{
    if (! writeSessionFile (engine.session().createSessionTree(), target))
    {
        showSaveFailure (target);
        return;
    }

    setCurrentSessionFile (target);
    addRecentSession (target);
    autosaveSession();
    sessionSaved();
}

void SessionCommands::sessionSaved()
{
    resetSessionChanges();

    if (auto then = std::exchange (afterSessionSaved, nullptr))
        then();
}

void SessionCommands::showSaveFailure (const juce::File& file)
{
    afterSessionSaved = nullptr; // nothing replaces a mix that could not be saved
    dialogs().showMessage ("Couldn't save", "Orvel Rack couldn't write " + file.getFullPathName());
}

void SessionCommands::showOpenSessionDialog (std::function<void()> afterLoaded)
{
    juce::WeakReference<SessionCommands> self (this);
    askToSaveChanges ([self, afterLoaded = std::move (afterLoaded)]() mutable {
        if (self != nullptr)
            self->launchOpenDialog (std::move (afterLoaded));
    });
}

void SessionCommands::launchOpenDialog (std::function<void()> afterLoaded)
{
    FileChooserPresenter::Request request;
    request.title = openTitle;
    request.initialFile = currentSessionFile.existsAsFile() ? currentSessionFile : documentsFolder();
    request.patterns = juce::String ("*") + session::fileExtension + ";*" + session::legacyExtension;

    juce::WeakReference<SessionCommands> safeThis (this);
    launchSessionChooser (request, [safeThis, afterLoaded = std::move (afterLoaded)] (const juce::File& chosen) {
        if (safeThis == nullptr || ! chosen.existsAsFile())
            return;

        safeThis->loadSession (chosen);

        if (afterLoaded != nullptr)
            afterLoaded();
    });
}

void SessionCommands::loadSession (const juce::File& file)
{
    const auto tree = readSessionFile (file);

    if (tree.isValid())
        orvel::telemetry::Session::countFeature ("session_open");
    else
        orvel::telemetry::Session::reportError ("session_load_failed");

    pluginWindows.closeAllPluginWindows();

    // Loaded here, each sandboxed plug-in would hold the window while its
    // child starts, loads and takes its state: the load holds the other
    // makers' plug-ins back and the slot jobs start them (an open is never
    // in safe mode).
    const auto problems = engine.session().loadSessionTree (tree, true);

    // The engine takes any tree of the session type, whatever its plug-ins do.
    const auto accepted = tree.isValid() && tree.hasType (sessionids::TarvikSession);

    if (! accepted)
    {
        orvel::telemetry::Session::reportError ("plugin_load_failed");
        host.refreshStrips();

        // A file that is no session loaded nothing: the sentence about red
        // slots would not be true.
        dialogs().showMessage (notOpenedTitle, problems[0]);
        return;
    }

    commandUndo.dropUndoSnapshot();
    setCurrentSessionFile (file);
    addRecentSession (file);
    resetSessionChanges();

    // A crash from now on brings back this mix, never the one it replaced.
    autosaveSession();
    host.refreshStrips();
    loadHeldBackPlugins (problems, false, pluginsHint);
}

void SessionCommands::startRestoredPlugins (const juce::StringArray& autosaveProblems)
{
    // The start reported the autosave's own problems already.
    loadHeldBackPlugins (autosaveProblems, ! autosaveProblems.isEmpty(), {});
}

void SessionCommands::loadHeldBackPlugins (const juce::StringArray& problems, bool problemsReported,
                                           const juce::String& hint)
{
    const auto round = ++pluginRounds;
    juce::WeakReference<SessionCommands> safeThis (this);

    const auto refresh = [safeThis] {
        if (safeThis != nullptr)
            safeThis->host.refreshStrips();
    };

    // What did not load is named once every plug-in has come back or failed.
    heldbackloads::loadHeldBack (engine, slotJobs, banner, loadingMessage, refresh,
                                 [safeThis, round, problems, problemsReported, hint] (const juce::StringArray& failures)
                                 {
                                     if (safeThis == nullptr || safeThis->pluginRounds != round)
                                         return; // the session was replaced meanwhile

                                     auto lines = problems;
                                     lines.addArray (failures);

                                     if (lines.isEmpty())
                                         return;

                                     if (! problemsReported)
                                         orvel::telemetry::Session::reportError ("plugin_load_failed");

                                     safeThis->dialogs().showMessage (
                                         pluginsTitle, lines.joinIntoString ("\n") + (hint.isNotEmpty() ? "\n\n" + hint : juce::String()));
                                 });
}

} // namespace tarvik
