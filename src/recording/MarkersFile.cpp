#include "recording/MarkersFile.h"

#include "platform/RawFile.h"
#include "recording/TakeNames.h"
#include "recording/TextLines.h"

#include <cstdio>

namespace orvel
{
namespace
{
    const char* const markersFileName = "Markers.csv";

    bool parsePosition (const juce::String& text, std::uint64_t& position)
    {
        if (text.isEmpty() || ! text.containsOnly ("0123456789"))
            return false;

        std::uint64_t value = 0;

        for (auto c : text)
        {
            const auto digit = (std::uint64_t) (c - '0');

            if (value > (UINT64_MAX - digit) / 10)
                return false;

            value = value * 10 + digit;
        }

        position = value;
        return true;
    }
} // namespace

juce::String formatTakeTime (std::uint64_t position, double sampleRate)
{
    if (! (sampleRate > 0))
        return "0:00:00.0";

    const double seconds = (double) position / sampleRate;
    const auto whole = (long) seconds;
    const auto tenths = (int) ((seconds - (double) whole) * 10.0);

    char text[64];
    std::snprintf (text, sizeof (text), "%ld:%02ld:%02ld.%d", whole / 3600, (whole / 60) % 60, whole % 60, tenths);
    return text;
}

bool writeMarkersCsv (const juce::File& folder, const std::vector<RecorderMarker>& markers, double sampleRate)
{
    juce::String text ("Marker,Time,Samples\n");

    for (auto& marker : markers)
        text << "\"" << withoutLineBreaks (marker.name).replace ("\"", "\"\"") << "\","
             << formatTakeTime (marker.position, sampleRate) << "," << juce::String (marker.position) << "\n";

    const auto target = folder.getChildFile (markersFileName);
    const auto* bytes = text.toRawUTF8();
    juce::String error;
    return tarvik::platform::writeFileReplacing (target, target.getSiblingFile (juce::String (markersFileName) + ".tmp"),
                                                 bytes, std::strlen (bytes), error);
}

std::vector<RecorderMarker> readMarkersCsv (const juce::File& folder)
{
    std::vector<RecorderMarker> markers;
    const auto lines = readTakeTextLines (folder.getChildFile (markersFileName));

    for (int i = 1; i < lines.size(); ++i)
    {
        const auto& line = lines[i];

        if (line.length() <= 2 || ! line.startsWithChar ('"'))
            continue;

        juce::String name;
        int closing = -1;

        for (int k = 1; k < line.length(); ++k)
        {
            if (line[k] != '"')
            {
                name += line[k];
                continue;
            }

            if (k + 1 < line.length() && line[k + 1] == '"')
            {
                name += '"';
                ++k;
                continue;
            }

            closing = k;
            break;
        }

        const auto lastComma = line.lastIndexOfChar (',');
        std::uint64_t position = 0;

        if (closing < 0 || lastComma <= closing || ! parsePosition (line.substring (lastComma + 1), position))
            continue;

        markers.push_back ({ position, name });
    }

    return markers;
}

} // namespace orvel
