// Sessions, the autosave and the home screen.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"
#include "engine/SessionFile.h"

namespace tarvik
{

juce::File MainComponent::getAutosaveFile() const
{
    return context.appDataFolder.getChildFile (juce::String (session::autosaveName) + session::fileExtension);
}

bool MainComponent::autosaveSession()
{
    if (context.appDataFolder == juce::File())
        return false;

    return writeSessionFile (engine.createSessionTree(), getAutosaveFile());
}

bool MainComponent::requestHomeScreen()
{
    // Until the home screen can take the close, the close quits.
    return false;
}

void MainComponent::showHomeScreen() {}

void MainComponent::leaveHomeScreen()
{
    homeScreen.setVisible (false);
    grabKeyboardFocus();
}

void MainComponent::showQuickSetup() {}
void MainComponent::resetRoutingForDevice() {}
void MainComponent::confirmNewSession() {}
void MainComponent::showOpenSessionDialog() {}
void MainComponent::loadSession (const juce::File&) {}
void MainComponent::showNameDialog() {}

} // namespace tarvik
