/*
 * Runs the desk driver from makeDesk against a test desk on loopback, over real OSC messages, once
 * for the USB link and once for the card link. A typical test reads the desk into a tree, has the
 * driver turn that tree into a plan, applies the plan and reads again to see what the desk now
 * holds. The fixture shares one desk, one link and one failure list, and the desk's log shows
 * which addresses were written. Two plain tests at the end cover a failed read and the saved
 * switch.
 */
#include "desks/DeskFactory.h"
#include "desks/DeskPlanApply.h"
#include "desks/WingState.h"
#include "desks/testdesk/WingTable.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik::remote
{
namespace
{
// A juce::String made from a plain char pointer expects ASCII, so the UTF-8 bytes go through
// CharPointer_UTF8.
const juce::String arrow (juce::CharPointer_UTF8 (" \xe2\x86\x92 "));

/** Four mics (channel 3 a stereo keyboard) and a playback channel. */
test::WingModel stageModel (const juce::String& io)
{
    auto m = test::WingModel::blank (io);
    m.channels[0] = { "Kick", "", "LCL", 1, "OFF", 1, 0, 0, "M" };
    m.channels[1] = { "Snare", "", "LCL", 2, "OFF", 1, 0, 0, "M" };
    m.channels[2] = { "Keys", "", "LCL", 5, "OFF", 1, 0, 0, "ST" };
    m.channels[3] = { "Vox", "", "LCL", 4, "OFF", 1, 0, 0, "M" };
    // Its source is the link itself, so set-up must skip this channel and a count of channels set
    // up must stop at 4.
    m.channels[4] = { "Playback", "", io, 20, "OFF", 1, 0, 0, "M" };
    // The source is stereo as well as the channel, so Keys takes two link outputs and two returns.
    // Kick and Snare use 1 and 2, Keys 3/4, and Vox moves along to 5.
    m.sourceModes["LCL/5"] = "ST";
    if (io == "MOD")
        m.module = "WSG";
    return m;
}

/** A WING on loopback driven through the desk interface, as the desk panel does. */
class WingDeskTest : public testing::TestWithParam<const char*>
{
    // The desk's own calls are what these tests drive and time: they wait on
    // the desk's answers by design, and the program makes them on its desk
    // jobs (the window's and the panels' tests hold the guard for that).
    const test::ScopedLongWaitsAllowed theDesksCallsWaitByDesign;

protected:
    void SetUp() override
    {
        // A fatal failure here keeps GoogleTest from running the test body, so nothing waits on a
        // desk that never started.
        ASSERT_TRUE (desk.isRunning());
        test::loadWing (desk, stageModel (io()));
    }

    // Gives the input group as the desk spells it in addresses. The plan's texts say "card" where
    // the group is "MOD", so tests that compare texts pick that word separately.
    juce::String io() const { return juce::String (GetParam()) == "WING card" ? "MOD" : "USB"; }

    juce::ValueTree read()
    {
        juce::ValueTree tree;
        juce::String error;
        // This check doesn't stop the test: after a failed read the tree is still returned, and
        // the caller's own checks run on it.
        EXPECT_TRUE (driver->readState (link, tree, error, {})) << error;
        return tree;
    }

    // The plan is passed by reference because applying can change it: when the desk moves a
    // return, the plan's routes and lines are updated to match.
    bool apply (DeskPlan& plan, const juce::ValueTree& tree)
    {
        return driver->applyPlan (link, plan, tree, failures, {});
    }

    /** Every address the program wrote, in order. */
    juce::StringArray writes() const
    {
        juce::StringArray list;
        // A message without arguments only asks for a value, so those with arguments are the
        // writes.
        for (const auto& d : desk.getLog())
            if (d.decoded && ! d.message.arguments.empty())
                list.add (d.message.address);
        return list;
    }

    // The order of these members matters: link takes its address and port from desk, so desk must
    // be built first, and it is destroyed after link.
    test::TestDesk desk;
    OscLink link { desk.getIp(), desk.getPort() };
    std::unique_ptr<Desk> driver = makeDesk (GetParam());
    juce::StringArray failures;
};

// Counts through the whole stage: four mics change, playback is skipped, and the fresh read must
// give back the same numbering the plan chose.
TEST_P (WingDeskTest, setUpRoutesTheMicsThroughTheComputerAndAFreshReadShowsIt)
{
    const auto before = read();
    EXPECT_EQ (driver->getChannelsSetUp (before), 4);
    auto plan = driver->makeSetupPlan (before, 5);
    EXPECT_EQ (plan.changeCount, 4);
    EXPECT_EQ (plan.skipped.size(), 1); // the playback channel
    ASSERT_TRUE (apply (plan, before)) << failures.joinIntoString ("\n");

    const auto after = read();
    EXPECT_TRUE (driver->isSwitched (after));
    juce::StringArray notes;
    const auto strips = driver->getDeskChannels (after, notes);
    ASSERT_EQ (strips.size(), 4u);
    EXPECT_TRUE (notes.isEmpty()) << notes.joinIntoString ("\n");
    EXPECT_EQ (strips[2].name, "Keys");
    EXPECT_EQ (strips[2].input, 3);
    EXPECT_TRUE (strips[2].inputStereo);
    EXPECT_EQ (strips[2].output, 3);
    EXPECT_TRUE (strips[2].outputStereo);
    EXPECT_EQ (strips[3].input, 5);
    // Keys is sent on 3/4, so computer input 4 carries its right half.
    EXPECT_EQ (driver->getReturnMap (after).at (4), "Keys R");
    EXPECT_TRUE (desk.getUnknownAddresses().isEmpty()) << desk.getUnknownAddresses().joinIntoString (" ");

    // Set up and switched through: a new set-up plan only flips the switch.
    auto again = driver->makeSetupPlan (after, 5);
    EXPECT_TRUE (driver->isSwitchOnly (again));
    // Without this the first plan's writes would still be in the log and the exact comparison
    // below would fail.
    desk.clearLog();
    ASSERT_TRUE (apply (again, after)) << failures.joinIntoString ("\n");
    EXPECT_EQ (writes(), juce::StringArray { "/io/altsw" });
}

TEST_P (WingDeskTest, theSwitchGoesToDeskOnlyAndBack)
{
    auto setup = driver->makeSetupPlan (read(), 5);
    ASSERT_TRUE (apply (setup, read())) << failures.joinIntoString ("\n");
    const auto through = read();

    // Going to desk only, the switch is the first message, so the desk leaves the computer's
    // returns before any channel is touched.
    auto toDesk = driver->makeSwitchPlan (through, 5, false);
    EXPECT_EQ (toDesk.messages.front().address, driver->getSwitchAddress());
    ASSERT_TRUE (applyDeskPlan (link, toDesk, failures, {})) << failures.joinIntoString ("\n");
    const auto deskOnly = read();
    EXPECT_FALSE (driver->isSwitched (deskOnly));
    // The channel's own alt source goes back to 0 too, not just the desk-wide switch.
    EXPECT_EQ (desk.getValue ("/ch/3/in/set/altsrc")->intValue, 0);
    EXPECT_TRUE (driver->isSwitchOnly (driver->makeSetupPlan (deskOnly, 5)));

    auto back = driver->makeSwitchPlan (deskOnly, 5, true);
    ASSERT_TRUE (applyDeskPlan (link, back, failures, {})) << failures.joinIntoString ("\n");
    // The last read also goes through WingState and back, so a value lost in that conversion would
    // show up here as well as a failed switch.
    EXPECT_TRUE (wingStateToTree (wingStateFromTree (read())).isEquivalentTo (through));
}

TEST_P (WingDeskTest, restoreBringsBackTheOriginalWithoutWritingNamesSourcesOrModes)
{
    const auto original = read();
    auto setup = driver->makeSetupPlan (original, 5);
    ASSERT_TRUE (apply (setup, original)) << failures.joinIntoString ("\n");

    desk.clearLog();
    // The target comes first and the desk's present state second; swapped, the plan would write
    // the set-up values again.
    auto restore = driver->makeRestorePlan (original, read());
    EXPECT_EQ (restore.changeCount, 4);
    ASSERT_TRUE (applyDeskPlan (link, restore, failures, {})) << failures.joinIntoString ("\n");
    // Compares the complete tree, so a value the restore missed fails here even when its write
    // reported no error.
    EXPECT_TRUE (read().isEquivalentTo (original));
    for (const auto& address : writes())
        EXPECT_FALSE (address.contains ("name") || address.endsWith ("/in/conn/grp") || address.endsWith ("/in/conn/in")
                      || address.endsWith ("$mode"))
            << address;
}

// The plan wants 3/4 for Keys and the desk stores 3 + 4 = 7. Inputs 7 and 8 are free, since the
// mics use 1 to 5 and playback 20, so the move counts as success and the plan is corrected to 7/8.
TEST_P (WingDeskTest, anAltInputTheDeskMovesToAFreeInputIsAcceptedAndShown)
{
    // This desk puts channel 3's return (a stereo pair) four inputs higher.
    desk.setWriteRule ([] (test::TestDeskTable& table, const juce::String& address, const OscArg& value)
    {
        if (address == "/ch/3/in/conn/altin")
            table[address] = { OscArg::ofInt (value.intValue + 4) };
    });
    const auto before = read();
    auto plan = driver->makeSetupPlan (before, 5);
    const auto word = io() == "MOD" ? juce::String ("card") : juce::String ("USB");
    ASSERT_TRUE (plan.lines[2].contains (word + " in 3/4  (stereo)"));
    EXPECT_TRUE (apply (plan, before)) << failures.joinIntoString ("\n");
    EXPECT_TRUE (failures.isEmpty());
    EXPECT_EQ (plan.routes[2].output, 7);
    EXPECT_TRUE (plan.lines[2].endsWith (arrow + word + " in 7/8  (stereo)")) << plan.lines[2];
}

// Snare wants 2 but lands on 5, Vox's return. Two channels on one return can't stand, so the apply
// fails, the route keeps its planned 2, and the switch is never written.
TEST_P (WingDeskTest, anAltInputMovedOntoATakenInputIsAFailureNamedWithTheLinkWord)
{
    desk.setWriteRule ([] (test::TestDeskTable& table, const juce::String& address, const OscArg&)
    {
        if (address == "/ch/2/in/conn/altin")
            table[address] = { OscArg::ofInt (5) }; // where channel 4 returns
    });
    const auto before = read();
    auto plan = driver->makeSetupPlan (before, 5);
    EXPECT_FALSE (apply (plan, before));
    const auto word = io() == "MOD" ? juce::String ("card") : juce::String ("USB");
    EXPECT_EQ (failures, juce::StringArray ("/ch/2/in/conn/altin (wanted 2, the desk has 5)",
                                            "/ch/2/in/conn/altin (the WING moved it to " + word + " 5, which is already in use)",
                                            "/io/altsw (not switched to 1: the settings above did not take, so the switch stays where it was)"));
    EXPECT_EQ (plan.routes[1].output, 2);
    EXPECT_EQ (desk.countSets ("/io/altsw"), 0);
}

// GoogleTest allows only letters, digits and underscores in these names, and "WING card" has a
// space, hence the name function.
INSTANTIATE_TEST_SUITE_P (Links, WingDeskTest, testing::Values ("WING", "WING card"),
                          [] (const testing::TestParamInfo<const char*>& info)
                          { return std::string (info.param) == "WING" ? std::string ("Usb") : std::string ("Card"); });

TEST (WingDeskDriver, aFailedReadLeavesTheCallersTreeAlone)
{
    test::TestDesk desk;
    OscLink link (desk.getIp(), desk.getPort());
    const auto driver = makeDesk ("WING card");
    auto model = test::WingModel::blank ("MOD");
    // The link is the card, but no card is fitted, so the read fails for a reason it can name.
    model.module = "NONE";
    test::loadWing (desk, model);
    // A type the driver doesn't use for its own state, so any overwriting of the caller's tree
    // would show.
    juce::ValueTree tree ("Saved");
    juce::String error;
    EXPECT_FALSE (test::offMessageThreadValue ([&] { return driver->readState (link, tree, error, {}); }));
    EXPECT_EQ (tree.getType().toString(), "Saved");
    EXPECT_TRUE (error.startsWith ("There's no option card"));
}

// Needs no desk, as the answer comes from the tree alone. A tree without the property counts as
// not switched.
TEST (WingDeskDriver, isSwitchedFollowsTheSavedSwitch)
{
    const auto driver = makeDesk ("WING");
    juce::ValueTree tree ("WingRouting");
    EXPECT_FALSE (driver->isSwitched (tree));
    tree.setProperty ("altsw", 1, nullptr);
    EXPECT_TRUE (driver->isSwitched (tree));
    tree.setProperty ("altsw", 0, nullptr);
    EXPECT_FALSE (driver->isSwitched (tree));
}

} // namespace
} // namespace tarvik::remote
