#include "desks/DeskDiscovery.h"
#include "desks/DeskFactory.h"
#include "desks/DeskPlanApply.h"
#include "desks/WingState.h"
#include "desks/X32State.h"
#include "desks/testdesk/WingTable.h"
#include "desks/testdesk/X32Table.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>

namespace tarvik::remote
{
namespace
{
// Faults found by running the drivers against desk peers written elsewhere,
// each brought back on the loopback test desk: one row per fault.

const char* const x32Switch = "/config/routing/routswitch";

/** One desk family on one test desk, driven through the desk interface as
    the desk panel drives it. */
struct Stage
{
    explicit Stage (const char* family, const juce::String& address = "127.0.0.1", MillisecondClock clock = {})
        : link (address, desk.getPort(), std::move (clock)), driver (makeDesk (family))
    {
        EXPECT_TRUE (desk.isRunning());
    }

    juce::ValueTree read()
    {
        juce::ValueTree tree;
        juce::String error;
        EXPECT_TRUE (driver->readState (link, tree, error, {})) << error;
        return tree;
    }

    /** The read's error; the tree is left alone on failure. */
    juce::String readError()
    {
        juce::ValueTree tree ("Untouched");
        juce::String error;
        EXPECT_FALSE (driver->readState (link, tree, error, {}));
        EXPECT_EQ (tree.getType().toString(), "Untouched");
        return error;
    }

    bool apply (DeskPlan& plan, const juce::ValueTree& tree)
    {
        return driver->applyPlan (link, plan, tree, failures, {});
    }

