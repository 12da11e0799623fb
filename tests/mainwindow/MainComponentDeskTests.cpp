// The window's one-action desk switch against a WING on loopback.
#include "desks/DeskFactory.h"
#include "desks/testdesk/WingTable.h"
#include "mainwindow/kit/MainComponentKit.h"
#include "setup/DeskSettings.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
/** A main component whose settings hold a WING set up over the network. */
struct MainComponentDesk : testing::Test
{
    MainComponentDesk()
    {
        auto model = test::WingModel::blank();
        for (int c = 0; c < 8; ++c)
        {
            model.channels[(size_t) c].grp = "LCL";
            model.channels[(size_t) c].in = c + 1;
        }
        test::loadWing (desk, model);
        component = kit.make();
        component->setDeskPort (desk.getPort());
    }

    void saveDesk()
    {
        juce::ValueTree original;
        remote::OscLink link (desk.getIp(), desk.getPort());
        juce::String error;
        ASSERT_TRUE (remote::makeDesk ("WING")->readState (link, original, error, {})) << error;
        kit.settings->setValue (originalRoutingKey ("wing", "S1"),
                                original.createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
        kit.settings->setValue (lastChannelKey ("wing", "S1"), 8);
        writeSwitchDesk (*kit.settings, { "WING", "wing", desk.getIp(), "S1", "FOH WING" });
    }

    /** Runs the switch and waits for its banner. */
    void switchAndWait (bool through)
    {
        component->switchDesk (through);
        ASSERT_TRUE (test::pumpUntil ([this] { return ! component->isDeskSwitchRunning(); }, 20000));
        test::pumpFor (20); // the posted result
    }

    juce::StringArray actions() const
    {
        juce::StringArray labels;
        for (auto* b : component->getBanner().getActionButtons())
            labels.add (b->getButtonText());
        return labels;
    }

    test::TestDesk desk;
    test::MainComponentKit kit;
    std::unique_ptr<MainComponent> component;
};

TEST_F (MainComponentDesk, deskOnlyStaysUpOfferingBackThroughWhichSwitchesBackForTwelveSeconds)
{
    saveDesk();
    desk.setValue ("/io/altsw", remote::OscArg::ofInt (1));

    switchAndWait (false);
    const auto& banner = component->getBanner();
    EXPECT_EQ (banner.getHeadline(), "FOH WING: desk only");
    EXPECT_EQ (banner.getDetail(), "Every channel listens to its own mic. Orvel Rack is bypassed.");
    EXPECT_EQ (banner.getTone(), RouteBanner::problem);
    EXPECT_EQ (banner.getCountdownMs(), 0) << "stays until closed";
    EXPECT_EQ (actions(), juce::StringArray ("Back through Orvel Rack"));
    EXPECT_EQ (desk.getValue ("/io/altsw")->intValue, 0);
    EXPECT_FALSE (kit.settings->getBoolValue ("remote.deskThrough", true));

    banner.getActionButtons()[0]->triggerClick();
    ASSERT_TRUE (test::pumpUntil ([&] { return banner.getHeadline().endsWith ("through Orvel Rack"); }, 20000));
    EXPECT_EQ (banner.getHeadline(), "FOH WING: through Orvel Rack");
    EXPECT_EQ (banner.getTone(), RouteBanner::good);
    EXPECT_EQ (banner.getCountdownMs(), 12000);
    EXPECT_EQ (actions(), juce::StringArray ("Desk only"));
    EXPECT_EQ (desk.getValue ("/io/altsw")->intValue, 1);
    EXPECT_TRUE (kit.settings->getBoolValue ("remote.deskThrough", false));
}

TEST_F (MainComponentDesk, aSwitchTheDeskDidNotConfirmLeavesTheStoredStateAndOffersTheDeskSetup)
{
    struct Case
    {
        const char* what;
        bool saved;
        const char* detailStart;
    };

    for (const auto& c : { Case { "nothing saved", false, "Orvel Rack hasn't set up a desk" },
                           Case { "a silent desk", true, "No answer from the FOH WING at 127.0.0.1. " } })
    {
        if (c.saved)
        {
            saveDesk();
            desk.goSilentAfterQueries (0);
        }
        kit.settings->setValue ("remote.deskThrough", "1");

        switchAndWait (false);
        const auto& banner = component->getBanner();
        EXPECT_EQ (banner.getHeadline(), "Couldn't switch the desk") << c.what;
        EXPECT_TRUE (banner.getDetail().startsWith (c.detailStart)) << banner.getDetail();
        EXPECT_EQ (banner.getTone(), RouteBanner::problem);
        EXPECT_EQ (actions(), juce::StringArray ("Open the desk setup"));
        EXPECT_EQ (kit.settings->getValue ("remote.deskThrough"), "1") << c.what;
    }
}

TEST_F (MainComponentDesk, theSwitchRunsOffTheMessageThreadAndASecondPressWaits)
{
    saveDesk();
    desk.goSilentAfterQueries (0); // the switch waits out both of its tries

    component->switchDesk (true);
    EXPECT_TRUE (component->isDeskSwitchRunning()) << "the call came back before the desk answered";
    component->switchDesk (false);
    EXPECT_EQ (component->getBanner().getHeadline(), "Couldn't switch the desk");
    EXPECT_TRUE (component->getBanner().getDetail().contains ("the desk is still busy"));

    // Closing the window while the switch runs waits for it instead of
    // cutting it off, and its result finds no window.
    component.reset();
    EXPECT_EQ (WingPanel::Job::countAdopted(), 0);
    EXPECT_EQ (desk.countSets ("/io/altsw"), 1) << "the refused press sent nothing";
}
TEST_F (MainComponentDesk, whileVolunteerModeIsLockedTheBannersOfferOnlyTheDesksOwnSwitch)
{
    kit.settings->setValue ("volunteer.pinHash", hashEngineerPin ("2468"));
    component->setVolunteerLocked (true);
    const auto& banner = component->getBanner();

    // Nothing set up yet: the desk set-up the failure offers stays closed.
    switchAndWait (false);
    EXPECT_EQ (banner.getHeadline(), "Couldn't switch the desk");
    EXPECT_TRUE (banner.getOfferedActions().isEmpty());

    saveDesk();
    switchAndWait (false);
    EXPECT_EQ (banner.getHeadline(), "FOH WING: desk only");
    EXPECT_EQ (banner.getOfferedActions(), juce::StringArray ("Back through Orvel Rack"));

    banner.getActionButtons()[0]->triggerClick();
    ASSERT_TRUE (test::pumpUntil ([&] { return banner.getHeadline().endsWith ("through Orvel Rack"); }, 20000));
    EXPECT_EQ (banner.getOfferedActions(), juce::StringArray ("Desk only"));
    EXPECT_EQ (desk.getValue ("/io/altsw")->intValue, 1);
}

} // namespace
} // namespace tarvik
