// Construction, wiring and tear-down of the main component. The order of the
// steps matters: views are made before their callbacks are installed, the
// engine's callbacks go in only once everything they reach exists, and the
// tear-down clears every callback that points back here before any member
// goes.
#include "mainwindow/MainComponent.h"
#include "mainwindow/MainComponentHosts.h"

#include "engine/AudioEngine.h"
#include "platform/SettingsValues.h"
#include "routing/DeviceRouting.h"

namespace tarvik
{

MainComponent::MainComponent (AppContext contextToUse)
    : context (std::move (contextToUse)),
      engine (*context.engine),
      hosts (std::make_unique<Hosts> (*this)),
      dialogs (std::make_unique<DialogRelay> (std::make_unique<AlertPresenter> (this, &openWindows))),
      mixerCommands (engine),
      windowViews (engine, mixerCommands, *hosts->header, *hosts->strips)
{
    jassert (context.engine != nullptr && context.settings != nullptr);
    setOpaque (true);
    makeSelection();
    controllers.pluginEditors = std::make_unique<PluginWindows> (engine, openWindows);
    controllers.settingsController = std::make_unique<WindowSettings> (engine, settings(), openWindows, views().topBar, *this,
                                                           [this] { refreshStrips(); });
    // The file choosers the window keeps close with its other windows.
    openWindows.closeWith (this, [this] {
        if (controllers.sessionCommands != nullptr)
            controllers.sessionCommands->closeSessionChooser();

        if (controllers.recording != nullptr)
            controllers.recording->closeChooser();
    });
    controllers.presetCommands = std::make_unique<ChainPresetCommands> (engine, views().banner, *dialogs, *controllers.pluginEditors,
                                                            [this] { refreshStrips(); });
    makeSlotCommands();
    controllers.safeModeCommands = std::make_unique<SafeMode> (context, views().banner, *dialogs, openWindows, slots().getSlotJobs(), *this,
                                                   [this] { refreshStrips(); });
    controllers.barStatus = std::make_unique<TopBarStatus> (engine, *controllers.safeModeCommands, views().topBar,
                                                [this] { return sessions().getCurrentSessionFile(); });

    makeVolunteerMode(); // MainComponentVolunteer.cpp
    makeHeartbeat(); // MainComponentHeartbeat.cpp
    makeShowControl(); // MainComponentShowHost.cpp
    makeCommands();
    buildTopAndScenes();
    setWantsKeyboardFocus (true);
    controllers.showController->enableAllMidiInputs();
    wireTopBar();
    buildHeaderRow();
    buildStripArea();
    wireMasterPanel();


    views().banner.onVisibilityChanged = [this] { resized(); };
    addChildComponent (views().banner);
    buildRecordingCommands();

    makeAudioDevices();
    makeSessionCommands();
    makeRoutingCommands();
    mixerCommands.connect ({ views().stripArea, views().masterPanel, selection(), gangEdits(), channels(), buses(), slots(),
                             pluginWindows(), routing(), sessions() });
    makeMainMenu();
    wireVolunteerView();
    wireHomeScreen();
    addAndMakeVisible (views().userKeysBar);
    controllers.userKeyController->connect();
    buildAddTile();
    buildRoutingControls();
    makeRemote();

    engine.addChangeListener (this);
    engine.deviceManager.addChangeListener (this);

    rebuildStrips();
    setSize (defaultWidth, defaultHeight);
    routing().updateModeBand();

    guardEngineerControls();
    volunteerMode->restoreVolunteerLock();

    controllers.sessionCommands->resetSessionChanges(); // the mix as the window found it
    heartbeats->setHeartbeatRunning (true);
    scheduleStartupCalls();
}

// A host's constructor only stores the window, so they can all be made
// before anything they reach.
MainComponent::Hosts::Hosts (MainComponent& window)
    : volunteer (makeVolunteerHost (window)),
      heartbeat (makeHeartbeatHost (window)),
      header (makeHeaderHost (window)),
      strips (makeStripHost (window)),
      devices (makeDevicesHost (window)),
      routing (makeRoutingHost (window)),
      selection (makeSelectionHost (window)),
      gang (makeGangHost (window)),
      mainMenu (makeMainMenuHost (window)),
      slots (makeSlotHost (window)),
      show (makeShowHost (window)),
      userKeys (makeUserKeysHost (window)),
      undo (makeUndoHost (window)),
      channels (makeChannelsHost (window)),
      buses (makeBusesHost (window)),
      desks (makeDesksHost (window)),
      sessions (makeSessionsHost (window)),
      remote (makeRemoteHost (window))
{
}

MainComponent::~MainComponent()
{
    // Every dialog, box, call-out and overlay this window opened goes
    // first, before anything it works on: the remote panel reads the server,
    // the Routing windows act through this component, the audio settings
    // listen to the device manager.
    openWindows.closeAll();
    openWindows.forget (this);

    remote().stop();
    heartbeats->setHeartbeatRunning (false);

    // A take running now is stopped and its files closed; the finishing of a
    // take is left to the repair at the next start rather than holding the
    // window open.
    if (engine.recorder.isRecording())
        controllers.recording->stopRecording();

    engine.recorder.cancelJobs();
    engine.recorder.waitForJobs();

    // Desk work is never cut off mid-exchange; every step ends on its own
    // time-outs, and the late results find no window. An open desk page
    // hands its running job over as it goes.
    controllers.deskCommands->closeDeskDialogs();
    routing().closeAudioIOPage();
    controllers.userKeyController->closeUserKeyEditor();
    controllers.deskCommands->handOverSwitchJob();
    WingPanel::Job::waitForAdopted();

    {
        const juce::ScopedLock sl (settings().getLock());
        settings().saveIfNeeded();
    }

    if (engine.sceneManager != nullptr)
        engine.sceneManager->onChange = nullptr;

    // The MIDI callback and the key listener go with show control, the
    // engine's user key callbacks with the user key commands.
    controllers.showController.reset();
    controllers.userKeyController.reset();

    engine.removeChangeListener (this);
    engine.deviceManager.removeChangeListener (this);

    devices().rememberDeviceRouting();
    engine.onSlotDestroying = nullptr;
    engine.chains().setScanUnavailableHandler (nullptr);
    pluginWindows().closeAllPluginWindows();
    mixerCommands.disconnect(); // the controllers go first, the views that hold it after them
}

void MainComponent::setClock (std::function<double()> newClock)
{
    hosts->clock = std::move (newClock);
}

double MainComponent::now() const
{
    return hosts->clock != nullptr ? hosts->clock() : juce::Time::getMillisecondCounterHiRes();
}

//==============================================================================
void MainComponent::buildTopAndScenes()
{
    addAndMakeVisible (views().topBar);
    addAndMakeVisible (views().sceneBar);
    views().sceneBar.onOpenList = [this] { controllers.showController->showSceneList(); };
    engine.sceneManager->onChange = [this] { controllers.showController->refreshSceneControls(); };
}

void MainComponent::buildStripArea()
{
    addAndMakeVisible (views().stripArea);
    views().stripArea.getOpenAudioSettingsButton().onClick = [this] { windowSettings().showAudioSettings(); };
}

void MainComponent::buildAddTile()
{
    auto& addTile = views().stripArea.getAddTile();
    addTile.onMono = [this] { controllers.channelCommands->addChannels (-1, false, 1); };
    addTile.onStereo = [this] { controllers.channelCommands->addChannels (-1, true, 1); };
    addTile.onSeveral = [this, &addTile] { controllers.channelCommands->showAddChannelsDialog (&addTile); };
}

void MainComponent::buildRoutingControls()
{
    auto& routingModeButton = views().headerRow.getRoutingModeButton();
    routingModeButton.onClick = [this, &routingModeButton] { routing().showRoutingModeMenu (&routingModeButton); };
    views().headerRow.getAudioIOButton().onClick = [this] {
        if (! views().homeScreen.isVisible())
            routing().showAudioIOPage (0);
    };

    views().modeBand.mixInsteadButton.onClick = [this] { routing().confirmRoutingMode (this, false); };
    views().modeBand.hideButton.onClick = [this] { routing().hideModeBand(); };
    addChildComponent (views().modeBand);

    views().homeScreen.onModeChosen = [this] (bool desk) { routing().confirmRoutingMode (this, desk); };
}

void MainComponent::scheduleStartupCalls()
{
    juce::Component::SafePointer<MainComponent> safeThis (this);

    juce::MessageManager::callAsync ([safeThis] {
        if (safeThis != nullptr)
            safeThis->devices().checkLastDesk();
    });

    juce::Timer::callAfterDelay (recoveryDelayMs, [safeThis] {
        if (safeThis != nullptr)
            safeThis->getRecordingCommands().recoverRecordingAtStartup();
    });
}

} // namespace tarvik
