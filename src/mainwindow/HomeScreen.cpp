// The close road and the home screen: the close button and Ctrl+W go to the
// home screen first, the quick-setup dialog, and the sample rate and buffer
// size the screen changes.
#include "mainwindow/HomeScreen.h"

#include "engine/AudioEngine.h"
#include "mainwindow/DialogPresenter.h"
#include "mainwindow/DialogSteps.h"
#include "mainwindow/OpenWindows.h"
#include "mainwindow/SessionCommands.h"
#include "mainwindow/VolunteerMode.h"
#include "setup/QuickSetupWizard.h"
#include "telemetry/Session.h"
#include "ui/Theme.h"

namespace tarvik
{

HomeScreen::HomeScreen (AudioEngine& engineToUse, const AppContext& contextToUse, DialogPresenter& dialogs,
                        OpenWindows& windows, WelcomeView& view, juce::Component& windowToUse,
                        SessionCommands& sessionsToUse, AudioDevices& devices, VolunteerMode& volunteer)
    : engine (engineToUse),
      context (contextToUse),
      dialogPresenter (dialogs),
      openWindows (windows),
      homeScreen (view),
      window (windowToUse),
      sessions (sessionsToUse),
      audioDevices (devices),
      volunteerMode (volunteer)
{
}

bool HomeScreen::requestHomeScreen()
{
    if (homeScreen.isVisible())
    {
        if (! engine.recorder.isRecording())
            return false;

        // The mixer's close said the take keeps going; a quit would end it,
        // so it asks as that close did.
        juce::WeakReference<HomeScreen> safeThis (this);
        dialogs().askQuestion ("Orvel Rack is recording",
                               "Quit anyway? The recording stops now, and Orvel Rack finishes its files when it "
                               "next starts.",
                               "Quit", "Cancel", [safeThis] (int result) {
                                   if (safeThis == nullptr || result != 1)
                                       return;

                                   if (safeThis->quitHandler != nullptr)
                                       safeThis->quitHandler();
                                   else if (auto* app = juce::JUCEApplicationBase::getInstance())
                                       app->systemRequestedQuit();
                               });
        return true;
    }

    // A locked program never quits from a click: a volunteer would end the
    // audio path. Only the engineer's unlock gets past the lock.
    if (volunteerMode.isVolunteerLocked())
    {
        volunteerMode.showEngineerUnlock();
        return true;
    }

    if (engine.recorder.isRecording())
    {
        juce::WeakReference<HomeScreen> safeThis (this);
        dialogs().askQuestion ("Orvel Rack is recording",
                               "Go to the home screen anyway? The recording keeps going (stop it from REC when "
                               "you're back in the mixer).",
                               "Go to the home screen", "Cancel", [safeThis] (int result) {
                                   if (safeThis != nullptr && result == 1)
                                       safeThis->sessions.closeSession();
                               });
        return true;
    }

    sessions.closeSession();
    return true;
}

void HomeScreen::showHomeScreen()
{
    if (volunteerMode.isVolunteerLocked())
        return;

    refreshWelcome();
    homeScreen.setVisible (true);
    homeScreen.toFront (true);

    if (homeScreen.isShowing())
        homeScreen.grabKeyboardFocus();
}

void HomeScreen::showQuickSetup()
{
    // It rebuilds the whole mix: not over the locked view ("--setup" included).
    if (volunteerMode.refuseWhileLocked (std::nullopt))
        return;

    orvel::telemetry::Session::countFeature ("page_quick_setup");

    auto wizard = std::make_unique<QuickSetupWizard> (engine);
    auto* wizardView = wizard.get();

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Quick setup";
    options.dialogBackgroundColour = Theme::panel;
    options.content.setOwned (wizard.release());
    options.componentToCentreAround = &window;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;

    juce::Component::SafePointer<juce::DialogWindow> dialog (openWindows.keep (options.launchAsync()));
    quickSetupDialog = dialog;

    juce::WeakReference<HomeScreen> safeThis (this);
    wizardView->onBuilt = [safeThis] (juce::StringArray notes) {
        if (safeThis != nullptr)
            safeThis->sessions.quickSetupFinished (notes);
    };
    wizardView->onClose = [safeThis, close = makeCloseDialogStep (dialog)] {
        if (safeThis != nullptr)
            safeThis->settings().setValue ("setupDone", true);

        close();
    };
}

void HomeScreen::closeQuickSetup()
{
    delete quickSetupDialog.getComponent();
}

void HomeScreen::leaveHomeScreen()
{
    homeScreen.setVisible (false);
    window.grabKeyboardFocus();
}

void HomeScreen::applyDeviceSetup (bool sampleRate, double rate, int bufferSize)
{
    auto& devices = engine.deviceManager;
    const auto before = devices.getAudioDeviceSetup();
    auto wanted = before;

    if (sampleRate)
        wanted.sampleRate = rate;
    else
        wanted.bufferSize = bufferSize;

    auto error = devices.setAudioDeviceSetup (wanted, true);

    if (error.isNotEmpty())
    {
        // A set-up the device refused leaves it closed: the show goes on with the one that worked.
        const auto restoreError = devices.setAudioDeviceSetup (before, true);

        if (restoreError.isNotEmpty())
            error << "\n\nThe previous set-up could not be opened again either: " << restoreError;

        dialogs().showMessage (sampleRate ? "Couldn't change the sample rate" : "Couldn't change the buffer size",
                               error);
    }

    refreshWelcomeAudio();
}

} // namespace tarvik
