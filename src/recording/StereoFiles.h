#pragma once

#include "recording/MarkersFile.h"

#include <atomic>

namespace orvel
{

/** Joins a left and a right mono part into one interleaved stereo WAV file:
    written to outputPath + ".part", checked (2 channels, exactly the longer
    part's frames), renamed to outputPath, then given the markers. The parts
    are only read; on any failure the temporary file is deleted and error is
    a short phrase ("stopped" when cancel was set). progress (optional) goes
    from 0 to 1. Call from the recorder's job thread. */
bool interleaveStereoFile (const juce::File& leftPath, const juce::File& rightPath, const juce::File& outputPath,
                           const juce::String& description, const std::vector<RecorderMarker>& markers,
                           juce::String& error, const std::atomic<bool>* cancel, std::atomic<double>* progress = nullptr);

/** Makes every stereo file of a cut-short take from the tracks file in
    takeFolder: rows marked "stereo" from their halves in ".parts", and pairs
    of older rows marked "L" and "R" from files in the take folder (the tracks
    file is then rewritten). The halves of a pair are deleted only once its
    stereo file checked out. error is left empty when every pair worked,
    else a sentence for the user with one line per problem. Only plain
    ".wav" file names of the take folder are read, written or deleted. Call
    from the recorder's job thread. */
void makeStereoFiles (const juce::File& takeFolder, const std::vector<RecorderMarker>& markers, juce::String& error,
                      const std::atomic<bool>* cancel, std::atomic<double>* progress);

/** "03 Keys L" gives "Keys L": a leading run of digits and the one space
    after it are dropped; any other text comes back whole. */
juce::String stripTrackNumber (const juce::String& text);

/** The text without suffix when it ends with it, else the text. */
juce::String stripSuffix (const juce::String& text, const juce::String& suffix);

/** True for a plain file name of a take folder: no folder separator, not
    "." or "..", ending in ".wav" (any case). */
bool isPlainWavFileName (const juce::String& name);

} // namespace orvel
