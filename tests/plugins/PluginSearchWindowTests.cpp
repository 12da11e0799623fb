// The plug-in search in a real call-out box on a real window: the field
// takes the focus when the box shows, typed keys filter the list, Down moves
// past a header and Return inserts through onPlugin once the box is gone.
#include "PluginSearchFixtures.h"
#include "plugins/PluginSearch.h"
#include "support/TestSupport.h"
#include "ui/LookAndFeel.h"
#include "ui/UiTestHelpers.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
class PluginSearchWindow : public orvelui::test::UiKitTest
{
protected:
    void SetUp() override
    {
        UiKitTest::SetUp();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        window.setSize (900, 760);
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window.setVisible (true);
    }

    void TearDown() override
    {
        if (box != nullptr)
            box->dismiss();

        test::pumpUntil ([this] { return box == nullptr; }, 2000);
        window.removeFromDesktop();
        UiKitTest::TearDown();
    }

    /** Sends one key to the window as the window system would: to the
        component that holds the focus. */
    bool type (const juce::KeyPress& key)
    {
        auto* peer = window.getPeer();
        return peer != nullptr && peer->handleKeyPress (key);
    }

    void typeText (const juce::String& text)
    {
        for (auto c : text)
            type (juce::KeyPress ((int) c, {}, c));
    }

    orvelui::LookAndFeel lookAndFeel;
    juce::Component window;
    juce::Component::SafePointer<PluginSearch> panel;
    juce::Component::SafePointer<juce::CallOutBox> box;
};

TEST_F (PluginSearchWindow, typedKeysFilterTheListAndReturnInsertsOnceTheBoxIsGone)
{
    ORVEL_REQUIRE_DISPLAY();

    const test::SearchWorld world;
    auto types = world.scanned();
    sortPluginsMakerFirst (types);
    auto owned = std::make_unique<PluginSearch> ("Insert on Vocals", std::move (types), world.recents(), world.presets());
    panel = owned.get();

    juce::String inserted;
    bool boxGoneWhenCalled = false;
    panel->onPlugin = [&] (const juce::PluginDescription& d)
    {
        inserted = d.name;
        boxGoneWhenCalled = box == nullptr && panel == nullptr;
    };

    box = &juce::CallOutBox::launchAsynchronously (std::move (owned), { 300, 20, 40, 24 }, &window);
    auto& field = panel->getSearchField();

    // The field asks for the focus as the box shows; it cannot get it while
    // another program's window on the shared display holds the focus.
    EXPECT_TRUE (test::pumpUntil ([&] { return field.hasKeyboardFocus (false) || ! window.getPeer()->isFocused(); }, 5000));
    ASSERT_TRUE (test::grabFocusUntilHeld (field, false));

    // Kept for a look, as the program tests keep their screenshots.
    const auto shotFile = test::buildFolder().getChildFile ("program-shots/PluginSearchWindow.png");
    shotFile.getParentDirectory().createDirectory();
    shotFile.deleteFile();
    juce::FileOutputStream shot (shotFile);
    EXPECT_TRUE (shot.openedOk() && juce::PNGImageFormat().writeImageToStream (box->createComponentSnapshot (box->getLocalBounds()), shot));
    shot.flush();

    typeText ("comp eq");
    ASSERT_TRUE (test::pumpUntil ([&] { return panel != nullptr && panel->getRows().size() == 6; }, 3000));
    EXPECT_EQ (field.getText(), "comp eq");
    EXPECT_EQ (panel->getRows()[0].text, "ACME");
    EXPECT_EQ (panel->getRows()[(size_t) panel->getSelectedRow()].text, "ProComp EQ");

    EXPECT_TRUE (type (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (panel->getRows()[(size_t) panel->getSelectedRow()].text, "Zeta Channel");

    EXPECT_TRUE (type (juce::KeyPress (juce::KeyPress::returnKey)));
    ASSERT_TRUE (test::pumpUntil ([&] { return inserted.isNotEmpty(); }, 3000));
    EXPECT_EQ (inserted, "Zeta Channel");
    EXPECT_TRUE (boxGoneWhenCalled);
}

} // namespace
} // namespace tarvik
