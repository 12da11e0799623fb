// The window's side of recording: the recording commands get the notice
// banner, the REC button, the dialogs, the strips and pop-up menus of this
// window; the REC button, the user keys, the heartbeat and
// the start-up recovery call into them.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

void MainComponent::buildRecordingCommands()
{
    RecordingCommands::Hooks hooks;
    hooks.showNotice = [this] (int tone, const juce::String& headline, const juce::String& detail,
                               std::vector<RouteBanner::Action> actions, int seconds) {
        views().banner.show (tone, headline, detail, std::move (actions), seconds);
    };
    hooks.setRecordState = [this] (bool recording, const juce::String& label, bool finishing) {
        views().topBar.setRecordState (recording, label, finishing);

        // The home screen covers the REC button: it says so itself.
        views().homeScreen.setTakeText (recording ? "Recording " + label + ": the take keeps going. Stop it from REC in the mixer."
                                          : juce::String());
    };
    hooks.sessionFile = [this] { return sessions().getCurrentSessionFile(); };
    hooks.dialogs = [this]() -> DialogPresenter& { return getDialogs(); };
    hooks.armedChanged = [this] {
        for (auto* strip : views().stripArea.getChannelStrips())
            strip->pollMeters();
    };
    hooks.showMenu = [this] (const RecordingCommands::Menu& items, std::function<void (int)> onResult) {
        menus.showItems (MenuPresenter::Kind::record, items,
                         juce::PopupMenu::Options().withTargetComponent (&views().topBar.getRecordButton()), std::move (onResult));
    };

    controllers.recording = std::make_unique<RecordingCommands> (engine, settings(), std::move (hooks));
}

} // namespace tarvik
