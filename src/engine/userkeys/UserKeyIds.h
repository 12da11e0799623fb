/*
 * Holds the names that writeTo and readFrom share, so that both sides of the session format use
 * one spelling. The section contains Key elements, and each of these contains a Delay element per
 * tempo target. The names are part of saved sessions: after a rename, readKey no longer finds the
 * old property and falls back to its default.
 */
#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Element and attribute names of the session's UserKeys section, made once
    when the program starts. */
namespace tarvik::userkeyids
{
// Used when writing; readFrom does not check element types.
inline const juce::Identifier UserKeys { "UserKeys" };
inline const juce::Identifier Key { "Key" };
inline const juce::Identifier Delay { "Delay" };

// Properties of a Key element; index says which key it belongs to.
inline const juce::Identifier index { "index" };
inline const juce::Identifier name { "name" };
inline const juce::Identifier kind { "kind" };
inline const juce::Identifier channels { "channels" };
inline const juce::Identifier target { "target" };
inline const juce::Identifier pluginUid { "pluginUid" };
inline const juce::Identifier fixedBpm { "fixedBpm" };
inline const juce::Identifier colour { "colour" };
inline const juce::Identifier fKey { "fKey" };
inline const juce::Identifier outDevice { "outDevice" };
inline const juce::Identifier outType { "outType" };
inline const juce::Identifier outChannel { "outChannel" };
inline const juce::Identifier outNumber { "outNumber" };
inline const juce::Identifier outValue { "outValue" };
inline const juce::Identifier ignoreRepeatMs { "ignoreRepeatMs" };
inline const juce::Identifier minVelocity { "minVelocity" };
inline const juce::Identifier selfSwitching { "selfSwitching" };
inline const juce::Identifier hold { "hold" };
inline const juce::Identifier plugins { "plugins" };
inline const juce::Identifier off { "off" };
inline const juce::Identifier bpm { "bpm" };
inline const juce::Identifier midi { "midi" };
inline const juce::Identifier midiChannel { "midiChannel" };
inline const juce::Identifier midiNumber { "midiNumber" };

// Properties of a Delay element, one for each field of TempoTarget.
inline const juce::Identifier uid { "uid" };
inline const juce::Identifier param { "param" };
inline const juce::Identifier paramName { "paramName" };
inline const juce::Identifier ms { "ms" };
inline const juce::Identifier note { "note" };
} // namespace tarvik::userkeyids
