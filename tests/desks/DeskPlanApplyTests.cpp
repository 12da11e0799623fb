#include "desks/DeskFactory.h"
#include "desks/DeskPlanApply.h"
#include "desks/testdesk/TestDesk.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik::remote
{
namespace
{
class ApplyDeskPlanTest : public testing::Test
{
    // The desk's own calls are what these tests drive and time: they wait on
    // the desk's answers by design, and the program makes them on its desk
    // jobs (the window's and the panels' tests hold the guard for that).
    const test::ScopedLongWaitsAllowed theDesksCallsWaitByDesign;

protected:
    void SetUp() override
    {
        ASSERT_TRUE (desk.isRunning());
        for (int n = 1; n <= 40; ++n)
            desk.setValue ("/ch/" + juce::String (n) + "/in/set/altsrc", OscArg::ofInt (0));
        desk.setValue ("/io/altsw", OscArg::ofInt (0));
        desk.setValue ("/ch/1/in/conn/altgrp", OscArg::ofText ("OFF"));
    }

    bool apply (const DeskPlan& plan)
    {
        return applyDeskPlan (link, plan, failures, [this] (float p) { progress.push_back (p); });
    }

    test::TestDesk desk;
    OscLink link { desk.getIp(), desk.getPort() };
    juce::StringArray failures { "stale" };
    std::vector<float> progress;
};

TEST_F (ApplyDeskPlanTest, anEmptyPlanSendsNothingAndReportsDoneOnce)
{
    EXPECT_TRUE (apply (DeskPlan()));
    EXPECT_TRUE (failures.isEmpty());
    EXPECT_EQ (progress, std::vector<float> { 1.0f });
    EXPECT_TRUE (desk.getLog().empty());
}

TEST_F (ApplyDeskPlanTest, aPlanIsSentReadBackAndTakes)
{
    DeskPlan plan;
    plan.add ("/ch/1/in/conn/altgrp", OscArg::ofText ("USB"));
    plan.add ("/ch/1/in/set/altsrc", OscArg::ofInt (1));
    plan.add ("/io/altsw", OscArg::ofInt (1));
    EXPECT_TRUE (apply (plan));
    EXPECT_TRUE (failures.isEmpty());
    EXPECT_EQ (desk.getValue ("/ch/1/in/conn/altgrp")->text, "USB");
    EXPECT_EQ (desk.getValue ("/io/altsw")->intValue, 1);
    EXPECT_EQ (desk.countQueries(), 3);

    ASSERT_EQ (progress.size(), 7u);
    EXPECT_FLOAT_EQ (progress[0], 1.0f / 6.0f);
    EXPECT_FLOAT_EQ (progress[5], 1.0f);
    EXPECT_FLOAT_EQ (progress.back(), 1.0f);
    EXPECT_TRUE (std::is_sorted (progress.begin(), progress.end()));
}

TEST_F (ApplyDeskPlanTest, anAddressSetTwiceIsReadOnceForTheLastValue)
{
    DeskPlan plan;
    plan.add ("/ch/1/in/set/altsrc", OscArg::ofInt (0));
    plan.add ("/ch/1/in/set/altsrc", OscArg::ofInt (1));
    EXPECT_TRUE (apply (plan));
    EXPECT_EQ (desk.countSets ("/ch/1/in/set/altsrc"), 2);
    EXPECT_EQ (desk.countQueries ("/ch/1/in/set/altsrc"), 1);
    EXPECT_EQ (desk.getValue ("/ch/1/in/set/altsrc")->intValue, 1);
}

TEST_F (ApplyDeskPlanTest, aValueTheDeskIgnoresIsResentOnceAndListed)
{
    desk.ignoreWritesTo ("/io/altsw");
    DeskPlan plan;
    plan.add ("/ch/1/in/set/altsrc", OscArg::ofInt (1));
    plan.add ("/io/altsw", OscArg::ofInt (1));
    EXPECT_FALSE (apply (plan));
    EXPECT_EQ (failures, juce::StringArray { "/io/altsw (wanted 1, the desk has 0)" });
    EXPECT_EQ (desk.countSets ("/io/altsw"), 2);
    EXPECT_EQ (desk.countSets ("/ch/1/in/set/altsrc"), 1);

    // Set, read, resend, read again: in that order.
    std::vector<bool> isSet;
    for (const auto& d : desk.getLog())
        if (d.message.address == "/io/altsw")
            isSet.push_back (! d.message.arguments.empty());
    EXPECT_EQ (isSet, (std::vector<bool> { true, false, true, false }));
}

TEST_F (ApplyDeskPlanTest, aDeskThatStopsAnsweringFailsEveryRemainingAddressWithNoAnswer)
{
    DeskPlan plan;
    for (int n = 1; n <= 4; ++n)
        plan.add ("/ch/" + juce::String (n) + "/in/set/altsrc", OscArg::ofInt (1));
    desk.goSilentAfterQueries (2);
    EXPECT_FALSE (apply (plan));
    EXPECT_EQ (failures, juce::StringArray ({ "/ch/3/in/set/altsrc (wanted 1, the desk has no answer)",
                                              "/ch/4/in/set/altsrc (wanted 1, the desk has no answer)" }));
}

TEST_F (ApplyDeskPlanTest, sendingPausesAfterEverySixteenthMessage)
{
    DeskPlan plan;
    for (int n = 1; n <= 40; ++n)
        plan.add ("/ch/" + juce::String (n) + "/in/set/altsrc", OscArg::ofInt (1));
    std::vector<double> sentAt;
    EXPECT_TRUE (applyDeskPlan (link, plan, failures, [&sentAt] (float)
                                { sentAt.push_back (juce::Time::getMillisecondCounterHiRes()); }));
    ASSERT_GE (sentAt.size(), 40u);
    // Progress follows each send, after the pause; a sleep is never shorter
    // than asked, so only these lower bounds are checked.
    EXPECT_GE (sentAt[15] - sentAt[14], 2.0);
    EXPECT_GE (sentAt[31] - sentAt[30], 2.0);
    EXPECT_EQ (desk.countSets ("/ch/40/in/set/altsrc"), 1);
}

TEST_F (ApplyDeskPlanTest, theSwitchWaitsForItsRoutingAndOnlyASwitchToTheDesksOwnInputsGoesFirst)
{
    desk.ignoreWritesTo ("/ch/1/in/set/altsrc");
    DeskPlan plan;
    plan.add ("/io/altsw", OscArg::ofInt (0));
    plan.add ("/ch/1/in/set/altsrc", OscArg::ofInt (1));
    plan.add ("/io/altsw", OscArg::ofInt (1));
    EXPECT_FALSE (apply (plan));
    EXPECT_EQ (failures, juce::StringArray ("/ch/1/in/set/altsrc (wanted 1, the desk has 0)",
                                            "/io/altsw (not switched to 1: the settings above did not take, so the desk stays on its own inputs)"));
    juce::StringArray sets;
    for (const auto& d : desk.getLog())
        if (! d.message.arguments.empty())
            sets.add (d.message.address + " " + d.message.arguments.front().toString());
    EXPECT_EQ (sets, juce::StringArray ("/io/altsw 0", "/ch/1/in/set/altsrc 1", "/ch/1/in/set/altsrc 1"));
}

TEST (DeskSwitch, everyFamilysSwitchAddressIsHeldBackByTheApply)
{
    for (const auto* family : { "X32", "WING", "WING card" })
        EXPECT_TRUE (isDeskSwitchAddress (makeDesk (family)->getSwitchAddress())) << family;
    EXPECT_FALSE (isDeskSwitchAddress ("/ch/1/in/set/altsrc"));
}

TEST_F (ApplyDeskPlanTest, aTextValueIsComparedExactly)
{
    desk.setValue ("/ch/1/$name", OscArg::ofText ("Kick "));
    juce::String actual;
    EXPECT_FALSE (verifyDeskValue (link, "/ch/1/$name", OscArg::ofText ("Kick"), actual));
    EXPECT_EQ (actual, "Kick ");
}

TEST_F (ApplyDeskPlanTest, anIntIsComparedThroughTheNumberRules)
{
    juce::String actual;
    desk.setValue ("/v", OscArg::ofText ("12"));
    EXPECT_TRUE (verifyDeskValue (link, "/v", OscArg::ofInt (12), actual));
    EXPECT_EQ (actual, "12");
    desk.setValue ("/v", OscArg::ofText ("Kick"));
    EXPECT_FALSE (verifyDeskValue (link, "/v", OscArg::ofInt (12), actual));
    EXPECT_EQ (actual, "-9999");
    desk.neverAnswer ("/v");
    EXPECT_FALSE (verifyDeskValue (link, "/v", OscArg::ofInt (12), actual));
    EXPECT_EQ (actual, "no answer");
}

} // namespace
} // namespace tarvik::remote
