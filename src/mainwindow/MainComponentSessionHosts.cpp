// The window's side of the session commands (SessionCommands): their
// dialogs, the strips and the home screen; and the making of the home screen
// (HomeScreen).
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

//==============================================================================
void MainComponent::makeSessionCommands()
{
    sessionsHost = std::make_unique<SessionsHost> (*this);
    sessionCommands = std::make_unique<SessionCommands> (*sessionsHost, engine, context, banner, *pluginEditors,
                                                         *commandUndo, *audioDevices);
    homeController = std::make_unique<HomeScreen> (engine, context, getDialogs(), openWindows, homeScreen, *this,
                                                   *sessionCommands, *audioDevices, *volunteerMode);
}

} // namespace tarvik
