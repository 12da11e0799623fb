// Sessions: New session, Close session, the clean slate after the quick
// setup and the recent list.
#include "mainwindow/SessionCommands.h"

#include "engine/AudioEngine.h"
#include "engine/session/SessionFile.h"
#include "mainwindow/AudioDevices.h"
#include "mainwindow/CommandUndo.h"
#include "mainwindow/DialogPresenter.h"
#include "mainwindow/PluginWindows.h"
#include "mainwindow/RouteBanner.h"
#include "telemetry/Session.h"

#include <iostream>

namespace tarvik
{

void SessionCommands::setCurrentSessionFile (const juce::File& file)
{
    currentSessionFile = file;
    settings().setValue ("sessionFile", file == juce::File() ? juce::String() : file.getFullPathName());
}

void SessionCommands::confirmNewSession (std::function<void()> afterCleared)
{
    juce::WeakReference<SessionCommands> safeThis (this);
    lookForSessionChanges();

    // With changes not saved, their question is the one asked.
    if (sessionChanges > 0)
    {
        askToSaveChanges ([safeThis, afterCleared = std::move (afterCleared)] {
            if (safeThis == nullptr)
                return;

            safeThis->newSession();

            if (afterCleared != nullptr)
                afterCleared();
        });
        return;
    }

    dialogs().askQuestion ("New session", "Clear every channel and remove all plugins?", "Clear", "Cancel",
                           [safeThis, afterCleared = std::move (afterCleared)] (int result) {
                               if (safeThis == nullptr || result != 1)
                                   return;

                               safeThis->newSession();

                               if (afterCleared != nullptr)
                                   afterCleared();
                           });
}

void SessionCommands::newSession()
{
    pluginWindows.closeAllPluginWindows();
    commandUndo.dropUndoSnapshot();
    ++pluginRounds; // the plug-ins of the session cleared are named no more
    engine.session().resetSession();
    orvel::telemetry::Session::countFeature ("session_new");
    setCurrentSessionFile ({});
    audioDevices.resetRoutingForDevice();
    audioDevices.clearForgottenRouting();
    host.refreshStrips();
    resetSessionChanges();

    // A crash from now on brings back the new session, not the one cleared.
    if (! autosaveSession())
        std::cerr << "Couldn't write the autosave to " << getAutosaveFile().getFullPathName() << "." << std::endl;
}

void SessionCommands::closeSession()
{
    pluginWindows.closeAllPluginWindows();
    commandUndo.dropUndoSnapshot();

    if (! autosaveSession())
        std::cerr << "Couldn't write the autosave to " << getAutosaveFile().getFullPathName() << "." << std::endl;

    sessionClosed = true;

    // The volunteer view stays in front while it is locked.
    host.showHomeScreen();
}

void SessionCommands::quickSetupFinished (const juce::StringArray& notes)
{
    pluginWindows.closeAllPluginWindows();
    commandUndo.dropUndoSnapshot();
    ++pluginRounds;
    setCurrentSessionFile ({});

    // A mix the user has just built plays: it was made for the device in
    // use, not for the desk that a hold was waiting for.
    if (engine.outputsSilenced.exchange (false))
        banner.close();

    audioDevices.setAwaitedDeskKey ({});
    host.rebuildStrips();
    host.refreshStrips();

    // The built mix is work of its own: changes until it is saved.
    lookForSessionChanges();
    noteSessionChange();

    if (! autosaveSession())
        std::cerr << "Couldn't write the autosave to " << getAutosaveFile().getFullPathName() << "." << std::endl;

    if (! notes.isEmpty())
        dialogs().showMessage ("Your mix is ready, with a few notes", notes.joinIntoString ("\n\n"));
}

juce::StringArray SessionCommands::readRecentSessions (const juce::PropertySet& settings)
{
    juce::StringArray lines;
    lines.addLines (settings.getValue ("recentSessions"));

    for (int i = lines.size(); --i >= 0;)
        if (lines[i].trim().isEmpty())
            lines.remove (i);

    return lines;
}

void SessionCommands::addRecentSession (const juce::File& file)
{
    auto lines = readRecentSessions (settings());
    const auto path = file.getFullPathName();

    // Exact comparison: two spellings of a path on a case-sensitive disk are two files.
    for (int i = lines.size(); --i >= 0;)
        if (lines[i] == path)
            lines.remove (i);

    lines.insert (0, path);

    while (lines.size() > maxRecentSessions)
        lines.remove (lines.size() - 1);

    settings().setValue ("recentSessions", lines.joinIntoString ("\n"));
}

} // namespace tarvik
