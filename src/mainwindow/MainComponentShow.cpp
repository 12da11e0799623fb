// Show controls: scenes, user keys, volunteer mode, MIDI and keys.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

void MainComponent::enableAllMidiInputs()
{
    for (const auto& device : juce::MidiInput::getAvailableDevices())
        engine.deviceManager.setMidiInputDeviceEnabled (device.identifier, true);

    engine.deviceManager.addMidiInputDeviceCallback ({}, this);
}

void MainComponent::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) {}

bool MainComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Ctrl+W takes the close button's road: the home screen first, then quit.
    if (key == juce::KeyPress ('w', juce::ModifierKeys::ctrlModifier, 0))
    {
        if (! requestHomeScreen())
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();

        return true;
    }

    return handleSelectionKey (key);
}

bool MainComponent::keyStateChanged (bool, juce::Component*)
{
    return false;
}

void MainComponent::parentHierarchyChanged()
{
    // The key listener sits on the top-level component, so keys reach the
    // show controls whichever child has the focus.
    auto* top = getTopLevelComponent();

    if (top == keyListenerHost.getComponent())
        return;

    if (keyListenerHost != nullptr)
        keyListenerHost->removeKeyListener (this);

    keyListenerHost = top;

    if (top != nullptr)
        top->addKeyListener (this);
}

void MainComponent::showUserKeyEditor (int) {}
void MainComponent::performUserKeyAction (int key, bool pressed)
{
    performRecordingKey (key, pressed);
}

bool MainComponent::isUserKeyLit (int)
{
    return false;
}

void MainComponent::refreshUserKeyViews()
{
    userKeysBar.refresh();
}

void MainComponent::showEngineerUnlock() {}
void MainComponent::showVolunteerLock() {}

void MainComponent::setVolunteerLocked (bool locked)
{
    volunteerLocked = locked;
}

} // namespace tarvik
