// Every character the program's texts use has a shape of its own in every
// embedded face (none is drawn as the empty missing-glyph box), and the
// symbols the kit draws itself look like what they stand for.
#include "UiTestHelpers.h"

#include "ui/DrawnSymbols.h"
#include "ui/FontCheck.h"
#include "support/TestSupport.h"

#include <set>

namespace orvelui
{
namespace
{
using test::UiKitTest;
using test::inkBounds;

constexpr juce::juce_wchar unassignedCharacter = 0x0378;

/** The non-ASCII characters of the string literals in one line of C++
    (comments skipped, \x escapes decoded as UTF-8 bytes), plus characters a
    line writes as "juce_wchar) 0x...". */
void addLineCharacters (const juce::String& line, std::set<juce::juce_wchar>& found)
{
    const auto text = line.toStdString();
    std::string bytes;
    bool inString = false;

    const auto flush = [&] {
        const auto decoded = juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
        for (auto p = decoded.getCharPointer(); ! p.isEmpty();)
            if (const auto c = p.getAndAdvance(); c > 127)
                found.insert (c);
        bytes.clear();
    };

    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto c = text[i];

        if (! inString)
        {
            if (c == '/' && i + 1 < text.size() && (text[i + 1] == '/' || text[i + 1] == '*'))
                break;
            if (c == '\'')
                i = text.find ('\'', i + (i + 1 < text.size() && text[i + 1] == '\\' ? 3 : 2));
            else if (c == '"')
                inString = true;
            if (i == std::string::npos)
                break;
            continue;
        }

        if (c == '"')
        {
            inString = false;
            flush();
        }
        else if (c == '\\' && i + 1 < text.size())
        {
            const auto next = text[++i];
            if (next == 'x')
            {
                const auto digits = juce::String (text.substr (i + 1, 2)).retainCharacters ("0123456789abcdefABCDEF");
                bytes += (char) digits.getHexValue32();
                i += (size_t) digits.length();
            }
            else
                bytes += next;
        }
        else
            bytes += c;
    }

    for (auto at = line.indexOf ("juce_wchar) 0x"); at >= 0; at = line.indexOf (at + 1, "juce_wchar) 0x"))
        found.insert ((juce::juce_wchar) line.substring (at + 14).initialSectionContainingOnly ("0123456789abcdefABCDEF").getHexValue32());
}

/** Every non-ASCII character the program's sources put in a text. */
std::set<juce::juce_wchar> programTextCharacters()
{
    std::set<juce::juce_wchar> found;

    for (const auto& file : tarvik::test::sourceFolder().getChildFile ("src").findChildFiles (juce::File::findFiles, true, "*.cpp;*.h"))
    {
        juce::StringArray lines;
        file.readLines (lines);

        for (const auto& line : lines)
            if (! line.trimStart().startsWith ("*"))
                addLineCharacters (line, found);
    }

    return found;
}

juce::Path outlineOf (juce::Typeface& typeface, juce::juce_wchar character)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface.getGlyphPositions (juce::String::charToString (character), glyphs, offsets);

    juce::Path outline;
    if (glyphs.size() == 1)
        typeface.getOutlineForGlyph (glyphs[0], outline);
    return outline;
}

juce::String codePoint (juce::juce_wchar c)
{
    return "U+" + juce::String::toHexString ((int) c).toUpperCase().paddedLeft ('0', 4);
}

TEST_F (UiKitTest, everyCharacterOfTheProgramsTextsHasAShapeOfItsOwnInEveryEmbeddedFace)
{
    const auto characters = programTextCharacters();

    // The scan finds what it must: the menu buttons' triangle, the back
    // arrow, the scene row's menu dots and the replacement of bad desk text.
    for (const juce::juce_wchar known : { 0x25be, 0x25c0, 0x22ef, 0xfffd, 0x00b7, 0x2026 })
        ASSERT_EQ (characters.count (known), 1u) << codePoint (known) << " not found in the sources";

    for (int style = 0; style < numTypefaceStyles; ++style)
    {
        const auto typeface = skinTypeface (style);
        ASSERT_NE (typeface, nullptr);
        const auto missing = outlineOf (*typeface, unassignedCharacter);
        ASSERT_FALSE (missing.isEmpty()) << "the face draws a box for what it lacks";

        for (const auto c : characters)
        {
            const auto outline = outlineOf (*typeface, c);
            EXPECT_FALSE (outline.isEmpty()) << codePoint (c) << " in style " << style;
            EXPECT_FALSE (outline == missing) << codePoint (c) << " is the missing-glyph box in style " << style;
        }
    }
}

