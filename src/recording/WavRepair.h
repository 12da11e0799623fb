#pragma once

#include "recording/MarkersFile.h"
#include "recording/WavReader.h"

namespace orvel
{

/** What fixWavHeader did. A plain value. */
struct WavFixResult
{
    bool ok = false;
    bool changed = false;
    std::uint64_t oldDataBytes = 0; ///< the size the header declared
    std::uint64_t newDataBytes = 0;
    double seconds = 0;             ///< the new length in seconds
    juce::String message;           ///< "repaired", "already correct" or why not
};

/** Sets the sizes of a file cut short from its length. A finished file whose
    audio is followed only by known chunks is left alone ("already correct").
    Only files that parse (and, past 4 GiB, have the 28-byte reserve) are
    touched. Call from a job thread. */
WavFixResult fixWavHeader (const juce::File& path);

/** Gives a finished file its markers: cuts off what follows the audio and
    appends a cue chunk and a LIST/adtl chunk of labl labels (none with no
    markers). Refuses cut-short files and foreign data after the audio with a
    short phrase in error. Call from a job thread. */
bool repairWavFile (const juce::File& path, const std::vector<RecorderMarker>& markers, juce::String& error);

} // namespace orvel
