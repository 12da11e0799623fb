#include "desks/DeskFactory.h"
#include "desks/X32State.h"
#include "desks/testdesk/X32Table.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik::remote
{
namespace
{
/** A stage on local inputs: kick, snare and a linked keyboard pair on 3/4;
    PLAY the same as REC and the card sending the desk's outputs. */
test::X32Model stageModel()
{
    test::X32Model m;
    m.names[0] = "Kick";
    m.names[1] = "Snare";
    m.names[2] = "Keys L";
    m.names[3] = "Keys R";
    m.links[1] = true;
    m.ufifc = 0;
    return m;
}

/** An X32 on loopback driven through the desk interface, as the desk panel does. */
class X32DeskTest : public testing::Test
{
    // The desk's own calls are what these tests drive and time: they wait on
    // the desk's answers by design, and the program makes them on its desk
    // jobs (the window's and the panels' tests hold the guard for that).
    const test::ScopedLongWaitsAllowed theDesksCallsWaitByDesign;

protected:
    void SetUp() override
    {
        ASSERT_TRUE (desk.isRunning());
        test::loadX32 (desk, stageModel());
    }

    juce::ValueTree read()
    {
        juce::ValueTree tree;
        juce::String error;
        EXPECT_TRUE (driver->readState (link, tree, error, {})) << error;
        return tree;
    }

    void apply (DeskPlan plan, const juce::ValueTree& tree)
    {
        juce::StringArray failures;
        EXPECT_TRUE (driver->applyPlan (link, plan, tree, failures, {})) << failures.joinIntoString ("\n");
    }

    test::TestDesk desk;
    OscLink link { desk.getIp(), desk.getPort() };
    std::unique_ptr<Desk> driver = makeDesk ("X32");
};

TEST_F (X32DeskTest, setUpSwitchBothWaysAndRestoreBringBackEveryRoutingBlock)
{
    const auto original = read();
    EXPECT_FALSE (driver->isSwitched (original));
    EXPECT_EQ (driver->getChannelsSetUp (original), 32);

    apply (driver->makeSetupPlan (original, 32), original);
    const auto setUp = read();
    const auto through = x32StateFromTree (setUp);

    EXPECT_TRUE (driver->isSwitched (setUp));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (through.rec[(size_t) i], i);
        EXPECT_EQ (through.card[(size_t) i], i);
        EXPECT_EQ (through.play[(size_t) i], 16 + i);
    }

    juce::StringArray notes;
    const auto channels = driver->getDeskChannels (setUp, notes);
    ASSERT_EQ (channels.size(), 31u);   // the keyboard pair is one strip
    EXPECT_EQ (channels[2].name, "Keys");
    EXPECT_TRUE (channels[2].inputStereo);
    EXPECT_TRUE (notes.isEmpty()) << notes.joinIntoString ("\n");

    apply (driver->makeSwitchPlan (setUp, 32, false), setUp);
    EXPECT_FALSE (driver->isSwitched (read()));
    apply (driver->makeSwitchPlan (setUp, 32, true), setUp);
    const auto current = read();
    EXPECT_TRUE (driver->isSwitched (current));

    const auto restore = driver->makeRestorePlan (original, current);
    EXPECT_EQ (restore.changeCount, 4);
    apply (restore, current);
    EXPECT_TRUE (read().isEquivalentTo (original));

    EXPECT_TRUE (desk.getUnknownAddresses().isEmpty()) << desk.getUnknownAddresses().joinIntoString (", ");
}

TEST_F (X32DeskTest, aDeskOnPlayWithMixedSourcesAndAHalfCardIsRestoredExactly)
{
    auto model = stageModel();
    model.routswitch = 1;
    model.in = { 4, 10, 1, 22 };      // AES50 A, AES50 B, local, P16
    model.play = { 4, 17, 1, 3 };
    model.card = { 20, 10, 2, 21 };
    model.ufmode = 1;                 // 16 channels on the card
    test::loadX32 (desk, model);

    const auto original = read();
    auto setup = driver->makeSetupPlan (original, 32);
    EXPECT_EQ (setup.changeCount, 15);   // blocks 1-8 and 9-16; the keyboard pair is one route
    EXPECT_EQ (setup.skipped.size(), 2);
    apply (setup, original);

    const auto through = x32StateFromTree (read());
    EXPECT_EQ (through.card[0], 4);
    EXPECT_EQ (through.play[0], 16);
    EXPECT_EQ (through.play[1], 17);
    EXPECT_EQ (through.play[3], 22);   // left out: PLAY follows REC

    const auto current = read();
    const auto restore = driver->makeRestorePlan (original, current);
    EXPECT_EQ (restore.changeCount, 2);
    apply (restore, current);
    EXPECT_TRUE (read().isEquivalentTo (original));
    EXPECT_TRUE (desk.getUnknownAddresses().isEmpty()) << desk.getUnknownAddresses().joinIntoString (", ");
}

TEST_F (X32DeskTest, theReadAsksOnlyTheDesksOwnAddressesWithTwoDigitChannels)
{
    const auto tree = read();
    EXPECT_TRUE (desk.getUnknownAddresses().isEmpty()) << desk.getUnknownAddresses().joinIntoString (", ");
    EXPECT_EQ (desk.countQueries ("/ch/07/config/source"), 1);
    EXPECT_EQ (desk.countQueries ("/ch/7/config/source"), 0);
    EXPECT_EQ (desk.countQueries(), 1 + 12 + 16 + 64 + 2);

    const auto state = x32StateFromTree (tree);
    EXPECT_EQ (state.channels[0].name, "Kick");
    EXPECT_EQ (state.channels[31].source, 32);
    EXPECT_TRUE (state.links[1]);
    EXPECT_FALSE (state.links[0]);
}

TEST_F (X32DeskTest, namesLoseTheirTrailingSpaceAndProgressReachesOne)
{
    desk.setValue ("/ch/05/config/name", OscArg::ofText ("Vox  \t"));
    juce::ValueTree tree;
    juce::String error;
    float last = 0.0f;
    int calls = 0;
    ASSERT_TRUE (driver->readState (link, tree, error, [&] (float p) { last = p; ++calls; }));
    EXPECT_EQ (x32StateFromTree (tree).channels[4].name, "Vox");
    EXPECT_EQ (calls, 32);
    EXPECT_FLOAT_EQ (last, 1.0f);
}

TEST_F (X32DeskTest, aDeadDeskFailsAfterTwoTriesOfFourHundredMillisecondsAndLeavesTheTree)
{
    desk.goSilentAfterQueries (0);
    juce::ValueTree tree ("Untouched");
    juce::String error;

    EXPECT_FALSE (driver->readState (link, tree, error, {}));
    EXPECT_EQ (error, "No answer from an X32 / M32 at 127.0.0.1. Check the network cable and that the computer is on the same network.");
    EXPECT_TRUE (tree.hasType ("Untouched"));

    std::vector<double> times;
    for (const auto& d : desk.getLog())
        if (d.decoded && d.message.address == "/config/routing/routswitch")
            times.push_back (d.timeMs);

    ASSERT_EQ (times.size(), 2u);
    EXPECT_GE (times[1] - times[0], 380.0);
    EXPECT_EQ (desk.countQueries(), 2);
}

//==============================================================================
struct StopCase
{
    const char* name;
    int answered;   // queries answered before the desk goes silent
    const char* error;
};

class X32ReadStops : public testing::TestWithParam<StopCase>
{
    // The desk's own calls are what these tests drive and time: they wait on
    // the desk's answers by design, and the program makes them on its desk
    // jobs (the window's and the panels' tests hold the guard for that).
    const test::ScopedLongWaitsAllowed theDesksCallsWaitByDesign;
};

TEST_P (X32ReadStops, atTheFirstRequiredQueryWithoutAnswer)
{
    test::TestDesk desk;
    ASSERT_TRUE (desk.isRunning());
    test::loadX32 (desk, stageModel());
    desk.goSilentAfterQueries (GetParam().answered);
    OscLink link (desk.getIp(), desk.getPort());
    X32State state;
    juce::String error;

    EXPECT_FALSE (readX32State (link, state, error, {}));
    EXPECT_EQ (error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P (Read, X32ReadStops, testing::Values (
    StopCase { "recBlock", 1, "The desk stopped answering (at /config/routing/IN/1-8)." },
    StopCase { "cardBlock", 3, "The desk stopped answering (at /config/routing/CARD/1-8)." },
    StopCase { "lastPlayBlock", 11, "The desk stopped answering (at /config/routing/PLAY/25-32)." },
    StopCase { "link", 13, "The desk stopped answering (at /config/chlink/1-2)." },
    StopCase { "name", 29, "The desk stopped answering (at channel 1)." },
    StopCase { "source", 30, "The desk stopped answering (at /ch/01/config/source)." },
    StopCase { "lastName", 29 + 62, "The desk stopped answering (at channel 32)." }),
    [] (const testing::TestParamInfo<StopCase>& info) { return std::string (info.param.name); });

//==============================================================================
struct CardModeCase
{
    const char* name;
    int ufifc;            // -1: the interface type is not answered
    int mode;             // the answer of the mode query the type selects
    bool modeAnswers;
    int channels;
};

class X32CardMode : public testing::TestWithParam<CardModeCase>
{
    // The desk's own calls are what these tests drive and time: they wait on
    // the desk's answers by design, and the program makes them on its desk
    // jobs (the window's and the panels' tests hold the guard for that).
    const test::ScopedLongWaitsAllowed theDesksCallsWaitByDesign;
};

TEST_P (X32CardMode, givesTheChannelsTheCardCarries)
{
    test::TestDesk desk;
    ASSERT_TRUE (desk.isRunning());
    auto model = stageModel();
    model.ufifc = GetParam().ufifc;
    model.cardAnswers = GetParam().modeAnswers;
    // The other mode query holds a value that would give another count.
    model.ufmode = GetParam().ufifc == 0 ? GetParam().mode : 5;
    model.usbmode = GetParam().ufifc == 0 ? 5 : GetParam().mode;
    test::loadX32 (desk, model);

    OscLink link (desk.getIp(), desk.getPort());
    X32State state;
    juce::String error;
    ASSERT_TRUE (readX32State (link, state, error, {})) << error;
    EXPECT_EQ (state.cardChannels, GetParam().channels);
}

INSTANTIATE_TEST_SUITE_P (Read, X32CardMode, testing::Values (
    CardModeCase { "mode0", 0, 0, true, 32 },
    CardModeCase { "mode1", 0, 1, true, 16 },
    CardModeCase { "mode2", 0, 2, true, 8 },
    CardModeCase { "mode3", 0, 3, true, 8 },
    CardModeCase { "mode4", 0, 4, true, 8 },
    CardModeCase { "mode5", 0, 5, true, 2 },
    CardModeCase { "unknownMode", 0, 6, true, 32 },
    CardModeCase { "usbCardMode1", 1, 1, true, 16 },
    CardModeCase { "noInterfaceAnswerAsksUsb", -1, 2, true, 8 },
    CardModeCase { "noModeAnswer", 0, 5, false, 32 }),
    [] (const testing::TestParamInfo<CardModeCase>& info) { return std::string (info.param.name); });

} // namespace
} // namespace tarvik::remote
