/*
 * Drives a RouteBanner directly, without a window around it, and checks its notices, countdown,
 * action buttons, layout, colours and lock. A call to show() replaces the whole notice, and from
 * then on the banner can be hidden by its countdown, an action or the close button. The tests call
 * timerCallback by hand where time would have to pass, but pump the message loop after a click,
 * because triggerClick delivers it later as a message. The fixture counts visibility changes, so a
 * test can tell a replaced notice from one that was hidden and shown again.
 */
#include "mainwindow/RouteBanner.h"
#include "support/TestSupport.h"
#include "ui/Theme.h"
#include "ui/UiKit.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
class Banner : public testing::Test
{
protected:
    // The UI kit comes first because the banner paints with its theme colours. The size of 1392 by
    // 46 is the base for the positions the layout and colour tests expect.
    Banner()
    {
        orvelui::initUiKit();
        banner.setSize (1392, 46);
        banner.onVisibilityChanged = [this] { ++visibilityCalls; };
    }

    RouteBanner banner;
    int visibilityCalls = 0;
};

TEST_F (Banner, startsHiddenWithOnlyItsCloseButton)
{
    EXPECT_FALSE (banner.isVisible());
    EXPECT_TRUE (banner.getActionButtons().isEmpty());
    // The two bytes are one UTF-8 character, so they need CharPointer_UTF8; the plain juce::String
    // constructor expects ASCII.
    EXPECT_EQ (banner.getCloseButton().getButtonText(), juce::String (juce::CharPointer_UTF8 ("\xc3\x97")));
    EXPECT_EQ (banner.getCloseButton().getTooltip(), "Close");
}

TEST_F (Banner, aCountdownHidesTheNoticeAndANewNoticeWithoutOneStays)
{
    banner.show (RouteBanner::good, "Desk switched", "WING: through Orvel Rack", {}, 12);
    EXPECT_TRUE (banner.isVisible());
    EXPECT_EQ (banner.getCountdownMs(), 12000);
    EXPECT_EQ (visibilityCalls, 1);

    // At second 10 a notice without a countdown replaces it: no countdown is left.
    banner.show (RouteBanner::problem, "Couldn't switch the desk", "No answer", {}, 0);
    EXPECT_EQ (banner.getCountdownMs(), 0);
    // Still one call: the banner was already visible, so replacing its notice is no change of
    // visibility.
    EXPECT_EQ (visibilityCalls, 1);
    EXPECT_EQ (banner.getHeadline(), "Couldn't switch the desk");

    // A countdown that runs out hides the banner once.
    banner.show (RouteBanner::neutral, "Marker 3 added", {}, {}, 3);
    // One tick is the whole countdown, not one second of it: a single call hides a notice shown
    // for 3 seconds. The second call below finds the banner hidden and must not report another
    // change.
    banner.timerCallback();
    EXPECT_FALSE (banner.isVisible());
    EXPECT_EQ (banner.getCountdownMs(), 0);
    EXPECT_EQ (visibilityCalls, 2);
    banner.timerCallback();
    EXPECT_EQ (visibilityCalls, 2);
}

TEST_F (Banner, theFirstOfThreeActionsIsThePrimaryOneAndStandsLeftmost)
{
    banner.show (RouteBanner::problem, "Audio interface lost", "The Scarlett 18i20 went away",
                 { { "Use this computer", {} }, { "Open audio settings", {} }, { "Wait", {} } }, 0);

    const auto& buttons = banner.getActionButtons();
    ASSERT_EQ (buttons.size(), 3);
    // A property that was never set reads as false, so the check on the second button holds
    // whether the flag is missing or cleared.
    EXPECT_TRUE ((bool) buttons[0]->getProperties()["primary"]);
    EXPECT_FALSE ((bool) buttons[1]->getProperties()["primary"]);
    EXPECT_LT (buttons[0]->getRight(), buttons[1]->getX());
    EXPECT_LT (buttons[1]->getRight(), buttons[2]->getX());
    // The row is laid out from the right. The close button ends at 1392 - 12 = 1380 and is 30
    // wide, so it starts at 1350, and the last action ends 8 before it, at 1342.
    EXPECT_EQ (buttons[2]->getRight() + 8, banner.getCloseButton().getX());
    EXPECT_EQ (banner.getCloseButton().getRight(), banner.getWidth() - 12);
    EXPECT_EQ (banner.getCloseButton().getWidth(), 30);
    EXPECT_EQ (banner.getCloseButton().getY(), 8);
    EXPECT_EQ (banner.getCloseButton().getHeight(), 46 - 16);
}

