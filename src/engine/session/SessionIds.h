/*
 * Gives the writer and the reader of a session one shared set of juce::Identifier objects, so that
 * a value stored under a name is looked up under that same name. The string is what lands in the
 * file, and a value whose name is not found is read as its default or left as it was, so changing
 * a string loses that value from sessions already saved. Some names serve several elements, and
 * what the value means then depends on the element carrying it.
 */
#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Element and attribute names of the session tree and file, made once when
    the program starts. The Scenes and UserKeys sections name their own
    contents (SceneIds.h, UserKeyIds.h). */
namespace tarvik::sessionids
{
inline const juce::Identifier TarvikSession { "TarvikSession" };
inline const juce::Identifier version { "version" };
inline const juce::Identifier masterDb { "masterDb" };
inline const juce::Identifier channelCount { "channelCount" };
inline const juce::Identifier focusOn { "focusOn" };
inline const juce::Identifier focusLeadDb { "focusLeadDb" };
inline const juce::Identifier focusVoicesDb { "focusVoicesDb" };

inline const juce::Identifier Channel { "Channel" };
inline const juce::Identifier Bus { "Bus" };
inline const juce::Identifier Main { "Main" };
inline const juce::Identifier Scenes { "Scenes" };
inline const juce::Identifier UserKeys { "UserKeys" };
// The plug-in's description is its first child element; restoreInserts passes over an Insert that
// has no child.
inline const juce::Identifier Insert { "Insert" };

inline const juce::Identifier index { "index" };
inline const juce::Identifier name { "name" };
inline const juce::Identifier colour { "colour" };
inline const juce::Identifier trimDb { "trimDb" };
inline const juce::Identifier faderDb { "faderDb" };
inline const juce::Identifier pan { "pan" };
inline const juce::Identifier mute { "mute" };
inline const juce::Identifier solo { "solo" };
inline const juce::Identifier toMain { "toMain" };
inline const juce::Identifier directOut { "directOut" };
inline const juce::Identifier directOutPre { "directOutPre" };
inline const juce::Identifier outWidth { "outWidth" };
inline const juce::Identifier deskChannel { "deskChannel" };
// On a Channel an integer from -1 to numBuses - 1, on a Bus a flag, which the main bus writes but
// does not read back.
inline const juce::Identifier group { "group" };
inline const juce::Identifier focus { "focus" };
inline const juce::Identifier sends { "sends" };
inline const juce::Identifier fxOff { "fxOff" };
inline const juce::Identifier stereo { "stereo" };
inline const juce::Identifier recallSafe { "recallSafe" };
inline const juce::Identifier armed { "armed" };
inline const juce::Identifier input { "input" };
inline const juce::Identifier noInput { "noInput" };
inline const juce::Identifier preFader { "preFader" };
inline const juce::Identifier outLeft { "outLeft" };
inline const juce::Identifier outRight { "outRight" };

inline const juce::Identifier bypassed { "bypassed" };
inline const juce::Identifier uid { "uid" };
inline const juce::Identifier keys { "keys" };
inline const juce::Identifier state { "state" };
} // namespace tarvik::sessionids
