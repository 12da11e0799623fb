#pragma once

#include "mainwindow/AppContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvik
{

/** The window's content and the hub of the program's views. Owned by the
    MainWindow; lives on the message thread. */
class MainComponent final : public juce::Component
{
public:
    static constexpr int defaultWidth = 1440;
    static constexpr int defaultHeight = 900;

    explicit MainComponent (AppContext context);
    ~MainComponent() override;

    /** The window's close button asks here first. Returns true when the close
        was taken (for example by going to the home screen). */
    bool requestHomeScreen();

    /** Saves the session to the autosave file; called at shutdown. */
    void autosaveSession();

    const AppContext& getContext() const noexcept { return context; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    AppContext context;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

} // namespace tarvik
