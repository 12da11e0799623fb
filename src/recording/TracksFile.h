#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace orvel
{

/** One line of "Orvel Rack Tracks.txt": file (relative to the take folder),
    input ("3", "0" for the main mix, "5,6" for a stereo file), name, and
    "stereo" or empty (older takes: "L" or "R"). */
struct TrackRow
{
    juce::String file, input, name, stereo;
};

/** The tracks file's name in a take folder. */
extern const char* const tracksFileName;

/** The first line of every tracks file. */
juce::String tracksFileHeader();

/** Writes the tracks file: the comment lines, then one tab-separated line per
    row, each ending in CR LF; tabs and line breaks inside fields become
    blanks. Written to file + ".part" and renamed over file. Returns whether it
    worked. Any thread but the audio thread. */
bool writeTracksFile (const juce::File& file, const juce::StringArray& commentLines, const std::vector<TrackRow>& rows);

/** Reads a tracks file: lines beginning "#" go to commentLines, empty lines
    are skipped, other lines with at least one character after their first
    tab become rows. A missing file gives no rows. */
std::vector<TrackRow> readTracksFile (const juce::File& file, juce::StringArray& commentLines);

} // namespace orvel
