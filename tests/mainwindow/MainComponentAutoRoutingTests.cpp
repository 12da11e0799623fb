// Automatic routing of the whole session and its report: the actions a
// device allows, how long the report stays, and Undo with the output hold.
#include "mainwindow/kit/MainComponentKit.h"
#include "mainwindow/kit/UsageCounts.h"
#include "routing/DeviceRouting.h"
#include "routing/EngineRouting.h"
#include "views/ViewTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarvik
{
namespace
{
// Routes all 8 channels of a real main component, either one to one or into the mix, and reads the
// outcome from the engine and from the banner that reports it. The banner's buttons are found by
// their label and clicked, so Undo runs the way a user starts it. Undo has to bring back more than
// the routing: the output hold, the awaited desk and the arm switches are checked as well. The
// tests set the device key by hand, because the report's actions and the stored routing depend on
// it.
juce::StringArray actionLabels (RouteBanner& banner)
{
    juce::StringArray labels;

    for (auto* button : banner.getActionButtons())
        labels.add (button->getButtonText());

    return labels;
}

/** Clicks the banner's action with the label; false when it has none. */
bool clickAction (RouteBanner& banner, const juce::String& label)
{
    for (auto* button : banner.getActionButtons())
        if (button->getButtonText() == label)
            return test::clickAndWait (*button);

    return false;
}

/** A main component on 8 inputs and 8 outputs with 8 channels, its
    heartbeat stopped. */
struct AutoRouting : testing::Test
{
    // The channel count is set before the component is made, so the component starts out with 8
    // channels.
    AutoRouting()
    {
        kit.engine.mixer().setChannelCount (8);
        component = kit.make();
        component->heartbeat().setHeartbeatRunning (false);
    }

    // One to one means that channel i plays to output i before the fader and is not sent to Main.
    // A single channel that differs makes it false: channel 3 on output 4, for example, or channel
    // 3 still sent to Main.
    bool isOneToOne() const
    {
        for (int i = 0; i < 8; ++i)
        {
            const auto& channel = *kit.engine.channels[i];

            if (channel.toMain.load() || channel.directOut.load() != i || ! channel.directOutPre.load())
                return false;
        }

        return true;
    }

    // Declared before the component, so the engine outlives the component that uses it.
    test::MainComponentKit kit { 8, 8 };
    std::unique_ptr<MainComponent> component;
};

TEST_F (AutoRouting, theReportOffersWhatTheDeviceAllowsInOrderAndStaysWithNotes)
{
    struct Case
    {
        const char* key;
        bool offerMix;
        std::vector<const char*> actions;
    };

    // The key decides the first actions: the WING, M32 and X32 get the set-up and the desk steps,
    // the SQ-6 the steps alone, and an ordinary interface or an empty key neither. Undo is in each
    // list. The offer to mix comes last and depends on the flag alone, as the two Studio 18 cases
    // show.
    for (const auto& c : { Case { "ALSA|Behringer WING", false, { "Set up the WING for me", "Desk setup steps", "Undo" } },
                           Case { "ALSA|M32", false, { "Set up the M32 for me", "Desk setup steps", "Undo" } },
                           Case { "JACK|X32", true, { "Set up the X32 for me", "Desk setup steps", "Undo", "Mix in Orvel Rack instead" } },
                           Case { "ALSA|Allen & Heath SQ-6", false, { "Desk setup steps", "Undo" } },
                           Case { "ALSA|Studio 18", false, { "Undo" } },
                           Case { "ALSA|Studio 18", true, { "Undo", "Mix in Orvel Rack instead" } },
                           Case { "", false, { "Undo" } } })
    {
        // Set before the report is shown, since the report picks its actions by the current
        // device. One component serves all the cases, so each report also has to replace the
        // buttons of the one before.
        component->devices().setCurrentDeviceKey (c.key);
        RoutingResult result;
        result.summary = "Routed 8 channels";
        component->devices().showRoutingReport ("Routed as inserts", result, c.offerMix);

        auto& banner = component->views().banner;
        juce::StringArray expected;

        for (const auto* label : c.actions)
            expected.add (label);

        EXPECT_EQ (actionLabels (banner), expected) << c.key;
        EXPECT_EQ (banner.getHeadline(), "Routed as inserts");
        EXPECT_EQ (banner.getDetail(), "Routed 8 channels");
        EXPECT_EQ (banner.getTone(), RouteBanner::good) << c.key;
        // A result without notes is good news and goes by itself after 25 seconds.
        EXPECT_EQ (banner.getCountdownMs(), 25000) << c.key;
    }

    // With notes: neutral, the notes after the summary, open until closed.
    RoutingResult withNotes;
    withNotes.summary = "Routed 8 channels";
    withNotes.notes = { "Wedge 1 has no output left, so it is switched off.", "Main L/R has no output." };
    component->devices().showRoutingReport ("Routed as a mixer", withNotes, false);
    auto& banner = component->views().banner;
    EXPECT_EQ (banner.getTone(), RouteBanner::neutral);
    EXPECT_EQ (banner.getCountdownMs(), 0);
    // The summary and each note are joined by two spaces, in the order the notes were given.
    EXPECT_EQ (banner.getDetail(),
               "Routed 8 channels  Wedge 1 has no output left, so it is switched off.  Main L/R has no output.");
}

TEST_F (AutoRouting, routingCountsReportsAndRemembersTheRoutingForTheDevice)
{
    test::ScopedUsageCounts usage;
    component->devices().setCurrentDeviceKey ("ALSA|Studio 18");

    // True routes one to one, false further down routes into the mix.
    component->devices().routeAutomatically (true);
    EXPECT_TRUE (isOneToOne());
    EXPECT_EQ (component->views().banner.getHeadline(), "Routed as inserts");
    EXPECT_EQ (actionLabels (component->views().banner), juce::StringArray ("Undo"));
    // Checked in two places: the tree the component holds in memory, and the settings value that
    // keeps it.
    EXPECT_TRUE (hasDeviceRouting (component->devices().getDeviceRouting(), "ALSA|Studio 18"));
    EXPECT_TRUE (kit.settings->getValue ("deviceRouting").contains ("Studio 18"));

    component->devices().routeAutomatically (false);
    EXPECT_EQ (kit.engine.getRoutingMode(), RoutingMode::mixed);
    EXPECT_EQ (component->views().banner.getHeadline(), "Routed as a mixer");
    EXPECT_EQ (usage.count ("route_auto"), 2);
}

TEST_F (AutoRouting, undoAfterRoutingIntoTheMixGivesBackTheOneToOneRoutingWithItsDirectOuts)
{
    // Routes the engine directly, without the component, so no report and no Undo exist yet. The
    // Undo clicked below can then only come from the routing into the mix.
    autoRouteOneToOne (kit.engine, 8, 8);
    ASSERT_TRUE (isOneToOne());

    component->devices().routeAutomatically (false);
    ASSERT_EQ (kit.engine.getRoutingMode(), RoutingMode::mixed);
    // Routing into the mix clears the direct outs, so Undo has to restore them along with the
    // sends to Main.
    EXPECT_EQ (kit.engine.channels[3]->directOut.load(), -1);

    ASSERT_TRUE (clickAction (component->views().banner, "Undo"));
    EXPECT_TRUE (isOneToOne());
    EXPECT_EQ (kit.engine.getRoutingMode(), RoutingMode::oneToOne);

    // The offer to mix here instead routes into the mix with its own report.
    RoutingResult result;
    // An empty result is enough here, as the report is shown only for its button.
    component->devices().showRoutingReport ("Studio 18 (8 in / 8 out)", result, true);
    ASSERT_TRUE (clickAction (component->views().banner, "Mix in Orvel Rack instead"));
    EXPECT_EQ (kit.engine.getRoutingMode(), RoutingMode::mixed);
    EXPECT_EQ (component->views().banner.getHeadline(), "Routed as a mixer");
}

TEST_F (AutoRouting, undoAfterRoutingAHeldShowHoldsItAgainForTheSameDesk)
{
    // A desk's show routing, held on this computer while the desk is away.
    autoRouteOneToOne (kit.engine, 8, 8);
    // Kept as text, so the routing after Undo can be compared as a whole and not field by field.
    const auto deskRouting = makeRoutingTree (kit.engine).toXmlString();
    // The held state has three parts: the outputs are silenced, the awaited key names the desk,
    // and the current device is a different one.
    kit.engine.outputsSilenced = true;
    component->devices().setAwaitedDeskKey ("ALSA|Behringer WING");
    component->devices().setCurrentDeviceKey ("ALSA|Studio 18");

    component->devices().routeAutomatically (false);
    EXPECT_FALSE (kit.engine.outputsSilenced.load()) << "the routing for this computer plays";
    // The desk's routing was only held, so routing for this computer must not leave an entry under
    // the desk's key.
    EXPECT_FALSE (hasDeviceRouting (component->devices().getDeviceRouting(), "ALSA|Behringer WING"));

    // Undo has to restore the routing and the hold together. The routing alone would send the
    // desk's direct outs to whatever is connected here.
    ASSERT_TRUE (clickAction (component->views().banner, "Undo"));
    EXPECT_EQ (makeRoutingTree (kit.engine).toXmlString(), deskRouting);
    EXPECT_TRUE (kit.engine.outputsSilenced.load()) << "the desk's direct outs must not play here";
    EXPECT_EQ (component->devices().getAwaitedDeskKey(), "ALSA|Behringer WING");

    // An unheld routing comes back unheld.
    component->devices().routeAutomatically (true);
    EXPECT_FALSE (kit.engine.outputsSilenced.load());
    // This second routing gives Undo a new state to go back to: the one-to-one routing just made,
    // which was not held. Had the older state survived, the outputs would be silenced again.
    component->devices().routeAutomatically (false);
    ASSERT_TRUE (clickAction (component->views().banner, "Undo"));
    EXPECT_FALSE (kit.engine.outputsSilenced.load());
    EXPECT_TRUE (isOneToOne());
}

TEST_F (AutoRouting, undoAfterRoutingOneToOneGivesBackTheArmSwitchesWhicheverBannerHoldsIt)
{
    // Routing one to one arms every channel; the routing tree keeps no arm
    // switches, so Undo must put them back from beside it.
    struct Road
    {
        const char* name;
        std::function<void (MainComponent&)> route;
    };

    // Both roads end one to one, but through different banners. The second plays a device change
    // from Studio 18 to the WING, whose device listing finishes later, so it pumps until the
    // listing is done, for 10 seconds at most.
    for (const auto& road : { Road { "the routing report", [] (MainComponent& c) { c.devices().routeAutomatically (true); } },
                              Road { "a desk that arrives", [] (MainComponent& c) {
                                        c.devices().getDeviceChanges().onAudioDeviceChanged ("ALSA|Studio 18", "ALSA|Behringer WING");
                                        test::pumpUntil ([&c] { return ! c.devices().isListingDevices(); }, 10000);
                                    } } })
    {
        // Each road starts from the mix again, so the one-to-one check after it cannot pass on an
        // earlier state.
        autoRouteToMix (kit.engine, 8, 8);

        // Only index 2 is armed. A mixed pattern tells a real restore from one that just switches
        // all the channels on or off.
        for (int i = 0; i < 8; ++i)
            kit.engine.channels[i]->armed = i == 2;

        road.route (*component);
        ASSERT_TRUE (isOneToOne()) << road.name;
        // Index 5 was not armed before, so this shows that the routing did change the switches and
        // that Undo has something to put back.
        ASSERT_TRUE (kit.engine.channels[5]->armed.load()) << road.name << ": routing one to one arms every channel";

        ASSERT_TRUE (clickAction (component->views().banner, "Undo")) << road.name;
        EXPECT_EQ (kit.engine.getRoutingMode(), RoutingMode::mixed) << road.name;

        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (kit.engine.channels[i]->armed.load(), i == 2) << road.name << ", channel " << i + 1;

        EXPECT_FALSE (makeRoutingTree (kit.engine).toXmlString().contains ("armed"))
            << "the routing tree, which the device store keeps, stays without arm switches";
    }
}

} // namespace
} // namespace tarvik
