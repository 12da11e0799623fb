// The home screen's callbacks, wired to the home screen and the session
// commands.
#include "mainwindow/MainComponent.h"

namespace tarvik
{

void MainComponent::wireHomeScreen()
{
    homeScreen.setVersionText (versionText);
    homeScreen.onContinue = [this] { home().leaveHomeScreen(); };
    homeScreen.onNewSession = [this] { sessions().confirmNewSession ([this] { home().leaveHomeScreen(); }); };
    homeScreen.onOpen = [this] { sessions().showOpenSessionDialog ([this] { home().leaveHomeScreen(); }); };
    homeScreen.onVolunteer = [this] {
        home().leaveHomeScreen();
        volunteerMode->showVolunteerLock();
    };
    homeScreen.onInputsOutputs = [this] { routing().showRoutingWindow(); };
    homeScreen.onMoreSettings = [this] { windowSettings().showAudioSettings(); };
    homeScreen.onLearn = [this] {
        home().leaveHomeScreen();
        windowSettings().showLearn (true);
    };
    homeScreen.onChangeName = [this] { home().showNameDialog(); };
    homeScreen.onOpenRecent = [this] (const juce::File& file) {
        juce::Component::SafePointer<MainComponent> self (this);
        sessions().askToSaveChanges ([self, file] {
            if (self == nullptr)
                return;

            self->sessions().loadSession (file);
            self->home().leaveHomeScreen();
        });
    };
    homeScreen.onDeviceChosen = [this] (const juce::String& key) {
        devices().switchToAudioDevice (key);
        home().refreshWelcomeAudio();
    };
    homeScreen.onSampleRateChosen = [this] (double rate) { home().applyDeviceSetup (true, rate, 0); };
    homeScreen.onBufferSizeChosen = [this] (int samples) { home().applyDeviceSetup (false, 0.0, samples); };
    addChildComponent (homeScreen);

    // A scan that found another list than the one shown updates the screen
    // without asking for another scan.
    deviceScanner->onScanned = [this] (bool changed)
    {
        if (changed && homeScreen.isVisible())
            home().showWelcomeAudio (devices().homeScreenDeviceKeys (false));
    };
}

} // namespace tarvik