TEST_F (UiKitTest, theKitDrawsExactlyTheSymbolsTheFacesLack)
{
    for (int style = 0; style < numTypefaceStyles; ++style)
    {
        const auto bytes = embeddedFont (style);

        for (const auto c : drawnSymbolCharacters())
            EXPECT_FALSE (fontHasCharacter (bytes.data, bytes.size, (unsigned long) c))
                << codePoint (c) << " is in the face of style " << style << ": the kit should leave it alone";

        EXPECT_TRUE (fontHasCharacter (bytes.data, bytes.size, 'A'));

        // A typeface fresh from the face's bytes gets all of them.
        auto fresh = juce::Typeface::createSystemTypefaceFor (bytes.data, bytes.size);
        EXPECT_EQ (addDrawnSymbols (*fresh, bytes), (int) drawnSymbolCharacters().size()) << "style " << style;
    }

    static const char garbage[] = "no font in here";
    EXPECT_FALSE (fontHasCharacter (garbage, sizeof (garbage), 'A'));
    EXPECT_FALSE (fontHasCharacter (nullptr, 0, 'A'));
}

/** The character drawn alone, white on transparent, 48 px high. */
juce::Image drawn (juce::juce_wchar character, int style = 0)
{
    juce::Image image (juce::Image::ARGB, 80, 60, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (skinFont (style, 48.0f));
    g.drawSingleLineText (juce::String::charToString (character), 10, 45);
    return image;
}

int inkInRow (const juce::Image& image, int y)
{
    int count = 0;
    for (int x = 0; x < image.getWidth(); ++x)
        count += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
    return count;
}

TEST_F (UiKitTest, theDrawnSymbolsLookLikeWhatTheyStandFor)
{
    // The small down triangle: a solid shape, wide at the top and coming to
    // a point below, smaller than the face's full triangle and no taller
    // than the x-height.
    const auto triangle = drawn (0x25be);
    const auto ink = inkBounds (triangle, 128);
    ASSERT_FALSE (ink.isEmpty());
    EXPECT_GT (inkInRow (triangle, ink.getY() + 1), ink.getWidth() * 3 / 4) << "a flat top";
    EXPECT_LT (inkInRow (triangle, ink.getBottom() - 2), ink.getWidth() / 4) << "a point below";
    EXPECT_LT (ink.getHeight(), inkBounds (drawn (0x25bc), 128).getHeight());
    EXPECT_LE (ink.getHeight(), inkBounds (drawn ('x'), 128).getHeight());
    EXPECT_GT (inkInRow (triangle, ink.getCentreY()), ink.getWidth() / 3) << "filled, not an outline";

    // The midline ellipsis: the ellipsis's three dots at the middle dot's height.
    const auto dots = inkBounds (drawn (0x22ef), 128);
    const auto lowDots = inkBounds (drawn (0x2026), 128);
    const auto dot = inkBounds (drawn (0x00b7), 128);
    EXPECT_EQ (dots.getWidth(), lowDots.getWidth());
    EXPECT_NEAR (dots.getCentreY(), dot.getCentreY(), 1);
    EXPECT_LT (dots.getBottom(), lowDots.getY()) << "above the baseline dots";

    // The replacement character: a solid diamond with a hole in its middle.
    const auto replacement = drawn (0xfffd);
    const auto diamond = inkBounds (replacement, 128);
    EXPECT_NEAR (diamond.getWidth(), inkBounds (drawn (0x25c6), 128).getWidth(), 1);
    const auto middle = diamond.withSizeKeepingCentre (diamond.getWidth() / 3, diamond.getHeight() / 2);
    int holes = 0;
    for (int y = middle.getY(); y < middle.getBottom(); ++y)
        for (int x = middle.getX(); x < middle.getRight(); ++x)
            holes += replacement.getPixelAt (x, y).getAlpha() < 128 ? 1 : 0;
    EXPECT_GT (holes, middle.getWidth() * middle.getHeight() / 10) << "the question mark is cut out";
    EXPECT_LT (holes, middle.getWidth() * middle.getHeight() / 2);
    EXPECT_GT (replacement.getPixelAt (diamond.getX() + diamond.getWidth() / 5, diamond.getCentreY()).getAlpha(), 128)
        << "the diamond beside it is solid";
}

} // namespace
} // namespace orvelui
