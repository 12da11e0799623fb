/*
 * Reads booleans and line lists out of settings text and writes booleans back in the form the
 * reader accepts.
 */
#include "platform/SettingsValues.h"

namespace tarvik::platform
{

bool readSettingBool (const juce::PropertySet& settings, juce::StringRef key, bool defaultValue)
{
    // A missing key reads as empty text and so ends at the default; " 1 " counts as true.
    const auto text = settings.getValue (key).trim();

    if (text == "1")
        return true;

    if (text == "0")
        return false;

    return defaultValue;
}

void writeSettingBool (juce::PropertySet& settings, juce::StringRef key, bool value)
{
    settings.setValue (key, value ? "1" : "0");
}

juce::StringArray readSettingLines (const juce::PropertySet& settings, juce::StringRef key)
{
    juce::StringArray lines;
    lines.addTokens (settings.getValue (key), "\n", {});

    for (auto& line : lines)
        line = line.trimCharactersAtEnd ("\r");

    // Passing true also drops lines that hold only whitespace.
    lines.removeEmptyStrings (true);
    return lines;
}

} // namespace tarvik::platform
