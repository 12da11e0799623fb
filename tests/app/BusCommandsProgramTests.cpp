// The buses of a seeded session in the running window: a mono pre-fader
// wedge and a stereo in-ear mix, each strip with its type caption.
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

constexpr juce::uint32 captionDesign = 0xff6e685e; // the type caption's muted text
constexpr juce::uint32 wellDesign = 0xff0b0b0a;    // the header's well
constexpr int demoChannels = 4;

juce::Colour dark (juce::uint32 design) { return juce::Colour (orvelui::remapColour (0, design)); }

TEST_F (ProgramTest, aWedgeAndAnInEarMixShowTheirTypeCaptionsInTheirBusStrips)
{
    ORVEL_REQUIRE_DISPLAY();
    seedAutosave ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<TarvikSession version=\"3\">"
                  "<Bus index=\"0\" name=\"Wedge 1\" stereo=\"0\" preFader=\"1\"/>"
                  "<Bus index=\"1\" name=\"IEM 1\" stereo=\"1\" preFader=\"1\"/>"
                  "</TarvikSession>");

    int exitCode = -1;
    const auto image = shot ({ "--demo", juce::String (demoChannels), "--outs", "8", "--no-welcome" }, exitCode);
    ASSERT_EQ (exitCode, 0);
    ASSERT_TRUE (image.isValid());

    const auto viewport = MainLayout::compute (1440, 900, {}).viewport;
    const auto strips = StripLayout::compute (viewport.getWidth(), viewport.getHeight(), demoChannels, 2, 0);
    const auto layout = BusStripLayout::compute (StripLayout::stripWidth, strips.containerHeight, strips.insertRows);
    const auto& h = layout.header;
    int inked[2] {};

    for (int i = 0; i < 2; ++i)
    {
        const auto x = viewport.getX() + StripLayout::busX (demoChannels, i);
        const juce::Rectangle<int> caption (x + h.getX() + 7, viewport.getY() + h.getY() + 27, h.getWidth() - 14, 12);
        EXPECT_TRUE (test::pixelIs (image, caption.getRight() - 2, caption.getCentreY(), dark (wellDesign), 3)) << "bus " << i;
        inked[i] = test::countPixels (image, caption, dark (captionDesign), 24);
        EXPECT_GT (inked[i], 10) << "bus " << i << " has its caption";
    }

    // "MONO PRE" takes more ink than "ST PRE".
    EXPECT_GT (inked[0], inked[1]);
}

} // namespace
} // namespace tarvik
