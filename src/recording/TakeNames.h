#pragma once

#include <juce_core/juce_core.h>

namespace orvel
{

/** File names of a take: pure functions, any thread. */

/** A name made safe as a file name, on its UTF-8 bytes: control bytes
    dropped, the nine characters " * / : < > ? \ | replaced by "-", trailing
    spaces and dots and leading spaces removed, at most 80 bytes, cut at a
    character boundary and trimmed again. */
juce::String sanitizeFileName (const juce::String& name);

/** The mono file of entry number (1-based) of count: the number padded to 3
    digits when count is 100 or more, else 2, a space, the cleaned name (or
    "Track " and the plain number when nothing is left) and ".wav". */
juce::String makeTrackFileNames (int number, int count, const juce::String& name);

/** The stereo file of a pair from its left half's file name: "01 Main L.wav"
    gives "01 Main.wav"; a stem not ending in " L" gets " stereo.wav". */
juce::String stereoFileName (const juce::String& leftFileName);

/** The stereo name of a pair from its left entry's name: "Main L" gives
    "Main"; names shorter than three characters stay as they are. */
juce::String stereoTrackName (const juce::String& leftName);

/** The name with tabs, carriage returns and line feeds as blanks, for the
    line-based tracks and markers files. */
juce::String withoutLineBreaks (const juce::String& text);

} // namespace orvel
