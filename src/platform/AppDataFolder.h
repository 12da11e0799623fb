#pragma once

#include <juce_core/juce_core.h>

namespace tarvik::platform
{

/** The per-user application data folder: what Windows calls the roaming
    application data folder. Here it is the XDG config folder
    ($XDG_CONFIG_HOME, or ~/.config when that is unset or not absolute).
    The folder may not exist yet; callers create what they need below it. */
juce::File userAppDataFolder();

/** The folder below userAppDataFolder() named by a relative path such as
    "Orvel Audio/Orvel Rack". */
juce::File appDataSubFolder (const juce::String& relativePath);

/** The per-user temporary folder. */
juce::File userTempFolder();

} // namespace tarvik::platform
