/*
 * Opens a real window to check that applySkin, called without a list of components, reaches it by
 * itself, recolours the label inside and gives the window the look and feel's background.
 */
#include "UiTestHelpers.h"

#include "ui/LookAndFeel.h"
#include "ui/Theme.h"
#include "support/TestSupport.h"

namespace orvelui
{
namespace
{
using test::UiKitTest;

TEST_F (UiKitTest, applySkinReachesTheComponentsOfRealTopLevelWindows)
{
    ORVEL_REQUIRE_DISPLAY();

    LookAndFeel lookAndFeel;
    juce::DocumentWindow window ("Orvel Rack skin test", SkinPalette::bgWindow, 0, true);
    // The window takes ownership through setContentOwned, so this pointer is valid only while the
    // window lives.
    auto* content = new juce::Label ({}, "Scenes");
    content->setColour (juce::Label::textColourId, tarvik::Theme::text);
    window.setContentOwned (content, false);
    window.setBounds (10, 10, 200, 100);
    window.setVisible (true);
    ASSERT_TRUE (window.isOnDesktop());

    applySkin (3, lookAndFeel);

    EXPECT_EQ (content->findColour (juce::Label::textColourId).getARGB(), remapColour (3, 0xffeee9e0));
    EXPECT_EQ (window.getBackgroundColour(), lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId));
    tarvik::test::pumpFor (50);
}
} // namespace
} // namespace orvelui
