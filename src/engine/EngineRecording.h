#pragma once

#include "recording/SessionRecorder.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace tarvik
{

class AudioEngine;

/** The recorder and the engine's side of a take: which taps become tracks,
    under which names.

    Owned by AudioEngine (engine.recording()), whose audio thread hands the
    taps to the recorder. Message thread. */
class EngineRecording
{
public:
    explicit EngineRecording (AudioEngine& owner);

    /** Starts a take in takeFolder through the recorder. False with a
        sentence in error when no device runs ("No audio interface is
        running.", the recorder not asked) or when the recorder refuses. */
    bool startRecording (const juce::String& takeFolder, bool multitrack, const juce::String& takeName,
                         juce::String& error);

    /** The tracks of a take: Main L and R always; when multitrack, the inputs
        of every armed channel in use, each device input once (by the lowest
        channel that listens to it), the halves of a whole pair marked "L"
        and "R". */
    std::vector<RecordTrackSpec> makeRecordTracks (bool multitrack) const;

    SessionRecorder recorder;

private:
    AudioEngine& engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EngineRecording)
};

} // namespace tarvik
