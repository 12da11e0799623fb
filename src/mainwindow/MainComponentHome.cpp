// The home screen: its callbacks, leaving it, and the sample rate and buffer
// size it changes.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

void MainComponent::wireHomeScreen()
{
    homeScreen.setVersionText (versionText);
    homeScreen.onContinue = [this] { leaveHomeScreen(); };
    homeScreen.onNewSession = [this] { sessions().confirmNewSession ([this] { leaveHomeScreen(); }); };
    homeScreen.onOpen = [this] { sessions().showOpenSessionDialog ([this] { leaveHomeScreen(); }); };
    homeScreen.onVolunteer = [this] {
        leaveHomeScreen();
        volunteerMode->showVolunteerLock();
    };
    homeScreen.onInputsOutputs = [this] { routing().showRoutingWindow(); };
    homeScreen.onMoreSettings = [this] { showAudioSettings(); };
    homeScreen.onLearn = [this] {
        leaveHomeScreen();
        showLearn (true);
    };
    homeScreen.onChangeName = [this] { showNameDialog(); };
    homeScreen.onOpenRecent = [this] (const juce::File& file) {
        juce::Component::SafePointer<MainComponent> self (this);
        sessions().askToSaveChanges ([self, file] {
            if (self == nullptr)
                return;

            self->sessions().loadSession (file);
            self->leaveHomeScreen();
        });
    };
    homeScreen.onDeviceChosen = [this] (const juce::String& key) {
        devices().switchToAudioDevice (key);
        refreshWelcomeAudio();
    };
    homeScreen.onSampleRateChosen = [this] (double rate) { applyDeviceSetup (true, rate, 0); };
    homeScreen.onBufferSizeChosen = [this] (int samples) { applyDeviceSetup (false, 0.0, samples); };
    addChildComponent (homeScreen);

    // A scan that found another list than the one shown updates the screen
    // without asking for another scan.
    deviceScanner->onScanned = [this] (bool changed)
    {
        if (changed && homeScreen.isVisible())
            showWelcomeAudio (devices().homeScreenDeviceKeys (false));
    };
}

void MainComponent::leaveHomeScreen()
{
    homeScreen.setVisible (false);
    grabKeyboardFocus();
}

void MainComponent::applyDeviceSetup (bool sampleRate, double rate, int bufferSize)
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

        dialogs->showMessage (sampleRate ? "Couldn't change the sample rate" : "Couldn't change the buffer size", error);
    }

    refreshWelcomeAudio();
}

} // namespace tarvik
