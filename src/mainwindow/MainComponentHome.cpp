// The home screen's callbacks, wired to the home screen and the session
// commands.
#include "mainwindow/MainComponent.h"

namespace tarvik
{

void MainComponent::wireHomeScreen()
{
    views().homeScreen.setVersionText (versionText);
    views().homeScreen.onContinue = [this] { home().leaveHomeScreen(); };
    views().homeScreen.onNewSession = [this] { sessions().confirmNewSession ([this] { home().leaveHomeScreen(); }); };
    views().homeScreen.onOpen = [this] { sessions().showOpenSessionDialog ([this] { home().leaveHomeScreen(); }); };
    views().homeScreen.onVolunteer = [this] {
        home().leaveHomeScreen();
        volunteerMode->showVolunteerLock();
    };
    views().homeScreen.onInputsOutputs = [this] { routing().showRoutingWindow(); };
    views().homeScreen.onMoreSettings = [this] { windowSettings().showAudioSettings(); };
    views().homeScreen.onLearn = [this] {
        home().leaveHomeScreen();
        windowSettings().showLearn (true);
    };
    views().homeScreen.onChangeName = [this] { home().showNameDialog(); };
    views().homeScreen.onOpenRecent = [this] (const juce::File& file) {
        juce::Component::SafePointer<MainComponent> self (this);
        sessions().askToSaveChanges ([self, file] {
            if (self == nullptr)
                return;

            self->sessions().loadSession (file);
            self->home().leaveHomeScreen();
        });
    };
    views().homeScreen.onDeviceChosen = [this] (const juce::String& key) {
        devices().switchToAudioDevice (key);
        home().refreshWelcomeAudio();
    };
    views().homeScreen.onSampleRateChosen = [this] (double rate) { home().applyDeviceSetup (true, rate, 0); };
    views().homeScreen.onBufferSizeChosen = [this] (int samples) { home().applyDeviceSetup (false, 0.0, samples); };
    addChildComponent (views().homeScreen);
}

} // namespace tarvik
