// MIDI triggers of the user keys: learning a trigger from a message and
// matching incoming messages (posted to the message thread by the window's
// MIDI handler) to a key.
#include "engine/userkeys/UserKeys.h"

namespace tarvik
{

namespace
{
constexpr int controllerOnValue = 64;
constexpr double selfSwitchingGapMs = 700.0; // a controller off this long after its on switches itself
} // namespace

bool UserKeys::learnMidi (int index, const juce::MidiMessage& message)
{
    auto& key = keys[clampKey (index)];

    if (message.isNoteOn() && message.getVelocity() > 0)
    {
        key.midi = UserKey::noteTrigger;
        key.midiNumber = message.getNoteNumber();
    }
    else if (message.isController() && message.getControllerValue() > 0)
    {
        key.midi = UserKey::controllerTrigger;
        key.midiNumber = message.getControllerNumber();
        key.selfSwitching = false;
    }
    else if (message.isProgramChange())
    {
        key.midi = UserKey::programTrigger;
        key.midiNumber = message.getProgramChangeNumber();
    }
    else
    {
        return false;
    }

    key.midiChannel = message.getChannel();
    changed();
    return true;
}

int UserKeys::matchMidi (const juce::MidiMessage& message, bool& pressed, double timeMs)
{
    if (timeMs < 0.0)
        timeMs = juce::Time::getMillisecondCounterHiRes();

    const auto channel = message.getChannel(); // 0 for system messages

    for (int index = 0; index < numKeys; ++index)
    {
        auto& key = keys[index];

        if (key.midi == UserKey::noTrigger || key.midiChannel != channel)
            continue;

        if (key.midi == UserKey::noteTrigger)
        {
            if (! (message.isNoteOnOrOff() && message.getNoteNumber() == key.midiNumber))
                continue;

            if (message.isNoteOff()) // a note-on at velocity 0 counts as one
            {
                pressed = false;
                return index;
            }

            pressed = true;

            if (message.getVelocity() < key.minVelocity)
                return -1;
        }
        else if (key.midi == UserKey::controllerTrigger)
        {
            if (! (message.isController() && message.getControllerNumber() == key.midiNumber))
                continue;

            const auto value = message.getControllerValue();

            if (key.selfSwitching)
            {
                pressed = true;
            }
            else if (value >= controllerOnValue)
            {
                pressed = true;
                key.lastCcOnMs = timeMs;
            }
            else if (! key.hold && timeMs - key.lastCcOnMs > selfSwitchingGapMs)
            {
                // On at one press, off at the next: every message is a press.
                key.selfSwitching = true;
                changed();
                pressed = true;
            }
            else
            {
                pressed = false;
                return index;
            }
        }
        else if (key.midi == UserKey::programTrigger)
        {
            if (! (message.isProgramChange() && message.getProgramChangeNumber() == key.midiNumber))
                continue;

            pressed = true;
        }
        else
        {
            continue;
        }

        if (timeMs - key.lastHitMs < key.ignoreRepeatMs)
            return -1; // a double hit

        key.lastHitMs = timeMs;
        return index;
    }

    return -1;
}

} // namespace tarvik
