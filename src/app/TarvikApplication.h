#pragma once

#include "app/CommandLine.h"
#include "engine/AudioEngine.h"
#include "engine/RunningMarker.h"
#include "mainwindow/MainWindow.h"
#include "plugins/SandboxWorker.h"
#include "ui/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvik
{

/** The process: decides between main application and sandbox child, owns the
    settings, the engine and the window, and starts and stops them in
    a fixed order. Made by the framework; every call is on the message thread. */
class TarvikApplication final : public juce::JUCEApplication,
                                public juce::ChangeListener
{
public:
    static constexpr const char* applicationName = "Orvel Rack";
    static constexpr const char* applicationVersion = "0.28.0";

    /** Names this application in every usage, crash and consent file. */
    static constexpr const char* productId = "orvel-rack";

    TarvikApplication() = default;

    const juce::String getApplicationName() override { return applicationName; }
    const juce::String getApplicationVersion() override { return applicationVersion; }

    /** True only for a sandbox child, so children run side by side while the
        main application stays single. */
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    MainWindow* getMainWindow() const noexcept { return mainWindow.get(); }

    /** Writes a PNG of the component's whole area, children included, to file,
        replacing it. Returns false when the file could not be written. */
    static bool writeScreenshot (juce::Component& component, const juce::File& file);

private:
    void installFontsAndLook();
    void restoreSkin();
    void releaseFontsAndLook();
    void startSandboxChild (const juce::String& commandLine);
    void openSettings();
    void markRunning();
    void startEngine (const CommandLineOptions& options);
    void restoreAutosave();
    void openAudioDevice();
    void openMainWindow();
    void startUsageSender();
    void scheduleScreenshot (const CommandLineOptions& options);
    void takeScreenshot (const juce::File& file);

    std::unique_ptr<orvelui::LookAndFeel> lookAndFeel;
    juce::ApplicationProperties settings;
    juce::File appDataFolder;
    std::unique_ptr<RunningMarker> runningMarker; // main mode only; outlives the window
    bool safeMode = false;                        // the marker was left by an unclean end
    juce::StringArray autosaveProblems;           // what the restored autosave could not load
    std::unique_ptr<AudioEngine> engine; // outlives the window, which points at it
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<sandbox::SandboxWorker> sandboxWorker;
    bool sandboxChild = false;
};

} // namespace tarvik
