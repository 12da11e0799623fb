// The autosave restored at start-up, its other makers' plug-ins held back
// until the window's slot jobs bring them up. An autosave that is no session
// is moved aside before anything else, so the next autosave cannot overwrite
// what may still be the only copy of someone's show.
#include "app/TarvikApplication.h"

#include "engine/session/SessionFile.h"
#include "engine/session/SessionIds.h"

#include <iostream>

namespace tarvik
{

juce::String TarvikApplication::moveAutosaveAside (const juce::File& autosave)
{
    const auto target = autosave.getParentDirectory().getNonexistentChildFile (unreadableAutosaveName,
                                                                               session::fileExtension, true);
    return autosave.moveFileTo (target) ? target.getFileName() : juce::String();
}

void TarvikApplication::restoreAutosave()
{
    const auto autosave = appDataFolder.getChildFile (juce::String (session::autosaveName) + session::fileExtension);

    if (! autosave.existsAsFile())
        return;

    facts.autosaveExisted = true;
    const auto tree = readSessionFile (autosave);

    // An unreadable file gives an invalid tree, which the engine answers with
    // one problem, leaving the new session as it is. The other makers'
    // plug-ins are held back whatever the mode: loaded here, each sandboxed
    // one would keep the window from showing while its child starts. Out of
    // safe mode the window's slot jobs bring them up (finishStartup).
    facts.autosaveProblems = engine->session().loadSessionTree (tree, true);

    if (tree.isValid() && tree.hasType (sessionids::TarvikSession))
        return;

    facts.autosaveUnreadable = true;
    facts.unreadableAutosaveName = moveAutosaveAside (autosave);

    if (facts.unreadableAutosaveName.isEmpty())
    {
        // It stays where it is; the box still names it.
        facts.unreadableAutosaveName = autosave.getFileName();
        std::cerr << "Couldn't move the unreadable autosave " << autosave.getFullPathName() << " aside." << std::endl;
    }
}

} // namespace tarvik
