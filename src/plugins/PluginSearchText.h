#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

namespace tarvik
{

/*  The texts and the order of the plug-in search: how a known plug-in is
    sorted, described and matched against what the user types. Free
    functions over descriptions; they own nothing and may be called from any
    thread (the search calls them on the message thread). */

/** True when the manufacturer name contains "Orvel Audio", ignoring case.
    Stricter than the engine's maker test, which also takes the sibling
    brand: only the maker's own plug-ins head the search list. */
bool isMakerPlugin (const juce::PluginDescription& description);

/** Sorts in place, stably: the maker's plug-ins first, then by manufacturer
    name ignoring case; plug-ins with equal keys keep their order. */
void sortPluginsMakerFirst (juce::Array<juce::PluginDescription>& descriptions);

/** The plug-in format name, with "AudioUnit" shown as "AU". */
juce::String pluginFormatText (const juce::PluginDescription& description);

/** The grey text after a plug-in's name: "<maker>  ·  " when withMaker is
    set, the format text, then "  ·  " and the category with every "|" as a
    space and every "Fx" removed, unless that leaves nothing or "Effect". */
juce::String pluginDetailText (const juce::PluginDescription& description, bool withMaker);

/** What a query is matched against: name, manufacturer, category, format
    text and descriptive name, joined with single spaces. */
juce::String pluginSearchText (const juce::PluginDescription& description);

/** True when every word of the query (split at spaces; empty words are
    skipped) occurs in text, ignoring case. A query without words matches
    everything. */
bool matchesAllWords (const juce::String& query, const juce::String& text);

/** The words of a query prepared once for many matches: the same answers as
    matchesAllWords, for texts already in lower case (juce::String's
    toLowerCase). */
class QueryWords
{
public:
    explicit QueryWords (const juce::String& query);

    bool isEmpty() const noexcept { return words.empty(); }

    /** Whether every word occurs in lowerText. */
    bool matchesLowerCase (const juce::String& lowerText) const;

private:
    std::vector<std::string> words; // lower case, UTF-8
};

} // namespace tarvik
