#include "platform/ChainPresetsFolder.h"

#include "platform/AppDataFolder.h"

namespace tarvik::platform
{

namespace
{
constexpr const char* presetsPath = "Orvel Kestra Pro/Chain Presets";
} // namespace

juce::File sharedChainPresetsFolder()
{
    const auto appData = userAppDataFolder();

    // Without a home folder the data folder comes out relative (or as the
    // bare root); presets must never land wherever the program was started.
    if (juce::File::isAbsolutePath (appData.getFullPathName()) && appData != juce::File ("/.config"))
        return appData.getChildFile (presetsPath);

    return userTempFolder().getChildFile (presetsPath);
}

} // namespace tarvik::platform
