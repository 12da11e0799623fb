// Start-up and shutdown of the process, in the order the rest of the program
// relies on: the look and feel before any component, the settings before the
// engine, the engine before the window, and on the way out the window before
// the engine and the running marker last of all.
#include "app/TarvikApplication.h"

#include "app/SettingsFile.h"
#include "platform/ChildProcessWatch.h"
#include "platform/QuitSignals.h"
#include "platform/SettingsValues.h"
#include "plugins/KnownPluginListStore.h"
#include "plugins/SandboxCloser.h"
#include "plugins/SandboxProcess.h"
#include "plugins/SandboxMessages.h"
#include "privacy/Overlay.h"
#include "privacy/PrivacyScreens.h"
#include "telemetry/Sender.h"
#include "telemetry/Session.h"
#include "ui/HelpCards.h"
#include "ui/Skins.h"
#include "ui/Theme.h"
#include "ui/Typefaces.h"
#include "ui/UiKit.h"

#include <cstdio>
#include <iostream>
#include <utility>

namespace tarvik
{

bool TarvikApplication::moreThanOneInstanceAllowed()
{
    // JUCE's single-instance lock would swallow a sandbox child silently.
    return sandbox::isSandboxCommandLine (getCommandLineParameters());
}

void TarvikApplication::initialise (const juce::String& commandLine)
{
    initialised = true;
    const auto options = parseCommandLine (commandLine);

    for (const auto& warning : options.warnings)
        std::cerr << warning << std::endl;

    installFontsAndLook();

    if (options.sandboxChild)
    {
        startSandboxChild (commandLine);
        return;
    }

    // A log-out, a shutdown or a kill asks as the window's quit does: the
    // same road, with its autosave and the marker removed.
    platform::QuitSignals::install ([this] (int) { systemRequestedQuit(); });

    openSettings();
    restoreSkin();
    orvel::telemetry::Session::getInstance().start (productId, applicationVersion);
    markRunning();
    startEngine();
    restoreAutosave();
    openAudio (options);

    if (! facts.autosaveProblems.isEmpty())
        orvel::telemetry::Session::reportError ("plugin_load_failed");

    openMainWindow();
    installHelpCards();
    schedulePaintBenchmark();
    scheduleScreenshot (options);
    startConsentPrompter();
    schedulePrivacyScreen (options);
    startUsageSender();
    finishStartup (options);
}

//==============================================================================
void TarvikApplication::installFontsAndLook()
{
    orvelui::initUiKit();
    lookAndFeel = std::make_unique<TarvikLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
}

int TarvikApplication::skinFromSetting (int stored)
{
    return juce::jlimit (0, orvelui::numSkins - 1, stored);
}

void TarvikApplication::restoreSkin()
{
    if (auto* userSettings = settings.getUserSettings())
        if (const auto skin = skinFromSetting (userSettings->getIntValue ("skin", 0)); skin > 0)
            orvelui::applySkin (skin, *lookAndFeel);
}

void TarvikApplication::releaseFontsAndLook()
{
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    lookAndFeel.reset();
    orvelui::releaseTypefaces();
}

void TarvikApplication::startSandboxChild (const juce::String& commandLine)
{
    sandboxChild = true;
    sandboxWorker = sandbox::startSandboxWorker (commandLine, [] { juce::JUCEApplicationBase::quit(); });

    if (sandboxWorker == nullptr)
        quit();
}

void TarvikApplication::openSettings()
{
    auto options = makeSettingsOptions();
    juce::String error;

    if (! migrateLegacySettings (options, error))
        std::cerr << error << std::endl;

    settings.setStorageParameters (options);
    appDataFolder = options.getDefaultFile().getParentDirectory();

    if (! appDataFolder.createDirectory())
        std::cerr << "Couldn't create the folder " << appDataFolder.getFullPathName() << "." << std::endl;
}

void TarvikApplication::markRunning()
{
    runningMarker = std::make_unique<RunningMarker> (appDataFolder.getChildFile (RunningMarker::fileName));
    facts.safeMode = runningMarker->markRunning();
}

void TarvikApplication::startEngine()
{
    engine = std::make_unique<AudioEngine>();

    if (auto* userSettings = settings.getUserSettings())
    {
        KnownPluginListStore::restore (engine->knownPlugins, *userSettings);
        engine->sandboxThirdParty = platform::readSettingBool (*userSettings, "sandboxThirdParty", true);
        engine->latencyCompensation = platform::readSettingBool (*userSettings, "latencyCompensation", true);
    }

    engine->knownPlugins.addChangeListener (this);
}

void TarvikApplication::openAudio (const CommandLineOptions& options)
{
    if (options.demo)
    {
        // No device now; one chosen later plays through the engine all the same.
        engine->prepare (48000.0, 256, options.demoInputs, options.demoOutputs);
        engine->attachToDeviceManager();
    }
    else
    {
        openAudioDevice();
    }
}

void TarvikApplication::openAudioDevice()
{
    std::unique_ptr<juce::XmlElement> saved;

    if (auto* userSettings = settings.getUserSettings())
        saved = userSettings->getXmlValue ("audioDevice");

    auto error = engine->openDevices (saved.get());

    // With no interface at all the framework says nothing, yet nothing plays.
    if (error.isEmpty() && engine->deviceManager.getCurrentAudioDevice() == nullptr)
        error = startupText::noDeviceError;

    if (error.isNotEmpty())
    {
        facts.deviceFailed = true;
        facts.deviceError = error;
        orvel::telemetry::Session::reportError ("audio_device_failed");
        std::cerr << "No audio device could be opened: " << error << std::endl;
    }
}

void TarvikApplication::openMainWindow()
{
    AppContext context;
    context.engine = engine.get();
    context.settings = settings.getUserSettings();
    context.marker = runningMarker.get();
    context.appDataFolder = appDataFolder;

    mainWindow = std::make_unique<MainWindow> (getApplicationName(), Theme::window, context);
}

MainComponent* TarvikApplication::getMainComponent() const
{
    return mainWindow != nullptr ? mainWindow->getMainComponent() : nullptr;
}

void TarvikApplication::installHelpCards()
{
    orvelui::installHelpCards();

    if (auto* content = getMainComponent())
        content->mainMenu().applyHelpCardsSetting();
}

bool TarvikApplication::canShowPrivacyPrompt() const
{
    auto* content = getMainComponent();
    return content != nullptr && ! content->volunteer().isVolunteerLocked();
}

void TarvikApplication::startConsentPrompter()
{
    if (auto* content = getMainComponent())
        consentPrompter = std::make_unique<orvel::privacy::Prompter> (*content, WindowSettings::privacyAppInfo(),
                                                                       [this] { return canShowPrivacyPrompt(); });
}

void TarvikApplication::schedulePrivacyScreen (const CommandLineOptions& options)
{
    if (options.privacyCard.isEmpty())
        return;

    juce::Timer::callAfterDelay (privacyScreenDelayMs, [this, which = options.privacyCard] {
        if (auto* content = getMainComponent())
            content->getOpenWindows().keep (
                orvel::privacy::showPrivacyCard (*content, WindowSettings::privacyAppInfo(), which));
    });
}

bool TarvikApplication::shouldHoldUploads() const
{
    auto* content = getMainComponent();
    return content == nullptr || content->heartbeat().isShowLive();
}

void TarvikApplication::startUsageSender()
{
    auto& sender = orvel::telemetry::Sender::getInstance();
    sender.setProduct (productId);
    sender.setHoldCheck ([this] { return shouldHoldUploads(); });
    sender.startTimer (orvel::telemetry::Sender::firstCheckMs);
}

void TarvikApplication::finishStartup (const CommandLineOptions& options)
{
    auto* content = getMainComponent();
    auto* userSettings = settings.getUserSettings();

    if (content == nullptr || userSettings == nullptr)
        return;

    facts.setupDone = platform::readSettingBool (*userSettings, "setupDone", false);
    facts.welcomeAtStart = platform::readSettingBool (*userSettings, "welcome.atStart", true);
    facts.noWelcome = options.noWelcome;
    facts.setup = options.setup;

    // The restored session's held-back plug-ins come up on the window's slot
    // jobs (in safe mode they stay held back); the box of what did not load
    // waits for them, with the autosave's own problems in it.
    const auto startPlugins = facts.autosaveExisted && ! facts.autosaveUnreadable && ! facts.safeMode;
    const auto restoredProblems = startPlugins ? std::exchange (facts.autosaveProblems, {}) : juce::StringArray();
    const auto plan = planStartup (facts);

    if (plan.resetRouting)
        content->devices().resetRoutingForDevice();

    if (plan.storeSetupDone)
        platform::writeSettingBool (*userSettings, "setupDone", true);

    if (plan.showQuickSetup)
    {
        juce::Component::SafePointer<MainComponent> safeContent (content);
        juce::MessageManager::callAsync ([safeContent] {
            if (safeContent != nullptr)
                safeContent->home().showQuickSetup();
        });
    }

    for (int i = 0; i < (int) plan.boxes.size(); ++i)
    {
        if (i == plan.boxesBeforeHome && plan.showHomeScreen)
            content->home().showHomeScreen();

        content->getDialogs().showMessage (plan.boxes[(size_t) i].title, plan.boxes[(size_t) i].text);
    }

    if (plan.showHomeScreen && plan.boxesBeforeHome >= (int) plan.boxes.size())
        content->home().showHomeScreen();

    if (startPlugins)
        content->sessions().startRestoredPlugins (restoredProblems);

    // Over whatever start-up showed, as their commands open them.
    if (! options.openWindows.isEmpty())
    {
        juce::Component::SafePointer<MainComponent> safeContent (content);
        juce::MessageManager::callAsync ([safeContent, names = options.openWindows] {
            for (const auto& name : names)
                if (safeContent != nullptr && ! safeContent->mainMenu().openNamedWindow (name))
                    std::cerr << "--open: there is no window called " << name << "." << std::endl;
        });
    }

    if (options.remotePanel)
    {
        juce::Component::SafePointer<MainComponent> safeContent (content);
        juce::MessageManager::callAsync ([safeContent] {
            if (safeContent != nullptr)
                safeContent->remote().showRemotePanel();
        });
    }
}

//==============================================================================
void TarvikApplication::scheduleScreenshot (const CommandLineOptions& options)
{
    if (! options.shot)
        return;

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options.shotPath);
    juce::Timer::callAfterDelay (options.shotSeconds * 1000, [this, file] { takeScreenshot (file); });
}

