// Show controls: scenes, user keys, MIDI and keys.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

void MainComponent::showUserKeyEditor (int) {}
void MainComponent::performUserKeyAction (int key, bool pressed)
{
    performRecordingKey (key, pressed);
}

bool MainComponent::isUserKeyLit (int)
{
    return false;
}

void MainComponent::refreshUserKeyViews()
{
    userKeysBar.refresh();
}

} // namespace tarvik
