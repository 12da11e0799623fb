#pragma once

#include "engine/userkeys/UserKey.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tarvik::volunteer
{

/*  What a locked volunteer may do: the one list that every road into the
    window (the keyboard, MIDI, the user keys by kind, the phone's actions
    and the volunteer view's clicks) asks before it acts while volunteer mode
    is locked. A road names its request as one of these or as nothing;
    nothing is the engineer's alone and is refused while locked, so whatever
    a road cannot name here is refused. Plain functions without state. */
enum class Allowed
{
    go,          // GO: the view's button, Space, Page Down, the MIDI trigger, a GO key
    back,        // Back: the view's button, Page Up, the MIDI trigger, a Back key
    desk,        // the desk's switch between desk only and back through the computer
    mute,        // a channel's mute: the tiles, the phone, a user key of the mute kind
    sceneRecall, // a user key that recalls its scene
    unlock       // the engineer's unlock dialog
};

/** A user key of this kind pressed while locked; nothing for every kind but
    mute, GO, Back and scene recall. */
std::optional<Allowed> forUserKey (UserKey::Kind kind) noexcept;

/** A phone action by its name: "go", "back", "mute" and "desk"; nothing for
    the engineer's actions and for any other name. */
std::optional<Allowed> forRemoteAction (const juce::String& action);

/** The commands of the window's keyboard map (besides F1..F8, which are the
    user keys' and go by their kind). */
enum class KeyCommand
{
    none,       // not a key of the map: left to whoever else wants it
    userKey,    // F1..F8 without modifiers
    select,     // Left / Right (Shift extends)
    selectAll,  // Ctrl+A
    closeRoad,  // Ctrl+W: the close button's road
    go,         // Space without modifiers, Page Down
    back        // Page Up
};

/** Which command of the map a key press is. */
KeyCommand keyCommandFor (const juce::KeyPress& key) noexcept;

/** A key command while locked: GO, Back and the close road (which while
    locked leads only to the unlock) are a volunteer's; the selection keys
    are not; a user key goes by its kind (forUserKey). */
std::optional<Allowed> forKeyCommand (KeyCommand command) noexcept;

/** The notice a refused key, click or user key shows (banner headline and detail). */
inline constexpr const char* refusedHeadline = "Volunteer mode is on";
inline constexpr const char* refusedDetail = "Unlock it with the engineer PIN to use this key.";

/** The answer a phone gets for an engineer's action while locked. */
inline constexpr const char* refusedRemoteMessage =
    "Volunteer mode is on: faders and plugins are locked. Unlock it on the computer.";

} // namespace tarvik::volunteer
