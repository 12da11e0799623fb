#pragma once

#include "mainwindow/MainComponent.h"

namespace tarvik
{

/** The one top-level window. Owned by the application; owns its MainComponent
    as content. Message thread only. */
class MainWindow final : public juce::DocumentWindow
{
public:
    static constexpr int minimumWidth = 1000;
    static constexpr int minimumHeight = 720;

    MainWindow (const juce::String& title, juce::Colour background, AppContext context);

    /** The content component; null only while the window is being deleted. */
    MainComponent* getMainComponent() const noexcept { return mainComponent; }

    /** Asks the main component first; when it does not take the close, the
        application is asked to quit. */
    void closeButtonPressed() override;

    /** Losing the keyboard lets go of held F-keys: their release would go
        to the other window. */
    void activeWindowStatusChanged() override;

private:
    MainComponent* mainComponent = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};

} // namespace tarvik
