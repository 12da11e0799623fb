// The phone remote's panel in its dialog over a main component on the
// desktop: the dialog's title, size and frame, Escape and Done, the switch
// reaching the window's setRemoteEnabled, and callbacks that outlive their
// targets.
#include "mainwindow/kit/MainComponentKit.h"
#include "mainwindow/kit/UsageCounts.h"
#include "remote/RemotePanel.h"
#include "ui/Skins.h"
#include "views/ViewTestHelpers.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
class MainComponentRemotePanel : public testing::Test
{
protected:
    void SetUp() override
    {
        ORVEL_REQUIRE_DISPLAY();
        main = kit.make();
        main->setSize (1200, 800);
        main->addToDesktop (0);
        main->setVisible (true);
    }

    /** Opens the panel; the dialog and its panel, or nulls. */
    void open()
    {
        dialog = main->remote().showRemotePanel();
        panel = dialog != nullptr ? dynamic_cast<RemotePanel*> (dialog->getContentComponent()) : nullptr;
    }

    // The window's server listens on loopback only while a test switches it on.
    test::ScopedEnvironment listen { "ORVEL_REMOTE_LISTEN", "127.0.0.1" };
    test::MainComponentKit kit;
    test::ScopedUsageCounts usage;
    std::unique_ptr<MainComponent> main;
    juce::Component::SafePointer<juce::DialogWindow> dialog;
    juce::Component::SafePointer<RemotePanel> panel;
};

TEST_F (MainComponentRemotePanel, theDialogIsAFixedPageCentredOnTheWindowThatEscapeClosesWithItsPanel)
{
    open();
    ASSERT_NE (dialog, nullptr);
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (usage.count ("page_remote"), 1);

    EXPECT_EQ (dialog->getName(), "Phone & tablet remote");
    EXPECT_EQ (panel->getWidth(), 620);
    EXPECT_EQ (panel->getHeight(), 560);
    EXPECT_FALSE (dialog->isResizable());
    EXPECT_TRUE (dialog->isUsingNativeTitleBar());
    EXPECT_TRUE (dialog->isCurrentlyModal());
    EXPECT_EQ (dialog->getBackgroundColour(), orvelui::shown (RemotePanel::tileDesign));
    EXPECT_LE (std::abs (dialog->getScreenBounds().getCentreX() - main->getScreenBounds().getCentreX()), 1);
    EXPECT_FALSE (panel->getSwitch().getToggleState()) << "the remote is off by default";

    // Asked again while it is open: the same dialog, not a second one.
    EXPECT_EQ (main->remote().showRemotePanel(), dialog.getComponent());
    EXPECT_EQ (usage.count ("page_remote"), 1);

    ASSERT_TRUE (test::grabFocusUntilHeld (*dialog, true));
    auto* peer = dialog->getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (test::pumpUntil ([&] { return dialog == nullptr && panel == nullptr; })) << "Escape closes and deletes it";
    EXPECT_FALSE (main->remote().getRemoteServer().isRunning()) << "closing the panel leaves the server alone";
}

TEST_F (MainComponentRemotePanel, theSwitchRunsTheWindowsRemoteAndDoneClosesThePanel)
{
    open();
    ASSERT_NE (panel, nullptr);
    auto& server = main->remote().getRemoteServer();

    ASSERT_TRUE (test::clickAndWait (panel->getSwitch()));
    ASSERT_TRUE (server.isRunning()) << "the flip goes to setRemoteEnabled";
    EXPECT_EQ (kit.settings->getValue ("remote.enabled"), "1");
    EXPECT_TRUE (panel->getSwitch().getToggleState());
    EXPECT_TRUE (panel->getNewPinButton().isEnabled());

    // A new PIN reaches the window's server and its settings.
    const auto before = server.getPin();
    ASSERT_TRUE (test::clickAndWait (panel->getNewPinButton()));
    EXPECT_NE (server.getPin(), before);
    EXPECT_EQ (kit.settings->getValue ("remote.pin"), server.getPin());

    ASSERT_TRUE (test::clickAndWait (panel->getSwitch()));
    EXPECT_FALSE (server.isRunning());
    EXPECT_EQ (kit.settings->getValue ("remote.enabled"), "0");

    // The click deletes the panel, so no helper may touch its button afterwards.
    panel->getDoneButton().triggerClick();
    EXPECT_TRUE (test::pumpUntil ([&] { return dialog == nullptr && panel == nullptr; })) << "Done closes and deletes it";
}

TEST_F (MainComponentRemotePanel, callbacksWhoseTargetsAreGoneDoNothingAndThePanelNeverOutlivesTheServer)
{
    open();
    ASSERT_NE (panel, nullptr);
    const auto onEnabledChanged = panel->onEnabledChanged;
    const auto onClose = panel->onClose;
    ASSERT_NE (onEnabledChanged, nullptr);
    ASSERT_NE (onClose, nullptr);

    // The window goes first (as at shutdown): the dialog, whose panel reads
    // the window's server, goes with it.
    main.reset();
    EXPECT_EQ (dialog, nullptr);
    EXPECT_EQ (panel, nullptr);

    onEnabledChanged (true);
    onClose();
    EXPECT_TRUE (kit.settings->getValue ("remote.enabled").isEmpty()) << "no setRemoteEnabled on a gone window";
    test::pumpFor (50);
}

} // namespace
} // namespace tarvik
