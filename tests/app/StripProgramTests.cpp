// The mixer strips in the running program, from a seeded session.
#include "mainwindow/MainLayout.h"
#include "support/ProgramFixture.h"
#include "ui/Skins.h"
#include "views/BusStripLayout.h"
#include "views/MasterPanelLayout.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::ProgramTest;

constexpr juce::uint32 wellDesign = 0xff0b0b0a;   // the header and the level readout's well
constexpr juce::uint32 accentDesign = 0xffddb66e; // the header outline
constexpr juce::uint32 cardDesign = 0xff1a1917;   // a strip's card
constexpr juce::uint32 dangerDesign = 0xfff05a52; // an offline plug-in's dot
constexpr juce::uint32 windowDesign = 0xff111110;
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

TEST_F (ProgramTest, theMasterColumnListsTheSelectedChannelsChainWithAPluginThatIsNotInstalledOffline)
{
    ORVEL_REQUIRE_DISPLAY();
    // Channel 1 holds a plug-in this machine does not have.
    seedAutosave ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<TarvikSession version=\"3\"><Channel index=\"0\" name=\"Pulpit\" colour=\"ff3aa0ff\">"
                  "<Insert><PLUGIN name=\"Ghost Verb\" format=\"VST3\" category=\"Fx\" manufacturer=\"Nobody Audio\""
                  " version=\"1.0\" file=\"/nowhere/Ghost Verb.vst3\" uniqueId=\"1a2b3c4d\" isInstrument=\"0\""
                  " numInputs=\"2\" numOutputs=\"2\" isShell=\"0\" uid=\"1a2b3c4d\"/></Insert>"
                  "</Channel></TarvikSession>");

    int exitCode = -1;
    const auto image = shot ({ "--demo", juce::String (demoChannels), "--outs", "8", "--no-welcome" }, exitCode);
    ASSERT_EQ (exitCode, 0);
    ASSERT_TRUE (image.isValid());

    const auto master = MainLayout::compute (1440, 900, {}).master;
    EXPECT_EQ (master.getRight(), 1440 - 24) << "the column at the right edge";
    const auto panel = MasterPanelLayout::compute (master.getWidth(), master.getHeight(), false);
    const auto at = [&master] (juce::Rectangle<int> r) { return r + master.getPosition(); };
    const MasterPanelLayout::ChainCard card (at (panel.chainArea), true);

    // The chain card: the channel's colour square, the offline plug-in's red dot.
    EXPECT_TRUE (test::pixelIs (image, card.caption.getX() + 5, card.caption.getY() + 8, juce::Colour (0xff3aa0ff), 3));
    EXPECT_TRUE (test::pixelIs (image, card.rows.getX() + 3, card.rows.getY() + 10, dark (dangerDesign), 3)) << "offline";
    EXPECT_FALSE (test::pixelIs (image, card.rows.getX() + 3, card.rows.getY() + 21 + 10, dark (dangerDesign), 30)) << "one row only";

    // The Main card's readout well, the footer's three buttons.
    const auto well = at (panel.levelLabel);
    EXPECT_TRUE (test::pixelIs (image, well.getX() + 4, well.getCentreY(), dark (wellDesign), 2));

    for (const auto& button : { panel.routingButton, panel.audioButton, panel.pluginsButton })
    {
        const auto r = at (button);
        EXPECT_FALSE (test::pixelIs (image, r.getX() + 6, r.getCentreY(), dark (windowDesign), 2)) << r.toString();
        EXPECT_TRUE (test::pixelIs (image, r.getX() + 6, r.getBottom() + 4, dark (windowDesign), 2)) << "below the footer";
    }
}

} // namespace
} // namespace tarvik
