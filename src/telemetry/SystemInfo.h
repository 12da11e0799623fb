#pragma once

#include <juce_core/juce_core.h>

namespace orvel::telemetry
{

/** What a usage or crash record says about this computer; made afresh for
    each record. Any thread. */
struct SystemInfo
{
    juce::String os;         // "Linux"
    juce::String osVersion;  // the kernel's version, "6.1.0"; may be empty
    juce::String cpu;        // "x64"
    juce::String country;    // two upper-case letters from the locale; empty unless valid

    static SystemInfo current();

    /** The country as it goes into a record: upper-cased, "US" when the locale
        gives none, empty unless exactly two letters A to Z. */
    static juce::String countryFromLocale (const juce::String& localeCountry);
};

} // namespace orvel::telemetry
