// The window's side of the session commands (SessionCommands) and of the
// home screen (HomeScreen): their dialogs, the strips and the home screen.
#include "mainwindow/MainComponent.h"

namespace tarvik
{

/** The window side of the session commands. Owned by the main component. */
class MainComponent::SessionsHost final : public SessionCommands::Host
{
public:
    explicit SessionsHost (MainComponent& m) : owner (m) {}

    DialogPresenter& dialogs() override { return owner.getDialogs(); }
    void rebuildStrips() override { owner.rebuildStrips(); }
    void refreshStrips() override { owner.refreshStrips(); }
    void showHomeScreen() override { owner.home().showHomeScreen(); }

private:
    MainComponent& owner;
};

/** The window side of the home screen. Owned by the main component. */
class MainComponent::HomeHost final : public HomeScreen::Host
{
public:
    explicit HomeHost (MainComponent& m) : owner (m) {}

    DialogPresenter& dialogs() override { return owner.getDialogs(); }

private:
    MainComponent& owner;
};

//==============================================================================
void MainComponent::makeSessionCommands()
{
    sessionsHost = std::make_unique<SessionsHost> (*this);
    sessionCommands = std::make_unique<SessionCommands> (*sessionsHost, engine, context, banner, *pluginEditors,
                                                         *commandUndo, *audioDevices);
    homeHost = std::make_unique<HomeHost> (*this);
    homeController = std::make_unique<HomeScreen> (*homeHost, engine, context, openWindows, homeScreen, *this,
                                                   *sessionCommands, *audioDevices, *volunteerMode);
}

} // namespace tarvik
