// The window's side of the session commands (SessionCommands): its dialogs,
// the strips and the home screen.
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
    void showHomeScreen() override { owner.showHomeScreen(); }

private:
    MainComponent& owner;
};

//==============================================================================
void MainComponent::makeSessionCommands()
{
    sessionsHost = std::make_unique<SessionsHost> (*this);
    sessionCommands = std::make_unique<SessionCommands> (*sessionsHost, engine, context, banner, *pluginEditors,
                                                         *commandUndo, *audioDevices);
}

} // namespace tarvik
