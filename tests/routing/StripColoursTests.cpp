/*
 * Checks two separate ways of choosing a strip's colour from its name. The first splits the name
 * into upper-case tokens, finds the keyword group that matches a whole token and takes the palette
 * colour carrying that group, or none. The second, used for template channels, looks for keywords
 * anywhere in the name and falls back to a colour based on the channel index, so it always has an
 * answer in the cases here. The two disagree on purpose in places: a vocal is red in the first and
 * brass in the second.
 */
#include "routing/StripColours.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace tarvik
{
namespace
{
// Written out as opaque ARGB values instead of being read from the palette, so a changed palette
// entry makes the group tests fail.
constexpr juce::uint32 red = 0xffe5676b, pink = 0xffe77fb6, orange = 0xffeb9150, yellow = 0xffe8c95a,
                       green = 0xff6cc78a, teal = 0xff4fc1b5, blue = 0xff6fa3ec, violet = 0xffb38ae6,
                       grey = 0xff9aa0aa;

// A plain char pointer is taken as ASCII by juce::String, so names with bytes above 127 have to be
// marked as UTF-8.
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

TEST (StripPalette, holdsTheTwelveColoursInMenuOrderWithTheirGroups)
{
    const auto& palette = getStripPalette();
    ASSERT_EQ (palette.size(), 12u);

    const char* names[] = { "Red", "Pink", "Orange", "Yellow", "Lime", "Green",
                            "Teal", "Blue", "Indigo", "Violet", "Brass", "Grey" };
    for (size_t i = 0; i < palette.size(); ++i)
        EXPECT_EQ (palette[i].name, names[i]);

    EXPECT_EQ (palette[4].argb, 0xffb3d65fu);
    EXPECT_EQ (palette[4].group, "Strings & horns");
    EXPECT_EQ (palette[10].argb, 0xffd4b072u);
    EXPECT_TRUE (palette[8].group.isEmpty());  // Indigo
    EXPECT_TRUE (palette[10].group.isEmpty()); // Brass

    // Every keyword group has exactly one colour, so Indigo and Brass are never chosen by name.
    for (const auto& group : getKeywordGroups())
    {
        // No carrier would leave the group without a colour, and two would make the choice depend
        // on palette order.
        int carriers = 0;
        for (const auto& entry : palette)
            carriers += entry.group == group.name ? 1 : 0;
        EXPECT_EQ (carriers, 1) << group.name;
    }
    // Ten groups with one colour each, plus Indigo and Brass without a group, account for the
    // twelve entries.
    EXPECT_EQ (getKeywordGroups().size(), 10u);
}

struct TokenCase
{
    const char* name;
    std::vector<std::string> tokens;
};

class StripNameTokens : public ::testing::TestWithParam<TokenCase> {};

TEST_P (StripNameTokens, areUpperCaseWordsWithTrailingDigitsTrimmed)
{
    const auto tokens = tokenizeStripName (utf8 (GetParam().name));
    // Converted to std::string so that the lists compare directly with the expected ones and a
    // failure prints readable text.
    std::vector<std::string> got;
    for (const auto& t : tokens)
        got.push_back (t.toStdString());
    EXPECT_EQ (got, GetParam().tokens);
}

// Trailing digits go only when something is left before them: VOX2 becomes VOX, but a bare 7
// stays. In 32b the digits lead, so they stay too. Names made of separators alone give no tokens.
INSTANTIATE_TEST_SUITE_P (Names, StripNameTokens, ::testing::Values (
    TokenCase { "Lead Vox 2", { "LEAD", "VOX", "2" } },
    TokenCase { "VOX2", { "VOX" } },
    TokenCase { "bv12 12", { "BV", "12" } },
    TokenCase { "kick-in", { "KICK", "IN" } },
    TokenCase { "vox/bv", { "VOX", "BV" } },
    TokenCase { "  (--) ", {} },
    TokenCase { "", {} },
    TokenCase { "A1", { "A" } },
    TokenCase { "7", { "7" } },
    TokenCase { "X 32b", { "X", "32B" } },
    TokenCase { "S\xc3\xa4nger", { "S\xc3\x84NGER" } })); // a non-ASCII letter stays inside its word

struct GroupCase
{
    const char* name;
    const char* group;
    juce::uint32 colour; // 0: no colour
};

class StripNameGroup : public ::testing::TestWithParam<GroupCase> {};

TEST_P (StripNameGroup, matchesWholeTokensInGroupPriorityOrder)
{
    const auto& c = GetParam();
    EXPECT_EQ (keywordGroupForName (c.name), c.group);

    // The colour is optional: an empty group must give no value at all, not a default colour.
    const auto colour = colourForName (c.name);
    if (c.colour == 0)
        EXPECT_FALSE (colour.has_value());
    else
        EXPECT_EQ (colour.value_or (juce::Colour()).getARGB(), c.colour);
}

// The order of the groups decides, not the order of the words: Bass Drum has a token for Bass and
// one for Drums, and Drums wins although its word comes second.
INSTANTIATE_TEST_SUITE_P (Names, StripNameGroup, ::testing::Values (
    GroupCase { "Lead Vox 2", "Vocals", red },
    GroupCase { "Leadgtr", "Guitars", green },
    GroupCase { "Guitar Lead", "Guitars", green },  // Guitars comes before Vocals
    GroupCase { "Bass Drum", "Drums", orange },     // Drums comes before Bass
    GroupCase { "Sub 1", "Bass", yellow },
    GroupCase { "Talking Drum", "Drums", orange },
    GroupCase { "Mic 3", "", 0 },
    GroupCase { "kick-in", "Drums", orange },
    GroupCase { "TB", "Talkback", grey },
    GroupCase { "Spotify", "Playback", violet },
    GroupCase { "FX Return", "FX returns", teal },
    GroupCase { "Organ 2", "Keys", blue },
    GroupCase { "Pastor lav", "Speech", pink },
    GroupCase { "Basses", "", 0 },                  // whole tokens only
    GroupCase { "", "", 0 },
    GroupCase { " -- / ", "", 0 }));

struct TemplateCase
{
    const char* name;
    // Matters only when no keyword is found in the name.
    int channel;
    juce::uint32 colour;
};

class TemplateColour : public ::testing::TestWithParam<TemplateCase> {};

TEST_P (TemplateColour, takesTheFirstRowWhoseKeywordTheNameContains)
{
    EXPECT_EQ (templateChannelColour (GetParam().name, GetParam().channel), GetParam().colour);
}

// Without a keyword two neighbouring channels share a colour, so a stereo pair matches: 0 and 1
// have one, 2 and 3 the next. Channel 12 belongs to pair 12 / 2 = 6, where the colours are back at
// the first one.
INSTANTIATE_TEST_SUITE_P (Names, TemplateColour, ::testing::Values (
    TemplateCase { "Lead Vox", 4, 0xffd4b072 },
    TemplateCase { "Overheads", 0, 0xff7fa8e8 },
    TemplateCase { "Keys", 0, 0xffa993e0 },
    TemplateCase { "E. Guitar", 0, 0xffe39a6e },
    TemplateCase { "Playback", 0, 0xff86c79a },
    TemplateCase { "Bass Drum", 0, 0xff7fa8e8 },   // earlier rows win
    TemplateCase { "Synth Bass", 0, 0xffa993e0 },
    TemplateCase { "Lectern", 6, 0xffd4b072 },
    TemplateCase { "Handheld 1", 6, 0xffd4b072 },
    TemplateCase { "Organ 2", 6, 0xffa993e0 },
    TemplateCase { "Zither", 0, 0xffd4b072 },       // no keyword: the pair colour of the channel
    TemplateCase { "Zither", 1, 0xffd4b072 },
    TemplateCase { "Zither", 2, 0xff7fa8e8 },
    TemplateCase { "Zither", 3, 0xff7fa8e8 },
    TemplateCase { "Zither", 12, 0xffd4b072 },
    TemplateCase { "", 2, 0xff7fa8e8 }));

TEST (KeywordContainment, findsAnyKeywordAndCountsAnEmptyOneAsContained)
{
    EXPECT_TRUE (containsAnyKeyword ("overheads", { "tom", "overhead" }));
    EXPECT_FALSE (containsAnyKeyword ("overheads", { "tom", "kick" }));
    // An empty keyword is contained in any text, so one in a keyword list would make that list
    // match all names.
    EXPECT_TRUE (containsAnyKeyword ("anything", { "nope", "" }));
    EXPECT_FALSE (containsAnyKeyword ("anything", {}));
}

/** Puts the process's character locale back at the end of the scope. */
struct ScopedCharacterLocale
{
    // The name is copied into a string because a later setlocale call may overwrite the text
    // behind the returned pointer. The member initialiser runs before the body, so the old locale
    // is saved before it changes.
    explicit ScopedCharacterLocale (const char* name)
        : previous (std::setlocale (LC_CTYPE, nullptr))
    {
        // A null result means that the locale isn't available and the current one stays in force.
        applied = std::setlocale (LC_CTYPE, name) != nullptr;
    }

    ~ScopedCharacterLocale() { std::setlocale (LC_CTYPE, previous.c_str()); }

    std::string previous;
    bool applied = false;
};

TEST (StripNameMatching, givesTheSameAnswerUnderEveryLocale)
{
    const auto name = utf8 ("S\xc3\xa4nger Vox");
    // Kept outside the loop so that the comparison runs after both scopes have ended and the
    // original locale is back.
    juce::StringArray tokens[2];
    juce::uint32 colours[2] {};
    const char* locales[] = { "C", "C.UTF-8" };

    for (int i = 0; i < 2; ++i)
    {
        ScopedCharacterLocale locale (locales[i]);
        // The skip returns from the test, and the destructor of the scope object still restores
        // the locale on the way out.
        if (! locale.applied)
            GTEST_SKIP() << "the locale " << locales[i] << " is not installed here";
        tokens[i] = tokenizeStripName (name);
        colours[i] = colourForName (name).value_or (juce::Colour()).getARGB();
    }

    EXPECT_EQ (tokens[0], tokens[1]);
    // Equal results could still be equally wrong, so the tokens are also checked against the
    // expected text, with the non-ASCII letter in upper case.
    EXPECT_EQ (tokens[0].joinIntoString (","), utf8 ("S\xc3\x84NGER,VOX"));
    EXPECT_EQ (colours[0], red);
    EXPECT_EQ (colours[1], red);
}

} // namespace
} // namespace tarvik
