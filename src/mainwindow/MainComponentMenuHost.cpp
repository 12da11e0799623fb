// The window's side of the main menu (MainMenu): the home screen, the
// settings, the remote panel and the learn column its items open.
#include "mainwindow/MainComponent.h"
#include "mainwindow/MainComponentHosts.h"

namespace tarvik
{

/** What the main menu asks of the window. Owned by the main component. */
class MainComponent::Hosts::MainMenuHost final : public MainMenu::Host
{
public:
    explicit MainMenuHost (MainComponent& m) : owner (m) {}

    bool isHomeScreenShown() override { return owner.views().homeScreen.isVisible(); }
    bool isLearnShown() override { return owner.windowSettings().getLearnPanel() != nullptr; }
    bool isRemoteRunning() override { return owner.remote().isRunning(); }
    void showHomeScreen() override { owner.home().showHomeScreen(); }
    void requestHomeScreen() override { owner.home().requestHomeScreen(); }
    void showQuickSetup() override { owner.home().showQuickSetup(); }
    void showAudioSettings() override { owner.windowSettings().showAudioSettings(); }
    void showPrivacyPanel() override { owner.windowSettings().showPrivacyPanel(); }
    void changeSkin (int index) override { owner.windowSettings().changeSkin (index); }
    void showRemotePanel() override { owner.remote().showRemotePanel(); }
    void showLearn (bool open) override { owner.windowSettings().showLearn (open); }
    void refreshStrips() override { owner.refreshStrips(); }
    void showPluginSearch (int target, int slot) override { owner.slots().showPluginSearch (target, slot, nullptr); }

private:
    MainComponent& owner;
};

std::unique_ptr<MainMenu::Host> MainComponent::Hosts::makeMainMenuHost (MainComponent& window)
{
    return std::make_unique<MainMenuHost> (window);
}

void MainComponent::makeMainMenu()
{
    controllers.mainMenuCommands = std::make_unique<MainMenu> (
        *hosts->mainMenu, engine, settings(), getDialogs(), menus, views().topBar,
        MainMenu::Controllers { devices(), desks(), routing(), safeMode(), sessions(), showControl(),
                                userKeyCommands(), volunteer() },
        juce::String (productName) + " " + versionText);
    // The cards exist here when a window is made again; at start-up the
    // application applies the setting once it has made them.
    controllers.mainMenuCommands->applyHelpCardsSetting();
}

} // namespace tarvik
