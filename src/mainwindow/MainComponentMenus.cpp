// Menus and the window's dialogs.
#include "mainwindow/MainComponent.h"

namespace tarvik
{

void MainComponent::showMainMenu() {}

void MainComponent::showRoutingModeMenu (juce::Component*) {}
void MainComponent::showAudioIOPage (int) {}
void MainComponent::confirmRoutingMode (juce::Component*, bool) {}
void MainComponent::updateModeBand() {}
void MainComponent::showRoutingWindow() {}
void MainComponent::showMainLRMenu (juce::Component*) {}
void MainComponent::colourAllByName() {}

} // namespace tarvik
