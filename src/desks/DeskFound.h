#pragma once

#include <juce_core/juce_core.h>

namespace tarvik::remote
{

/** One desk that answered discovery. Every text is cleaned with
    cleanDeskText: it came from the network. Empty where the desk said nothing. */
struct DeskFound
{
    juce::String ip;        // the address the answer came from: the one to connect to
    juce::String name;      // the name set on the desk
    juce::String model;     // the model text the desk reports
    juce::String id;        // WING: the serial; X32/M32: model + "-" + name
    juce::String firmware;
    juce::String claimedIp; // the address the answer named, when it differs from ip; shown, never used
};

/** A text a desk sent (a name, model, serial, firmware), made safe to show and
    store: control characters removed, white space trimmed, at most maxLength
    characters. */
juce::String cleanDeskText (const juce::String& text, int maxLength = 64);

} // namespace tarvik::remote
