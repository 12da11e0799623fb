// Menus and the window's dialogs.
#include "mainwindow/MainComponent.h"

namespace tarvik
{

void MainComponent::showMainLRMenu (juce::Component*) {}

} // namespace tarvik
