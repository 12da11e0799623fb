// The window's side of the top bar: the click areas and buttons reach the
// window's commands, ELAPSED counts again from a click, and the stored
// "helpCards" switches the help cards.
#include "mainwindow/kit/MainComponentKit.h"
#include "platform/SettingsValues.h"
#include "support/TestSupport.h"
#include "ui/HelpCards.h"
#include "views/ViewTestHelpers.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
TEST (MainComponentTopBar, aClickInTheElapsedBoxStartsTheClockAgain)
{
    test::MainComponentKit kit;
    auto component = kit.make();
    auto& bar = component->views().topBar;
    test::renderComponent (bar);

    EXPECT_TRUE (bar.onMenu != nullptr && bar.onLearn != nullptr && bar.onRecord != nullptr);
    EXPECT_TRUE (bar.onSafeModeClick != nullptr && bar.onRoutingClick != nullptr);

    juce::Thread::sleep (1100);
    ASSERT_NE (component->topBarStatus().buildTopBarStatus().elapsed, "00:00:00");

    bar.mouseUp (test::mouseAt (bar, bar.getElapsedArea().getCentre().toFloat(), {}));
    EXPECT_EQ (component->topBarStatus().buildTopBarStatus().elapsed, "00:00:00");

    // The other areas and buttons reach their commands without harm. The
    // routing and record menus are handed to the test, never real pop-ups:
    // one left open would swallow the clicks after it.
    int routingMenus = 0, recordMenus = 0;
    test::MenuRecorder::of (*component).catchMenus (MenuPresenter::Kind::routing, [&] (auto, auto, auto) { ++routingMenus; });
    test::MenuRecorder::of (*component).catchItems (MenuPresenter::Kind::record, [&] (const auto&, auto) { ++recordMenus; });
    bar.mouseUp (test::mouseAt (bar, bar.getSafeModeArea().getCentre().toFloat(), {}));
    bar.mouseUp (test::mouseAt (bar, bar.getRoutingArea().getCentre().toFloat(), {}));
    test::clickAt (bar.getRecordButton(), { 10, 10 });
    EXPECT_EQ (routingMenus, 1);
    EXPECT_EQ (recordMenus, 1);
}

TEST (MainComponentTopBar, theStoredHelpCardsSettingSwitchesTheCardsAndTheToggleStoresIt)
{
    struct Case { const char* stored; bool enabled; };

    for (const auto& c : { Case { nullptr, true }, Case { "0", false }, Case { "1", true }, Case { "maybe", true } })
    {
        test::MainComponentKit kit;

        if (c.stored != nullptr)
            kit.settings->setValue ("helpCards", c.stored);

        auto component = kit.make();
        component->mainMenu().applyHelpCardsSetting();
        EXPECT_FALSE (orvelui::HelpCards::isEnabled()) << "nothing to switch before the cards exist";

        orvelui::installHelpCards();
        component->mainMenu().applyHelpCardsSetting();
        EXPECT_EQ (orvelui::HelpCards::isEnabled(), c.enabled) << (c.stored != nullptr ? c.stored : "(none)");

        component->mainMenu().toggleHelpCards();
        EXPECT_EQ (orvelui::HelpCards::isEnabled(), ! c.enabled);
        EXPECT_EQ (platform::readSettingBool (*kit.settings, "helpCards", ! c.enabled), ! c.enabled);
        orvelui::removeHelpCards();
    }
}

} // namespace
} // namespace tarvik
