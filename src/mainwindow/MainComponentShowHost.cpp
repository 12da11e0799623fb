// The window's side of show control and of the user keys' window commands:
// what they ask of the window goes to its commands and views.
#include "mainwindow/MainComponent.h"
#include "mainwindow/MainComponentHosts.h"

namespace tarvik
{

/** The window's side of ShowControl. Owned by the main component. */
class MainComponent::Hosts::ShowHost final : public ShowControl::Host
{
public:
    explicit ShowHost (MainComponent& m) : owner (m) {}

    bool refuseWhileLocked (std::optional<volunteer::Allowed> request) override { return owner.volunteerMode->refuseWhileLocked (request); }
    bool handleSelectionKey (const juce::KeyPress& key) override { return owner.selection().handleSelectionKey (key); }
    bool requestHomeScreen() override { return owner.home().requestHomeScreen(); }
    double now() override { return owner.now(); }
    DialogPresenter& dialogs() override { return owner.getDialogs(); }

private:
    MainComponent& owner;
};

std::unique_ptr<ShowControl::Host> MainComponent::Hosts::makeShowHost (MainComponent& window)
{
    return std::make_unique<ShowHost> (window);
}

/** The window's side of UserKeyCommands. Owned by the main component. */
class MainComponent::Hosts::UserKeysHost final : public UserKeyCommands::Host
{
public:
    explicit UserKeysHost (MainComponent& m) : owner (m) {}

    bool refuseWhileLocked (std::optional<volunteer::Allowed> request) override { return owner.volunteerMode->refuseWhileLocked (request); }
    DialogPresenter& dialogs() override { return owner.getDialogs(); }

    void openPluginEditor (int target, int slot) override { owner.pluginWindows().openPluginEditor (target, slot); }
    void showAudioIOPage (int tab) override { owner.routing().showAudioIOPage (tab); }
    void showRoutingWindow() override { owner.routing().showRoutingWindow(); }
    void showPluginManager() override { owner.safeMode().showPluginManager(); }
    void showAudioSettings() override { owner.windowSettings().showAudioSettings(); }
    int getMixTarget() override { return owner.views().stripArea.getMixTarget(); }
    void setMixTarget (int target) override { owner.views().stripArea.setMixTarget (target); }
    bool performRecordingKey (int key, bool pressed) override { return owner.getRecordingCommands().performRecordingKey (key, pressed); }
    bool isTakeRunning() override { return owner.controllers.recording->isTakeRunning(); }
    void moveChannelSelection (int step, bool extend) override { owner.selection().moveChannelSelection (step, extend); }
    void enableAllMidiInputs() override { owner.controllers.showController->enableAllMidiInputs(); }

    void refreshAfterKeyEdit() override
    {
        for (auto* strip : owner.views().stripArea.getChannelStrips())
        {
            strip->refreshInserts();
            strip->refreshRouting();
        }

        for (auto* strip : owner.views().stripArea.getBusStrips())
        {
            strip->refreshInserts();
            strip->refreshRouting();
        }

        owner.views().masterPanel.refreshChainList();
        owner.repaint();
        owner.views().masterPanel.refreshChainList();
    }

private:
    MainComponent& owner;
};

std::unique_ptr<UserKeyCommands::Host> MainComponent::Hosts::makeUserKeysHost (MainComponent& window)
{
    return std::make_unique<UserKeysHost> (window);
}

void MainComponent::makeShowControl()
{
    controllers.userKeyController = std::make_unique<UserKeyCommands> (engine, views().banner, openWindows, views().userKeysBar, *this, *hosts->userKeys);
    controllers.showController = std::make_unique<ShowControl> (engine, settings(), openWindows, views().sceneBar, *controllers.userKeyController, *this,
                                                    *hosts->show);
}

void MainComponent::parentHierarchyChanged()
{
    // The key listener sits on the top-level component, so keys reach the
    // show controls whichever child has the focus. Show control goes in
    // the tear-down and takes its listener with it.
    if (controllers.showController != nullptr)
        controllers.showController->attachKeyListener (getTopLevelComponent());
}

} // namespace tarvik