bool TarvikApplication::writeScreenshot (juce::Component& component, const juce::File& file)
{
    if (file.exists() && ! file.deleteFile())
        return false;

    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    juce::FileOutputStream stream (file, 16384);

    if (! stream.openedOk())
        return false;

    juce::PNGImageFormat png;

    if (! png.writeImageToStream (image, stream))
        return false;

    stream.flush();
    return stream.getStatus().wasOk();
}

void TarvikApplication::takeScreenshot (const juce::File& file)
{
    auto* content = getMainComponent();

    if (content == nullptr || ! writeScreenshot (*content, file))
    {
        endWithError ("Couldn't write the screenshot to " + file.getFullPathName() + ".");
        return;
    }

    quit();
}

void TarvikApplication::schedulePaintBenchmark()
{
    if (juce::SystemStats::getEnvironmentVariable ("TARVIK_PAINT_BENCH", {}).isNotEmpty())
        juce::Timer::callAfterDelay (paintBenchDelayMs, [this] { runPaintBenchmark(); });
}

double TarvikApplication::measurePaint (juce::Component& component, int runs, bool dropCaches)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    double total = 0.0;

    for (int i = 0; i < runs; ++i)
    {
        if (dropCaches)
            orvelui::dropCachedImages (component);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        juce::Graphics g (image);
        component.paintEntireComponent (g, true);
        total += juce::Time::getMillisecondCounterHiRes() - start;
    }

    return total / juce::jmax (1, runs);
}

