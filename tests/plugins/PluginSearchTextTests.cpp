// The texts and the order of the plug-in search: the maker test, the
// maker-first sort, the grey detail text, the search text and word matching,
// over descriptions made here, including the broken ones a scan can leave.
#include "PluginSearchFixtures.h"
#include "plugins/PluginSearchText.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::searchType;

juce::StringArray namesOf (const juce::Array<juce::PluginDescription>& types)
{
    juce::StringArray names;

    for (const auto& t : types)
        names.add (t.name);

    return names;
}

//==============================================================================
struct DetailCase
{
    const char* category;
    const char* format;
    bool withMaker;
    const char* expected;
};

class PluginDetailTexts : public testing::TestWithParam<DetailCase> {};

TEST_P (PluginDetailTexts, showTheFormatAndACleanedCategoryUnlessItSaysNothing)
{
    const auto& c = GetParam();
    // The maker is the same in each case, so a case with withMaker false also shows that a known
    // maker stays out of the text.
    const auto type = searchType ("Name", "Orvel Audio", juce::String::fromUTF8 (c.category), c.format);
    EXPECT_EQ (pluginDetailText (type, c.withMaker), juce::String::fromUTF8 (c.expected)) << c.category;
}

// Cleaning drops "Fx" and turns the bars into spaces, so "Fx|Delay|Stereo" becomes "Delay Stereo".
// What is left is shown unless it is blank or exactly "Effect"; its separator goes with it, so "|"
// gives plain "VST3". The format "AudioUnit" is shortened to "AU".
INSTANTIATE_TEST_SUITE_P (Cases, PluginDetailTexts, testing::Values (
    DetailCase { "Fx|Dynamics", "VST3", false, "VST3  \xc2\xb7  Dynamics" },
    DetailCase { "Fx|Dynamics", "VST3", true, "Orvel Audio  \xc2\xb7  VST3  \xc2\xb7  Dynamics" },
    DetailCase { "Fx", "VST3", false, "VST3" },
    DetailCase { "Effect", "VST3", false, "VST3" },
    DetailCase { "Effect|Fx", "VST3", false, "VST3" },          // cleaned to "Effect"
    DetailCase { "Effects", "VST3", false, "VST3  \xc2\xb7  Effects" }, // not exactly "Effect"
    DetailCase { "fx|Reverb", "VST3", false, "VST3  \xc2\xb7  fx Reverb" }, // "Fx" is removed as written only
    DetailCase { "Fx|Delay|Stereo", "VST3", false, "VST3  \xc2\xb7  Delay Stereo" },
    DetailCase { "|", "VST3", false, "VST3" },
    DetailCase { "", "AudioUnit", false, "AU" },
    DetailCase { "", "", false, "" }));

//==============================================================================
TEST (PluginSearchText, makerTestTakesOrvelAudioAloneInAnyCase)
{
    // Case is ignored and words may follow the maker's name, as in "orvel audio ltd", but both
    // words are needed: "Orvel" alone and "Verrin by Orvel" do not count.
    const std::pair<const char*, bool> cases[] = {
        { "Orvel Audio", true }, { "ORVEL AUDIO", true }, { "orvel audio ltd", true },
        { "Verrin", false }, { "Verrin by Orvel", false }, { "Orvel", false }, { "", false },
    };

    for (const auto& [maker, expected] : cases)
        EXPECT_EQ (isMakerPlugin (searchType ("X", maker, "Fx")), expected) << maker;
}

TEST (PluginSearchText, searchTextJoinsNameMakerCategoryFormatAndDescriptiveName)
{
    // The format goes in by its short name, so typing "au" finds this entry while "audiounit" does
    // not. The parts are joined by single spaces.
    EXPECT_EQ (pluginSearchText (searchType ("Zeta Channel", "Zeta", "Effect", "AudioUnit", "compressor and eq")),
               "Zeta Channel Zeta Effect AU compressor and eq");
}

