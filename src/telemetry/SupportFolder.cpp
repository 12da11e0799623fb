#include "telemetry/SupportFolder.h"

#include "platform/AppDataFolder.h"
#include "platform/PrivateFiles.h"

#include <ctime>

namespace orvel::telemetry
{

juce::File supportFolder()
{
    const auto overridden = juce::SystemStats::getEnvironmentVariable ("ORVEL_AUDIO_SUPPORT_DIR", {});

    if (overridden.isNotEmpty())
        return juce::File::getCurrentWorkingDirectory().getChildFile (overridden);

    return tarvik::platform::appDataSubFolder ("Orvel Audio");
}

juce::File consentFile()                                 { return supportFolder().getChildFile ("privacy.json"); }
juce::File usageFolder()                                 { return supportFolder().getChildFile ("telemetry"); }
juce::File sessionRecordFile (const juce::String& product) { return usageFolder().getChildFile ("session-" + product + ".json"); }
juce::File queueFile (const juce::String& product)       { return usageFolder().getChildFile ("queue-" + product + ".jsonl"); }
juce::File sentStampFile (const juce::String& product)   { return usageFolder().getChildFile ("sent-" + product + ".txt"); }
juce::File crashFolder()                                 { return usageFolder().getChildFile ("crashes"); }
juce::File approvedFolder()                              { return crashFolder().getChildFile ("approved"); }

std::mutex& telemetryFileLock()
{
    static std::mutex lock;
    return lock;
}

juce::String isoTimeUtc (juce::int64 secondsSince1970)
{
    const auto t = static_cast<std::time_t> (secondsSince1970);
    std::tm parts {};

    if (gmtime_r (&t, &parts) == nullptr)
        return {};

    char text[32] = {};
    std::strftime (text, sizeof (text), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

juce::int64 unixTimeNow()
{
    return static_cast<juce::int64> (std::time (nullptr));
}

bool createPrivateFolder (const juce::File& folder)
{
    const auto support = supportFolder();

    if (folder != support && ! folder.isAChildOf (support))
        return folder.isDirectory() || folder.createDirectory().wasOk();

    if (folder != support && ! createPrivateFolder (folder.getParentDirectory()))
        return false;

    if (folder == support && ! support.getParentDirectory().isDirectory()
         && ! support.getParentDirectory().createDirectory().wasOk())
        return false;

    return tarvik::platform::createPrivateFolderLevel (folder);
}

void makeSupportFilesPrivate()
{
    for (const auto& folder : { supportFolder(), usageFolder(), crashFolder(), approvedFolder() })
    {
        if (folder.isSymbolicLink() || ! folder.isDirectory())
            continue;

        tarvik::platform::makePrivate (folder);

        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
            tarvik::platform::makePrivate (file);
    }
}

bool replaceFileWithText (const juce::File& target, const juce::String& text)
{
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temp.getFile());

        // Private before the first byte: the move keeps this mode.
        if (! out.openedOk() || ! tarvik::platform::makePrivate (temp.getFile()))
            return false;

        const auto utf8 = text.toRawUTF8();
        const auto bytes = text.getNumBytesAsUTF8();

        if (bytes > 0 && ! out.write (utf8, bytes))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temp.overwriteTargetFileWithTemporary();
}

void deleteFilesMatching (const juce::File& folder, const juce::String& pattern)
{
    if (! folder.isDirectory())
        return;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, pattern))
        file.deleteFile();
}

} // namespace orvel::telemetry
