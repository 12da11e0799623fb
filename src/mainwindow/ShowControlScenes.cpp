// The running order: the scene bar's list in its call-out, and keeping the
// bar and an open list in step with the scene manager.
#include "mainwindow/ShowControl.h"

#include "engine/AudioEngine.h"
#include "engine/scenes/SceneManager.h"
#include "mainwindow/DialogPresenter.h"
#include "mainwindow/OpenWindows.h"
#include "show/SceneBar.h"
#include "show/SceneListPanel.h"
#include "telemetry/Session.h"
#include "ui/CallOuts.h"

namespace tarvik
{

void ShowControl::showSceneList()
{
    enableAllMidiInputs();
    orvel::telemetry::Session::countFeature ("page_scene_list");

    auto panel = std::make_unique<SceneListPanel> (*engine.sceneManager);
    panel->describeTrigger = [this] (bool forGo) { return describeMidiTrigger (forGo); };
    panel->onLearnTrigger = [this] (bool forGo) {
        triggerLearning = forGo ? 1 : 2;
        refreshSceneControls();
    };

    // The window's presenter asks for the name, so tests answer it; the
    // panel checks that it and the scene are still there when it answers.
    panel->askName = [this] (const juce::String& name, std::function<void (int, const juce::String&)> onResult) {
        host.dialogs().askText ("Rename scene", {}, name, "Rename", "Cancel", std::move (onResult));
    };

    // Learning ends with the list, so a pedal pressed mid-show is not swallowed.
    // The call-out may outlive the window by a moment.
    panel->onClosed = [self = juce::WeakReference<ShowControl> (this)] {
        if (self != nullptr)
            self->cancelTriggerLearning();
    };

    panel->refresh();
    sceneListPanel = panel.get();

    auto target = sceneBar.getBounds();
    target.setHeight (juce::jmax (0, target.getHeight() - 14));
    openWindows.keep (orvelui::launchCallOut (std::move (panel), target, &window));
}

void ShowControl::refreshSceneControls()
{
    sceneBar.refresh();

    if (sceneListPanel != nullptr)
        sceneListPanel->refresh();
}

} // namespace tarvik
