#pragma once

#include <juce_core/juce_core.h>

namespace tarvik::platform
{

/** The name the user logged on with, as a person would read it: the full
    name of the account (the first comma-separated field of its passwd entry,
    "Ann Lee" of "Ann Lee,,,"), else the account name; empty when neither is
    known. Any thread. */
juce::String logonName();

/** The full name part of a passwd comment field: the text before the first
    comma, trimmed. */
juce::String fullNameFromComment (const juce::String& comment);

} // namespace tarvik::platform
