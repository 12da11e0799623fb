#include "recording/SessionRecorder.h"

namespace tarvik
{

SessionRecorder::~SessionRecorder()
{
    stop();
}

bool SessionRecorder::start (const std::string& takeFolder, double sampleRate, const std::string&,
                             const std::vector<RecordTrackSpec>& tracks, std::string& error)
{
    if (isRecording())
    {
        error = "Already recording.";
        return false;
    }

    if (! (sampleRate > 0.0))
    {
        error = "No audio device is running.";
        return false;
    }

    if (tracks.empty())
    {
        error = "Nothing to record.";
        return false;
    }

    const auto path = juce::String::fromUTF8 (takeFolder.c_str());

    if (! juce::File::isAbsolutePath (path))
    {
        error = "Cannot create the recording folder: the path is not absolute.";
        return false;
    }

    const juce::File folder (path);
    const auto created = folder.createDirectory();

    if (created.failed())
    {
        error = "Cannot create the recording folder: " + created.getErrorMessage().toStdString();
        return false;
    }

    // Until the recorder names its files and pairs, every track is one mono
    // file in the take folder under its default name.
    RecorderSettings settings;
    settings.sampleRate = sampleRate;
    settings.originator = "Orvel Rack";
    settings.writePeaks = false;
    settings.folders = { folder };

    for (const auto& track : tracks)
    {
        settings.trackInputs.push_back (track.input);
        settings.trackNames.add (juce::String::fromUTF8 (track.name.c_str()));
    }

    juce::String writerError;

    if (! writer.start (settings, writerError))
    {
        error = writerError.toStdString();
        return false;
    }

    return true;
}

void SessionRecorder::stop()
{
    writer.requestStop();
    writer.waitStopped (8000);
}

void SessionRecorder::addMarker (const std::string&)
{
}

} // namespace tarvik
