#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tarvik::platform
{

/** Reads the values of the settings file the way the program stores them.
    Free functions; call on the thread that owns the settings file (the
    message thread). */

/** A boolean is stored as "1" or "0"; anything else (missing, "true", "2",
    damaged text) gives the default. The framework's own getBoolValue counts
    any non-zero number and reads "true" as false, which would turn a
    switch's default around. */
bool readSettingBool (const juce::PropertySet& settings, juce::StringRef key, bool defaultValue);

/** Stores a boolean as "1" or "0". */
void writeSettingBool (juce::PropertySet& settings, juce::StringRef key, bool value);

/** A list stored one entry per line ("\n", a "\r" before it is dropped);
    blank lines drop. */
juce::StringArray readSettingLines (const juce::PropertySet& settings, juce::StringRef key);

} // namespace tarvik::platform
