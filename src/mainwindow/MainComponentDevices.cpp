// Audio device changes and recording at the window's level.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

void MainComponent::checkLastDesk() {}
void MainComponent::switchToAudioDevice (const juce::String&) {}

} // namespace tarvik
