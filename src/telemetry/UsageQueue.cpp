#include "telemetry/UsageQueue.h"

#include "telemetry/Consent.h"
#include "telemetry/SupportFolder.h"

#include "platform/PrivateFiles.h"

namespace orvel::telemetry
{

juce::StringArray readQueueLines (const juce::File& file)
{
    juce::StringArray lines;

    if (file.existsAsFile())
        lines.addLines (file.loadFileAsString());

    lines.removeEmptyStrings (true);
    return lines;
}

bool rewriteQueueLines (const juce::File& file, const juce::StringArray& lines)
{
    juce::String text;

    for (const auto& line : lines)
        text << line << "\r\n";

    return replaceFileWithText (file, text);
}

void appendToQueue (const juce::String& product, const juce::var& record)
{
    if (! isUsageSharingOn())
        return;

    const auto line = juce::JSON::toString (record, true).replaceCharacter ('\n', ' ').removeCharacters ("\r") + "\n";
    const auto lineBytes = static_cast<juce::int64> (line.getNumBytesAsUTF8());

    std::lock_guard<std::mutex> lock (telemetryFileLock());

    const auto folder = usageFolder();

    if (! createPrivateFolder (folder))
        return;

    const auto file = queueFile (product);

    if (file.getSize() + lineBytes > queueCapBytes)
    {
        auto lines = readQueueLines (file);
        auto total = lineBytes;

        for (const auto& old : lines)
            total += static_cast<juce::int64> (old.getNumBytesAsUTF8()) + 1;

        int dropped = 0;

        while (total > queueCapBytes && dropped < lines.size())
            total -= static_cast<juce::int64> (lines[dropped++].getNumBytesAsUTF8()) + 1;

        lines.removeRange (0, dropped);
        rewriteQueueLines (file, lines);
    }

    juce::FileOutputStream out (file);

    if (out.openedOk() && tarvik::platform::makePrivate (file))
        out.write (line.toRawUTF8(), line.getNumBytesAsUTF8());
}

} // namespace orvel::telemetry
