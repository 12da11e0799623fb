#pragma once

#include "platform/PlainFile.h"

#include <juce_core/juce_core.h>

namespace orvel
{

/** The lines of a small text file of a take (tracks file, markers file):
    split at LF only, one CR at each line's end removed, read as UTF-8. A
    missing file, one larger than maxBytes (not a file written here) and
    anything but a regular file (a pipe of that name must not block the
    reader) give no lines, at once. */
inline juce::StringArray readTakeTextLines (const juce::File& file, juce::int64 maxBytes = 16 * 1024 * 1024)
{
    juce::StringArray lines;
    juce::MemoryBlock data;
    juce::String ignored;

    if (! tarvik::platform::readPlainFile (file, maxBytes, data, ignored))
        return lines;

    const auto* bytes = static_cast<const char*> (data.getData());
    const auto size = data.getSize();
    size_t start = 0;

    for (size_t i = 0; i <= size; ++i)
    {
        if (i < size && bytes[i] != '\n')
            continue;

        auto end = i;

        if (end > start && bytes[end - 1] == '\r')
            --end;

        if (i < size || end > start)
            lines.add (juce::String::fromUTF8 (bytes + start, (int) (end - start)));

        start = i + 1;
    }

    return lines;
}

} // namespace orvel
