// The close road and the home screen: the close button and Ctrl+W go to the
// home screen first, and the quick-setup dialog.
#include "mainwindow/MainComponent.h"
#include "mainwindow/DialogSteps.h"

#include "engine/AudioEngine.h"
#include "engine/session/SessionFile.h"
#include "routing/EngineRouting.h"
#include "setup/QuickSetupWizard.h"
#include "telemetry/Session.h"
#include "ui/Theme.h"

namespace tarvik
{

bool MainComponent::requestHomeScreen()
{
    if (homeScreen.isVisible())
    {
        if (! engine.recorder.isRecording())
            return false;

        // The mixer's close said the take keeps going; a quit would end it,
        // so it asks as that close did.
        juce::Component::SafePointer<MainComponent> safeThis (this);
        dialogs->askQuestion ("Orvel Rack is recording",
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
    if (volunteerMode->isVolunteerLocked())
    {
        volunteerMode->showEngineerUnlock();
        return true;
    }

    if (engine.recorder.isRecording())
    {
        juce::Component::SafePointer<MainComponent> safeThis (this);
        dialogs->askQuestion ("Orvel Rack is recording",
                              "Go to the home screen anyway? The recording keeps going (stop it from REC when "
                              "you're back in the mixer).",
                              "Go to the home screen", "Cancel", [safeThis] (int result) {
                                  if (safeThis != nullptr && result == 1)
                                      safeThis->sessions().closeSession();
                              });
        return true;
    }

    sessions().closeSession();
    return true;
}

void MainComponent::showHomeScreen()
{
    if (volunteerMode->isVolunteerLocked())
        return;

    refreshWelcome();
    homeScreen.setVisible (true);
    homeScreen.toFront (true);

    if (homeScreen.isShowing())
        homeScreen.grabKeyboardFocus();
}

void MainComponent::showQuickSetup()
{
    // It rebuilds the whole mix: not over the locked view ("--setup" included).
    if (volunteerMode->refuseWhileLocked (std::nullopt))
        return;

    orvel::telemetry::Session::countFeature ("page_quick_setup");

    auto wizard = std::make_unique<QuickSetupWizard> (engine);
    auto* wizardView = wizard.get();

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Quick setup";
    options.dialogBackgroundColour = Theme::panel;
    options.content.setOwned (wizard.release());
    options.componentToCentreAround = this;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;

    juce::Component::SafePointer<juce::DialogWindow> dialog (openWindows.keep (options.launchAsync()));
    quickSetupDialog = dialog;

    juce::Component::SafePointer<MainComponent> safeThis (this);
    wizardView->onBuilt = [safeThis] (juce::StringArray notes) {
        if (safeThis != nullptr)
            safeThis->sessions().quickSetupFinished (notes);
    };
    wizardView->onClose = [safeThis, close = makeCloseDialogStep (dialog)] {
        if (safeThis != nullptr)
            safeThis->settings().setValue ("setupDone", true);

        close();
    };
}

} // namespace tarvik
