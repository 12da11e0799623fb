/*
 * Turns a plug-in description into the strings the search shows and matches, and puts the list in
 * order. Matching has two halves: QueryWords splits and lowers the query once, then tests it
 * against texts the caller has already lowered. matchesAllWords does both steps for a single text.
 */
#include "plugins/PluginSearchText.h"

#include <algorithm>
#include <string_view>

namespace tarvik
{
namespace
{
const juce::String detailSeparator (juce::CharPointer_UTF8 ("  \xc2\xb7  ")); // two spaces, a middle dot, two spaces
} // namespace

bool isMakerPlugin (const juce::PluginDescription& description)
{
    return description.manufacturerName.containsIgnoreCase ("Orvel Audio");
}

void sortPluginsMakerFirst (juce::Array<juce::PluginDescription>& descriptions)
{
    std::stable_sort (descriptions.begin(), descriptions.end(),
                      [] (const juce::PluginDescription& a, const juce::PluginDescription& b)
                      {
                          const auto makerA = isMakerPlugin (a), makerB = isMakerPlugin (b);

                          // When exactly one side is the maker's, that alone decides. Otherwise
                          // the names decide, and equal names give false both ways, which
                          // stable_sort needs to keep their order.
                          if (makerA != makerB)
                              return makerA;

                          return a.manufacturerName.compareIgnoreCase (b.manufacturerName) < 0;
                      });
}

juce::String pluginFormatText (const juce::PluginDescription& description)
{
    return description.pluginFormatName == "AudioUnit" ? juce::String ("AU") : description.pluginFormatName;
}

juce::String pluginDetailText (const juce::PluginDescription& description, bool withMaker)
{
    juce::String text;

    if (withMaker)
        text << description.manufacturerName << detailSeparator;

    text << pluginFormatText (description);

    // "Fx|Dynamics" becomes "Fx Dynamics", then " Dynamics", and the trim leaves "Dynamics"; a
    // plain "Fx" ends up empty and adds nothing.
    const auto category = description.category.replace ("|", " ").replace ("Fx", "").trim();

    if (category.isNotEmpty() && category != "Effect")
        text << detailSeparator << category;

    return text;
}

juce::String pluginSearchText (const juce::PluginDescription& description)
{
    juce::String text;
    // The category goes in uncut, so typing "fx" also finds plug-ins whose detail text leaves it
    // out.
    text << description.name << ' ' << description.manufacturerName << ' ' << description.category << ' '
         << pluginFormatText (description) << ' ' << description.descriptiveName;
    return text;
}

bool matchesAllWords (const juce::String& query, const juce::String& text)
{
    const QueryWords words (query);
    return words.isEmpty() || words.matchesLowerCase (text.toLowerCase());
}

QueryWords::QueryWords (const juce::String& query)
{
    // Only the space splits: quotes and bars are letters like any other.
    juce::StringArray tokens;
    tokens.addTokens (query.toLowerCase(), " ", "");

    // Leading, trailing or doubled spaces give empty tokens, which carry no condition; a query of
    // spaces alone leaves no words.
    for (const auto& token : tokens)
        if (token.isNotEmpty())
            words.push_back (token.toStdString());
}

bool QueryWords::matchesLowerCase (const juce::String& lowerText) const
{
    if (words.empty())
        return true;

    // Lower-case UTF-8 on both sides: a byte search finds exactly the
    // substrings a character search would.
    const std::string_view text (lowerText.toRawUTF8(), lowerText.getNumBytesAsUTF8());

    // Word order does not matter: "eq pro" matches "pro eq". One stretch of text may satisfy
    // several words.
    return std::all_of (words.begin(), words.end(),
                        [text] (const std::string& word) { return text.find (word) != std::string_view::npos; });
}

} // namespace tarvik
