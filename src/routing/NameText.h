#pragma once

#include <juce_core/juce_core.h>

namespace tarvik
{

/** Character tests and case changes for matching names (channel names,
    audio device names) that give the same answer on every machine: they use
    one fixed character table ("C.UTF-8", or the plain "C" table where that
    is missing) whatever locale the program runs under. Pure; any thread. */
namespace nametext
{
juce::juce_wchar toUpper (juce::juce_wchar c) noexcept;
juce::juce_wchar toLower (juce::juce_wchar c) noexcept;
bool isLetterOrDigit (juce::juce_wchar c) noexcept;
bool isDigit (juce::juce_wchar c) noexcept;

/** The text with every character through toUpper (toLower). */
juce::String upper (const juce::String& text);
juce::String lower (const juce::String& text);
} // namespace nametext

} // namespace tarvik
