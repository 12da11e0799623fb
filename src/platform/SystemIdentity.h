#pragma once

#include <juce_core/juce_core.h>

namespace tarvik::platform
{

/** What the usage reports say about this computer. Any thread. */

/** The operating system's version: the leading digits and points of the
    kernel release ("6.1.0" for "6.1.0-18-amd64"), empty when unknown. */
juce::String operatingSystemVersion();

/** The processor architecture: "x64", "arm64", "x86" or "other". */
juce::String processorArchitecture();

/** The user locale's country as two letters ("DE" for de_DE.UTF-8), from the
    locale's address data, else from the territory in LC_ALL, LC_ADDRESS or
    LANG; empty when the locale names none. Not yet checked or upper-cased. */
juce::String localeCountry();

} // namespace tarvik::platform
