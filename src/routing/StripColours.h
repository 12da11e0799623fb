#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace tarvik
{

/** One colour of the strip palette: the name shown to the user, the keyword
    group it stands for (empty when none) and the colour as 32-bit ARGB. */
struct PaletteColour
{
    juce::String name;
    juce::String group;
    juce::uint32 argb = 0;
};

/** A keyword group: its name and its keywords, all upper case. */
struct KeywordGroup
{
    juce::String name;
    juce::StringArray keywords;
};

/** The twelve strip colours in menu order. Built once on first use (thread-
    safe) and kept until the program ends. */
const std::vector<PaletteColour>& getStripPalette();

/** The ten keyword groups in priority order (an earlier group wins). */
const std::vector<KeywordGroup>& getKeywordGroups();

/** The tokens of a channel name: upper case, split at every character that
    is not a letter or digit, digits trimmed off the end of each token of two
    or more characters that is not all digits ("Lead Vox2" gives LEAD, VOX). */
juce::StringArray tokenizeStripName (const juce::String& name);

/** The first keyword group (in priority order) that one of the name's
    tokens equals exactly; empty when none does. */
juce::String keywordGroupForName (const juce::String& name);

/** The palette colour of the name's keyword group; nothing when no group
    matches or no palette entry carries the group. */
std::optional<juce::Colour> colourForName (const juce::String& name);

/** Quick setup's simpler rule: the colour of the first row whose keyword the
    lower-cased name contains anywhere, else channelPairColour (channelIndex). */
juce::uint32 templateChannelColour (const juce::String& name, int channelIndex);

/** True when the text contains one of the keywords (an empty keyword counts
    as contained). Case-sensitive; callers lower-case both sides. */
bool containsAnyKeyword (const juce::String& text, const juce::StringArray& keywords);

} // namespace tarvik
