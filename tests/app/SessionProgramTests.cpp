// The program started on a seeded autosave: the session it restores is the
// one the window shows.
#include "engine/EngineLevels.h"
#include "mainwindow/MainLayout.h"
#include "support/ProgramFixture.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::ProgramTest;

constexpr int namedChannels = 8, seededBuses = 2;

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

/** The middle of the colour bar of the strip at stripX in the container, in the window. */
juce::Point<int> barOf (const MainLayout& layout, int stripX)
{
    return { layout.viewport.getX() + stripX + StripLayout::stripWidth / 2, layout.viewport.getY() + 1 };
}

TEST_F (ProgramTest, aSeededAutosaveOfEightNamedChannelsAndTwoBusesStartsWithThoseStrips)
{
    ORVEL_REQUIRE_DISPLAY();
    seedAutosave (seededSession());

    int exitCode = -1;
    const auto image = shot ({ "--demo", "--no-welcome" }, exitCode);
    ASSERT_EQ (exitCode, 0);
    ASSERT_TRUE (image.isValid());
    const auto layout = MainLayout::compute (1440, 900, {});

    for (int i = 0; i < namedChannels; ++i)
        EXPECT_TRUE (test::pixelIs (image, barOf (layout, StripLayout::channelX (i)).x,
                                    barOf (layout, StripLayout::channelX (i)).y, juce::Colour (seededColours[i]), 3))
            << seededNames[i];

    // After the eighth channel the add tile: no ninth strip in anyone's colour.
    const auto ninth = barOf (layout, StripLayout::channelX (namedChannels));
    EXPECT_FALSE (test::pixelIs (image, ninth.x, ninth.y, channelPairColour (namedChannels), 3));

    // The two buses stand after the tile, their bodies like a channel's,
    // with the panel showing in the gap before them.
    const auto bodyY = layout.viewport.getY() + 300;
    const auto body = image.getPixelAt (layout.viewport.getX() + StripLayout::channelX (1) + 20, bodyY);
    const auto gapX = layout.viewport.getX() + StripLayout::busX (namedChannels, 0) - 10;
    EXPECT_FALSE (test::pixelIs (image, gapX, bodyY, body, 1));

    for (int b = 0; b < seededBuses; ++b)
    {
        const auto x = layout.viewport.getX() + StripLayout::busX (namedChannels, b) + 10;
        ASSERT_LT (x, layout.viewport.getRight()) << "bus " << b;
        EXPECT_TRUE (test::pixelIs (image, x, bodyY, body, 3)) << "bus " << b;
    }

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
    const auto layout = MainLayout::compute (1440, 900, {});

    for (int i = 0; i < 4; ++i)
    {
        const auto bar = barOf (layout, StripLayout::channelX (i));
        EXPECT_TRUE (test::pixelIs (image, bar.x, bar.y, channelPairColour (i), 3)) << "strip " << i;
    }

    EXPECT_FALSE (autosaveFile().loadFileAsString().contains ("<Bus index=\"0\" name"));
}
} // namespace
} // namespace tarvik
