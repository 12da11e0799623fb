// The channel selection in the running program: the selected strip's card
// against the others', in the dark and the bright skin.
#include "mainwindow/MainLayout.h"
#include "support/ProgramFixture.h"
#include "ui/Skins.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::ProgramTest;

constexpr juce::uint32 selectedCardDesign = 0xff1f1d1a;
constexpr juce::uint32 cardDesign = 0xff1a1917;
constexpr int demoChannels = 4;

TEST_F (ProgramTest, theFirstChannelStartsSelectedAndItsCardStandsOutInTheDarkAndTheBrightSkin)
{
    ORVEL_REQUIRE_DISPLAY();

    for (const int skin : { 0, 1 })
    {
        seedSetting ("skin", juce::String (skin));
        int exitCode = -1;
        const auto image = shot ({ "--demo", juce::String (demoChannels), "--no-welcome" }, exitCode);
        ASSERT_EQ (exitCode, 0);
        ASSERT_TRUE (image.isValid());

        const auto viewport = MainLayout::compute (1440, 900, {}).viewport;
        const auto strips = StripLayout::compute (viewport.getWidth(), viewport.getHeight(), demoChannels, 0, 0);
        const auto y = viewport.getY() + strips.containerHeight / 2;

        for (int i = 0; i < demoChannels; ++i)
        {
            const auto design = i == 0 ? selectedCardDesign : cardDesign;
            EXPECT_TRUE (test::pixelIs (image, viewport.getX() + StripLayout::channelX (i) + 3, y,
                                        juce::Colour (orvelui::remapColour (skin, design))))
                << "strip " << i << ", skin " << skin;
        }
    }
}

} // namespace
} // namespace tarvik
