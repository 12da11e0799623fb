#pragma once

#include "app/CommandLine.h"
#include "app/StartupPlan.h"
#include "engine/AudioEngine.h"
#include "engine/session/RunningMarker.h"
#include "mainwindow/MainWindow.h"
#include "plugins/SandboxWorker.h"
#include "privacy/Prompter.h"
#include "views/TarvikLookAndFeel.h"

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

    static constexpr int paintBenchDelayMs = 8000;
    static constexpr int paintBenchRuns = 40;
    static constexpr int privacyScreenDelayMs = 1500;
    static constexpr int senderStopWaitMs = 6000;

    /** The name an autosave that is no session is moved to. */
    static constexpr const char* unreadableAutosaveName = "Autosave (unreadable)";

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

    /** Paints the component into an image of its size runs times; the mean
        milliseconds of one paint. With dropCaches, every buffered view of
        the tree redraws itself for each paint instead of copying its image. */
    static double measurePaint (juce::Component& component, int runs, bool dropCaches = false);

    /** The skin a stored "skin" value gives: below 0 gives 0, above 4 gives 4. */
    static int skinFromSetting (int stored);

    /** Moves an autosave that is no session aside, to a name that replaces
        nothing; returns the file's new name, or empty when it could not be
        moved. */
    static juce::String moveAutosaveAside (const juce::File& autosave);

private:
    void installFontsAndLook();
    void restoreSkin();
    void releaseFontsAndLook();
    void startSandboxChild (const juce::String& commandLine);
    void openSettings();
    void markRunning();
    void startEngine();
    void restoreAutosave();
    void openAudio (const CommandLineOptions& options);
    void openAudioDevice();
    void openMainWindow();
    void installHelpCards();
    void startConsentPrompter();
    void schedulePrivacyScreen (const CommandLineOptions& options);
    void startUsageSender();
    void finishStartup (const CommandLineOptions& options);
    void scheduleScreenshot (const CommandLineOptions& options);
    void takeScreenshot (const juce::File& file);
    void schedulePaintBenchmark();
    void runPaintBenchmark();
    void endWithError (const juce::String& message);
    MainComponent* getMainComponent() const;
    bool shouldHoldUploads() const;
    /** The prompter may ask while the window exists and volunteer mode is not locked. */
    bool canShowPrivacyPrompt() const;

    std::unique_ptr<TarvikLookAndFeel> lookAndFeel;
    juce::ApplicationProperties settings;
    juce::File appDataFolder;
    std::unique_ptr<RunningMarker> runningMarker; // main mode only; outlives the window
    std::unique_ptr<AudioEngine> engine;          // outlives the window, which points at it
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<orvel::privacy::Prompter> consentPrompter; // made once the window has content
    std::unique_ptr<sandbox::SandboxWorker> sandboxWorker;

    bool initialised = false;   // initialise ran (a hand-off to a running copy skips it)
    bool sandboxChild = false;
    StartupFacts facts;         // what start-up found, for its last steps
};

} // namespace tarvik
