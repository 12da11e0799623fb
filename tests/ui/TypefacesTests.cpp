/*
 * Checks the embedded fonts from their raw bytes up to drawn text. The first tests read the weight
 * from the font data, load each style's typeface and confirm which style a requested weight picks.
 * The next ones swap the font table for empty, broken or reordered data, to check the fallback and
 * that cached typefaces are dropped. The rest draw into images and compare the extent of the ink,
 * which shows the face really used rather than the one a font object names.
 */
#include "UiTestHelpers.h"

#include "ui/LookAndFeel.h"
#include "support/TestSupport.h"

namespace orvelui
{
namespace
{
using test::UiKitTest;
using test::inkBounds;

/** The weight class (usWeightClass of the OS/2 table) of an OpenType file,
    or 0 when the file has no readable OS/2 table. */
int weightClassOf (const FontBytes& bytes)
{
    const auto* data = static_cast<const juce::uint8*> (bytes.data);
    // The file stores numbers with the high byte first, so they are put together by hand; the
    // bytes 0x01 0x90 give 400.
    const auto read16 = [data] (size_t at) { return (int) ((data[at] << 8) | data[at + 1]); };
    const auto read32 = [data] (size_t at) { return (size_t) juce::ByteOrder::bigEndianInt (data + at); };

    if (bytes.size < 12)
        return 0;

    const auto numTables = (size_t) read16 (4);

    // Each table record takes 16 bytes after the 12-byte header. The second condition stops at the
    // last whole record, so a count larger than the data cannot lead to a read past the end: the
    // first record needs 28 bytes.
    for (size_t i = 0; i < numTables && 12 + 16 * (i + 1) <= bytes.size; ++i)
    {
        const auto record = 12 + 16 * i;

        if (std::memcmp (data + record, "OS/2", 4) == 0)
        {
            const auto offset = read32 (record + 8);
            // The weight class fills the bytes at offset + 4 and offset + 5, hence at least offset
            // + 6 bytes.
            return offset + 6 <= bytes.size ? read16 (offset + 4) : 0;
        }
    }

    return 0;
}

struct FaceCase
{
    int style;
    const char* family;
    int weightClass;
};

class EmbeddedFace : public UiKitTest, public ::testing::WithParamInterface<FaceCase> {};

TEST_P (EmbeddedFace, loadsFromItsOpenTypeBytesWithItsWeightClass)
{
    const auto& face = GetParam();
    const auto bytes = embeddedFont (face.style);

    ASSERT_NE (bytes.data, nullptr);
    ASSERT_GT (bytes.size, 4u);
    EXPECT_EQ (std::memcmp (bytes.data, "OTTO", 4), 0) << "CFF outlines";
    // Read from the bytes because the family name is not enough: styles 0 to 2 are all called
    // "Inter" and differ by weight.
    EXPECT_EQ (weightClassOf (bytes), face.weightClass);

    const auto typeface = skinTypeface (face.style);
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), face.family);
    EXPECT_EQ (skinTypeface (face.style), typeface) << "made once and cached";
}

INSTANTIATE_TEST_SUITE_P (Styles, EmbeddedFace, ::testing::Values (
    FaceCase { 0, "Inter", 400 },
    FaceCase { 1, "Inter", 500 },
    FaceCase { 2, "Inter", 600 },
    FaceCase { 3, "Inter Display", 300 },
    FaceCase { 4, "Inter Display", 600 }));

struct WeightCase
{
    bool display;
    int weight;
    int style;
};

class FontByWeight : public UiKitTest, public ::testing::WithParamInterface<WeightCase> {};

TEST_P (FontByWeight, picksTheStyleForTheWeight)
{
    const auto& c = GetParam();
    const auto font = c.display ? displayFont (11.0f, c.weight) : textFont (11.0f, c.weight);

    EXPECT_EQ (font.getTypefacePtr(), skinTypeface (c.style));
    EXPECT_FLOAT_EQ (font.getHeight(), 11.0f);
}

// The cases sit on both sides of each threshold. Text fonts change style at 500 and at 600.
// Display fonts change at 500 only, and below it they use style 1, a text face, not the light
// display style 3.
INSTANTIATE_TEST_SUITE_P (Weights, FontByWeight, ::testing::Values (
    WeightCase { false, 499, 0 }, WeightCase { false, 500, 1 }, WeightCase { false, 599, 1 },
    WeightCase { false, 600, 2 }, WeightCase { false, 800, 2 },
    WeightCase { true, 499, 1 }, WeightCase { true, 500, 4 }, WeightCase { true, 600, 4 }));

TEST_F (UiKitTest, boldStylesTakeTheirWeightFromTheFaceNotFromABoldFlag)
{
    for (int style : { 2, 4 })
    {
        // Styles 2 and 4 have faces of weight 600, so the weight is already in the outlines and
        // the font must not ask for bold on top of it.
        const auto font = skinFont (style, 12.0f);
        EXPECT_FALSE (font.isBold()) << "style " << style;
        EXPECT_FLOAT_EQ (font.getHeight(), 12.0f);
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.0f);
        EXPECT_FLOAT_EQ (font.getHorizontalScale(), 1.0f);
    }
}

