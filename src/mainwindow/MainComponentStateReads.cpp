// The undo snapshots' wait for the sandboxed plug-ins' states, read off the
// message thread before a command that takes a snapshot goes on.
#include "mainwindow/MainComponent.h"

#include "engine/session/SessionFile.h"

namespace tarvik
{

bool MainComponent::readyForSnapshot (std::function<void()> again)
{
    if (session::CachedSandboxStates::isOn() || (stepsAfterStates.empty() && ! stateReads->anyToRead()))
        return true;

    afterPluginStates (std::move (again));
    return false;
}

void MainComponent::afterPluginStates (std::function<void()> step)
{
    if (stepsAfterStates.empty() && ! stateReads->anyToRead())
    {
        step();
        return;
    }

    stepsAfterStates.push_back (std::move (step));

    if (stepsAfterStates.size() > 1)
        return; // the round under way serves this step too

    juce::Component::SafePointer<MainComponent> safeThis (this);

    stateReads->read ([safeThis] (const PluginStateReads::States&)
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
