// Undo of the channel commands: the whole session as it was just before the
// command, held by the banner's "Undo" action and by nothing else, so that
// the next notice lets it go. A session replaced as a whole drops it.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"
#include "engine/RunningMarker.h"

namespace tarvik
{

void MainComponent::showUndoBanner (const juce::String& headline, const juce::String& detail, juce::ValueTree snapshot)
{
    noteSessionChange(); // every command with an Undo changed the session
    channelSelection.clear();
    rebuildStrips();
    refreshStrips();
    rememberDeviceRouting();

    auto held = std::make_shared<juce::ValueTree> (std::move (snapshot));
    undoSnapshot = held;

    juce::Component::SafePointer<MainComponent> safeThis (this);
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

void MainComponent::undoToSnapshot (const juce::ValueTree& snapshot)
{
    if (! snapshot.isValid())
        return;

    pluginWindows().closeAllPluginWindows();

    // A run that started after a crash keeps the other makers' plug-ins held
    // back until the user starts them; an undo must not start them instead.
    const auto safeMode = context.marker != nullptr && context.marker->existedAtStart;
    engine.loadSessionTree (snapshot, safeMode);

    channelSelection.clear();
    rebuildStrips();
    refreshStrips();
    rememberDeviceRouting();
    banner.close();
    noteSessionChange();

    // The session as a whole was replaced: the autosave follows at once.
    autosaveSession();
}

void MainComponent::dropUndoSnapshot()
{
    // Alive only while the banner still holds the Undo of that notice.
    if (auto held = undoSnapshot.lock())
    {
        *held = juce::ValueTree();
        banner.close();
    }

    undoSnapshot.reset();
}

bool MainComponent::hasUndoSnapshot() const
{
    const auto held = undoSnapshot.lock();
    return held != nullptr && held->isValid();
}

} // namespace tarvik