TEST (PluginSearchText, everyWordMustOccurIgnoringCaseAndOnlySpacesSplit)
{
    struct Case { const char* query; const char* text; bool expected; };
    // Each word of the query is looked for on its own, anywhere in the text and in any order, so
    // "COMP" is found inside "compressor". A query without words has nothing to miss and matches.
    // Quotes, bars and commas are plain characters: "comp,eq" is one word, which "comp eq" lacks.
    // Accents count.
    const Case cases[] = {
        { "", "anything", true },
        { "     ", "anything", true },
        { "comp eq", "Live EQ Comp", true },
        { "eq   comp", "Live EQ Comp", true },
        { "COMP", "compressor", true },
        { "comp eq", "Live Comp", false },
        { "|", "Fx|Dynamics", true },
        { "|", "Fx Dynamics", false },
        { "\"\"", "a \"b\" c", false },
        { "\"b\"", "a \"b\" c", true },
        { "comp,eq", "comp eq", false },
        { "\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e Reverb", true },
        { "caf\xc3\xa9", "Caf\xc3\xa9 Verb", true },
        { "cafe", "Caf\xc3\xa9 Verb", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (matchesAllWords (juce::String::fromUTF8 (c.query), juce::String::fromUTF8 (c.text)), c.expected)
            << c.query << " in " << c.text;
}

//==============================================================================
TEST (PluginSearchSort, putsTheMakerFirstThenManufacturersIgnoringCaseKeepingListOrder)
{
    auto types = test::SearchWorld().scanned();
    sortPluginsMakerFirst (types);

    // "Verrin" is not the maker here; the maker-less entry sorts first of the others.
    EXPECT_EQ (namesOf (types), juce::StringArray ({ "Live Comp", "Live EQ", "Nameless", "Acme Verb", "ProComp EQ",
                                                     "Verrin Gate", "Zeta Channel" }));
}

TEST (PluginSearchSort, isStableOverManyEntriesOfOneMakerInMixedCase)
{
    juce::Array<juce::PluginDescription> types;
    juce::StringArray expectedMaker, expectedAcme;

    // Every third entry is the maker's, 14 of the 40, and the case of the maker's name changes
    // with i. Comparing with case would pull "ACME" and "acme" apart, and sorting by name would
    // put "P10" ahead of "P2"; either breaks the expected order.
    for (int i = 0; i < 40; ++i)
    {
        const auto name = "P" + juce::String (i);

        if (i % 3 == 0)
        {
            types.add (searchType (name, i % 2 == 0 ? "orvel AUDIO" : "Orvel Audio", "Fx"));
            expectedMaker.add (name);
        }
        else
        {
            types.add (searchType (name, i % 2 == 0 ? "ACME" : "acme", "Fx"));
            expectedAcme.add (name);
        }
    }

    sortPluginsMakerFirst (types);
    auto expected = expectedMaker;
    expected.addArray (expectedAcme);
    EXPECT_EQ (namesOf (types), expected);
}

TEST (PluginSearchSort, brokenEntriesSortMatchAndDescribeWithoutFailing)
{
    const auto longName = juce::String::repeatedString ("Compressor", 20000);
    // The literal after \x9c is split because a hex escape takes in as many hex digits as follow,
    // and the "b" and "e" of "berdrive" are hex digits.
    juce::Array<juce::PluginDescription> types {
        searchType ("", "", ""),
        searchType (longName, longName, longName, "VST3", longName),
        searchType (juce::String::fromUTF8 ("\xc3\x9c" "berdrive \xf0\x9f\x8e\xb8"), juce::String::fromUTF8 ("M\xc3\xb6" "ller"), "Fx|Distortion"),
        searchType ("Plain", "Orvel Audio", "Fx"),
    };

    sortPluginsMakerFirst (types);
    EXPECT_EQ (types[0].name, "Plain");
    EXPECT_EQ (types[1].name, ""); // no maker sorts before any name

    for (const auto& t : types)
    {
        EXPECT_TRUE (matchesAllWords ("   ", pluginSearchText (t)));
        // The query splits into a quote, a bar and a quote. No entry holds a quote, so the match
        // must fail even for the one with a bar in its category.
        EXPECT_FALSE (matchesAllWords ("\" | \"", pluginSearchText (t)));
        EXPECT_TRUE (pluginDetailText (t, true).startsWith (t.manufacturerName));
    }

    // The sort leaves the long entry at index 2 and the "Möller" one at index 3, because
    // "Compressor" comes before "Möller". This word runs across the seam between two repeats.
    EXPECT_TRUE (matchesAllWords ("compressorcompressor", pluginSearchText (types[2])));
    EXPECT_TRUE (matchesAllWords (juce::String::fromUTF8 ("m\xc3\xb6ll \xf0\x9f\x8e\xb8"), pluginSearchText (types[3])));
}

} // namespace
} // namespace tarvik
