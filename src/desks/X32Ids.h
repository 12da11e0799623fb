#pragma once

#include <juce_core/juce_core.h>

// The element and property names of the saved X32/M32 routing tree, defined once.
namespace tarvik::remote::x32ids
{
#define TARVIK_X32_ID(name) inline const juce::Identifier name { #name };
TARVIK_X32_ID (X32Routing)
TARVIK_X32_ID (Ch)
TARVIK_X32_ID (routswitch)
TARVIK_X32_ID (cardChannels)
TARVIK_X32_ID (n)
TARVIK_X32_ID (name)
TARVIK_X32_ID (source)
#undef TARVIK_X32_ID

inline const juce::Identifier rec[4] { "rec0", "rec1", "rec2", "rec3" };
inline const juce::Identifier play[4] { "play0", "play1", "play2", "play3" };
inline const juce::Identifier card[4] { "card0", "card1", "card2", "card3" };
inline const juce::Identifier link[16] { "link0", "link1", "link2", "link3", "link4", "link5", "link6", "link7",
                                         "link8", "link9", "link10", "link11", "link12", "link13", "link14", "link15" };
} // namespace tarvik::remote::x32ids
