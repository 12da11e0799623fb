// The window's side of the session commands (SessionCommands): their
// dialogs, the strips and the home screen; and the making of the home screen
// (HomeScreen).
#include "mainwindow/MainComponent.h"
#include "mainwindow/MainComponentHosts.h"

namespace tarvik
{

/** The window side of the session commands. Owned by the main component. */
class MainComponent::Hosts::SessionsHost final : public SessionCommands::Host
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

std::unique_ptr<SessionCommands::Host> MainComponent::Hosts::makeSessionsHost (MainComponent& window)
{
    return std::make_unique<SessionsHost> (window);
}

//==============================================================================
void MainComponent::makeSessionCommands()
{
    controllers.sessionCommands = std::make_unique<SessionCommands> (*hosts->sessions, engine, context, views().banner, *controllers.pluginEditors,
                                                         *controllers.commandUndo, *controllers.audioDevices, slots().getSlotJobs());
    controllers.homeController = std::make_unique<HomeScreen> (engine, context, getDialogs(), openWindows, views().homeScreen, *this,
                                                   *controllers.sessionCommands, *controllers.audioDevices, *volunteerMode);
}

} // namespace tarvik
