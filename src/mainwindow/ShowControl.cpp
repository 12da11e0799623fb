// MIDI and keyboard show control: GO and Back from a pedal, pad or the
// keyboard, the user keys on MIDI and F1..F8, learning the GO and Back
// triggers, and the window's key listener.
#include "mainwindow/ShowControl.h"

#include "engine/AudioEngine.h"
#include "engine/scenes/SceneManager.h"
#include "mainwindow/UserKeyCommands.h"
#include "mainwindow/VolunteerLock.h"
#include "show/SceneBar.h"
#include "show/SceneListPanel.h"
#include "show/UserKeysBar.h"
#include "telemetry/Session.h"

namespace tarvik
{
namespace
{
// Also the threshold for a rise in handleIncomingMidiMessage, so a controller that counts as risen
// always gets a key from triggerKeyFor.
constexpr int controllerOn = 64;
constexpr double triggerRepeatMs = 250.0;

/** The trigger key a message builds: a note-on above velocity 0, a
    controller at 64 or more or a program change; empty for anything else. */
juce::String triggerKeyFor (const juce::MidiMessage& message)
{
    const auto channel = juce::String (message.getChannel());

    // With false, a note-on at velocity 0, which is MIDI's other way to say note-off, doesn't
    // match, so letting go of a pad builds no key.
    if (message.isNoteOn (false))
        return "note:" + channel + ":" + juce::String (message.getNoteNumber());

    if (message.isController() && message.getControllerValue() >= controllerOn)
        return "cc:" + channel + ":" + juce::String (message.getControllerNumber());

    if (message.isProgramChange())
        return "pc:" + channel + ":" + juce::String (message.getProgramChangeNumber());

    return {};
}

// 1 to 8 for F1 to F8, 0 for any other key. Callers take 1 off to index heldFKeys, so 0 must not
// get that far.
int fKeyNumber (const juce::KeyPress& key)
{
    for (int n = 1; n <= 8; ++n)
        if (key.getKeyCode() == juce::KeyPress::F1Key + (n - 1))
            return n;

    return 0;
}
} // namespace

ShowControl::ShowControl (AudioEngine& engineToUse, juce::PropertySet& settingsToUse, OpenWindows& windows,
                          SceneBar& bar, UserKeyCommands& userKeyCommands, juce::Component& windowToUse, Host& hostToUse)
    : engine (engineToUse), settings (settingsToUse), openWindows (windows), sceneBar (bar), userKeys (userKeyCommands),
      window (windowToUse), host (hostToUse)
{
    midiGoKey = settings.getValue ("midiGo");
    midiBackKey = settings.getValue ("midiBack");
    keyIsDown = [] (int keyCode) { return juce::KeyPress::isKeyCurrentlyDown (keyCode); };

    // The weak-reference master is made on first use, without a lock; made
    // here, the MIDI thread only copies it.
    midiSelf = this;
}

ShowControl::~ShowControl()
{
    // Goes first, so no new MIDI message comes in while the members are torn down.
    engine.deviceManager.removeMidiInputDeviceCallback ({}, this);

    if (keyListenerTarget != nullptr)
        keyListenerTarget->removeKeyListener (this);

    // Messages already posted to the message thread may still run after this; their weak reference
    // then reads null and they do nothing.
    masterReference.clear();
}

void ShowControl::enableAllMidiInputs()
{
    // showSceneList calls this at each opening. Without the removal the callback would be
    // registered again and every message would arrive more than once.
    engine.deviceManager.removeMidiInputDeviceCallback ({}, this);

    for (const auto& device : juce::MidiInput::getAvailableDevices())
        if (! engine.deviceManager.isMidiInputDeviceEnabled (device.identifier))
            engine.deviceManager.setMidiInputDeviceEnabled (device.identifier, true);

    engine.deviceManager.addMidiInputDeviceCallback ({}, this);
}

void ShowControl::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    // The low four bits hold the channel and are masked off: a note-on on channel 10 is 0x99 and
    // gives 0x90. An empty message gives 0 and matches nothing below.
    const auto status = message.getRawDataSize() > 0 ? (message.getRawData()[0] & 0xf0) : 0;
    const auto self = midiSelf;