TEST_F (UiKitTest, anEmptyTableFallsBackToTheDefaultSansSerifBoldForTheBoldStyles)
{
    setTypefaceData ({}, {}, {}, {}, {});

    for (int style = 0; style < numTypefaceStyles; ++style)
    {
        EXPECT_EQ (skinTypeface (style), nullptr);
        const auto font = skinFont (style, 12.0f);
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        EXPECT_FLOAT_EQ (font.getHeight(), 12.0f);
        // With no embedded face to carry the weight, the bold flag has to do so for the same two
        // styles.
        EXPECT_EQ (font.isBold(), style == 2 || style == 4) << "style " << style;
    }
}

TEST_F (UiKitTest, bytesTheFrameworkCannotLoadLeaveTheSlotEmptyAndTextStillDraws)
{
    static const char garbage[] = "this is not a font file at all, only some text";
    // The garbage is neither null nor empty, so loading is really attempted. The other four slots
    // keep good data, to show that one bad entry does not spoil its neighbours.
    setTypefaceData ({ garbage, sizeof (garbage) }, embeddedFont (1), embeddedFont (2), embeddedFont (3), embeddedFont (4));

    EXPECT_EQ (skinTypeface (0), nullptr);
    EXPECT_EQ (skinTypeface (0), nullptr) << "tried again, still empty";
    EXPECT_NE (skinTypeface (1), nullptr);
    EXPECT_EQ (skinFont (0, 14.0f).getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

    juce::Image image (juce::Image::ARGB, 200, 30, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (skinFont (0, 14.0f));
    g.drawText ("Orvel Rack", 0, 0, 200, 30, juce::Justification::centredLeft, false);
    EXPECT_FALSE (inkBounds (image).isEmpty());

    // A style outside the table gives no typeface; it is not clamped to the nearest one as a skin
    // index is.
    EXPECT_EQ (skinTypeface (5), nullptr);
    EXPECT_EQ (skinTypeface (-1), nullptr);
}

TEST_F (UiKitTest, replacingTheDataDropsTheCachedTypefaces)
{
    const auto before = skinTypeface (0);
    ASSERT_NE (before, nullptr);

    // Releasing drops the typefaces but not the font data, so the next call can build a new one
    // from the same bytes.
    releaseTypefaces();
    const auto afterRelease = skinTypeface (0);
    ASSERT_NE (afterRelease, nullptr);
    EXPECT_NE (afterRelease, before);

    // Style 0 now holds the SemiBold bytes.
    setTypefaceData (embeddedFont (2), embeddedFont (1), embeddedFont (2), embeddedFont (3), embeddedFont (4));
    // Style 0 was cached just before the data changed. It can match style 2 only if setting the
    // data dropped that typeface too.
    ASSERT_NE (skinTypeface (0), nullptr);
    EXPECT_EQ (skinTypeface (0)->getStyle(), skinTypeface (2)->getStyle());
}

/** A label's text as drawn, in white on nothing, with no border. */
juce::Rectangle<int> labelInk (const juce::String& text, const juce::Font& font)
{
    // The area, the left alignment and the missing border match directInk, so the two widths can
    // be compared. At 900 pixels there is room enough that the label need not squeeze the text.
    juce::Label label ({}, text);
    label.setFont (font);
    label.setBorderSize ({});
    label.setJustificationType (juce::Justification::centredLeft);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setSize (900, 40);
    return inkBounds (tarvik::test::renderComponent (label));
}

/** The same text drawn straight in a given font. */
juce::Rectangle<int> directInk (const juce::String& text, const juce::Font& font)
{
    juce::Image image (juce::Image::ARGB, 900, 40, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawText (text, 0, 0, 900, 40, juce::Justification::centredLeft, false);
    return inkBounds (image);
}

TEST_F (UiKitTest, aLabelWithTheDefaultFontDrawsInTheEmbeddedInter)
{
    LookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    // The framework caches typefaces it has resolved. Without this, one found before the look and
    // feel was installed could be used again.
    juce::Typeface::clearTypefaceCache();

    constexpr float size = 20.0f;
    // Narrow letters, where Inter and the system's default face differ most.
    const juce::String text ("illicit little mill lilies fill till");
    const auto regular = labelInk (text, juce::Font (size));
    const auto bold = labelInk (text, juce::Font (size, juce::Font::bold));
    const auto interRegular = directInk (text, skinFont (0, size));
    const auto interSemiBold = directInk (text, skinFont (2, size));

    // If both faces inked this text equally wide, the width checks below could not tell a right
    // face from a wrong one.
    ASSERT_GT (interSemiBold.getWidth() - interRegular.getWidth(), 4) << "the two faces must be told apart";
    EXPECT_NEAR (regular.getWidth(), interRegular.getWidth(), 1);
    EXPECT_NEAR (bold.getWidth(), interSemiBold.getWidth(), 1);

    // The ink is the advance less the outer side bearings of the first and last glyph.
    EXPECT_NEAR (regular.getWidth(), textWidth (text, skinFont (0, size)), 4);
    EXPECT_NEAR (bold.getWidth(), textWidth (text, skinFont (2, size)), 4);

    // The framework's own default face here (DejaVu Sans) would ink this run much wider.
    const auto dejaVu = directInk (text, juce::Font ("DejaVu Sans", size, juce::Font::plain));
    EXPECT_GT (dejaVu.getWidth() - regular.getWidth(), 8);
}

TEST_F (UiKitTest, aFontNamingAnotherFamilyIsResolvedByTheSystem)
{
    LookAndFeel lookAndFeel;
    const auto families = juce::Font::findAllTypefaceNames();

    if (! families.contains ("DejaVu Sans"))
        GTEST_SKIP() << "needs the DejaVu Sans family installed";

    const auto typeface = lookAndFeel.getTypefaceForFont (juce::Font ("DejaVu Sans", 14.0f, juce::Font::plain));
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "DejaVu Sans");

    // A font that names no family asks for the default sans serif, which the look and feel answers
    // with its own faces: style 0, or style 2 when bold is set.
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (14.0f)), skinTypeface (0));
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (14.0f, juce::Font::bold)), skinTypeface (2));
}

