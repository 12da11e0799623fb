// The autosave, and the undo snapshots' wait for the sandboxed plug-ins'
// states, read off the message thread before a command that takes a snapshot
// goes on.
#include "mainwindow/SessionCommands.h"

#include "engine/AudioEngine.h"
#include "engine/session/SessionFile.h"
#include "mainwindow/AudioDevices.h"
#include "mainwindow/RouteBanner.h"

namespace tarvik
{

juce::File SessionCommands::getAutosaveFile() const
{
    return context.appDataFolder.getChildFile (juce::String (session::autosaveName) + session::fileExtension);
}

bool SessionCommands::autosaveSession()
{
    // The device's routing first, so the autosave and the settings agree.
    audioDevices.rememberDeviceRouting();

    if (context.appDataFolder == juce::File())
        return false;

    // Only the tree is built here; its text and the file are made on the
    // writer's thread.
    if (! stateReads.anyToRead())
    {
        autosaveWriter.write (engine.session().createSessionTree(), getAutosaveFile());
        return true;
    }

    // No child is waited on here: the file is written at once with the
    // states the sandboxed plug-ins gave last, and once more when they have
    // answered (side by side, off this thread) with what they gave in time.
    // Only the latest autosave's second write goes out.
    juce::ValueTree tree;

    {
        const session::CachedSandboxStates cached;
        tree = engine.session().createSessionTree();
    }

    const auto number = autosaveWriter.write (std::move (tree), getAutosaveFile());
    juce::WeakReference<SessionCommands> safeThis (this);

    stateReads.read ([safeThis, number] (const PluginStateReads::States& states)
    {
        if (safeThis != nullptr && ! states.empty())
            safeThis->autosaveWriter.writeStates (number, states);
    });

    return true;
}

bool SessionCommands::autosaveSessionAtQuit()
{
    audioDevices.rememberDeviceRouting();

    if (context.appDataFolder == juce::File())
        return false;

    const auto states = stateReads.readAndWait();
    const session::CachedSandboxStates cached;
    auto tree = engine.session().createSessionTree();
    session::putStates (tree, states);

    // A round still under way writes nothing after this one.
    autosaveWriter.write (std::move (tree), getAutosaveFile());
    return autosaveWriter.waitUntilWritten();
}

bool SessionCommands::waitForAutosaves()
{
    return autosaveWriter.waitUntilWritten();
}

bool SessionCommands::readyForSnapshot (std::function<void()> again)
{
    if (session::CachedSandboxStates::isOn() || (stepsAfterStates.empty() && ! stateReads.anyToRead()))
        return true;

    afterPluginStates (std::move (again));
    return false;
}

void SessionCommands::afterPluginStates (std::function<void()> step)
{
    if (stepsAfterStates.empty() && ! stateReads.anyToRead())
    {
        step();
        return;
    }

    stepsAfterStates.push_back (std::move (step));

    if (stepsAfterStates.size() > 1)
        return; // the round under way serves this step too

    juce::WeakReference<SessionCommands> safeThis (this);

    stateReads.read ([safeThis] (const PluginStateReads::States&)
    {
        if (safeThis == nullptr)
            return;

        if (safeThis->banner.getHeadline() == readingStatesHeadline)
            safeThis->banner.close();

        const session::CachedSandboxStates cached;

        // A step may ask for another round: it starts after these.
        auto steps = std::exchange (safeThis->stepsAfterStates, {});

        for (auto& waiting : steps)
            if (safeThis != nullptr)
                waiting();
    });

    juce::Timer::callAfterDelay (stateReadsMomentMs, [safeThis]
    {
        if (safeThis != nullptr && ! safeThis->stepsAfterStates.empty())
            safeThis->banner.show (RouteBanner::neutral, readingStatesHeadline,
                                   "A plugin is slow to give its settings; the mixer goes on meanwhile.", {}, 0);
    });
}

} // namespace tarvik
