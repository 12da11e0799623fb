#include "platform/AppDataFolder.h"

namespace tarvik::platform
{

juce::File userAppDataFolder()
{
    auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});

    // The XDG rules say a relative value is to be ignored.
    if (xdg.isNotEmpty() && juce::File::isAbsolutePath (xdg))
        return juce::File (xdg);

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");
}

juce::File appDataSubFolder (const juce::String& relativePath)
{
    return userAppDataFolder().getChildFile (relativePath);
}

juce::File userTempFolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory);
}

} // namespace tarvik::platform
