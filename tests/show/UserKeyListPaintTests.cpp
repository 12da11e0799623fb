/*
 * Renders the list, the kind chooser and the channel list without the editor around them and
 * checks single pixels, so a shifted layout fails as well as a wrong colour. The first test runs
 * once for each of two skins and passes its expected design colours through the same skin mapping.
 * It changes one key between renderings, and the list has to be reloaded after such a change
 * before it is drawn again. The second test compares the message of an empty list pixel by pixel
 * with text drawn here.
 */
#include "show/UserKeyChannels.h"
#include "show/UserKeyKinds.h"
#include "show/UserKeyList.h"

#include "UserKeyTestSession.h"
#include "ui/Skins.h"
#include "ui/Typefaces.h"

namespace tarvik
{
namespace
{
using Kind = UserKey::Kind;
using orvelui::test::closeColour;

constexpr int keyIndex = 1;
constexpr juce::uint32 gold = 0xffddb66e;

juce::Colour inSkin (int skin, juce::uint32 design) { return juce::Colour (orvelui::remapColour (skin, design)); }

class UserKeyPaint : public test::UserKeySession, public testing::WithParamInterface<int>
{
protected:
    UserKey& key() { return engine.userKeys.keys[keyIndex]; }
};

TEST_P (UserKeyPaint, ticksBadgesAndTheCurrentKindAreDrawnThroughTheSkin)
{
    const auto skin = GetParam();
    orvelui::setSkin (skin);

    key().kind = Kind::mute;
    key().plugins = { slotAt (vox, 0).uid, slotAt (vox, 1).uid };
    key().channels = { vox };

    UserKeyEditor::List list (engine, keyIndex);
    list.setSize (test::UserKeySession::listWidth, 10);
    list.reload (true);
    // Six group headers plus Vox's three plug-ins make nine rows. reload (true) opens the groups
    // with ticks, so row 1 is Vox's header and rows 2 to 4 are its plug-ins.
    ASSERT_EQ (list.getRows().size(), 9u); // Kick, Vox + 3, Keys, Drums, Verbs, Main

    const auto image = test::renderComponent (list);
    test::keepPicture (image, "list-skin-" + juce::String (skin));
    const auto w = list.getWidth();
    const auto centre = [&] (int row) { return list.getRowBounds (row).getCentreY(); };

    // Vox's header: 2 of 3 ticked, a gold box with a dash, a gold badge.
    EXPECT_TRUE (closeColour (image.getPixelAt (34, centre (1) - 6), inSkin (skin, gold)));
    // The dash crosses the middle of the box, so the gold is sampled 6 pixels higher and the dash
    // at the centre line.
    EXPECT_TRUE (closeColour (image.getPixelAt (40, centre (1)), inSkin (skin, 0xff111110))) << "the dash";
    EXPECT_TRUE (closeColour (image.getPixelAt (w - 64, centre (1)), inSkin (skin, 0xff2a2213)));
    // Kick's header: nothing ticked, the plain badge and an open box.
    EXPECT_TRUE (closeColour (image.getPixelAt (w - 64, centre (0)), inSkin (skin, 0xff24221f)));
    // The wider tolerance of 20 makes this negative check stricter: a colour merely near gold
    // fails too.
    EXPECT_FALSE (closeColour (image.getPixelAt (34, centre (0) - 6), inSkin (skin, gold), 20));
    // Vox's rows: Comp and EQ ticked in gold, De-esser not, on the open rows' fill.
    EXPECT_TRUE (closeColour (image.getPixelAt (76, centre (2) - 5), inSkin (skin, gold)));
    EXPECT_TRUE (closeColour (image.getPixelAt (76, centre (3) - 5), inSkin (skin, gold)));
    EXPECT_TRUE (closeColour (image.getPixelAt (81, centre (4)), inSkin (skin, 0xff0f0f0e)));

    // Delay mode: the value column with its parameter and chip.
    key().kind = Kind::tap;
    key().tempoTargets = { { slotAt (keys, 0).uid, 0, "Delay Time", true, 0.75 }, { slotAt (engine::mainTarget, 0).uid, 1, "Tempo", false, 1.0 } };
    // reload (false) keeps the groups as they were. Vox therefore stays open although it has no
    // delay target, and Keys is row 5.
    list.reload (false);
    const auto delays = test::renderComponent (list);
    test::keepPicture (delays, "list-delays-skin-" + juce::String (skin));
    const auto keysRow = list.getRowBounds (5); // Vox stays open: Kick, Vox + 3, Keys
    EXPECT_TRUE (closeColour (delays.getPixelAt (w - 94, keysRow.getCentreY()), inSkin (skin, 0xff24221f))) << "the chip";
    EXPECT_TRUE (closeColour (delays.getPixelAt (34, keysRow.getCentreY() - 6), inSkin (skin, gold)));
    key().kind = Kind::mute;

    UserKeyEditor::Kinds kinds (key());
    kinds.setSize (220, UserKeyEditor::Kinds::preferredHeight());
    const auto kindsImage = test::renderComponent (kinds);
    test::keepPicture (kindsImage, "kinds-skin-" + juce::String (skin));
    const auto mute = UserKeyEditor::Kinds::rowOf (Kind::mute, 220);
    const auto solo = UserKeyEditor::Kinds::rowOf (Kind::solo, 220);
    EXPECT_TRUE (closeColour (kindsImage.getPixelAt (1, mute.getCentreY()), inSkin (skin, gold))) << "the gold bar";
    EXPECT_TRUE (closeColour (kindsImage.getPixelAt (12, mute.getCentreY()), inSkin (skin, 0xff2a2213)));
    // Alpha 0 means that nothing was painted there; the chooser leaves its background transparent
    // outside the current row.
    EXPECT_EQ (kindsImage.getPixelAt (1, solo.getCentreY()).getAlpha(), 0) << "other rows are not filled";

    UserKeyEditor::Channels channels (engine, key());
    channels.setSize (400, 10);
    channels.refresh();
    const auto channelsImage = test::renderComponent (channels);
    test::keepPicture (channelsImage, "channels-skin-" + juce::String (skin));
    // Vox is the third entry: left column, second row; its box from x 10, y 28 + 6.5.
    EXPECT_TRUE (closeColour (channelsImage.getPixelAt (12, 28 + 9), inSkin (skin, gold)));
    // The same spot one row higher, y 9 instead of 28 + 9 = 37, lies in Kick's box.
    EXPECT_FALSE (closeColour (channelsImage.getPixelAt (12, 9), inSkin (skin, gold), 20)) << "Kick is not ticked";
}

INSTANTIATE_TEST_SUITE_P (DarkAndBright, UserKeyPaint, testing::Values (0, 1));

//==============================================================================
/** The list's empty text as the list should draw it. */
juce::Image expectedEmptyText (juce::Rectangle<int> bounds, const juce::String& text)
{
    // The image starts out transparent and has the list's size, so that it can match a rendering
    // in which the list paints nothing but this text.
    juce::Image image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
    juce::Graphics g (image);
    g.setColour (orvelui::shown (0xff6e685e));
    g.setFont (orvelui::skinFont (0, 12.0f));
    g.drawFittedText (text, bounds.reduced (12), juce::Justification::centredLeft, 3);
    return image;
}

// Exact comparison without tolerance: text, font, colour, wrapping and position all have to agree,
// and images of different size count as different.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

// The filter is tried first, while the session still has plug-ins, so the message can only come
// from the filter; afterwards both are cleared. This is a TEST_F on a parameterised fixture and
// has no parameter, so it must not call GetParam().
TEST_F (UserKeyPaint, anEmptyListSaysWhetherTheSessionHasNoPlugInsOrTheFilterMatchesNone)
{
    UserKeyEditor::List list (engine, keyIndex);
    list.setSize (300, 10);
    list.filter = "xyz";
    list.reload (false);
    EXPECT_TRUE (list.getRows().empty());
    EXPECT_EQ (list.getHeight(), 102);
    EXPECT_TRUE (sameImage (test::renderComponent (list), expectedEmptyText (list.getLocalBounds(), "Nothing matches \"xyz\".")));

    for (auto target : allTargetIds())
        engine.mixer().getChain (target)->clear();

    list.filter = {};
    list.reload (false);
    const auto image = test::renderComponent (list);
    test::keepPicture (image, "list-empty");
    EXPECT_TRUE (sameImage (image, expectedEmptyText (list.getLocalBounds(),
                                                       "No plug-ins in this session yet. Add some to the channels, then choose them here.")));
}

} // namespace
} // namespace tarvik
