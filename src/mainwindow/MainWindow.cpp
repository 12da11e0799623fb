#include "mainwindow/MainWindow.h"

namespace tarvik
{

MainWindow::MainWindow (const juce::String& title, juce::Colour background, AppContext context)
    : juce::DocumentWindow (title, background, juce::DocumentWindow::allButtons, true)
{
    setUsingNativeTitleBar (true);

    auto component = std::make_unique<MainComponent> (std::move (context));
    mainComponent = component.get();
    setContentOwned (component.release(), true);

    setResizable (true, false);
    setResizeLimits (minimumWidth, minimumHeight, 10000, 10000);
    centreWithSize (MainComponent::defaultWidth, MainComponent::defaultHeight);
    setVisible (true);
}

void MainWindow::closeButtonPressed()
{
    if (mainComponent != nullptr && mainComponent->requestHomeScreen())
        return;

    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

void MainWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();

    if (! isActiveWindow() && mainComponent != nullptr)
        mainComponent->releaseHeldKeys();
}

} // namespace tarvik
