#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tarvik
{

/** The options of the user settings file: "Orvel Rack.settings" in the folder
    "Orvel Audio/Orvel Rack" of the per-user application data folder, XML,
    saved 3000 ms after a change. */
juce::PropertiesFile::Options makeSettingsOptions();

/** The settings options of the older product, "Tarvik.settings" in
    "Verrin Audio/Tarvik"; everything else as in the given options. */
juce::PropertiesFile::Options makeLegacySettingsOptions (const juce::PropertiesFile::Options& options);

/** Brings the older product's settings and sessions over once: when the new
    settings file is missing and the old one exists, copies it, and copies each
    "*.tarvik" session beside it as "<name>.orvelrack" unless a file of that
    name is there already (one is never replaced). Does nothing otherwise.
    Returns false, with a sentence in error, when a copy failed. */
bool migrateLegacySettings (const juce::PropertiesFile::Options& options, juce::String& error);

} // namespace tarvik
