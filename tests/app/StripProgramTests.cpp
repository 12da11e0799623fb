// The mixer strips in the running program, from a seeded session.
#include "mainwindow/MainLayout.h"
#include "support/ProgramFixture.h"
#include "ui/Skins.h"
#include "views/BusStripLayout.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::ProgramTest;

constexpr juce::uint32 wellDesign = 0xff0b0b0a;   // the header and the level readout's well
constexpr juce::uint32 accentDesign = 0xffddb66e; // the header outline
constexpr juce::uint32 cardDesign = 0xff1a1917;   // a strip's card
constexpr int demoChannels = 4;

juce::Colour dark (juce::uint32 design) { return juce::Colour (orvelui::remapColour (0, design)); }

TEST_F (ProgramTest, aSessionsBusesStandRightOfTheChannelStripsEvery106Pixels)
{
    ORVEL_REQUIRE_DISPLAY();
    // A mono post-fader wedge without output, two groups, a stereo in-ear mix on input 3.
    seedAutosave ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<TarvikSession version=\"3\">"
                  "<Bus index=\"0\" name=\"Wedge\" stereo=\"0\" preFader=\"0\"/>"
                  "<Bus index=\"1\" name=\"Drums\" group=\"1\"/>"
                  "<Bus index=\"2\" name=\"Keys\" group=\"1\" outLeft=\"2\" outRight=\"3\"/>"
                  "<Bus index=\"3\" name=\"IEM\" input=\"2\" outLeft=\"4\" outRight=\"5\"/>"
                  "</TarvikSession>");

    int exitCode = -1;
    const auto image = shot ({ "--demo", juce::String (demoChannels), "--outs", "8", "--no-welcome" }, exitCode);
    ASSERT_EQ (exitCode, 0);
    ASSERT_TRUE (image.isValid());

    const auto viewport = MainLayout::compute (1440, 900, {}).viewport;
    const auto strips = StripLayout::compute (viewport.getWidth(), viewport.getHeight(), demoChannels, 4, 0);
    const auto bus = BusStripLayout::compute (StripLayout::stripWidth, strips.containerHeight, strips.insertRows);
    const auto well = dark (wellDesign);

    for (int i = 0; i < 4; ++i)
    {
        const auto x = viewport.getX() + StripLayout::busX (demoChannels, i);
        const auto y = viewport.getY();
        ASSERT_LE (x + StripLayout::stripWidth, viewport.getRight());

        EXPECT_TRUE (test::pixelIs (image, x + 4, y + bus.meterArea.getCentreY(), dark (cardDesign))) << "bus " << i;
        EXPECT_TRUE (test::pixelIs (image, x + bus.header.getCentreX(), y + bus.header.getBottom() - 3, well)) << "bus " << i;
        EXPECT_TRUE (test::pixelIs (image, x + bus.header.getX(), y + bus.header.getCentreY(),
                                    well.overlaidWith (dark (accentDesign).withAlpha ((juce::uint8) 89)), 3))
            << "the header outline of a bus the faders do not show, bus " << i;
        EXPECT_TRUE (test::pixelIs (image, x + bus.levelWell.getX() + 3, y + bus.levelWell.getCentreY(), well)) << "bus " << i;
    }

    // The gap before the first bus holds no strip.
    const auto gapX = viewport.getX() + StripLayout::channelX (demoChannels) + 20;
    EXPECT_FALSE (test::pixelIs (image, gapX, viewport.getY() + bus.levelWell.getCentreY(), well));
}

} // namespace
} // namespace tarvik
