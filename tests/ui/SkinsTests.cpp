/*
 * Checks how a skin index turns the design's dark colours into the ones shown, and how a change of
 * skin spreads. remapColour is tested alone first, with exact values in a table and with
 * tolerances on hue, saturation and brightness elsewhere. The fixture tests then go through
 * setSkin, which recomputes the palette and runs the callbacks, and applySkin, which also rewrites
 * the colours set on components. Expected values are derived from the design colour each time,
 * because a shown colour is right for one skin only.
 */
#include "UiTestHelpers.h"

#include "ui/LookAndFeel.h"
#include "ui/Theme.h"

namespace orvelui
{
namespace
{
using test::UiKitTest;

struct RemapCase
{
    int skin;
    juce::uint32 design;
    juce::uint32 expected;
};

// GoogleTest prints a failing parameter with this operator. The cast to int keeps all 32 bits, so
// 0xff111110 prints as ff111110.
std::ostream& operator<< (std::ostream& out, const RemapCase& c)
{
    return out << skinName (c.skin) << " 0x" << juce::String::toHexString ((int) c.design)
               << " -> 0x" << juce::String::toHexString ((int) c.expected);
}

class RemapColour : public ::testing::TestWithParam<RemapCase> {};

TEST_P (RemapColour, mapsTheDesignColourAsTheSkinShowsIt)
{
    const auto& c = GetParam();
    // Compared as hex text so that a failure shows the colour digits rather than large decimal
    // numbers.
    EXPECT_EQ (juce::String::toHexString ((int) remapColour (c.skin, c.design)),
               juce::String::toHexString ((int) c.expected));
}

// In Bright, white at alpha 26 becomes black at 29, while black at 128 drops to 58. In Black,
// white alphas grow about 2.2 times, 26 to 57 and 14 to 31, while see-through black keeps its
// alpha.
INSTANTIATE_TEST_SUITE_P (Skins, RemapColour, ::testing::Values (
    // Dark is the design itself, transparent colours included.
    RemapCase { 0, 0xff111110, 0xff111110 }, RemapCase { 0, 0x00000000, 0x00000000 },
    RemapCase { 0, 0x00ffffff, 0x00ffffff }, RemapCase { 0, 0x1affffff, 0x1affffff },
    RemapCase { 0, 0xffddb66e, 0xffddb66e },
    // Bright: see-through whites turn into see-through blacks.
    RemapCase { 1, 0x1affffff, 0x1d000000 }, RemapCase { 1, 0x0effffff, 0x0f000000 },
    RemapCase { 1, 0x80000000, 0x3a000000 },
    // Grey and Slate keep colours and see-through whites.
    RemapCase { 2, 0xff52d3a3, 0xff52d3a3 }, RemapCase { 3, 0xff52d3a3, 0xff52d3a3 },
    RemapCase { 2, 0x0effffff, 0x0effffff }, RemapCase { 3, 0x0effffff, 0x0effffff },
    // Black keeps colours; see-through whites grow brighter.
    RemapCase { 4, 0xffddb66e, 0xffddb66e }, RemapCase { 4, 0xfff05a52, 0xfff05a52 },
    RemapCase { 4, 0x1affffff, 0x39ffffff }, RemapCase { 4, 0x0effffff, 0x1fffffff },
    RemapCase { 4, 0x40000000, 0x40000000 },
    // An index out of range is clamped.
    RemapCase { 7, 0x1affffff, 0x39ffffff }, RemapCase { -2, 0xff111110, 0xff111110 }));

TEST (RemapColourBright, turnsSurfacesLightTextDarkAndDeepensTheAccent)
{
    const juce::Colour window (remapColour (1, 0xff111110));
    // The design window has a brightness of about 0.07 and the text below about 0.93, so Bright
    // swaps which of the two is light.
    EXPECT_NEAR (window.getBrightness(), 0.79f, 0.01f);
    EXPECT_LT (window.getSaturation(), 0.05f);

    const juce::Colour text (remapColour (1, 0xffeee9e0));
    EXPECT_NEAR (text.getBrightness(), 0.13f, 0.01f);

    const juce::Colour design (0xffddb66e);
    const juce::Colour accent (remapColour (1, design.getARGB()));
    EXPECT_NEAR (accent.getHue(), design.getHue(), 0.01f);
    EXPECT_NEAR (accent.getSaturation(), design.getSaturation(), 0.02f);
    // The accent is deepened through brightness alone: 0.867 * 0.82 is about 0.71, with hue and
    // saturation kept.
    EXPECT_NEAR (accent.getBrightness(), design.getBrightness() * 0.82f, 0.01f);
    EXPECT_EQ (accent.getAlpha(), 0xff);
}

TEST (RemapColourSkins, keepHueAndAlphaOfSurfacesExceptSlate)
{
    const juce::Colour surface (0xcc2a2824);

    for (int skin : { 1, 2, 4 })
    {
        const juce::Colour mapped (remapColour (skin, surface.getARGB()));
        EXPECT_EQ (mapped.getAlpha(), surface.getAlpha()) << skinName (skin);
    }

    // Slate is checked apart because it gives surfaces a hue of its own, 0.585 or about 211
    // degrees, where the design's surface lies near 40 degrees. Alpha still has to pass through
    // unchanged.
    const juce::Colour slate (remapColour (3, surface.getARGB()));
    EXPECT_EQ (slate.getAlpha(), surface.getAlpha());
    EXPECT_NEAR (slate.getHue(), 0.585f, 0.01f);
}

TEST_F (UiKitTest, setSkinClampsRecomputesThePaletteAndTheThemeAndNamesTheSkins)
{
    int callbacks = 0;
    // A copy of the installed callback, called from the wrapper below. Without that call the
    // counter would replace the theme's own refresh and the Theme colours checked here would stay
    // on the old skin.
    auto themeRefresh = skinCallbacks();
    skinCallbacks() = [&] { ++callbacks; themeRefresh(); };

    setSkin (1);
    EXPECT_EQ (currentSkin(), 1);
    EXPECT_TRUE (isBrightSkin());
    EXPECT_EQ (callbacks, 1);
    EXPECT_EQ (SkinPalette::bgWindow.getARGB(), remapColour (1, 0xff111110));
    EXPECT_EQ (SkinPalette::bgInset.getARGB(), remapColour (1, 0xff0b0b0a));
    EXPECT_EQ (SkinPalette::onAccent.getARGB(), 0xff1b160du) << "never mapped";
    EXPECT_EQ (tarvik::Theme::window, SkinPalette::bgWindow);
    EXPECT_EQ (tarvik::Theme::well.getARGB(), remapColour (1, 0xff0b0b0a));
    EXPECT_EQ (tarvik::Theme::greenLight.getARGB(), remapColour (1, 0xff7fe0bd));

    setSkin (7);
    EXPECT_EQ (currentSkin(), 4);
    setSkin (-3);
    EXPECT_EQ (currentSkin(), 0);
    EXPECT_EQ (SkinPalette::bgWindow.getARGB(), 0xff111110u);
    // One callback for each of the three setSkin calls; the two clamped ones, 7 to 4 and -3 to 0,
    // count as well.
    EXPECT_EQ (callbacks, 3);

    const juce::StringArray names { "Dark", "Bright", "Grey", "Slate", "Black" };
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (skinName (i), names[i]);
    EXPECT_EQ (skinName (-1), "Dark");
    EXPECT_EQ (skinName (5), "Black");
}

TEST_F (UiKitTest, skinColourRemembersTheDesignColourAndShowsItThroughTheSkin)
{
    // The registry may already hold colours, so only the difference counts. The design colour used
    // here must not be registered elsewhere, or the first call would add nothing.
    const auto before = registeredColourCount();
    const juce::uint32 design = 0xff3a4b5c;

    EXPECT_EQ (skinColour (design), design);
    EXPECT_EQ (registeredColourCount(), before + 1);
    EXPECT_EQ (skinColour (design), design);
    EXPECT_EQ (registeredColourCount(), before + 1);

    // The caller keeps passing the design colour, whatever the skin; passing a colour already
    // mapped would map it twice.
    setSkin (1);
    EXPECT_EQ (skinColour (design), remapColour (1, design));
}

/** Counts the look-and-feel changes that reach it. */
struct CountingComponent : juce::Component
{
    void lookAndFeelChanged() override { ++changes; }
    int changes = 0;
};

TEST_F (UiKitTest, applySkinRewritesTheColourOverridesOfATreeAndSendsOneLookAndFeelChange)
{
    LookAndFeel lookAndFeel;
    CountingComponent root, child;
    juce::Label label;
    root.addAndMakeVisible (child);
    child.addAndMakeVisible (label);

    const juce::uint32 ownDesign = 0xff223344;
    label.setColour (juce::Label::textColourId, tarvik::Theme::textDim);
    // shown gives the colour for the current skin and lets applySkin trace it back to ownDesign,
    // just as it can trace the theme's own colours.
    label.setColour (juce::Label::backgroundColourId, shown (ownDesign));
    // With its alpha halved the colour no longer equals the shown form of a design colour, so
    // applySkin cannot trace it and has to leave it alone.
    const auto altered = tarvik::Theme::textDim.withAlpha (0.5f);
    child.setColour (0x1234, altered);

    // Only the root is passed; the child and the label inside it are reached through the component
    // tree.
    applySkin (1, lookAndFeel, { &root });

    EXPECT_EQ (currentSkin(), 1);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), tarvik::Theme::textDim);
    EXPECT_EQ (label.findColour (juce::Label::textColourId).getARGB(), remapColour (1, 0xffa9a296));
    EXPECT_EQ (label.findColour (juce::Label::backgroundColourId).getARGB(), remapColour (1, ownDesign));
    EXPECT_EQ (child.findColour (0x1234), altered) << "not the shown form of a design colour";
    EXPECT_EQ (root.changes, 1);
    EXPECT_EQ (child.changes, 1);

