/*
 * Translates a key's kind between its enum value, its session id and its display label, and
 * renders a key's MIDI trigger as text. The id and label functions share one table indexed by the
 * numeric value of the kind: reading an id scans it, the other two index it after a range check.
 * No function here changes a key.
 */
#include "engine/userkeys/UserKey.h"

#include <iterator>

namespace tarvik
{

namespace
{
struct KindName
{
    // Sessions store this text, so a changed id makes saved keys of that kind load as plugins.
    const char* id;
    const char* label;
};

// In the order of UserKey::Kind.
constexpr KindName kindNames[] = {
    { "plugins", "Turn plug-ins off / on" },
    { "tap", "Delay tap" },
    { "channelFx", "All plug-ins on some channels" },
    { "masterFx", "Master effects off / on" },
    { "setTempo", "Set a tempo" },
    { "mute", "Mute channels" },
    { "solo", "Solo a channel" },
    { "arm", "Arm for recording" },
    { "recallSafe", "Recall safe" },
    { "mainOnOff", "Main L/R on / off" },
    { "openPlugin", "Open a plug-in" },
    { "sceneGo", "Next scene (GO)" },
    { "sceneBack", "Previous scene" },
    { "sceneRecall", "Recall a scene" },
    { "sceneUpdate", "Update this scene" },
    { "mixOnFaders", "Show a mix on the faders" },
    { "record", "Record start / stop" },
    { "marker", "Add a marker" },
    { "openWindow", "Open a window" },
    { "select", "Select the next / previous channel" },
    { "midiOut", "Send MIDI" },
};

// Compares counts only: two swapped rows still compile and give each kind the other's id and
// label.
static_assert (std::size (kindNames) == (size_t) UserKey::numKinds, "one id and label per kind");

bool inTable (UserKey::Kind kind) noexcept
{
    return (int) kind >= 0 && (int) kind < UserKey::numKinds;
}

constexpr const char* noteNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
} // namespace

UserKey::Kind userKeyKindFromId (const juce::String& id)
{
    // The first exact match wins, and its row number is the enum value.
    for (int k = 0; k < UserKey::numKinds; ++k)
        if (id == kindNames[k].id)
            return (UserKey::Kind) k;

    return UserKey::Kind::plugins;
}

juce::String userKeyKindId (UserKey::Kind kind)
{
    return inTable (kind) ? kindNames[(int) kind].id : kindNames[0].id;
}

juce::String userKeyKindLabel (UserKey::Kind kind)
{
    return inTable (kind) ? juce::String (kindNames[(int) kind].label) : juce::String();
}

//==============================================================================
bool UserKey::isEmpty() const
{
    return kind == Kind::plugins && name.isEmpty() && plugins.isEmpty() && tempoTargets.empty() && fKey == 0 && midi == noTrigger;
}

juce::String UserKey::midiTriggerText() const
{
    // A session may hold any number here; none outside the MIDI range names
    // a note, controller or program, so none is shown.
    if (midiNumber < 0 || midiNumber > 127)
        return {};

    // Note 61 gives 61 % 12 = 1, "C#", and 61 / 12 - 2 = 3, so "C#3"; on channel 2 it becomes "C#3
    // ch 2".
    juce::String text;

    if (midi == noteTrigger)
        text = juce::String (noteNames[midiNumber % 12]) + juce::String (midiNumber / 12 - 2);
    else if (midi == controllerTrigger)
        text = "CC " + juce::String (midiNumber);
    else if (midi == programTrigger)
        text = "PC " + juce::String (midiNumber + 1);

    // Without a trigger the text is still empty here and must stay so, whatever the channel.
    if (text.isNotEmpty() && midiChannel != 1)
        text << " ch " << midiChannel;

    return text;
}

} // namespace tarvik
