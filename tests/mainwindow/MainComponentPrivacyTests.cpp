/*
 * Opens the privacy panel through a main component's window settings and checks that the overlay
 * lies in front, fills the window before and after a resize and is destroyed with it, then checks
 * the texts privacyAppInfo returns.
 */
#include "mainwindow/kit/MainComponentKit.h"
#include "privacy/Overlay.h"
#include "privacy/SettingsCard.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
TEST (MainComponentPrivacy, thePrivacyCommandShowsTheSettingsCardOverTheWholeWindowAndItGoesWithTheWindow)
{
    test::MainComponentKit kit;
    test::ScopedEnvironment support ("ORVEL_AUDIO_SUPPORT_DIR", kit.folder.file ("support").getFullPathName());
    auto component = kit.make();

    component->windowSettings().showPrivacyPanel();
    // JUCE paints children in order, so the last child is the one in front.
    auto* overlay = dynamic_cast<orvel::privacy::Overlay*> (component->getChildComponent (component->getNumChildComponents() - 1));
    ASSERT_NE (overlay, nullptr) << "in front of every view";
    EXPECT_EQ (overlay->getBounds(), component->getLocalBounds());
    EXPECT_NE (dynamic_cast<orvel::privacy::SettingsCard*> (overlay->getCard()), nullptr);

    component->setSize (1200, 800);
    EXPECT_EQ (overlay->getBounds(), component->getLocalBounds());

    // The raw pointer would dangle once the component is reset; a SafePointer turns null when its
    // target is deleted.
    juce::Component::SafePointer<orvel::privacy::Overlay> safe (overlay);
    component.reset();
    EXPECT_EQ (safe, nullptr);

    const auto info = WindowSettings::privacyAppInfo();
    EXPECT_EQ (info.appName, "Orvel Rack");
    EXPECT_EQ (info.productId, "orvel-rack");
    EXPECT_EQ (info.featuresText, "Features used: scenes, routing, plug-in search, presets, the phone remote");
}

} // namespace
} // namespace tarvik