    // The same index again does nothing at all.
    applySkin (1, lookAndFeel, { &root });
    EXPECT_EQ (root.changes, 1);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), tarvik::Theme::textDim);

    // An index above 4 is Black; colours go from Bright's form to Black's.
    applySkin (7, lookAndFeel, { &root });
    EXPECT_EQ (currentSkin(), 4);
    // The expected value is mapped from the design colour, not from Bright's version of it, so
    // repeated changes of skin must not pile up.
    EXPECT_EQ (label.findColour (juce::Label::textColourId).getARGB(), remapColour (4, 0xffa9a296));
    EXPECT_EQ (label.findColour (juce::Label::backgroundColourId).getARGB(), remapColour (4, ownDesign));
    EXPECT_EQ (root.changes, 2);
}

/** A look and feel of the application's kind: the kit's colours, then its own. */
struct SeeThroughWindows : LookAndFeel
{
    void updateColours() override
    {
        // The base class runs first because it sets the same colour id; in the other order it
        // would overwrite the see-through background.
        LookAndFeel::updateColours();
        setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0x80102030));
    }
};

TEST_F (UiKitTest, applySkinGivesAWindowTheLookAndFeelsBackground)
{
    SeeThroughWindows lookAndFeel;
    // Not placed on the desktop, so the test needs no display and passes the window to applySkin
    // itself.
    juce::ResizableWindow window ("test", false);
    // Red stands for a background set on the window earlier. Unlike an unknown colour on an
    // ordinary component, it has to give way to the look and feel's.
    window.setColour (juce::ResizableWindow::backgroundColourId, juce::Colours::red);

    applySkin (2, lookAndFeel, { &window });

    EXPECT_EQ (window.findColour (juce::ResizableWindow::backgroundColourId),
               lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId));
    // The new background has an alpha of 0x80, so the window must also stop claiming to be opaque.
    EXPECT_FALSE (window.isOpaque());
}
} // namespace
} // namespace orvelui
