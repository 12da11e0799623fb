#include "mainwindow/MainWindow.h"

namespace tarvik
{

MainWindow::MainWindow (const juce::String& title, juce::Colour background, AppContext context)
    : juce::DocumentWindow (title, background, juce::DocumentWindow::allButtons, false)
{
    // Everything that decides the kind of window is set before it goes on the
    // desktop: on the desktop, a change of title bar or of resizability makes
    // the window anew and shows it at once (the framework brings the new one
    // to the front), so the user saw a bare window flash up while the content
    // was built, and then a second one in its place.
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setResizeLimits (minimumWidth, minimumHeight, 10000, 10000);

    auto component = std::make_unique<MainComponent> (std::move (context));
    mainComponent = component.get();
    setContentOwned (component.release(), true);

    centreWithSize (MainComponent::defaultWidth, MainComponent::defaultHeight);
    addToDesktop();
    setVisible (true);
}

void MainWindow::closeButtonPressed()
{
    if (mainComponent != nullptr && mainComponent->home().requestHomeScreen())
        return;

    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

void MainWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();

    if (! isActiveWindow() && mainComponent != nullptr)
        mainComponent->showControl().releaseHeldKeys();
}

} // namespace tarvik
