#pragma once

#include <juce_core/juce_core.h>

namespace tarvik
{

/** What an audio interface is, as far as its device name tells. */
enum class InterfaceKind
{
    generic = 0, // not recognised
    desk = 1,    // a named mixing desk's own USB or card link
    network = 2, // Dante or SoundGrid
    madi = 3
};

/** The interface behind an audio device name. A plain value. */
struct InterfaceInfo
{
    InterfaceKind kind = InterfaceKind::generic;
    juce::String brand; // empty for generic, MADI and Dante
    juce::String model; // the device name itself for generic and MADI interfaces

    /** brand + " " + model when both are set; the brand when only it is;
        the model otherwise. */
    juce::String displayName() const;
};

/** Identifies the interface from the name its audio driver reports, by a
    fixed, ordered table of keyword rules; the same name gives the same
    answer under every locale. Pure; message thread. */
InterfaceInfo identifyInterface (const juce::String& deviceName);

/** The words of an already lower-cased name: each run of letters and
    digits in order, then each neighbouring pair (letters, then digits only)
    joined without a gap ("sq-6" gives sq, 6, sq6). */
juce::StringArray splitInterfaceWords (const juce::String& lowerName);

/** Some word starts with prefix and its next character is a digit, or the
    word is exactly prefix and the word after it begins with a digit. */
bool hasModelWord (const juce::StringArray& words, const juce::String& prefix);

} // namespace tarvik
