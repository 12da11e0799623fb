#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Element and attribute names of the session's Scenes section and of the
    stored mix of a scene, made once when the program starts. */
namespace tarvik::sceneids
{
inline const juce::Identifier Scenes { "Scenes" };
inline const juce::Identifier Scene { "Scene" };
inline const juce::Identifier current { "current" };
inline const juce::Identifier name { "name" };
inline const juce::Identifier fade { "fade" };
inline const juce::Identifier plugins { "plugins" };

inline const juce::Identifier Mix { "Mix" };
inline const juce::Identifier Main { "Main" };
inline const juce::Identifier Bus { "Bus" };
inline const juce::Identifier Ch { "Ch" };
inline const juce::Identifier Ins { "Ins" };
inline const juce::Identifier index { "index" };
inline const juce::Identifier fader { "fader" };
inline const juce::Identifier pan { "pan" };
inline const juce::Identifier mute { "mute" };
inline const juce::Identifier toMain { "toMain" };
inline const juce::Identifier sends { "sends" };
inline const juce::Identifier fxOff { "fxOff" };
inline const juce::Identifier id { "id" };
inline const juce::Identifier bypassed { "bypassed" };
inline const juce::Identifier state { "state" };
} // namespace tarvik::sceneids