void TarvikApplication::runPaintBenchmark()
{
    auto* content = getMainComponent();

    if (content == nullptr)
    {
        endWithError ("The paint benchmark found no window to paint.");
        return;
    }

    std::printf ("PAINT_BENCH %.2f ms per full redraw\n", measurePaint (*content, paintBenchRuns));
    std::printf ("PAINT_BENCH_UNCACHED %.2f ms per full redraw\n", measurePaint (*content, paintBenchRuns, true));
    std::fflush (stdout);
    quit();
}

void TarvikApplication::endWithError (const juce::String& message)
{
    std::cerr << message << std::endl;
    setApplicationReturnValue (1);
    quit();
}

//==============================================================================
void TarvikApplication::shutdown()
{
    if (! initialised)
    {
        // The framework handed this start to a copy that is already running.
        // A screenshot or a benchmark asked of this one never happens: say so.
        const auto options = parseCommandLine (getCommandLineParameters());

        if (options.shot || juce::SystemStats::getEnvironmentVariable ("TARVIK_PAINT_BENCH", {}).isNotEmpty())
        {
            std::cerr << "Another copy of Orvel Rack is running; this one ends without a screenshot or benchmark." << std::endl;
            setApplicationReturnValue (1);
        }

        return;
    }

    if (sandboxChild)
    {
        sandboxWorker.reset();
        releaseFontsAndLook();
        return;
    }

    // A second request to end from here on ends the program as it would have.
    platform::QuitSignals::uninstall();

    if (auto* content = getMainComponent())
        if (! content->sessions().autosaveSessionAtQuit())
            std::cerr << "Couldn't write the autosave to " << content->sessions().getAutosaveFile().getFullPathName()
                      << "." << std::endl;

    orvel::telemetry::Sender::getInstance().stop();
    consentPrompter.reset();

    if (engine != nullptr)
        orvel::telemetry::Session::getInstance().setAudioInfo (engine->sampleRate.load(), engine->maxBlock.load());

    orvel::telemetry::Session::getInstance().finish();

    if (engine != nullptr)
    {
        if (auto* userSettings = settings.getUserSettings(); userSettings != nullptr && engine->running)
            if (auto state = engine->deviceManager.createStateXml())
                userSettings->setValue ("audioDevice", state.get());

        engine->knownPlugins.removeChangeListener (this);
    }

    // The cards live in the window and listen to the desktop: they go first.
    orvelui::removeHelpCards();
    mainWindow.reset();

    // The engine goes after the window and its views, which point at it.
    if (engine != nullptr)
    {
        engine->shutdownAudio();
        engine.reset();
    }

    // The plug-ins' children are closed on the sandbox closer's thread: each
    // is told to end, and has ended, before the program does.
    constexpr int closesAtQuitMs = 10000;

    if (! sandbox::closer::waitUntilAllClosed (closesAtQuitMs)
        || ! platform::ChildProcessWatch::getInstance().waitUntilAllReaped (sandbox::SandboxProcess::killGraceMs + 1000))
        std::cerr << "Some plugin sandboxes were still ending as Orvel Rack closed." << std::endl;

    if (auto* userSettings = settings.getUserSettings())
        userSettings->saveIfNeeded();

    // Last of all: the run ended cleanly.
    if (runningMarker != nullptr)
        runningMarker->remove();

    runningMarker.reset();
    releaseFontsAndLook();
}

void TarvikApplication::systemRequestedQuit()
{
    if (sandboxChild)
        return;

    quit();
}

void TarvikApplication::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The known-plug-in list changed: stored and saved at once.
    if (auto* userSettings = settings.getUserSettings(); userSettings != nullptr && engine != nullptr)
        KnownPluginListStore::store (engine->knownPlugins, *userSettings);
}

} // namespace tarvik
