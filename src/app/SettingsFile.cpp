#include "app/SettingsFile.h"

#include "platform/AppDataFolder.h"

namespace tarvik
{
namespace
{
    // JUCE puts a Linux settings folder straight into the home folder; an
    // absolute folder name places it under the XDG config folder instead.
    juce::String settingsFolderName (const juce::String& relative)
    {
        return platform::appDataSubFolder (relative).getFullPathName();
    }
}

juce::PropertiesFile::Options makeSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Orvel Rack";
    options.filenameSuffix = ".settings";
    options.folderName = settingsFolderName ("Orvel Audio/Orvel Rack");
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::PropertiesFile::Options makeLegacySettingsOptions (const juce::PropertiesFile::Options& options)
{
    auto legacy = options;
    legacy.applicationName = "Tarvik";
    legacy.folderName = settingsFolderName ("Verrin Audio/Tarvik");
    return legacy;
}

bool migrateLegacySettings (const juce::PropertiesFile::Options& options, juce::String& error)
{
    const auto newFile = options.getDefaultFile();
    const auto oldFile = makeLegacySettingsOptions (options).getDefaultFile();

    if (newFile.existsAsFile() || ! oldFile.existsAsFile())
        return true;

    const auto newFolder = newFile.getParentDirectory();

    if (! newFolder.createDirectory())
    {
        error = "Couldn't create the settings folder " + newFolder.getFullPathName() + ".";
        return false;
    }

    if (! newFile.hasIdenticalContentTo (oldFile) && ! oldFile.copyFileTo (newFile))
    {
        error = "Couldn't copy the older settings file to " + newFile.getFullPathName() + ".";
        return false;
    }

    for (const auto& session : oldFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.tarvik"))
    {
        const auto target = newFolder.getChildFile (session.getFileNameWithoutExtension() + ".orvelrack");

        // A file of that name already here (an autosave of this program, a
        // session saved since) is newer than the older product's copy.
        if (target.exists())
            continue;

        if (! session.copyFileTo (target))
        {
            error = "Couldn't copy the older session " + session.getFileName() + ".";
            return false;
        }
    }

    return true;
}

} // namespace tarvik