    // Note-offs and low controller values go to the user keys too, though they build no trigger
    // key.
    if (status == 0x80 || status == 0x90 || status == 0xb0 || status == 0xc0)
    {
        juce::MessageManager::callAsync ([self, message] {
            if (auto* control = self.get())
                control->userKeys.handleUserKeyMidi (message);
        });
    }

    // Asked here and again on the message thread: the post above runs first and may end the
    // learning, and learning may also start before the second post runs.
    if (userKeys.isLearningMidi())
        return;

    // Controllers go on as they are: whether one rose past 64 is kept on the
    // message thread, which sees every value in order.
    if (message.isController() || triggerKeyFor (message).isNotEmpty())
    {
        juce::MessageManager::callAsync ([self, message] {
            auto* control = self.get();

            if (control == nullptr || control->userKeys.isLearningMidi())
                return;

            if (message.isController())
            {
                // A pedal sweeping past 64 or a switch bouncing fires once: only
                // a rise from below 64 counts.
                auto& high = control->controllerHigh[message.getChannel() * 128 + message.getControllerNumber()];
                // Read before the new value overwrites it. Values 20, 70, 100, 30, 90 fire at 70
                // and at 90. A controller not seen before counts as low, so a first value of 64 or
                // more fires.
                const auto wasHigh = high;
                high = message.getControllerValue() >= controllerOn;

                if (! high || wasHigh)
                    return;
            }

            control->handleMidiTrigger (triggerKeyFor (message));
        });
    }
}

void ShowControl::handleMidiTrigger (const juce::String& key)
{
    if (key.isEmpty())
        return;

    // Taking the state and clearing it in one step lets learning catch a single trigger. That
    // trigger is stored and returns below, so it doesn't also move the show.
    const auto learning = triggerLearning.exchange (0);

    if (learning == 1 || learning == 2)
    {
        (learning == 1 ? midiGoKey : midiBackKey) = key;
        settings.setValue (learning == 1 ? "midiGo" : "midiBack", key);
        refreshSceneControls();
        return;
    }

    // Other keys leave before the repeat check, so a stray note between two bounces of the GO
    // pedal doesn't reset it.
    if (key != midiGoKey && key != midiBackKey)
        return;

    // The same trigger again this soon is a bounce or a double press.
    const auto nowMs = host.now();

    // Time runs from the last trigger that fired, not from one dropped here: presses at 0, 200 and
    // 300 ms fire at 0 and 300. GO followed at once by Back passes, as the keys differ.
    if (key == lastTriggerKey && nowMs - lastTriggerMs < triggerRepeatMs)
        return;

    lastTriggerKey = key;
    lastTriggerMs = nowMs;
    orvel::telemetry::Session::countFeature ("midi_control");

    // If both triggers were learned from the same key, it means GO.
    if (key == midiGoKey)
        engine.sceneManager->go();
    else
        engine.sceneManager->back();
}

juce::String ShowControl::describeMidiTrigger (bool forGo) const
{
    if (triggerLearning == (forGo ? 1 : 2))
        return "press it now...";

    const auto parts = juce::StringArray::fromTokens (forGo ? midiGoKey : midiBackKey, ":", {});

    // An empty key, when nothing is stored, splits into no parts and ends here.
    if (parts.size() != 3)
        return "not set";

    juce::String text;

    if (parts[0] == "note")
    {
        static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
        const auto note = parts[2].getIntValue();
        text = "note ";

        // Note 36 gives 36 % 12 = 0 and 36 / 12 - 2 = 1, so "C1". The range check keeps a bad
        // stored number from indexing outside the names.
        if (note >= 0 && note <= 127)
            text << names[note % 12] << (note / 12 - 2);
    }
    else if (parts[0] == "cc")
    {
        text = "CC " + parts[2];
    }
    else
    {
        // Programs are stored from 0 but shown from 1: "pc:1:0" reads "program 1 (ch 1)".
        text = "program " + juce::String (parts[2].getIntValue() + 1);
    }

    return text + " (ch " + parts[1] + ")";
}

