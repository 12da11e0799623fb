// Undo of the channel commands: the whole session as it was just before the
// command, held by the banner's "Undo" action and by nothing else, so that
// the next notice lets it go. A session replaced as a whole drops it.
#include "mainwindow/CommandUndo.h"

#include "engine/AudioEngine.h"
#include "engine/session/RunningMarker.h"
#include "mainwindow/HeldBackLoads.h"
#include "mainwindow/PluginWindows.h"
#include "mainwindow/RouteBanner.h"

namespace tarvik
{

CommandUndo::CommandUndo (Host& hostToUse, AudioEngine& engineToUse, const AppContext& contextToUse, RouteBanner& bannerToUse,
                          PluginWindows& windows, PluginSlotJobs& jobs)
    : host (hostToUse), engine (engineToUse), context (contextToUse), banner (bannerToUse), pluginWindows (windows),
      slotJobs (jobs)
{
}

void CommandUndo::showUndoBanner (const juce::String& headline, const juce::String& detail, juce::ValueTree snapshot)
{
    host.noteSessionChange(); // every command with an Undo changed the session
    host.clearChannelSelection();
    host.rebuildStrips();
    host.refreshStrips();
    host.rememberDeviceRouting();

    auto held = std::make_shared<juce::ValueTree> (std::move (snapshot));
    undoSnapshot = held;

    juce::WeakReference<CommandUndo> safeThis (this);
    banner.show (RouteBanner::good, headline, detail,
                 { { "Undo", [safeThis, held] {
                        if (safeThis == nullptr)
                            return;

                        // Used once: a second press finds nothing.
                        const auto tree = std::exchange (*held, juce::ValueTree());
                        safeThis->undoToSnapshot (tree);
                    } } },
                 undoBannerSeconds);
}

void CommandUndo::undoToSnapshot (const juce::ValueTree& snapshot)
{
    if (! snapshot.isValid())
        return;

    pluginWindows.closeAllPluginWindows();

    // A run that started after a crash keeps the other makers' plug-ins held
    // back until the user starts them; an undo must not start them instead.
    const auto safeMode = context.marker != nullptr && context.marker->existedAtStart;

    // Loaded here, each sandboxed plug-in would hold the window while its
    // child starts, loads and takes its state: the load holds the other
    // makers' plug-ins back, and the slot jobs start them.
    engine.session().loadSessionTree (snapshot, true);

    if (! safeMode)
        startHeldBackPlugins();

    host.clearChannelSelection();
    host.rebuildStrips();
    host.refreshStrips();
    host.rememberDeviceRouting();
    banner.close();
    host.noteSessionChange();

    // The session as a whole was replaced: the autosave follows at once.
    host.autosaveSession();
}

void CommandUndo::startHeldBackPlugins()
{
    juce::WeakReference<CommandUndo> safeThis (this);

    // Each result puts its slot in (or its reason on the offline slot); an
    // undo names no failures.
    heldbackloads::loadHeldBack (engine, slotJobs, banner, comingBackMessage, [safeThis] {
        if (safeThis != nullptr)
            safeThis->host.refreshStrips();
    }, {});
}

void CommandUndo::dropUndoSnapshot()
{
    // Alive only while the banner still holds the Undo of that notice.
    if (auto held = undoSnapshot.lock())
    {
        *held = juce::ValueTree();
        banner.close();
    }

    undoSnapshot.reset();
}

bool CommandUndo::hasUndoSnapshot() const
{
    const auto held = undoSnapshot.lock();
    return held != nullptr && held->isValid();
}

} // namespace tarvik
