// The routing-mode band in the running program: a first start on a 16 by 16
// interface routes one to one, and the band shows right under the top bar.
#include "ReferenceViews.h"
#include "support/ProgramFixture.h"
#include "ui/SkinPalette.h"
#include "ui/Skins.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::barHeight;
using test::ProgramTest;
using test::windowWidth;

constexpr int bandHeight = 30;

TEST_F (ProgramTest, aFirstStartOnSixteenBySixteenShowsTheOneToOneBandRightUnderTheTopBar)
{
    ORVEL_REQUIRE_DISPLAY();
    test::ReferenceLook look; // the skin's colours as the program shows them
    seedSetting ("routing.bandHidden", "0"); // as a user who never hid it

    int exitCode = -1;
    const auto image = shot ({ "--demo", "16", "--outs", "16", "--no-welcome" }, exitCode, 2);
    ASSERT_EQ (exitCode, 0);
    ASSERT_TRUE (image.isValid());
    ASSERT_EQ (image.getWidth(), windowWidth);

    const auto fill = orvelui::shown (0xff141c18);
    const auto line = orvelui::shown (0xff1d3a2f);
    const auto top = barHeight;
    const auto bottom = barHeight + bandHeight - 1;

    // Its lines at its top and bottom, its fill between them, across the window.
    for (const auto x : { 2, 700, 1165, windowWidth - 3 })
    {
        EXPECT_TRUE (test::pixelIs (image, x, top, line)) << x;
        EXPECT_TRUE (test::pixelIs (image, x, bottom, line)) << x;
    }

    EXPECT_TRUE (test::pixelIs (image, 1165, top + bandHeight / 2, fill));
    EXPECT_TRUE (test::pixelIs (image, 4, top + bandHeight / 2, fill));
    EXPECT_GT (test::countPixels (image, { 0, top + 1, windowWidth, bandHeight - 2 }, fill), windowWidth * 10);
    EXPECT_TRUE (test::pixelIs (image, 17, top + bandHeight / 2, orvelui::SkinPalette::good, 8)) << "the green dot";
    EXPECT_GT (test::countPixels (image, { 30, top + 8, 1130, 14 }, orvelui::shown (0xffd6efe5), 24), 200) << "its line of text";

    // Nothing of it above or below.
    EXPECT_EQ (test::countPixels (image, { 0, top - 1, windowWidth, 1 }, fill), 0);
    EXPECT_EQ (test::countPixels (image, { 0, bottom + 1, windowWidth, 1 }, line), 0);
}

} // namespace
} // namespace tarvik
