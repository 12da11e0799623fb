/*
 * Picks a strip colour from a channel name in two independent ways. colourForName cuts the name
 * into upper-case tokens, finds the first keyword group that has one of them as a whole word, and
 * looks that group up in the palette by its text. templateChannelColour lower-cases the name and
 * searches it for fragments, with the channel pair's colour as the last resort. The two can
 * disagree: "Keyboard" contains "key" for the second, but the token KEYBOARD is in no group.
 */
#include "routing/StripColours.h"

#include "engine/mixer/EngineLevels.h"
#include "routing/NameText.h"

namespace tarvik
{
namespace
{
// Keep exactly one space between words, also where a list runs over several literals: a doubled
// space yields an empty keyword, and containsAnyKeyword takes that as a match for every name.
juce::StringArray words (const char* spaceSeparated)
{
    return juce::StringArray::fromTokens (spaceSeparated, " ", "");
}

// Keywords are lower case here, since they are searched for in a lower-cased name.
struct TemplateColourRow
{
    juce::StringArray keywords;
    juce::uint32 argb;
};

// Row order decides: "Bass Drum" meets "drum" in the second row before "bass" in the fourth. Short
// keywords also match inside longer words, so "Phat Bass" takes the second row's colour through
// "hat".
const std::vector<TemplateColourRow>& templateColourRows()
{
    static const std::vector<TemplateColourRow> rows {
        { words ("vox vocal bv pastor lectern handheld speech choir mic mc host"), 0xffd4b072 },
        { words ("kick snare hat tom overhead drum ride perc cajon"), 0xff7fa8e8 },
        { words ("key piano synth organ rhodes pad"), 0xffa993e0 },
        { words ("bass guitar gtr violin sax horn trumpet"), 0xffe39a6e },
        { words ("playback track click video laptop music"), 0xff86c79a },
    };

    return rows;
}
} // namespace

// Each non-empty group text must equal a name in getKeywordGroups letter for letter, or
// colourForName finds no colour for that group. Entries with an empty group are never picked by
// name.
const std::vector<PaletteColour>& getStripPalette()
{
    static const std::vector<PaletteColour> palette {
        { "Red", "Vocals", 0xffe5676b },
        { "Pink", "Speech", 0xffe77fb6 },
        { "Orange", "Drums", 0xffeb9150 },
        { "Yellow", "Bass", 0xffe8c95a },
        { "Lime", "Strings & horns", 0xffb3d65f },
        { "Green", "Guitars", 0xff6cc78a },
        { "Teal", "FX returns", 0xff4fc1b5 },
        { "Blue", "Keys", 0xff6fa3ec },
        { "Indigo", {}, 0xff8a8cf0 },
        { "Violet", "Playback", 0xffb38ae6 },
        { "Brass", {}, 0xffd4b072 },
        { "Grey", "Talkback", 0xff9aa0aa },
    };

    return palette;
}

// Group order settles names that fit several groups: "Lead Gtr" is Guitars although LEAD is a
// Vocals word, and "Bass Drum" is Drums. A keyword ending in a digit could not match a token like
// VOX2, which has lost its digit by then.
const std::vector<KeywordGroup>& getKeywordGroups()
{
    static const std::vector<KeywordGroup> groups {
        { "Talkback", words ("TALKBACK TB COMMS TALK") },
        { "FX returns", words ("FX REVERB VERB DELAY DLY RVB EFX") },
        { "Playback", words ("LOOP LOOPS STEM STEMS TRACK TRACKS TRK CLICK PLAYBACK PB MD DAW SPOTIFY "
                             "VIDEO COMPUTER LAPTOP PC MAC WALKIN WALK") },
        { "Speech", words ("PASTOR LAV LAPEL PULPIT HOST MC SPEECH ANNOUNCE PREACHER PODIUM HEADSET "
                           "SPEAKER BISHOP REV") },
        { "Guitars", words ("GTR GTRS GUITAR GUITARS AG EG ACOUSTIC ELEC LEADGTR RHYTHM") },
        { "Vocals", words ("VOX VOC VOCAL VOCALS LV LEAD BGV BGVS BV BVS CHOIR SINGER WL WORSHIP "
                           "HARMONY ALTO SOPRANO TENOR") },
        { "Drums", words ("KICK KIK KD BD SNARE SNR SN TOM TOMS FLOOR FT HH HAT HIHAT HATS OVHD OH "
                          "OVERHEAD OVERHEADS RIDE CRASH CYMBAL DRUM DRUMS PERC CONGA CONGAS CAJON "
                          "SHAKER DJEMBE BONGO TALKING TIMBALES") },
        { "Bass", words ("BASS SUB") },
        { "Keys", words ("KEYS KEY KB PIANO PNO ORGAN HAMMOND SYNTH RHODES WURLI NORD PAD PADS") },
        { "Strings & horns", words ("STRINGS STR VIOLIN VIOLA CELLO SAX TRUMPET TPT TROMBONE HORN HORNS "
                                    "BRASS FLUTE") },
    };

    return groups;
}

juce::StringArray tokenizeStripName (const juce::String& name)
{
    juce::String blanked;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = nametext::toUpper (*p);
        blanked += nametext::isLetterOrDigit (c) ? juce::String::charToString (c) : juce::String (" ");
    }

    juce::StringArray tokens;
    tokens.addTokens (blanked, " ", "");
    tokens.removeEmptyStrings();

    // "VOX2" becomes VOX and "A1" becomes A, while "24" stays whole, because trimming it would
    // leave an empty token.
    for (auto& token : tokens)
        if (token.length() >= 2 && ! token.containsOnly ("0123456789"))
            token = token.trimCharactersAtEnd ("0123456789");

    return tokens;
}

juce::String keywordGroupForName (const juce::String& name)
{
    const auto tokens = tokenizeStripName (name);

    if (tokens.isEmpty())
        return {};

    // The groups form the outer loop, so their priority counts and the order of words in the name
    // does not.
    for (const auto& group : getKeywordGroups())
        for (const auto& keyword : group.keywords)
            if (tokens.contains (keyword)) // exact, case-sensitive: both sides are upper case
                return group.name;

    return {};
}

std::optional<juce::Colour> colourForName (const juce::String& name)
{
    const auto group = keywordGroupForName (name);

    if (group.isEmpty())
        return std::nullopt;

    for (const auto& entry : getStripPalette())
        if (entry.group == group)
            return juce::Colour (entry.argb);

    return std::nullopt;
}

juce::uint32 templateChannelColour (const juce::String& name, int channelIndex)
{
    const auto lowered = nametext::lower (name);

    for (const auto& row : templateColourRows())
        if (containsAnyKeyword (lowered, row.keywords))
            return row.argb;

    return channelPairColour (channelIndex).getARGB();
}

bool containsAnyKeyword (const juce::String& text, const juce::StringArray& keywords)
{
    for (const auto& keyword : keywords)
        if (keyword.isEmpty() || text.contains (keyword))
            return true;

    return false;
}

} // namespace tarvik
