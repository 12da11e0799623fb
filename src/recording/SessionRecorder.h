#pragma once

#include "recording/DiskWriter.h"

namespace tarvik
{

/** The multitrack recorder of the engine: starts and ends takes and owns
    the disk writer that the engine's block processor feeds.

    Owned by AudioEngine as its member `recorder`, built after the engine's
    buffers and destroyed before them; destruction finishes a running take.
    Every call here runs on the message thread. */
class SessionRecorder
{
public:
    /** Device inputs of the tap table; entries 128 and 129 are Main L and R. */
    static constexpr int numInputs = 128;

    SessionRecorder() = default;
    ~SessionRecorder();

    /** Starts a take in takeFolder with one track per entry. Returns false
        with a whole sentence in error ("Already recording.", "No audio device
        is running.", "Nothing to record.", "Cannot create the recording
        folder: " and the reason, or the disk writer's refusal). */
    bool start (const std::string& takeFolder, double sampleRate, const std::string& takeName,
                const std::vector<RecordTrackSpec>& tracks, std::string& error);

    /** Ends a running take; nothing when none runs. */
    void stop();

    /** While a take runs, adds a marker at the take's position; else nothing. */
    void addMarker (const std::string& name);

    bool isRecording() const noexcept { return writer.isActive(); }

    /** The disk writer, whose active flag the audio thread reads. */
    DiskWriter& getDiskWriter() noexcept { return writer; }

private:
    DiskWriter writer;

    JUCE_DECLARE_NON_COPYABLE (SessionRecorder)
};

} // namespace tarvik
