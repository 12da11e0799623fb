/*
 * Stores a take's track list as tab-separated text and reads it back. Writing flattens tabs and
 * line breaks inside fields, because the reader splits on exactly those characters. Reading sorts
 * lines into comments and rows, so a caller can pass both back to the writer.
 */
#include "recording/TracksFile.h"

#include "platform/RawFile.h"
#include "recording/TakeNames.h"
#include "recording/TextLines.h"

namespace orvel
{

const char* const tracksFileName = "Orvel Rack Tracks.txt";

juce::String tracksFileHeader()
{
    return "# Orvel Rack recording: file<TAB>input (1-based, 0 = Main mix; \"3,4\" a stereo file)<TAB>name<TAB>stereo";
}

bool writeTracksFile (const juce::File& file, const juce::StringArray& commentLines, const std::vector<TrackRow>& rows)
{
    // CR LF on every platform: the takes travel between computers, and the
    // reader takes LF alone as well.
    juce::String text;

    // No "#" is added here: the caller's lines must already begin with one to be read back as
    // comments.
    for (auto& line : commentLines)
        text << withoutLineBreaks (line) << "\r\n";

    for (auto& row : rows)
    {
        text << withoutLineBreaks (row.file) << "\t" << withoutLineBreaks (row.input) << "\t" << withoutLineBreaks (row.name);

        // Without a stereo mark the third tab is left out too, and the reader then gives an empty
        // field.
        if (row.stereo.isNotEmpty())
            text << "\t" << withoutLineBreaks (row.stereo);

        text << "\r\n";
    }

    const auto* bytes = text.toRawUTF8();
    juce::String error;
    return tarvik::platform::writeFileReplacing (file, file.getSiblingFile (file.getFileName() + ".part"), bytes,
                                                 std::strlen (bytes), error);
}

std::vector<TrackRow> readTracksFile (const juce::File& file, juce::StringArray& commentLines)
{
    std::vector<TrackRow> rows;
    for (auto& line : readTakeTextLines (file))
    {
        if (line.isEmpty())
            continue;

        if (line.startsWithChar ('#'))
        {
            // Lines are appended; what the caller's array already held stays in it.
            commentLines.add (line);
            continue;
        }

        const auto firstTab = line.indexOfChar ('\t');

        if (firstTab < 0 || firstTab + 1 >= line.length())
            continue;

        TrackRow row;
        row.file = line.substring (0, firstTab);
        auto rest = line.substring (firstTab + 1);

        // Missing later fields come out empty: "a.wav<TAB>3" gives input "3" with no name and no
        // mark. Any tabs after the third stay inside the last field.
        const auto secondTab = rest.indexOfChar ('\t');
        row.input = secondTab < 0 ? rest : rest.substring (0, secondTab);
        rest = secondTab < 0 ? juce::String() : rest.substring (secondTab + 1);

        const auto thirdTab = rest.indexOfChar ('\t');
        row.name = thirdTab < 0 ? rest : rest.substring (0, thirdTab);
        row.stereo = thirdTab < 0 ? juce::String() : rest.substring (thirdTab + 1);

        rows.push_back (row);
    }

    return rows;
}

} // namespace orvel
