// The channel commands' parts of the running window: the add tile after the
// last strip with its dashed accent outline, and the colour swatches in the
// header row, each palette colour a 21-pixel step from the last.
#include "mainwindow/MainLayout.h"
#include "routing/StripColours.h"
#include "support/ProgramFixture.h"
#include "ui/Skins.h"
#include "views/AddTile.h"
#include "views/Swatches.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::ProgramTest;

constexpr juce::uint32 accentDesign = 0xffddb66e;
constexpr juce::uint32 dimTextDesign = 0xff6e685e;
constexpr int demoChannels = 4;

juce::Colour dark (juce::uint32 design) { return juce::Colour (orvelui::remapColour (0, design)); }

TEST_F (ProgramTest, theAddTileFollowsTheLastStripAndTheSwatchesShowThePaletteInTheHeaderRow)
{
    ORVEL_REQUIRE_DISPLAY();
    int exitCode = -1;
    const auto image = shot ({ "--demo", juce::String (demoChannels), "--no-welcome" }, exitCode);
    ASSERT_EQ (exitCode, 0);
    ASSERT_TRUE (image.isValid());

    // The tile: right after the last strip, its outline dashed in the accent
    // at alpha 0x73 over what lies behind it.
    const auto viewport = MainLayout::compute (1440, 900, {}).viewport;
    const auto strips = StripLayout::compute (viewport.getWidth(), viewport.getHeight(), demoChannels, 0, 0);
    const juce::Rectangle<int> tile (viewport.getX() + StripLayout::addTileX (demoChannels), viewport.getY(),
                                     StripLayout::addTileWidth, strips.containerHeight);
    // The line is 1.5 pixels wide, so each pixel of it shows part of the
    // accent: warm (red well above blue) where the grey behind is not.
    const auto warmPixels = [&image] (juce::Rectangle<int> area) {
        int n = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getRed() - c.getBlue() > 20 && c.getGreen() > c.getBlue())
                    ++n;

        return n;
    };
    const juce::Rectangle<int> leftEdge (tile.getX() + 1, tile.getY() + 20, 2, tile.getHeight() - 40);
    const auto dashes = warmPixels (leftEdge);
    EXPECT_GT (dashes, leftEdge.getHeight() / 3) << "the outline runs down the left edge";
    EXPECT_LT (dashes, leftEdge.getHeight() * 2 - 20) << "with gaps: dashed";
    EXPECT_EQ (warmPixels (leftEdge.translated (-8, 0)), 0) << "nothing left of the tile";
    EXPECT_EQ (warmPixels (leftEdge.translated (12, 0)), 0) << "nothing inside it";

    // The "+" in the accent at the top of the centred block.
    const auto t = tile.getY() + AddTile::blockTop (tile.getHeight());
    EXPECT_GT (test::countPixels (image, { tile.getCentreX() - 6, t + 12, 12, 20 }, dark (accentDesign), 12), 10);

    // The swatches: find the first one (red) on the header row's middle line,
    // then every colour is a 21-pixel step on.
    const auto header = MainLayout::compute (1440, 900, {}).headerRow;
    const auto y = header.getCentreY();
    const auto& palette = getStripPalette();
    int firstLeft = -1;

    for (int x = header.getX(); x < header.getRight() && firstLeft < 0; ++x)
        if (test::pixelIs (image, x, y, juce::Colour (palette[0].argb), 2))
            firstLeft = x;

    ASSERT_GE (firstLeft, 0) << "no red swatch in the header row";
    const auto origin = firstLeft - Swatches::firstX;
    EXPECT_GT (origin, header.getX() + 300) << "right of the mix selectors";

    for (int i = 0; i < (int) palette.size(); ++i)
    {
        const auto x = origin + Swatches::firstX + Swatches::step * i;
        EXPECT_TRUE (test::pixelIs (image, x + 8, y, juce::Colour (palette[(size_t) i].argb), 2)) << palette[(size_t) i].name;
        EXPECT_FALSE (test::pixelIs (image, x + 18, y, juce::Colour (palette[(size_t) i].argb), 20)) << "the gap after " << i;
    }

    // The label "COLOUR" in the dim text colour before them.
    EXPECT_GT (test::countPixels (image, { origin, header.getY() + 8, Swatches::firstX, header.getHeight() - 16 },
                                  dark (dimTextDesign), 30),
               10);
}

} // namespace
} // namespace tarvik
