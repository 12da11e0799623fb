// The repair of takes that a crash, a power cut or a kill cut short, at the
// next start: the running take's headers are set from the files' lengths,
// every take not yet finished is finished again, and recording goes on in a
// new take.
#include "mainwindow/RecordingCommands.h"

#include "engine/AudioEngine.h"
#include "platform/SettingsValues.h"
#include "recording/SessionRecorder.h"
#include "recording/WavReader.h"
#include "recording/WavRepair.h"

namespace tarvik
{

namespace
{
constexpr const char* ourOriginator = "Orvel Rack";

bool holdsTake (const juce::File& folder)
{
    return folder.getChildFile (RecordingCommands::tracksFileName).existsAsFile();
}

juce::String quoted (const juce::String& text) { return "\"" + text + "\""; }
} // namespace

juce::String repairCutShortRecording (const juce::String& folderPath)
{
    if (! juce::File::isAbsolutePath (folderPath))
        return {};

    const juce::File folder (folderPath);

    // Only a take of this program is touched: headers are rewritten from
    // file lengths, which must never happen to someone else's files.
    if (! folder.isDirectory() || ! holdsTake (folder))
        return {};

    int files = 0, good = 0;
    double longest = 0;
    juce::StringArray leftAlone;

    for (const auto& place : { folder, folder.getChildFile (".parts") })
    {
        if (! place.isDirectory())
            continue;

        for (const auto& entry : juce::RangedDirectoryIterator (place, false, "*", juce::File::findFiles))
        {
            const auto file = entry.getFile();

            if (file.getFileExtension() != ".wav" || file.isSymbolicLink())
                continue;

            const auto info = orvel::parseWavFile (file);

            if (! info.ok || info.originator != ourOriginator)
            {
                leftAlone.add (file.getFileName());
                continue;
            }

            ++files;
            const auto result = orvel::fixWavHeader (file);

            if (result.ok)
            {
                ++good;
                longest = juce::jmax (longest, result.seconds);
            }
        }
    }

    if (files == 0 && leftAlone.isEmpty())
        return {};

    const auto whole = (std::int64_t) longest;
    juce::String text = "The recording in " + quoted (folder.getFileName()) + " was cut short and has been repaired: "
                        + juce::String (good) + " of " + juce::String (files) + " files, " + juce::String (whole / 60)
                        + " min " + juce::String ((int) (whole % 60)).paddedLeft ('0', 2) + " s.";

    if (leftAlone.size() > 0)
        text << " Left as " << (leftAlone.size() == 1 ? "it was" : "they were")
             << " (not written by Orvel Rack, or unreadable): " << leftAlone.joinIntoString (", ") << ".";

    return text;
}

void RecordingCommands::recoverRecordingAtStartup()
{
    const auto active = settings.getValue ("recording.active");
    juce::StringArray pending;
    pending.addLines (settings.getValue ("recording.pending"));
    pending.removeEmptyStrings (true);

    juce::StringArray notTakes;

    // Stopped takes whose finishing was cut short: a program that died while
    // one still drained left headers that declare less than the files hold,
    // so they are repaired (headers only) before they are finished again.
    for (const auto& folder : pending)
    {
        if (folder == active || ! juce::File::isAbsolutePath (folder) || ! juce::File (folder).isDirectory())
            continue;

        if (! holdsTake (juce::File (folder)))
        {
            notTakes.add (juce::File (folder).getFileName());
            continue;
        }

        repairCutShortRecording (folder);
        recorder().recoverRecordingJob (folder.toStdString());
    }

    const auto leftAloneText = notTakes.isEmpty()
                                   ? juce::String()
                                   : " " + notTakes.joinIntoString (", ") + (notTakes.size() == 1 ? " holds" : " hold")
                                         + " no \"" + tracksFileName + "\", so nothing in it was changed.";

    if (active.isEmpty())
    {
        if (leftAloneText.isNotEmpty())
            notice (RouteBanner::problem, "A recording was left as it is", leftAloneText.trim(), 0);
        return;
    }

    const juce::File folder (juce::File::isAbsolutePath (active) ? juce::File (active) : juce::File());

    if (folder == juce::File() || ! folder.isDirectory())
    {
        // On a drive that is gone: nothing to repair and nowhere to go on.
        settings.removeValue ("recording.active");
        saveSettingsNow();
        return;
    }

    const auto multitrack = platform::readSettingBool (settings, "recording.multitrack", true);
    juce::WeakReference<RecordingCommands> weak (this);
    std::vector<RouteBanner::Action> actions { { "Show the files", [weak, folder] {
                                                    if (weak != nullptr)
                                                        weak->reveal (folder);
                                                } } };

    if (holdsTake (folder))
    {
        const auto message = repairCutShortRecording (active);
        recorder().recoverRecordingJob (active.toStdString());
        // Listed as pending before "recording.active" goes: a crash during
        // the recovery repeats it at the next start.
        addPendingRecording (active);
        settings.removeValue ("recording.active");
        saveSettingsNow();
        // The repair's notice stays until closed: a later "ready" for the
        // same take would push it away, so only a problem replaces it.
        lastTakeFolder = active;
        readyOwed = false;
        notice (RouteBanner::problem, "The last recording was cut short and has been repaired",
                (message + " Recording again in a new take." + leftAloneText).trim(), 0, std::move (actions));
    }
    else
    {
        settings.removeValue ("recording.active");
        saveSettingsNow();
        notice (RouteBanner::problem, "The last recording was cut short",
                quoted (folder.getFileName()) + " holds no \"" + tracksFileName
                    + "\", so nothing in it was changed. Recording again in a new take." + leftAloneText,
                0, std::move (actions));
    }

    later (restartDelayMs, [this, multitrack] {
        if (! recorder().getDiskWriter().isActive() && windowTake.isEmpty())
            startRecording (multitrack);
    });
}

} // namespace tarvik
