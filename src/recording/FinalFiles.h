#pragma once

#include "recording/MarkersFile.h"

#include <atomic>

namespace orvel
{

/** One file of a finished take: the file to produce, the mono part (or left
    part) and the right part of a stereo file (empty for mono), the track's
    name for the bext Description, and the frames already in the final file
    (0: start it anew). Built by the session recorder; finishTarget keeps
    framesDone up to date. Shared with the job thread, which alone changes it
    while a job runs. */
struct SaveTarget
{
    juce::File finalFile, firstPart, secondPart;
    juce::String name;
    std::uint64_t framesDone = 0;

    bool isStereo() const { return secondPart != juce::File(); }
};

/** Brings the final file of a target up to date from its parts, going on
    from framesDone. While the take runs (final false) it copies what both
    parts already hold; after it (final true) the whole take, the shorter
    side filled with silence, and writes the markers into the file. A set
    cancel flag ends the copy early with a consistent, shorter file and no
    error. False with a short phrase in error; the parts are only read.
    Call from the recorder's job thread. */
bool finishTarget (SaveTarget& target, const std::vector<RecorderMarker>& markers, bool final, juce::String& error,
                   const std::atomic<bool>* cancel);

/** True when the target's final file reads back as a WAV file holding
    exactly the parts' whole length (the longer part's frames, stereo or
    mono as the target): the check to pass before its parts may be deleted. */
bool finalFileHoldsParts (const SaveTarget& target);

} // namespace orvel