    test::TestDesk desk;
    OscLink link;
    std::unique_ptr<Desk> driver;
    juce::StringArray failures;
};

test::WingModelChannel mic (const juce::String& name, const juce::String& grp, int in, const juce::String& mode = "M")
{
    return { name, "", grp, in, "OFF", 1, 0, 0, mode };
}

// A stereo strip pushed onto a pair of link inputs makes them a stereo pair
// first, as set-up does; without it the desk plays the left half alone.
void stereoPushMakesItsReturnAPair()
{
    Stage s ("WING");
    auto model = test::WingModel::blank();
    model.channels[8] = mic ("Keys", "LCL", 7, "ST");
    model.sourceModes["LCL/7"] = "ST";
    test::loadWing (s.desk, model);
    const auto tree = s.read();

    wing::Strip keys;
    keys.deskChannel = 9;
    keys.name = "Keys";
    keys.input = 1;
    keys.inputStereo = true;
    keys.output = 41;
    keys.outputStereo = true;
    auto plan = s.driver->checkRouting (tree, { keys });
    ASSERT_EQ (plan.routes.size(), 1u) << plan.skipped.joinIntoString ("\n");
    ASSERT_GE (plan.messages.size(), 2u);
    EXPECT_EQ (plan.messages[0].address, "/io/in/USB/41/mode");
    EXPECT_EQ (plan.messages[1].address, "/io/in/USB/42/mode");
    ASSERT_TRUE (s.apply (plan, tree)) << s.failures.joinIntoString ("\n");

    const auto after = wingStateFromTree (s.read());
    EXPECT_EQ (after.inModeOf (41), "ST");
    EXPECT_EQ (after.inModeOf (42), "ST");
    EXPECT_EQ (after.channels[8].alt.in, 41);
    EXPECT_EQ (after.altsw, 1);

    // A pair the WING cannot make (starting on an even input) is left out.
    keys.output = 42;
    const auto odd = s.driver->checkRouting (s.read(), { keys });
    EXPECT_TRUE (odd.routes.empty());
    ASSERT_EQ (odd.skipped.size(), 1);
    EXPECT_TRUE (odd.skipped[0].contains ("can't pair")) << odd.skipped[0];
}

// A return set up by hand on a channel beyond the planned count stays that
// channel's own.
void setUpKeepsEveryReturnTheDeskUses()
{
    Stage s ("WING");
    auto model = test::WingModel::blank();
    for (int c = 0; c < 8; ++c)
        model.channels[(size_t) c] = mic ("Mic " + juce::String (c + 1), "A", c + 1);
    model.channels[39] = { "Spare", "", "A", 40, "USB", 1, 1, 1, "M" };
    test::loadWing (s.desk, model);
    const auto before = s.read();

    auto plan = s.driver->makeSetupPlan (before, 8);
    EXPECT_EQ (plan.changeCount, 8);
    ASSERT_TRUE (s.apply (plan, before)) << s.failures.joinIntoString ("\n");

    const auto after = wingStateFromTree (s.read());
    std::map<int, int> channelOnReturn;
    for (size_t c = 0; c < after.channels.size(); ++c)
    {
        const auto& ch = after.channels[c];
        if (ch.alt.grp != "USB")
            continue;
        EXPECT_EQ (channelOnReturn.count (ch.alt.in), 0u)
            << "channels " << channelOnReturn[ch.alt.in] << " and " << c + 1 << " both return on USB " << ch.alt.in;
        channelOnReturn[ch.alt.in] = (int) c + 1;
    }
    EXPECT_EQ (channelOnReturn.at (1), 40);
}

// A refused routing write keeps the desk off the computer: on an X32 the card
// would still carry the desk's outputs while PLAY listens to it.
void aRefusedWriteLeavesTheSwitchAlone()
{
    {
        Stage s ("X32");
        test::X32Model model;
        model.ufifc = 0;
        test::loadX32 (s.desk, model);
        s.desk.ignoreWritesTo ("/config/routing/CARD/1-8");
        const auto before = s.read();
        auto plan = s.driver->makeSetupPlan (before, 8);
        ASSERT_EQ (plan.messages.back().address, x32Switch);

        EXPECT_FALSE (s.apply (plan, before));
        EXPECT_EQ (s.desk.countSets (x32Switch), 0);
        EXPECT_EQ (s.desk.getValue (x32Switch)->intValue, 0);
        EXPECT_EQ (s.failures, juce::StringArray ("/config/routing/CARD/1-8 (wanted 0, the desk has 20)",
                                                  juce::String (x32Switch) + " (not switched to 1: the settings above did "
                                                                              "not take, so the switch stays where it was)"));
    }
    {
        Stage s ("WING");
        auto model = test::WingModel::blank();
        model.channels[0] = mic ("Kick", "LCL", 1);
        model.channels[1] = mic ("Snare", "LCL", 2);
        test::loadWing (s.desk, model);
        s.desk.ignoreWritesTo ("/ch/2/in/set/srcauto");
        const auto before = s.read();
        auto plan = s.driver->makeSetupPlan (before, 2);

        EXPECT_FALSE (s.apply (plan, before));
        EXPECT_EQ (s.desk.countSets ("/io/altsw"), 0);
        EXPECT_EQ (s.desk.getValue ("/io/altsw")->intValue, 0);
        ASSERT_EQ (s.failures.size(), 2);
        EXPECT_EQ (s.failures[0], "/ch/2/in/set/srcauto (wanted 1, the desk has 0)");
        EXPECT_TRUE (s.failures[1].startsWith ("/io/altsw (not switched to 1")) << s.failures[1];
    }
}

// On a desk already switched through the computer a block's PLAY source, or
// a channel's srcauto and altsrc, is live the moment the desk takes it: it
// goes out only once what it depends on took, and the failures say which
// channels play what.
void aRefusedWriteOnASwitchedDeskGoesLiveNowhere()
{
    {
        // An X32 on PLAY with 16 channels through, grown to 32; the card
        // refuses to send inputs 17-24, so they must not play the card.
        Stage s ("X32");
        test::X32Model model;
        model.routswitch = 1;
        model.play = { 16, 17, 2, 3 };
        model.card = { 0, 1, 20, 21 };
        model.ufifc = 0;
        test::loadX32 (s.desk, model);
        s.desk.ignoreWritesTo ("/config/routing/CARD/17-24");
        const auto before = s.read();
        auto plan = s.driver->makeSetupPlan (before, 32);

        EXPECT_FALSE (s.apply (plan, before));
        EXPECT_EQ (s.desk.countSets ("/config/routing/PLAY/17-24"), 0);
        EXPECT_EQ (s.desk.getValue ("/config/routing/PLAY/17-24")->intValue, 2);
        EXPECT_EQ (s.desk.getValue ("/config/routing/PLAY/25-32")->intValue, 19);
        EXPECT_EQ (s.desk.getValue (x32Switch)->intValue, 1);
        juce::StringArray expected;
        expected.add ("/config/routing/CARD/17-24 (wanted 2, the desk has 20)");
        expected.add ("/config/routing/PLAY/17-24 (not sent, as the routing for Card 17-24 did not take; "
                      "Inputs 17-24: still Local 17-24)");
        expected.add (juce::String (x32Switch) + " (left on 1, as it was. Inputs 17-24: still Local 17-24; "
                                                 "Inputs 25-32: now Card 25-32)");
        EXPECT_EQ (s.failures, expected);
    }
    {
        // A WING on Alt with 8 channels through, grown to 16; channel 11's
        // return is refused, so it must not switch onto a return nothing feeds.
        Stage s ("WING");
        auto model = test::WingModel::blank();
        model.altsw = 1;
        for (int c = 0; c < 16; ++c)
            model.channels[(size_t) c] = mic (c == 10 ? "Vox" : "", "LCL", c + 1);
        for (int c = 0; c < 8; ++c)
        {
            model.channels[(size_t) c] = { "", "", "LCL", c + 1, "USB", c + 1, 1, 1, "M" };
            model.outputs[(size_t) c] = { "LCL", c + 1 };
        }
        test::loadWing (s.desk, model);
        s.desk.ignoreWritesTo ("/ch/11/in/conn/altin");
        const auto before = s.read();
        auto plan = s.driver->makeSetupPlan (before, 16);
        ASSERT_EQ (plan.changeCount, 16);

        EXPECT_FALSE (s.apply (plan, before));
        for (const auto* address : { "/ch/11/in/set/srcauto", "/ch/11/in/set/altsrc" })
        {
            EXPECT_EQ (s.desk.countSets (address), 0) << address;
            EXPECT_EQ (s.desk.getValue (address)->intValue, 0) << address;
        }
        EXPECT_EQ (s.desk.getValue ("/ch/12/in/set/altsrc")->intValue, 1);
        ASSERT_EQ (s.failures.size(), 4) << s.failures.joinIntoString ("\n");
        EXPECT_EQ (s.failures[0], "/ch/11/in/conn/altin (wanted 11, the desk has 1)");
        EXPECT_EQ (s.failures[1], "/ch/11/in/conn/altin (the WING moved it to USB 1, which is already in use)");
        EXPECT_EQ (s.failures[2], "/ch/11/in/set/srcauto (not sent, as the routing for USB in 11 did not take; "
                                  "Channel 11  Vox: still LCL 11)");
        EXPECT_TRUE (s.failures[3].startsWith ("/io/altsw (left on 1, as it was. Channel 9: now USB in 9; ")) << s.failures[3];
        EXPECT_TRUE (s.failures[3].contains ("; Channel 11  Vox: still LCL 11; Channel 12: now USB in 12;")) << s.failures[3];
        for (const auto& line : s.failures)
            EXPECT_FALSE (line.contains ("stays where it was")) << line;
    }
}

// A desk that falls silent mid-apply ends the apply after three unanswered
// addresses, and the same link restores the desk once it answers again.
void aSilentDeskEndsTheApplySoon()
{
    Stage s ("WING");
    auto model = test::WingModel::blank();
    for (int c = 0; c < 40; ++c)
        model.channels[(size_t) c] = mic ({}, "A", c + 1);
    test::loadWing (s.desk, model);
    const auto original = s.read();
    auto plan = s.driver->makeSetupPlan (original, 40);
    ASSERT_GT (plan.messages.size(), 100u);

    s.desk.clearLog();
    s.desk.goSilentAfterWrites (10);
    EXPECT_FALSE (s.apply (plan, original));
    ASSERT_FALSE (s.failures.isEmpty());
    EXPECT_TRUE (s.failures[s.failures.size() - 1].startsWith ("The desk stopped answering. "))
        << s.failures.joinIntoString ("\n");
    EXPECT_TRUE (s.failures[s.failures.size() - 1].contains (" settings were sent and 0 were confirmed"))
        << s.failures[s.failures.size() - 1];
    // Three addresses, each asked twice, resent, and asked twice again.
    EXPECT_LE (s.desk.countQueries(), 12);
    EXPECT_EQ (s.desk.countSets ("/io/altsw"), 0);

    s.desk.goSilentAfterWrites (-1);
    auto restore = s.driver->makeRestorePlan (original, s.read());
    EXPECT_GT (restore.changeCount, 0);
    ASSERT_TRUE (applyDeskPlan (s.link, restore, s.failures, {})) << s.failures.joinIntoString ("\n");
    EXPECT_TRUE (s.read().isEquivalentTo (original));
}

// A desk typed by name or in a short form is heard: its replies come from
// the address the name stands for.
void aDeskTypedByNameIsHeard()
{
    for (const auto* typed : { "localhost", "127.1", " 127.0.0.1 " })
    {
        Stage s ("X32", typed);
        test::X32Model model;
        model.names[0] = "Kick";
        test::loadX32 (s.desk, model);
        ASSERT_TRUE (s.link.isOpen()) << typed;
        EXPECT_EQ (s.link.getResolvedIp(), "127.0.0.1") << typed;
        const auto tree = s.read();
        EXPECT_EQ (x32StateFromTree (tree).channels[0].name, "Kick") << typed;
    }
}

// An echo of the query, or any reply without a value, is no answer: a read
// must not take it for a desk of zeros and empty names.
void aReplyWithoutAValueIsNoAnswer()
{
    Stage s ("X32");
    for (const auto& entry : test::x32Table (test::X32Model()))
        s.desk.setReply (entry.first, {});
    EXPECT_EQ (s.readError(), "No answer from an X32 / M32 at 127.0.0.1. Check the network cable and that the "
                              "computer is on the same network.");

    s.desk.ignoreWritesTo ("/config/routing/PLAY/1-8"); // it keeps echoing
    DeskPlan plan;
    plan.add ("/config/routing/PLAY/1-8", OscArg::ofInt (16));
    EXPECT_FALSE (applyDeskPlan (s.link, plan, s.failures, {}));
    EXPECT_EQ (s.failures, juce::StringArray { "/config/routing/PLAY/1-8 (wanted 16, the desk has no answer)" });
}

// A link input whose mode does not answer fails the read: taken as mono, a
// pair would get no split and two channels would share it.
void anUnansweredModeFailsTheRead()
{
    Stage s ("WING");
    auto model = test::WingModel::blank();
    model.inModes.set (0, "ST");
    model.inModes.set (1, "ST");
    test::loadWing (s.desk, model);
    s.desk.neverAnswer ("/io/in/USB/1/mode");
    EXPECT_EQ (s.readError(), "The WING stopped answering (at /io/in/USB/1/mode).");
}

// What a desk sends is cleaned before it goes on: names lose control
// characters and are capped, numbers are kept in the desk's ranges, and
// discovery bytes that are not UTF-8 are read through the checked decoder.
void deskTextAndNumbersAreCleaned()
{
    {
        Stage s ("X32");
        test::X32Model model;
        model.names[0] = "Vo\x1b[31mx\r\n";
        model.names[1] = juce::String::repeatedString ("Ab", 255);
        test::loadX32 (s.desk, model);
        const auto state = x32StateFromTree (s.read());
        EXPECT_EQ (state.channels[0].name, "Vo[31mx");
        EXPECT_EQ (state.channels[1].name.length(), 64);

        auto edited = x32StateToTree (state);
        edited.getChild (0).setProperty ("name", "Bad\x07name", nullptr);
        EXPECT_EQ (x32StateFromTree (edited).channels[0].name, "Badname");
    }
    {
        Stage s ("WING");
        auto model = test::WingModel::blank();
        model.channels[0] = mic ("Keys", "LCL", INT_MAX);
        model.channels[1] = { "Pad", "", "LCL", 2, "USB", INT_MAX, INT_MAX, 1, "ST" };
        model.outputs[0] = { "LCL", INT_MAX };
        model.sourceModes["LCL/64"] = "ST";
        test::loadWing (s.desk, model);
        const auto tree = s.read();
        const auto state = wingStateFromTree (tree);
        EXPECT_EQ (state.channels[0].main.in, wingMaxSourceNumber);
        EXPECT_EQ (state.channels[1].alt.in, wingMaxSourceNumber);
        EXPECT_EQ (state.channels[1].srcauto, 1);
        EXPECT_EQ (state.outputs[0].in, wingMaxSourceNumber);
        // Plans over the largest numbers stay in range (the sanitizer build checks the arithmetic).
        EXPECT_FALSE (s.driver->makeSetupPlan (tree, 2).lines.isEmpty());

        auto edited = tree;
        edited.getChild (0).getChild (0).setProperty ("in", INT_MAX, nullptr);
        EXPECT_EQ (wingStateFromTree (edited).channels[0].main.in, wingMaxSourceNumber);
    }
    {
        test::TestDesk desk;
        const char answer[] = "WING,127.0.0.1,St\x01" "age\xff\xfe,wing,S1,3.0\xf0";
        desk.setWingDiscoveryAnswerBytes (juce::MemoryBlock (answer, sizeof (answer) - 1));
        const auto found = discoverWingsAt ({ { desk.getIp(), desk.getPort() } }, 300);
        ASSERT_EQ (found.size(), 1u);
        const juce::String replacement (juce::CharPointer_UTF8 ("\xef\xbf\xbd"));
        EXPECT_EQ (found[0].name, "Stage" + replacement + replacement);
        EXPECT_EQ (found[0].firmware, "3.0" + replacement);
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (found[0].firmware.toRawUTF8(), INT_MAX));
    }
}

// A reply of bare type tags (",T" decodes as 1, ",F" as 0) carries no value:
// the desk's switch is unknown, never "switched", in a read and a read-back.
void aBareTagReplyIsNoAnswer()
{
    for (const auto* family : { "X32", "WING" })
        for (const auto* tags : { ",T", ",F" })
        {
            Stage s (family);
            const juce::String switchAddress = s.driver->getSwitchAddress();
            if (juce::String (family) == "X32")
                test::loadX32 (s.desk, test::X32Model());
            else
                test::loadWing (s.desk, test::WingModel::blank());
            s.desk.reshapeAnswers (switchAddress, tags);
            EXPECT_TRUE (s.readError().startsWith ("No answer from a")) << family << " " << tags;

            DeskPlan plan;
            plan.add (switchAddress, OscArg::ofInt (1));
            EXPECT_FALSE (applyDeskPlan (s.link, plan, s.failures, {})) << family << " " << tags;
            EXPECT_EQ (s.failures, juce::StringArray (switchAddress + " (wanted 1, the desk has no answer)"))
                << family << " " << tags;
        }
}

// Waits compare elapsed time, so a machine up for 49.7 days, whose
// millisecond counter wraps in the middle of a wait, still reads its desk
// and finds desks.
void waitsHoldAcrossTheCountersWrap()
{
    {
        Stage s ("X32", "127.0.0.1", test::counterNearItsWrap (40));
        test::X32Model model;
        model.names[0] = "Kick";
        test::loadX32 (s.desk, model);
        EXPECT_EQ (x32StateFromTree (s.read()).channels[0].name, "Kick");
    }
    {
        // The answer leaves after the wrap.
        test::TestDesk desk;
        desk.setValue ("/io/altsw", OscArg::ofInt (1));
        desk.setReplyDelayMs (80);
        OscLink link (desk.getIp(), desk.getPort(), test::counterNearItsWrap (20));
        OscMessage reply;
        ASSERT_TRUE (link.query ("/io/altsw", reply, 250));
        EXPECT_EQ (reply.getInt (-1), 1);
    }
    {
        // A silent address still waits out both tries: not an instant, not for ever.
        test::TestDesk desk;
        desk.neverAnswer ("/io/altsw");
        desk.setValue ("/io/altsw", OscArg::ofInt (1));
        OscLink link (desk.getIp(), desk.getPort(), test::counterNearItsWrap (30));
        OscMessage reply;
        const auto started = juce::Time::getMillisecondCounter();
        EXPECT_FALSE (link.query ("/io/altsw", reply, 100));
        const auto tookMs = juce::Time::getMillisecondCounter() - started;
        EXPECT_GE (tookMs, 190u);
        EXPECT_LT (tookMs, 2000u);
    }
    {
        test::TestDesk wing, x32;
        wing.setWingDiscoveryAnswer ("WING,127.0.0.1,FOH,wing,S1,3.0");
        x32.setReply ("/xinfo", { OscArg::ofText ("127.0.0.1"), OscArg::ofText ("FOH"), OscArg::ofText ("X32") });
        EXPECT_EQ (discoverWingsAt ({ { wing.getIp(), wing.getPort() } }, 300, test::counterNearItsWrap (10)).size(), 1u);
        EXPECT_EQ (discoverX32sAt ({ { x32.getIp(), x32.getPort() } }, 300, test::counterNearItsWrap (10)).size(), 1u);
    }
}

struct Repair
{
    const char* name;
    void (*check)();
};

void PrintTo (const Repair& repair, std::ostream* out)
{
    *out << repair.name;
}

class DeskRepair : public testing::TestWithParam<Repair>
{
    // The desk's own calls are what these tests drive and time: they wait on
    // the desk's answers by design, and the program makes them on its desk
    // jobs (the window's and the panels' tests hold the guard for that).
    const test::ScopedLongWaitsAllowed theDesksCallsWaitByDesign;

};

TEST_P (DeskRepair, holdsOnTheTestDesk)
{
    GetParam().check();
}

INSTANTIATE_TEST_SUITE_P (Faults, DeskRepair,
                          testing::Values (Repair { "stereoPush", stereoPushMakesItsReturnAPair },
                                           Repair { "handSetReturn", setUpKeepsEveryReturnTheDeskUses },
                                           Repair { "refusedWriteBeforeTheSwitch", aRefusedWriteLeavesTheSwitchAlone },
                                           Repair { "silentAfterTenWrites", aSilentDeskEndsTheApplySoon },
                                           Repair { "deskTypedByName", aDeskTypedByNameIsHeard },
                                           Repair { "emptyArgumentReply", aReplyWithoutAValueIsNoAnswer },
                                           Repair { "unansweredModeQuery", anUnansweredModeFailsTheRead },
                                           Repair { "hostileTextAndNumbers", deskTextAndNumbersAreCleaned },
                                           Repair { "bareTagReply", aBareTagReplyIsNoAnswer },
                                           Repair { "refusedWriteOnASwitchedDesk", aRefusedWriteOnASwitchedDeskGoesLiveNowhere },
                                           Repair { "counterNearItsWrap", waitsHoldAcrossTheCountersWrap }),
                          [] (const testing::TestParamInfo<Repair>& info) { return std::string (info.param.name); });

} // namespace
} // namespace tarvik::remote
