// The colour swatches above the strips (hit test without gaps, tooltips,
// hover, the ring on the current colour) and the add tile after the last
// strip (its buttons in the centred block, its callbacks), painted and
// clicked on the real components.
#include "views/AddTile.h"
#include "views/Swatches.h"

#include "ui/Theme.h"
#include "ui/UiTestHelpers.h"
#include "views/ViewTestHelpers.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using orvelui::test::closeColour;

const std::vector<Swatches::Entry> palette { { "Red", "Vocals", 0xffe5676b }, { "Pink", "Speech", 0xffe77fb6 },
                                             { "Indigo", {}, 0xff8a8cf0 } };
constexpr int height = 40;

struct HitCase
{
    int x, index;
};

class SwatchHit : public testing::TestWithParam<HitCase>
{
};

TEST_P (SwatchHit, findsTheSwatchToTheLeftOfAnyPointWithoutGaps)
{
    EXPECT_EQ (Swatches::indexAt (GetParam().x, (int) palette.size()), GetParam().index) << "x " << GetParam().x;
}

// The cases straddle the start, the step from the first swatch to the second, and the end.
// Swatches start at 54 and repeat every 21 pixels, so 74 gives (74 - 54) / 21 = 0 and 75 gives 1.
// The squares are 16 wide; the 5 pixels after one belong to it. 116 is the last hit, as 54 + 3 *
// 21 = 117. 53 needs care, because (53 - 54) / 21 is also 0 in integer division.
INSTANTIATE_TEST_SUITE_P (Swatches, SwatchHit,
                          testing::Values (HitCase { 0, -1 }, HitCase { 53, -1 }, HitCase { 54, 0 }, HitCase { 70, 0 },
                                           HitCase { 74, 0 }, HitCase { 75, 1 }, HitCase { 116, 2 },
                                           HitCase { 117, -1 }, HitCase { 400, -1 }));

class SwatchesView : public orvelui::test::UiKitTest
{
protected:
    void SetUp() override
    {
        UiKitTest::SetUp();
        swatches.setPalette (palette);
        swatches.setSize (Swatches::firstX + Swatches::step * (int) palette.size(), height);
        // The view asks for the current colour through this callback, so a test moves the ring by
        // assigning current before it paints.
        swatches.currentColour = [this] { return current; };
        swatches.onColourChosen = [this] (juce::uint32 argb) { chosen.push_back (argb); };
    }

    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, swatches.getWidth(), swatches.getHeight(), true);
        juce::Graphics g (image);
        // The black ground gives pixels that no swatch covers a known opaque colour to compare
        // with.
        g.fillAll (juce::Colours::black);
        swatches.paintEntireComponent (g, false);
        return image;
    }

    Swatches swatches;
    juce::uint32 current = 0;
    std::vector<juce::uint32> chosen;
};

TEST_F (SwatchesView, theTooltipNamesTheColourAndItsGroupUnderTheMouse)
{
    const juce::String general = "Colour the selected channels. Select several with Shift + click or Shift + arrow keys.";
    EXPECT_EQ (swatches.getTooltip(), general);

    // x 60 falls on index 0 and x 100 on (100 - 54) / 21 = 2, whose empty group drops the
    // brackets. A null tip stands for the general text.
    const struct { int x; const char* tip; } cases[] = {
        { 60, "Red (Vocals): colour the selected channels" },
        { 100, "Indigo: colour the selected channels" },
        { 20, nullptr },
    };

    for (const auto& c : cases)
    {
        swatches.mouseMove (test::mouseAt (swatches, { (float) c.x, 20.0f }, {}));
        EXPECT_EQ (swatches.getTooltip(), c.tip != nullptr ? juce::String (c.tip) : general) << c.x;
    }

    // The index is set to 1 first, so that the -1 afterwards has to come from mouseExit.
    swatches.mouseMove (test::mouseAt (swatches, { 80.0f, 20.0f }, {}));
    EXPECT_EQ (swatches.getHoverIndex(), 1);
    swatches.mouseExit (test::mouseAt (swatches, { 200.0f, 20.0f }, {}));
    EXPECT_EQ (swatches.getHoverIndex(), -1);
    EXPECT_EQ (swatches.getTooltip(), general);
}

TEST_F (SwatchesView, aClickPicksTheSwatchColourAndNothingLeftOfTheFirst)
{
    // 50 is left of 54 and adds nothing; 73 still counts as Red, since (73 - 54) / 21 is 0.
    // Comparing the whole vector also checks the order and number of the calls.
    test::clickAt (swatches, { 50.0f, 20.0f });
    test::clickAt (swatches, { 73.0f, 20.0f }); // between Red and Pink
    test::clickAt (swatches, { 80.0f, 20.0f });
    EXPECT_EQ (chosen, (std::vector<juce::uint32> { 0xffe5676b, 0xffe77fb6 }));
}

