#include "engine/session/RunningMarker.h"

namespace tarvik
{

RunningMarker::RunningMarker (const juce::File& markerFile) : file (markerFile) {}

bool RunningMarker::markRunning()
{
    existedAtStart = file != juce::File() && file.existsAsFile();

    // A marker that cannot be written only means that a crash of this run
    // goes unnoticed at the next start; the run itself goes on.
    // A folder of that name is not ours to replace.
    file.getParentDirectory().createDirectory();

    if (! file.isDirectory())
        file.replaceWithText (juce::Time::getCurrentTime().toISO8601 (true));

    return existedAtStart;
}

bool RunningMarker::remove()
{
    // A folder of that name was never a marker and is left alone.
    if (file.existsAsFile())
        file.deleteFile();

    return ! file.existsAsFile();
}

} // namespace tarvik
