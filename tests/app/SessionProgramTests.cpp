// The program started on a seeded autosave: the session it restores is the
// one the window shows.
#include "engine/mixer/EngineLevels.h"
#include "mainwindow/MainLayout.h"
#include "support/ProgramFixture.h"
#include "ui/Skins.h"
#include "views/BusStripLayout.h"
#include "views/ChannelStripLayout.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::ProgramTest;

constexpr int namedChannels = 8, seededBuses = 2;
constexpr juce::uint32 wellDesign = 0xff0b0b0a; // value wells and the name box
constexpr juce::uint32 cardDesign = 0xff1a1917; // a strip's card

juce::Colour dark (juce::uint32 design) { return juce::Colour (orvelui::remapColour (0, design)); }

/** Eight channel colours none of which is a channel's default one. */
const juce::uint32 seededColours[namedChannels] = { 0xffe0503c, 0xff3cb4e0, 0xff64d264, 0xffe0c83c,
                                                    0xffb45ae0, 0xffe08cb4, 0xff50e0c8, 0xfff0f0f0 };
const char* const seededNames[namedChannels] = { "Kick", "Snare", "Bass", "Keys", "Lead", "Choir", "Pads", "Talk" };

juce::String seededSession()
{
    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TarvikSession version=\"3\" channelCount=\"8\">\r\n");

    for (int i = 0; i < namedChannels; ++i)
        text << "  <Channel index=\"" << i << "\" name=\"" << seededNames[i] << "\" colour=\""
             << juce::String::toHexString ((int) seededColours[i]) << "\"/>\r\n";

    text << "  <Bus index=\"0\" name=\"Wedges\"/>\r\n  <Bus index=\"1\" name=\"Stream\"/>\r\n</TarvikSession>\r\n";
    return text;
}

/** Where the strips of a session with that many channels and buses lie in the window. */
struct StripPlaces
{
    StripPlaces (int channelCount, int busCount)
        : strips (StripLayout::compute (viewport.getWidth(), viewport.getHeight(), channelCount, busCount, 0))
    {
        ChannelStripLayout::Input input;
        input.width = StripLayout::stripWidth;
        input.height = strips.containerHeight;
        input.shownSlots = strips.insertRows;
        channel = ChannelStripLayout::compute (input);
        bus = BusStripLayout::compute (StripLayout::stripWidth, strips.containerHeight, strips.insertRows);
    }

    /** The channel colour along the top of channel i's name box. */
    juce::Point<int> colourOf (int i) const
    {
        return { viewport.getX() + StripLayout::channelX (i) + StripLayout::stripWidth / 2,
                 viewport.getY() + channel.name.getY() + 2 };
    }

    juce::Rectangle<int> viewport = MainLayout::compute (1440, 900, {}).viewport;
    StripLayout strips;
    ChannelStripLayout channel;
    BusStripLayout bus;
};

TEST_F (ProgramTest, aSeededAutosaveOfEightNamedChannelsAndTwoBusesStartsWithThoseStrips)
{
    ORVEL_REQUIRE_DISPLAY();
    seedAutosave (seededSession());

    int exitCode = -1;
    const auto image = shot ({ "--demo", "--no-welcome" }, exitCode);
    ASSERT_EQ (exitCode, 0);
    ASSERT_TRUE (image.isValid());
    const StripPlaces places (namedChannels, seededBuses);

    for (int i = 0; i < namedChannels; ++i)
        EXPECT_TRUE (test::pixelIs (image, places.colourOf (i).x, places.colourOf (i).y, juce::Colour (seededColours[i]), 3))
            << seededNames[i];

    // After the eighth channel the add tile: no ninth strip in anyone's colour.
    EXPECT_FALSE (test::pixelIs (image, places.colourOf (namedChannels).x, places.colourOf (namedChannels).y,
                                 channelPairColour (namedChannels), 3));

    // The buses after the tile: the first whole with its header well, the
    // second begun at the viewport's edge with its card.
    const auto y = places.viewport.getY();
    const auto firstBus = places.viewport.getX() + StripLayout::busX (namedChannels, 0);
    EXPECT_TRUE (test::pixelIs (image, firstBus + places.bus.header.getCentreX(), y + places.bus.header.getBottom() - 3, dark (wellDesign)));
    EXPECT_TRUE (test::pixelIs (image, firstBus + 4, y + places.bus.meterArea.getCentreY(), dark (cardDesign)));

    const auto secondBus = places.viewport.getX() + StripLayout::busX (namedChannels, 1);
    ASSERT_LT (secondBus + 4, places.viewport.getRight());
    EXPECT_TRUE (test::pixelIs (image, secondBus + 4, y + places.bus.meterArea.getCentreY(), dark (cardDesign)));

    // And the session comes back unchanged in the autosave written at the end.
    const auto written = autosaveFile().loadFileAsString();

    for (const auto* name : seededNames)
        EXPECT_TRUE (written.contains (juce::String ("name=\"") + name + "\"")) << name;

    EXPECT_TRUE (written.contains ("Wedges") && written.contains ("Stream"));
}

TEST_F (ProgramTest, aSeededAutosaveThatIsNoXmlIsMovedAsideAndTheWindowOpensOnAFreshSession)
{
    ORVEL_REQUIRE_DISPLAY();
    seedAutosave ("Kick, Snare, Bass: not a session at all");

    int exitCode = -1;
    const auto image = shot ({ "--demo", "--no-welcome" }, exitCode);
    ASSERT_EQ (exitCode, 0);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (appData().getChildFile ("Autosave (unreadable).orvelrack").loadFileAsString(),
               "Kick, Snare, Bass: not a session at all");

    // The strips the fresh session gives the demo device, in their default colours, and no bus.
    const StripPlaces places (12, 0);

    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (test::pixelIs (image, places.colourOf (i).x, places.colourOf (i).y, channelPairColour (i), 3)) << "strip " << i;

    EXPECT_FALSE (autosaveFile().loadFileAsString().contains ("<Bus index=\"0\" name"));
}
} // namespace
} // namespace tarvik
