// The program started on a seeded session with user keys: the keys bar in
// the window shows the set-up keys with their colours.
#include "mainwindow/MainComponent.h"
#include "mainwindow/MainLayout.h"
#include "support/ProgramFixture.h"
#include "ui/Skins.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::ProgramTest;

constexpr juce::uint32 panelDesign = 0xff121211;
constexpr juce::uint32 keyFillDesign = 0xff24221f;

TEST_F (ProgramTest, aSeededSessionWithTwoSetUpKeysShowsTheirColourBarsInTheWindow)
{
    ORVEL_REQUIRE_DISPLAY();
    seedAutosave ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TarvikSession version=\"3\" channelCount=\"8\">\r\n"
                  "  <UserKeys>\r\n"
                  "    <Key index=\"0\" name=\"Talk\" kind=\"mute\" channels=\"0\" colour=\"ffe0503c\"/>\r\n"
                  "    <Key index=\"2\" name=\"Verbs\" kind=\"plugins\" plugins=\"x\" colour=\"ff3cb4e0\"/>\r\n"
                  "    <Key index=\"3\" colour=\"ff64d264\" midi=\"1\" midiNumber=\"60\"/>\r\n"
                  "  </UserKeys>\r\n</TarvikSession>\r\n");

    int exitCode = -1;
    const auto image = shot ({ "--demo", "--no-welcome" }, exitCode);
    ASSERT_EQ (exitCode, 0);
    ASSERT_TRUE (image.isValid());

    const auto area = MainLayout::compute (MainComponent::defaultWidth, MainComponent::defaultHeight, {}).userKeys;
    ASSERT_EQ (area.getHeight(), 50);
    const auto keyAt = [&] (int key) {
        const auto kw = juce::jmin (112, (juce::jmax (0, area.getWidth() - 96) - 56) / 8);
        return juce::Rectangle<int> (area.getX() + 86 + key * (kw + 8), area.getY() + 8, kw, 34);
    };

    EXPECT_TRUE (test::pixelIs (image, keyAt (0).getX() + 4, keyAt (0).getCentreY(), juce::Colour (0xffe0503c), 3));
    EXPECT_TRUE (test::pixelIs (image, keyAt (2).getX() + 4, keyAt (2).getCentreY(), juce::Colour (0xff3cb4e0), 3));
    // A key with a MIDI trigger alone is not set up: no colour bar, and the empty keys have none either.
    EXPECT_EQ (test::countPixels (image, keyAt (3).withWidth (10).reduced (0, 6), juce::Colour (0xff64d264), 30), 0);
    EXPECT_EQ (test::countPixels (image, keyAt (1).withWidth (10).reduced (0, 6), juce::Colour (0xffe0503c), 30), 0);
    // The set-up keys are filled, the others show the panel through.
    EXPECT_TRUE (test::pixelIs (image, keyAt (0).getX() + 30, keyAt (0).getY() + 3, juce::Colour (orvelui::remapColour (0, keyFillDesign)), 3));
    EXPECT_TRUE (test::pixelIs (image, keyAt (1).getX() + 30, keyAt (1).getY() + 3, juce::Colour (orvelui::remapColour (0, panelDesign)), 3));
}
} // namespace
} // namespace tarvik
