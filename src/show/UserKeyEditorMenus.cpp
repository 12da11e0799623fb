// The user key editor's target and MIDI-out menus, and the kinds' help texts.
#include "show/UserKeyEditor.h"

#include "engine/AudioEngine.h"
#include "engine/scenes/SceneManager.h"
#include "show/UserKeyList.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace tarvik
{

using Kind = UserKey::Kind;

namespace
{
// Apart from the plug-in entries and the placeholders, target items have the id busItemBase plus
// the key's target: bus 2 is 1002. Target -1 gives 999, the same as mainItem. The offset is needed
// because ComboBox reserves id 0 for "nothing selected", while 0 is a valid target.
constexpr int mainItem = 999, busItemBase = 1000, noPluginsItem = 999999, noOutputsItem = 99;
} // namespace

// The switch has no default, so a compiler that checks enum switches can point out a kind without
// a text. The return after it answers values outside the enum.
juce::String userKeyKindHelp (Kind kind)
{
    switch (kind)
    {
        case Kind::plugins:     return "Switches the plug-ins you tick (on any channels, mixes or Main) off, then on. It never reloads them, so a tuner keeps its key.";
        case Kind::tap:         return "Tap with the song (at least twice); the delays you tick follow, each with its own note value.";
        case Kind::channelFx:   return "Every plug-in on the channels you tick, off and on in one go (the strip's FX button, for several channels at once).";
        case Kind::masterFx:    return "The effects on Main L/R, or on one mix, off and on.";
        case Kind::setTempo:    return "Puts the delays you tick on a fixed tempo, for a song you know.";
        case Kind::mute:        return "Mutes the channels you tick together, a mute group. Lit = muted.";
        case Kind::solo:        return "Solos one channel (as its S button). Lit = soloed.";
        case Kind::arm:         return "Arms the channels you tick for recording, or disarms them. Lit = armed.";
        case Kind::recallSafe:  return "While it is lit, scenes leave the channels you tick alone.";
        case Kind::mainOnOff:   return "Turns Main L/R off and on. Lit = off.";
        case Kind::openPlugin:  return "Opens one plug-in's window. Handy for a tuner or a feedback finder.";
        case Kind::sceneGo:     return "The next scene, the same as GO.";
        case Kind::sceneBack:   return "Goes back one scene.";
        case Kind::sceneRecall: return "Jumps straight to one scene.";
        case Kind::sceneUpdate: return "Saves what you have now into the current scene (it asks first).";
        case Kind::mixOnFaders: return "The faders become the sends to that mix (as \"Mixing for\"). Press again for Main.";
        case Kind::record:      return "Starts recording (as REC), or asks to stop. Lit = recording.";
        case Kind::marker:      return "Drops a marker in the recording.";
        case Kind::openWindow:  return "Opens a window: Audio I/O setup, Routing, the plug-in list or Audio settings.";
        case Kind::select:      return "Moves the selection along the strips.";
        case Kind::midiOut:     return "Sends a note, controller or program change out, e.g. to fire a scene on the desk or start a track.";
    }

    return {};
}

// Clearing, selecting and setting text all pass dontSendNotification, so filling the controls is
// not taken for a choice by the user. For masterFx, openWindow and select a target that does not
// fit is corrected in the key itself. The other kinds leave the key alone, and the box stays
// without a selection when the key names nothing in it.
void UserKeyEditor::rebuildMenus()
{
    auto& box = controls.target;
    auto& k = key();
    box.clear (juce::dontSendNotification);

    const auto select = [&box] (int id) { box.setSelectedId (id, juce::dontSendNotification); };
    const auto has = [&box] (int id) { return box.indexOfItemId (id) >= 0; };

    switch (k.kind)
    {
        case Kind::masterFx:
        {
            box.addItem ("Main L/R", mainItem);

            // A bus with an empty name gets no item, so a key aimed at it falls back to Main below
            // as well.
            for (auto bus : engine.mixer().getActiveBuses())
                if (const auto name = engine.mixer().getTargetName (engine::busTargetBase + bus); name.isNotEmpty())
                    box.addItem (name, busItemBase + bus);

            // A bus that went away leaves the key on Main.
            if (k.target < 0 || ! has (busItemBase + k.target))
                k.target = -1;

            select (k.target < 0 ? mainItem : busItemBase + k.target);
            break;
        }

        case Kind::openPlugin:
        {
            list->reload (false);
            int id = 1;

            for (const auto& entry : list->getEntries())
            {
                // The id is only the position, counted from 1, and shifts as entries come and go.
                // The uid closing the text, after 20 spaces, tells apart entries with the same
                // group and name, and the selection goes by uid too.
                box.addItem (entry.group + "  " + juce::String (juce::CharPointer_UTF8 ("\xc2\xb7")) + "  " + entry.name
                                 + juce::String::repeatedString (" ", 20) + "#" + entry.uid,
                             id);

                if (entry.uid == k.pluginUid)
                    select (id);

                ++id;
            }

            if (id == 1)
            {
                box.addItem ("No plug-ins yet", noPluginsItem);
                select (noPluginsItem);
            }

            break;
        }

        case Kind::sceneRecall:
        {
            // Scene i is labelled i + 1 but has the id 1000 + i: the fifth scene reads "5" and is
            // item 1004. The placeholder's id 1 lies below that range.
            auto& scenes = *engine.sceneManager;

            for (int i = 0; i < scenes.getNumScenes(); ++i)
                box.addItem (juce::String (i + 1) + "  " + scenes.getScene (i)->name, busItemBase + i);

            if (scenes.getNumScenes() == 0)
            {
                box.addItem ("No scenes yet", 1);
                select (1);
            }
            else if (has (busItemBase + k.target))
                select (busItemBase + k.target);

            break;
        }

        case Kind::mixOnFaders:
        {
            const auto buses = engine.mixer().getActiveBuses();

            // Ids follow the bus number, not the position: active buses 0 and 3 give 1000 and
            // 1003, so a key on bus 3 still finds its item when other buses come or go.
            for (auto bus : buses)
                box.addItem (engine.mixer().getTargetName (engine::busTargetBase + bus), busItemBase + bus);

            if (buses.isEmpty())
            {
                box.addItem ("No mixes yet (+ Add bus)", 1);
                select (1);
            }
            else if (has (busItemBase + k.target))
                select (busItemBase + k.target);

            break;
        }

        case Kind::openWindow:
        {
            // addItemList numbers the texts upward from the given id, so their order defines
            // targets 0 to 3; reordering them would change what existing keys show.
            box.addItemList ({ "Audio I/O setup", "Routing", "Plug-in list", "Audio settings" }, busItemBase);

            if (k.target < 0 || k.target > 3)
                k.target = 0;

            select (busItemBase + k.target);
            break;
        }

        case Kind::select:
        {
            // The target is the step itself, so the ids are 1000 + 1 and 1000 - 1. Any other value
            // in the key becomes 1 below.
            box.addItem ("Next channel", 1001);
            box.addItem ("Previous channel", 999);

            if (k.target != 1 && k.target != -1)
                k.target = 1;

            select (busItemBase + k.target);
            break;
        }

        default:
            break;
    }

    // Filled for every kind, not just midiOut. Ids are mere positions in this scan, so the key's
    // output is matched by name. If two outputs share it, the later one ends up selected; if none
    // has it, the key keeps the name and no real output is selected.
    auto& device = controls.device;
    device.clear (juce::dontSendNotification);
    int id = 1;

    for (const auto& output : juce::MidiOutput::getAvailableDevices())
    {
        device.addItem (output.name, id);

        if (output.name == k.outDevice)
            device.setSelectedId (id, juce::dontSendNotification);

        ++id;
    }

    if (id == 1)
    {
        device.addItem ("No MIDI outputs connected", noOutputsItem);
        device.setSelectedId (noOutputsItem, juce::dontSendNotification);
    }

    // The clamp affects the display only: an outType of 5 selects the third message while the
    // record keeps 5.
    controls.message.setSelectedItemIndex (juce::jlimit (0, 2, k.outType), juce::dontSendNotification);
    controls.outChannel.setText (juce::String (k.outChannel), juce::dontSendNotification);
    controls.outNumber.setText (juce::String (k.outNumber), juce::dontSendNotification);
    controls.outValue.setText (juce::String (k.outValue), juce::dontSendNotification);
}

} // namespace tarvik