TEST_F (SwatchesView, eachSquareIsSixteenPixelsTheHoveredOneNineteenAndTheCurrentOneRinged)
{
    current = 0xffe77fb6; // Pink
    // The mouse is on Indigo while Pink is current, so hover and ring show on different squares
    // and Red stays plain.
    swatches.mouseMove (test::mouseAt (swatches, { 100.0f, 20.0f }, {}));
    const auto image = paint();
    const auto top = (height - 16) / 2;

    // Red: a plain 16-pixel square from x 54.
    EXPECT_TRUE (closeColour (image.getPixelAt (54 + 8, top + 8), juce::Colour (0xffe5676b)));
    EXPECT_TRUE (closeColour (image.getPixelAt (54 + 8, top + 17), juce::Colours::black)) << "16 high";
    EXPECT_TRUE (closeColour (image.getPixelAt (54 + 16, top + 8), juce::Colours::black)) << "no ring";

    // Pink, the current colour: the ring 2.5 pixels outside in the text colour.
    EXPECT_TRUE (closeColour (image.getPixelAt (75 + 8, top - 3), Theme::text, 40));
    EXPECT_TRUE (closeColour (image.getPixelAt (75 + 8, top + 8), juce::Colour (0xffe77fb6)));

    // Indigo, hovered: 19 pixels, 1.5 up and left.
    EXPECT_TRUE (closeColour (image.getPixelAt (96 + 16, top + 8), juce::Colour (0xff8a8cf0)));
    // The enlarged square spans 94.5 to 113.5 across and starts at row 10.5, so column 112 and row
    // 11, both just outside a 16-pixel square, carry its colour.
    EXPECT_TRUE (closeColour (image.getPixelAt (96 + 9, top - 1), juce::Colour (0xff8a8cf0), 60)) << "moved up";

    // The label at the left in the dim text colour.
    int label = 0;

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < Swatches::firstX; ++x)
            label += closeColour (image.getPixelAt (x, y), Theme::textDim, 30) ? 1 : 0;

    // A count of pixels keeps the check independent of the exact glyph shapes.
    EXPECT_GT (label, 20);
}

//==============================================================================
struct TileCase
{
    int width, height, top, buttonWidth;
};

class AddTileLayout : public testing::TestWithParam<TileCase>
{
};

TEST_P (AddTileLayout, placesTheThreeButtonsInTheCentredBlock)
{
    AddTile tile;
    tile.setSize (GetParam().width, GetParam().height);
    const auto t = GetParam().top;
    EXPECT_EQ (AddTile::blockTop (GetParam().height), t);
    // The buttons are 28 high and start 34 apart, which leaves gaps of 6. Margins of 12 on both
    // sides make the width 112 - 24 = 88.
    EXPECT_EQ (tile.getMonoButton().getBounds(), juce::Rectangle<int> (12, t + 76, GetParam().buttonWidth, 28));
    EXPECT_EQ (tile.getStereoButton().getBounds(), juce::Rectangle<int> (12, t + 110, GetParam().buttonWidth, 28));
    EXPECT_EQ (tile.getSeveralButton().getBounds(), juce::Rectangle<int> (12, t + 144, GetParam().buttonWidth, 28));
}

// The expected tops fit a block 400 high that is centred but never starts above the tile: (900 -
// 400) / 2 = 250, and 0 at heights 400 and 300. Widths 24 and 25 test the point where the margins
// use up the tile.
INSTANTIATE_TEST_SUITE_P (AddTile, AddTileLayout,
                          testing::Values (TileCase { 112, 900, 250, 88 }, TileCase { 112, 400, 0, 88 },
                                           TileCase { 112, 300, 0, 88 }, TileCase { 24, 600, 100, 0 },
                                           TileCase { 25, 600, 100, 1 }));

class AddTileButtons : public orvelui::test::UiKitTest
{
};

TEST_F (AddTileButtons, callTheirCallbacksAndCarryTheirTooltips)
{
    AddTile tile;
    juce::StringArray calls;
    tile.onMono = [&] { calls.add ("mono"); };
    tile.onStereo = [&] { calls.add ("stereo"); };
    tile.onSeveral = [&] { calls.add ("several"); };

    // Each click is awaited before the next, so the list shows which button called which callback.
    // A click that fails ends the test here.
    ASSERT_TRUE (test::clickAndWait (tile.getMonoButton()));
    ASSERT_TRUE (test::clickAndWait (tile.getStereoButton()));
    ASSERT_TRUE (test::clickAndWait (tile.getSeveralButton()));
    EXPECT_EQ (calls, juce::StringArray ({ "mono", "stereo", "several" }));
    EXPECT_EQ (tile.getMonoButton().getTooltip(), "Add a mono channel after the last one, on the next free input");
    EXPECT_EQ (tile.getStereoButton().getTooltip(), "Add a stereo channel after the last one, on the next free pair of inputs");
}

} // namespace
} // namespace tarvik
