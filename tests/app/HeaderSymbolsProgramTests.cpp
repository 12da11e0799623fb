// The symbols the embedded faces lack, in the running window: the small
// down triangle that ends the channel-count and routing-mode buttons' texts
// is drawn as a solid triangle, not as the empty box of a missing glyph.
#include "mainwindow/MainLayout.h"
#include "support/ProgramFixture.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::ProgramTest;

/** The ink of the last glyph of a button's text: the columns right of the
    last empty column before the rightmost ink in the area, where ink is any
    pixel further than tolerance from the colour at the area's left middle. */
juce::Rectangle<int> lastGlyphInk (const juce::Image& image, juce::Rectangle<int> area, int tolerance = 40)
{
    const auto background = image.getPixelAt (area.getX(), area.getCentreY());
    const auto inked = [&] (int x, int y) { return test::colourDistance (image.getPixelAt (x, y), background) > tolerance; };
    const auto columnInked = [&] (int x) {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (inked (x, y))
                return true;
        return false;
    };

    auto right = area.getRight() - 1;
    while (right > area.getX() && ! columnInked (right))
        --right;

    auto left = right;
    while (left > area.getX() && columnInked (left - 1))
        --left;

    int top = area.getBottom(), bottom = area.getY() - 1;
    for (int x = left; x <= right; ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (inked (x, y))
            {
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }

    return bottom < top ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right - left + 1, bottom - top + 1);
}

int inkedInRow (const juce::Image& image, juce::Rectangle<int> ink, int y, juce::Colour background, int tolerance = 40)
{
    int n = 0;
    for (int x = ink.getX(); x < ink.getRight(); ++x)
        n += test::colourDistance (image.getPixelAt (x, y), background) > tolerance ? 1 : 0;
    return n;
}

TEST_F (ProgramTest, theHeaderRowsMenuButtonsEndInASolidDownTriangleNotABox)
{
    ORVEL_REQUIRE_DISPLAY();
    int exitCode = -1;
    const auto image = shot ({ "--demo", "12", "--no-welcome" }, exitCode);
    ASSERT_EQ (exitCode, 0);
    ASSERT_TRUE (image.isValid());

    const auto row = MainLayout::compute (1440, 900, {}).headerRow;
    const auto header = HeaderRowLayout::compute (row.getWidth(), row.getHeight(), {}, 0, 0);
    // The text's middle band, inside the button's edges; the routing-mode
    // button's width follows its text, so its narrowest width is searched.
    const auto textBand = [&row] (juce::Rectangle<int> button) {
        return button.translated (row.getX(), row.getY()).reduced (4, 0).withSizeKeepingCentre (button.getWidth() - 8, 16);
    };
    const auto routingRight = header.audioIO.getX() - HeaderRowLayout::buttonGap;
    const struct
    {
        const char* name;
        juce::Rectangle<int> band;
    } buttons[] { { "channel count", textBand (header.channelCount) },
                  { "routing mode", textBand ({ routingRight - HeaderRowLayout::routingMinWidth, header.audioIO.getY(),
                                                HeaderRowLayout::routingMinWidth, header.audioIO.getHeight() }) } };

    for (const auto& button : buttons)
    {
        SCOPED_TRACE (button.name);
        const auto background = image.getPixelAt (button.band.getX(), button.band.getCentreY());
        const auto ink = lastGlyphInk (image, button.band);
        ASSERT_FALSE (ink.isEmpty());

        // A small glyph: no taller than the text's lower-case letters.
        EXPECT_GE (ink.getWidth(), 5);
        EXPECT_LE (ink.getWidth(), 10);
        EXPECT_GE (ink.getHeight(), 3);
        EXPECT_LE (ink.getHeight(), 8);

        // Wide at the top and a point at the bottom; a box's outline would
        // have a full bottom edge and only its two sides between.
        const auto topRow = inkedInRow (image, ink, ink.getY(), background);
        const auto bottomRow = inkedInRow (image, ink, ink.getBottom() - 1, background);
        EXPECT_GE (topRow, ink.getWidth() - 1);
        EXPECT_LE (bottomRow, juce::jmax (2, ink.getWidth() / 3));

        // Solid: the middle row is ink from side to side, as much of it as
        // the triangle is wide there.
        const auto middle = ink.getY() + ink.getHeight() / 2;
        EXPECT_GE (inkedInRow (image, ink, middle, background), ink.getWidth() / 3);
        for (int y = ink.getY(); y < ink.getBottom(); ++y)
            EXPECT_LE (inkedInRow (image, ink, y + 1, background), inkedInRow (image, ink, y, background) + 1) << "row " << y;
    }
}

} // namespace
} // namespace tarvik
