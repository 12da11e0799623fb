#pragma once

#include <juce_core/juce_core.h>

namespace orvel
{

/** The lines of a small text file of a take (tracks file, markers file):
    split at LF only, one CR at each line's end removed, read as UTF-8. A
    missing file, or one larger than maxBytes (not a file written here), gives
    no lines. */
inline juce::StringArray readTakeTextLines (const juce::File& file, juce::int64 maxBytes = 16 * 1024 * 1024)
{
    juce::StringArray lines;

    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return lines;

    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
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