void ShowControl::cancelTriggerLearning()
{
    if (triggerLearning.exchange (0) != 0)
        refreshSceneControls();
}

void ShowControl::setKeyStateQuery (std::function<bool (int keyCode)> query)
{
    keyIsDown = std::move (query);
}

void ShowControl::attachKeyListener (juce::Component* top)
{
    if (top == keyListenerTarget.getComponent())
        return;

    if (keyListenerTarget != nullptr)
        keyListenerTarget->removeKeyListener (this);

    keyListenerTarget = top;

    // The window itself is remembered as the target but not given the listener.
    if (top != nullptr && top != &window)
        top->addKeyListener (this);
}

bool ShowControl::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    using volunteer::KeyCommand;
    const auto command = volunteer::keyCommandFor (key);

    if (command == KeyCommand::none)
        return false;

    // Handled ahead of the lock check below, so this method doesn't refuse user keys while locked.
    if (command == KeyCommand::userKey)
    {
        const auto n = fKeyNumber (key);

        if (heldFKeys[n - 1])
            return true; // the system's key repeat

        for (int i = 0; i < UserKeys::numKeys; ++i)
        {
            if (engine.userKeys.keys[i].fKey == n)
            {
                // Set only when a user key has this F-key; an unassigned one returns false and
                // stays free for other listeners.
                heldFKeys[n - 1] = true;
                userKeys.pressUserKey (i);
                orvel::telemetry::Session::countFeature ("user_key");
                return true;
            }
        }

        return false;
    }

    // A refused key still counts as used, so it goes no further.
    if (host.refuseWhileLocked (volunteer::forKeyCommand (command)))
        return true;

    if (command == KeyCommand::select || command == KeyCommand::selectAll)
        return host.handleSelectionKey (key);

    // Ctrl+W takes the close button's road: the home screen first, then quit.
    if (command == KeyCommand::closeRoad)
    {
        if (! host.requestHomeScreen())
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();

        return true;
    }

    // Held keys repeat; a scene key fires once per press.
    const auto code = key.getKeyCode();

    if (heldSceneKeys.contains (code))
        return true;

    heldSceneKeys.add (code);

    if (command == KeyCommand::back)
        engine.sceneManager->back();
    else
        engine.sceneManager->go();

    return true;
}

bool ShowControl::keyStateChanged (bool, juce::Component*)
{
    const auto down = [this] (int code) { return keyIsDown != nullptr && keyIsDown (code); };

    for (int i = heldSceneKeys.size(); --i >= 0;)
        if (! down (heldSceneKeys[i]))
            heldSceneKeys.remove (i);

    auto released = false;

    for (int n = 1; n <= 8; ++n)
    {
        // Only an F-key that was marked held and is now up goes on, so each press gets one
        // release.
        if (! heldFKeys[n - 1] || down (juce::KeyPress::F1Key + (n - 1)))
            continue;

        heldFKeys[n - 1] = false;
        released = true;

        for (int i = 0; i < UserKeys::numKeys; ++i)
            if (engine.userKeys.keys[i].fKey == n)
                userKeys.releaseUserKey (i);
    }

    // True only for a released F-key; letting go of a scene key is not claimed.
    return released;
}

void ShowControl::releaseHeldKeys()
{
    heldSceneKeys.clear();
    const auto previous = keyIsDown;
    // With every key reported as up, keyStateChanged runs its normal release path, so a user key
    // held when the focus went isn't left pressed. The real query is put back afterwards.
    keyIsDown = [] (int) { return false; };
    keyStateChanged (false, nullptr);
    keyIsDown = previous;
}

} // namespace tarvik