TEST_F (UiKitTest, trackedTextInANarrowAreaIsClippedWithoutAnEllipsis)
{
    juce::Image image (juce::Image::ARGB, 300, 60, true);
    // The area lies well inside the 300 by 60 image, with free space on all four sides, so text
    // that spills out leaves ink to be found.
    const juce::Rectangle<float> area (40.0f, 15.0f, 70.0f, 30.0f);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        drawTrackedText (g, "MMMMMMMMMMMMMMMMMMMM", area, skinFont (2, 14.0f), 0.16f, juce::Justification::centredLeft);
    }

    const auto ink = inkBounds (image, 0);
    ASSERT_FALSE (ink.isEmpty());
    EXPECT_TRUE (area.toNearestIntEdges().contains (ink)) << ink.toString();

    // An ellipsis would end the run in dots on the baseline; an M reaches the cap height.
    const auto lastColumns = ink.withLeft (ink.getRight() - 2);
    bool inkInUpperHalf = false;

    // Searches only the upper half of the ink. Alpha must exceed 40 to count, so faint edge pixels
    // do not pass for a letter.
    for (int y = ink.getY(); y < ink.getCentreY(); ++y)
        for (int x = lastColumns.getX(); x < lastColumns.getRight(); ++x)
            inkInUpperHalf = inkInUpperHalf || image.getPixelAt (x, y).getAlpha() > 40;

    EXPECT_TRUE (inkInUpperHalf);
}

TEST_F (UiKitTest, trackingWidensTheRunAndCaptionsAreUpperCase)
{
    const juce::String text ("routing");

    // Draws into a fresh image on each call, so the runs cannot add to one another, and returns
    // the width of the ink alone.
    const auto drawnWidth = [] (const std::function<void (juce::Graphics&)>& draw)
    {
        juce::Image image (juce::Image::ARGB, 400, 40, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        draw (g);
        return inkBounds (image).getWidth();
    };

    const juce::Rectangle<float> area (0, 0, 400, 40);
    const auto plain = drawnWidth ([&] (auto& g) { drawTrackedText (g, text, area, skinFont (2, 12.0f), 0.0f, juce::Justification::centredLeft); });
    const auto tracked = drawnWidth ([&] (auto& g) { drawTrackedText (g, text, area, skinFont (2, 12.0f), 0.16f, juce::Justification::centredLeft); });
    const auto caption = drawnWidth ([&] (auto& g) { drawCaption (g, text, area, juce::Colours::white, 12.0f, juce::Justification::centredLeft); });
    const auto upper = drawnWidth ([&] (auto& g) { drawTrackedText (g, text.toUpperCase(), area, skinFont (2, 12.0f), 0.16f, juce::Justification::centredLeft); });

    // Six gaps between seven letters, each 0.16 of the height wider.
    EXPECT_NEAR (tracked - plain, 6 * 0.16 * 12.0, 2.0);
    // Equal widths tie a caption to upper case, style 2 and a tracking of 0.16 at the same height.
    EXPECT_EQ (caption, upper);
    // textWidth rounds up, so 41.2 would give 42, and a box of that width does not cut the run
    // short. It takes no tracking into account.
    EXPECT_EQ (textWidth (text, skinFont (2, 12.0f)), (int) std::ceil (skinFont (2, 12.0f).getStringWidthFloat (text)));
}
} // namespace
} // namespace orvelui
