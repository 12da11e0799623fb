#pragma once

#include <juce_core/juce_core.h>

namespace tarvik::platform
{

/** The folder of chain presets that the maker's products share:
    "Orvel Kestra Pro/Chain Presets" below the roaming application data
    folder (userAppDataFolder). When the system gives no absolute place for
    that folder (no home folder at all), the same path below the per-user
    temporary folder stands in. The folder is not created. Any thread. */
juce::File sharedChainPresetsFolder();

} // namespace tarvik::platform
