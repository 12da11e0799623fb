#include "desks/DeskFound.h"

namespace tarvik::remote
{

juce::String cleanDeskText (const juce::String& text, int maxLength)
{
    juce::String clean;
    clean.preallocateBytes ((size_t) juce::jmin (text.getNumBytesAsUTF8(), (size_t) maxLength * 4));
    int kept = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty() && kept < maxLength * 2;)
    {
        const auto c = p.getAndAdvance();
        // C0 and C1 controls, DEL, and the line and paragraph separators.
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029)
            continue;
        clean += juce::String::charToString (c);
        ++kept;
    }
    return clean.trim().substring (0, maxLength);
}

} // namespace tarvik::remote
