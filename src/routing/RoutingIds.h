#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tarvik
{

/** Element and property names of the routing tree (type "Routing") and of
    the per-device store (type "DeviceRouting"), made once at start-up. */
namespace routingids
{
inline const juce::Identifier Routing ("Routing");
inline const juce::Identifier channelCount ("channelCount");
inline const juce::Identifier Channel ("Channel");
inline const juce::Identifier Bus ("Bus");
inline const juce::Identifier index ("index");
inline const juce::Identifier input ("input");
inline const juce::Identifier noInput ("noInput");
inline const juce::Identifier toMain ("toMain");
inline const juce::Identifier directOut ("directOut");
inline const juce::Identifier directOutPre ("directOutPre");
inline const juce::Identifier outLeft ("outLeft");
inline const juce::Identifier outRight ("outRight");

inline const juce::Identifier DeviceRouting ("DeviceRouting");
inline const juce::Identifier Device ("Device");
inline const juce::Identifier device ("device");
} // namespace routingids

} // namespace tarvik
