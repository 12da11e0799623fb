/*
 * Turns free text into file names for a take's WAV files and into fields for its line-based text
 * files. Numbered mono names pass through the byte-level cleaning before the number and extension
 * go on. The functions share no state, so they can be called in any order.
 */
#include "recording/TakeNames.h"

#include <string>

namespace orvel
{
namespace
{
    constexpr size_t maxFileNameBytes = 80;

    bool isContinuationByte (unsigned char c) { return (c & 0xC0) == 0x80; }

    void trimEnds (std::string& s)
    {
        while (! s.empty() && (s.back() == ' ' || s.back() == '.'))
            s.pop_back();

        size_t start = 0;

        while (start < s.size() && s[start] == ' ')
            ++start;

        s.erase (0, start);
    }
} // namespace

juce::String sanitizeFileName (const juce::String& name)
{
    std::string out;

    for (const char* p = name.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = (unsigned char) *p;

        if (c < 32)
            continue;

        // Bytes of multi-byte UTF-8 characters are 128 or above, so they match nothing in the list
        // and pass unchanged.
        out.push_back (std::strchr ("\"*/:<>?\\|", (char) c) != nullptr ? '-' : (char) c);
    }

    trimEnds (out);

    if (out.size() > maxFileNameBytes)
    {
        // Never cut a character in half: back up to the start of the
        // character that crosses the limit.
        auto cut = maxFileNameBytes;

        // With 79 ASCII bytes and then a two-byte character, out[80] is a continuation byte, so
        // cut drops to 79 and the whole character goes.
        while (cut > 0 && isContinuationByte ((unsigned char) out[cut]))
            --cut;

        out.resize (cut);
        trimEnds (out);
    }

    return juce::String::fromUTF8 (out.data(), (int) out.size());
}

juce::String makeTrackFileNames (int number, int count, const juce::String& name)
{
    auto cleaned = sanitizeFileName (name);

    if (cleaned.isEmpty())
        cleaned = "Track " + juce::String (number);

    return juce::String (number).paddedLeft ('0', count >= 100 ? 3 : 2) + " " + cleaned + ".wav";
}

juce::String stereoFileName (const juce::String& leftFileName)
{
    const auto stem = leftFileName.endsWithIgnoreCase (".wav") ? leftFileName.dropLastCharacters (4) : leftFileName;

    // The length test keeps a stem of just " L" from becoming an empty name.
    if (stem.length() > 2 && stem.endsWith (" L"))
        return stem.dropLastCharacters (2) + ".wav";

    return stem + " stereo.wav";
}

juce::String stereoTrackName (const juce::String& leftName)
{
    return leftName.length() >= 3 ? leftName.dropLastCharacters (2) : leftName;
}

juce::String withoutLineBreaks (const juce::String& text)
{
    return text.replaceCharacters ("\t\r\n", "   ");
}

} // namespace orvel