TEST_F (Banner, anActionHidesTheBannerBeforeItRunsSoANewNoticeItShowsStays)
{
    // The callback shows a notice on the same banner. If the banner were hidden after the callback
    // and not before it, "Opened" would vanish at once.
    banner.show (RouteBanner::neutral, "Recording stopped", "Take 3",
                 { { "Show the files", [this] { banner.show (RouteBanner::good, "Opened", {}, {}, 0); } },
                   { "Dismiss", {} } }, 8);

    banner.getActionButtons()[0]->triggerClick();
    test::pumpFor (50);
    EXPECT_TRUE (banner.isVisible());
    EXPECT_EQ (banner.getHeadline(), "Opened");
    EXPECT_EQ (visibilityCalls, 3); // shown, hidden by the action, shown again
    // The 8 seconds of the first notice must not carry over, or they would later hide a notice
    // that is meant to stay.
    EXPECT_EQ (banner.getCountdownMs(), 0);

    // An action without a callback only closes.
    banner.show (RouteBanner::neutral, "One more", {}, { { "OK", {} } }, 0);
    banner.getActionButtons()[0]->triggerClick();
    test::pumpFor (50);
    EXPECT_FALSE (banner.isVisible());

    banner.show (RouteBanner::neutral, "Closable", {}, {}, 5);
    banner.getCloseButton().triggerClick();
    test::pumpFor (50);
    EXPECT_FALSE (banner.isVisible());
    EXPECT_EQ (banner.getCountdownMs(), 0);
}

TEST_F (Banner, aLongHeadlineIsCutAndTheDetailStaysReadableInTheTooltip)
{
    const auto detail = juce::String ("Channel 7's plug-in stopped responding and was bypassed; the others play on.");
    banner.setSize (500, 46);
    // The headline has 210 characters, far too many for a banner 500 wide. It gives way to the
    // button with a gap of at least 12, and the detail gets no width at all, which leaves the
    // tooltip as the place to read it.
    banner.show (RouteBanner::problem, juce::String::repeatedString ("A very long headline ", 10), detail,
                 { { "Restart", {} } }, 0);

    EXPECT_EQ (banner.getTooltip(), detail);
    EXPECT_LE (banner.getHeadlineArea().getRight(), banner.getActionButtons()[0]->getX() - 12);
    EXPECT_EQ (banner.getDetailArea().getWidth(), 0);
}

TEST_F (Banner, eachToneDrawsItsAccentStripeAndTint)
{
    struct Case { int tone; juce::Colour accent; };

    for (const auto& c : { Case { RouteBanner::neutral, Theme::accent }, Case { RouteBanner::good, Theme::ok },
                           Case { RouteBanner::problem, Theme::warn } })
    {
        banner.show (c.tone, "Notice", "Detail", {}, 0);
        const auto image = test::renderComponent (banner);

        // The stripe in the full accent; the body the panel tinted at 26 of 255.
        const auto stripe = image.getPixelAt (3, 23);
        EXPECT_LE (std::abs ((int) stripe.getRed() - (int) c.accent.getRed()), 2) << c.tone;
        EXPECT_LE (std::abs ((int) stripe.getGreen() - (int) c.accent.getGreen()), 2) << c.tone;

        const auto tinted = Theme::panelHigh.overlaidWith (c.accent.withAlpha ((juce::uint8) 26));
        // x = 1392 / 2 + 300 = 996 is clear of the short text on the left and of the close button
        // at 1350, so the pixel shows nothing but the tinted body.
        const auto body = image.getPixelAt (banner.getWidth() / 2 + 300, 23);
        EXPECT_LE (std::abs ((int) body.getRed() - (int) tinted.getRed()), 2) << c.tone;
        EXPECT_LE (std::abs ((int) body.getBlue() - (int) tinted.getBlue()), 2) << c.tone;
    }
}
TEST_F (Banner, whileLockedOnlyTheActionsAVolunteerMayTakeShowAndTheOthersComeBackAfter)
{
    auto ran = 0;
    banner.show (RouteBanner::neutral, "New audio interface", "The Scarlett 18i20 is connected",
                 { { "Switch to it", [&ran] { ++ran; } }, { "Not now", {} } }, 0);
    // Locking acts on the notice already showing. Neither of its actions carries the third value,
    // true, that keeps an action on offer while locked, so both go.
    banner.setActionsLocked (true);
    EXPECT_TRUE (banner.getOfferedActions().isEmpty());
    // The limit is 1392 - 60 = 1332, to the right of where most of the button row would stand, so
    // the detail can reach it only if hidden buttons take up no room.
    EXPECT_GT (banner.getDetailArea().getRight(), banner.getWidth() - 60) << "the text takes the room";

    // A notice shown while locked keeps only the desk's own switch.
    banner.show (RouteBanner::problem, "FOH WING: desk only", "Every channel listens to its own mic.",
                 { { "Back through Orvel Rack", {}, true }, { "Open the desk setup", {} } }, 0);
    EXPECT_EQ (banner.getOfferedActions(), juce::StringArray ("Back through Orvel Rack"));

    // The second action was never on offer while this notice was locked, yet it returns in its
    // place: the banner keeps the full list and filters what it offers. The count of 0 below shows
    // that locking and unlocking run no callback.
    banner.setActionsLocked (false);
    EXPECT_EQ (banner.getOfferedActions(), juce::StringArray ("Back through Orvel Rack", "Open the desk setup"));
    EXPECT_EQ (ran, 0);
}

} // namespace
} // namespace tarvik
