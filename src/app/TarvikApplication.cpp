#include "app/TarvikApplication.h"

#include "app/SettingsFile.h"
#include "engine/SessionFile.h"
#include "plugins/KnownPluginListStore.h"
#include "telemetry/Sender.h"
#include "telemetry/Session.h"
#include "ui/Skins.h"
#include "ui/Typefaces.h"
#include "ui/UiKit.h"

#include <iostream>

namespace tarvik
{

bool TarvikApplication::moreThanOneInstanceAllowed()
{
    // JUCE's single-instance lock would swallow a sandbox child silently.
    return getCommandLineParameters().contains ("tarvik-sandbox");
}

void TarvikApplication::initialise (const juce::String& commandLine)
{
    const auto options = parseCommandLine (commandLine);

    for (const auto& warning : options.warnings)
        std::cerr << warning << std::endl;

    installFontsAndLook();

    if (options.sandboxChild)
    {
        startSandboxChild (commandLine);
        return;
    }

    openSettings();
    restoreSkin();
    orvel::telemetry::Session::getInstance().start (productId, applicationVersion);
    markRunning();
    startEngine (options);
    openMainWindow();
    scheduleScreenshot (options);
    startUsageSender();
}

void TarvikApplication::markRunning()
{
    runningMarker = std::make_unique<RunningMarker> (appDataFolder.getChildFile (RunningMarker::fileName));
    safeMode = runningMarker->markRunning();
}

void TarvikApplication::startEngine (const CommandLineOptions& options)
{
    engine = std::make_unique<AudioEngine>();

    if (auto* userSettings = settings.getUserSettings())
    {
        engine->sandboxThirdParty = userSettings->getBoolValue ("sandboxThirdParty", true);
        engine->latencyCompensation = userSettings->getBoolValue ("latencyCompensation", true);
        KnownPluginListStore::restore (engine->knownPlugins, *userSettings);
    }

    engine->knownPlugins.addChangeListener (this);
    restoreAutosave();

    if (options.demo)
        engine->prepare (48000.0, 256, options.demoInputs, options.demoOutputs);
    else
        openAudioDevice();
}

void TarvikApplication::restoreAutosave()
{
    const auto autosave = appDataFolder.getChildFile (juce::String (session::autosaveName) + session::fileExtension);

    if (! autosave.existsAsFile())
        return;

    // An unreadable file gives an invalid tree, which the engine answers with
    // one problem, leaving the new session as it is.
    autosaveProblems = engine->loadSessionTree (readSessionFile (autosave), safeMode);

    if (! autosaveProblems.isEmpty())
        orvel::telemetry::Session::reportError ("plugin_load_failed");
}

void TarvikApplication::openAudioDevice()
{
    std::unique_ptr<juce::XmlElement> saved;

    if (auto* userSettings = settings.getUserSettings())
        saved = userSettings->getXmlValue ("audioDevice");

    const auto error = engine->deviceManager.initialise (engine::numChannels, engine::numChannels, saved.get(), true);

    // Without a device the engine stays usable for editing.
    if (engine->deviceManager.getCurrentAudioDevice() == nullptr)
    {
        std::cerr << "No audio device could be opened" << (error.isNotEmpty() ? ": " + error : juce::String (".")) << std::endl;
        return;
    }

    engine->enableAllDeviceChannels();
    engine->deviceManager.addAudioCallback (engine.get());
    engine->running = true;
}

void TarvikApplication::startUsageSender()
{
    auto& sender = orvel::telemetry::Sender::getInstance();
    sender.setProduct (productId);

    // Until the main component can tell whether the show is live, the only
    // hold is a missing main window.
    sender.setHoldCheck ([this] { return mainWindow == nullptr || mainWindow->getMainComponent() == nullptr; });
    sender.startTimer (orvel::telemetry::Sender::firstCheckMs);
}

void TarvikApplication::installFontsAndLook()
{
    orvelui::initUiKit();
    lookAndFeel = std::make_unique<orvelui::LookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
}

void TarvikApplication::restoreSkin()
{
    // A negative stored index leaves the Dark skin.
    if (auto* userSettings = settings.getUserSettings())
        if (const auto skin = userSettings->getIntValue ("skin", 0); skin > 0)
            orvelui::applySkin (juce::jmin (skin, orvelui::numSkins - 1), *lookAndFeel);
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

void TarvikApplication::openMainWindow()
{
    AppContext context;
    context.engine = engine.get();
    context.settings = settings.getUserSettings();
    context.marker = runningMarker.get();
    context.appDataFolder = appDataFolder;

    mainWindow = std::make_unique<MainWindow> (getApplicationName(), juce::Colour (0xff15171a), context);
}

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
    auto* content = mainWindow != nullptr ? mainWindow->getMainComponent() : nullptr;

    if (content == nullptr || ! writeScreenshot (*content, file))
    {
        std::cerr << "Couldn't write the screenshot to " << file.getFullPathName() << "." << std::endl;
        setApplicationReturnValue (1);
    }

    quit();
}

void TarvikApplication::shutdown()
{
    if (sandboxChild)
    {
        sandboxWorker.reset();
        releaseFontsAndLook();
        return;
    }

    if (mainWindow != nullptr)
        if (auto* content = mainWindow->getMainComponent())
            content->autosaveSession();

    orvel::telemetry::Sender::getInstance().stop();
    orvel::telemetry::Session::getInstance().finish();

    if (engine != nullptr)
        if (auto* userSettings = settings.getUserSettings())
            if (engine->running)
                if (auto state = engine->deviceManager.createStateXml())
                    userSettings->setValue ("audioDevice", state.get());

    mainWindow.reset();

    // The engine goes after the window and its views, which point at it.
    if (engine != nullptr)
    {
        engine->knownPlugins.removeChangeListener (this);
        engine->shutdownAudio();
        engine.reset();
    }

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
