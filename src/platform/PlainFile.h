#pragma once

#include <juce_core/juce_core.h>

namespace tarvik::platform
{

/** Reads a small file that other programs (or strangers) may have put in
    place of one of ours: only a regular file (a link to one is followed) of
    at most maxBytes is read, and a pipe, device or folder of that name is
    refused at once, never waited on. The file is opened without waiting for
    a writer, checked on the open handle, and never read past maxBytes even
    when it grows meanwhile. False with a sentence in error when the file is
    missing, no regular file, too large or unreadable. Any thread. */
bool readPlainFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes, juce::String& error);

} // namespace tarvik::platform
