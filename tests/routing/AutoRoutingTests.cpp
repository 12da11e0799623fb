#include "routing/AutoRouting.h"

#include "RoutingTestStates.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::routingStateFor;
using test::useBus;

TEST (AdaptRouting, sendsMissingInputsHomeAndSwitchesMissingDirectOutsOffWithOneNoteEach)
{
    auto state = routingStateFor (8, 8, 16);
    state.channels[0].input = 12;
    state.channels[1].input = 7;
    state.channels[2].input = 7;
    state.channels[2].stereo = true; // needs 7 and 8
    state.channels[4].directOut = 8;
    state.channels[5].directOut = 7;
    state.channels[5].outWidth = 2;  // a stereo return on 7 needs 8 as well
    state.channels[6].directOut = 7;

    const auto result = adaptRoutingToInterface (state, 8, 8);
    EXPECT_EQ (state.channels[0].input, -1);
    EXPECT_EQ (state.channels[1].input, 7);
    EXPECT_EQ (state.channels[2].input, -1);
    EXPECT_EQ (state.channels[4].directOut, -1);
    EXPECT_EQ (state.channels[5].directOut, -1);
    EXPECT_EQ (state.channels[6].directOut, 7);

    ASSERT_EQ (result.notes.size(), 2);
    EXPECT_EQ (result.notes[0], "2 channel(s) were set to inputs this interface doesn't have; they are back on their own input.");
    EXPECT_EQ (result.notes[1], "2 direct out(s) pointed past this interface's outputs and were switched off.");
    EXPECT_EQ (result.summary, "Routing adjusted for this interface.");
}

TEST (AdaptRouting, saysSoWhenEverythingFits)
{
    auto state = routingStateFor (8, 8, 8);
    useBus (state, 0, true, 2, "Wedges");
    const auto result = adaptRoutingToInterface (state, 8, 8);
    EXPECT_TRUE (result.notes.isEmpty());
    EXPECT_EQ (result.summary, "Routing checked: everything points at inputs and outputs this interface has.");
}

TEST (AdaptRouting, movesAStereoBusToTheFirstPairNoDirectOutUses)
{
    auto state = routingStateFor (8, 4, 8);
    state.channels[0].directOut = 1; // the pair 0-1 is taken (Main is there too)
    useBus (state, 3, true, 6, "In-ears");

    const auto result = adaptRoutingToInterface (state, 8, 4);
    EXPECT_EQ (state.buses[3].outLeft, 2);
    EXPECT_EQ (state.buses[3].outRight, 3);
    ASSERT_EQ (result.notes.size(), 1);
    EXPECT_EQ (result.notes[0], "In-ears moved to Outputs 3-4.");
}

TEST (AdaptRouting, switchesABusOffWhenEveryPairIsTakenAndNamesAnUnnamedBusByNumber)
{
    auto state = routingStateFor (8, 4, 8);
    state.channels[0].directOut = 2;
    useBus (state, 0, true, 6);
    useBus (state, 1, false, 9, "Wedge");

    const auto result = adaptRoutingToInterface (state, 8, 4);
    EXPECT_EQ (state.buses[0].outLeft, -1);
    EXPECT_EQ (state.buses[0].outRight, -1);
    EXPECT_EQ (state.buses[1].outLeft, 1 + 2); // the first free single output after Main (0-1) and channel 0 (2)
    ASSERT_EQ (result.notes.size(), 2);
    EXPECT_EQ (result.notes[0], "Bus 1 has no output on this interface, so it is switched off.");
    EXPECT_EQ (result.notes[1], "Wedge moved to Output 4.");
}

TEST (AdaptRouting, leavesABusOnOutputsThatExistEvenWhenADirectOutSharesThem)
{
    auto state = routingStateFor (8, 8, 8);
    state.channels[0].directOut = 4;
    useBus (state, 0, true, 4, "Stream");
    const auto result = adaptRoutingToInterface (state, 8, 8);
    EXPECT_EQ (state.buses[0].outLeft, 4);
    EXPECT_TRUE (result.notes.isEmpty());
}

TEST (AdaptRouting, setsMainAndBusInputsThatTheInterfaceLacksToNone)
{
    auto state = routingStateFor (8, 8, 8);
    state.main.input = 7;                     // needs 7 and 8
    useBus (state, 0, false, -1, "Record").input = 7;
    useBus (state, 1, true, -1, "Stream").input = 7;

    const auto result = adaptRoutingToInterface (state, 8, 8);
    EXPECT_EQ (state.main.input, -1);
    EXPECT_EQ (state.buses[0].input, 7);
    EXPECT_EQ (state.buses[1].input, -1);
    ASSERT_EQ (result.notes.size(), 2);
    EXPECT_EQ (result.notes[0], "Main L/R's inputs aren't on this interface, so its input is set to None.");
    EXPECT_EQ (result.notes[1], "Stream's input isn't on this interface, so it is set to None.");
}

struct MixCase
{
    int outputs;
    int mainLeft, mainRight;
    const char* summary;
    std::vector<const char*> notes;
};

class MixLayout : public ::testing::TestWithParam<MixCase> {};

TEST_P (MixLayout, putsMainOnTheOutputsThereAreAndTheMixesOnTheNext)
{
    const auto& c = GetParam();
    auto state = routingStateFor (8, c.outputs, 8);
    state.channels[2].input = 5;
    state.channels[2].directOut = 3;
    state.channels[2].toMain = false;
    state.channels[4].stereo = true;
    state.channels[5].hidden = true;
    useBus (state, 0, true, -1, "In-ear");
    useBus (state, 2, false, -1, "Wedge").input = 3;

    const auto result = autoRouteToMix (state, 8, c.outputs);
    EXPECT_EQ (result.channelsRouted, 7); // the hidden right side is not a channel of its own
    EXPECT_EQ (state.main.outLeft, c.mainLeft);
    EXPECT_EQ (state.main.outRight, c.mainRight);
    EXPECT_EQ (state.main.input, -2);
    EXPECT_EQ (state.channels[2].input, -1);
    EXPECT_EQ (state.channels[2].directOut, -1);
    EXPECT_TRUE (state.channels[2].toMain);
    EXPECT_EQ (state.buses[2].input, 3); // bus inputs stay
    EXPECT_EQ (result.summary, c.summary);
    ASSERT_EQ (result.notes.size(), (int) c.notes.size());
    for (size_t i = 0; i < c.notes.size(); ++i)
        EXPECT_EQ (result.notes[(int) i], c.notes[i]);
}

INSTANTIATE_TEST_SUITE_P (Outputs, MixLayout, ::testing::Values (
    MixCase { 8, 0, 1, "Routed 7 channels into the Orvel Rack mix: Main L/R on outputs 1-2, mixes on the next outputs.", {} },
    MixCase { 3, 0, 1, "Routed 7 channels into the Orvel Rack mix: Main L/R on outputs 1-2, mixes on the next outputs.",
              { "In-ear has no output left, so it is switched off." } },
    MixCase { 1, 0, 0, "Routed 7 channels into the Orvel Rack mix: Main L/R on output 1.",
              { "In-ear has no output left, so it is switched off.", "Wedge has no output left, so it is switched off." } },
    MixCase { 0, -1, -1, "Routed 7 channels into the Orvel Rack mix; Main L/R has no output.",
              { "The interface has no outputs, so nothing can be heard.",
                "In-ear has no output left, so it is switched off.", "Wedge has no output left, so it is switched off." } }));

TEST (MixLayout, givesTheMixesEvenPairsAndSingleOutputsInBusOrder)
{
    auto state = routingStateFor (8, 8, 8);
    useBus (state, 0, false, -1, "Wedge 1");
    useBus (state, 1, true, -1, "In-ear 1");
    useBus (state, 2, false, -1, "Wedge 2");
    autoRouteToMix (state, 8, 8);
    EXPECT_EQ (state.buses[0].outLeft, 2);
    EXPECT_EQ (state.buses[0].outRight, 2);
    EXPECT_EQ (state.buses[1].outLeft, 4);
    EXPECT_EQ (state.buses[1].outRight, 5);
    EXPECT_EQ (state.buses[2].outLeft, 3);
}

TEST (OneToOneLayout, returnsAsManyChannelsAsThereAreOutputsAndSaysHowManyAreNot)
{
    auto state = routingStateFor (16, 8, 12);
    state.main.input = 4;
    const auto result = autoRouteOneToOne (state, 16, 8);

    EXPECT_EQ (state.channelCount, 0);
    EXPECT_EQ (state.channelsInUse, 16);
    EXPECT_EQ (result.channelsRouted, 16);
    EXPECT_EQ (result.channelsReturned, 8);
    for (int i = 0; i < 16; ++i)
    {
        const auto& c = state.channels[(size_t) i];
        EXPECT_FALSE (c.toMain);
        EXPECT_TRUE (c.armed);
        EXPECT_EQ (c.input, -1);
        EXPECT_EQ (c.directOut, i < 8 ? i : -1);
    }
    EXPECT_EQ (state.main.outLeft, -1);
    EXPECT_EQ (state.main.outRight, -1);
    EXPECT_EQ (state.main.input, -1);
    ASSERT_EQ (result.notes.size(), 1);
    EXPECT_EQ (result.notes[0], "8 channel(s) have no output to return on (the interface has 8 outputs), so they are "
                                "processed but not sent back.");
    EXPECT_EQ (result.summary, "Routed 16 channels 1 to 1: channel N comes in on input N, goes through its plug-ins "
                               "and goes back on output N. Main L/R is off.");
    EXPECT_EQ (getRoutingMode (state), RoutingMode::oneToOne);
}

TEST (OneToOneLayout, keepsABusOnFreeOutputsAndMovesItOffReturns)
{
    auto state = routingStateFor (8, 12, 8);
    useBus (state, 0, true, 10, "Stream");
    useBus (state, 1, true, 4, "In-ears");
    useBus (state, 2, false, -1, "Wedge");
    const auto result = autoRouteOneToOne (state, 8, 12);

    EXPECT_EQ (state.buses[0].outLeft, 10);
    EXPECT_EQ (state.buses[0].outRight, 11);
    EXPECT_EQ (state.buses[1].outLeft, 8);
    EXPECT_EQ (state.buses[1].outRight, 9);
    EXPECT_EQ (state.buses[2].outLeft, -1); // nothing free is left after 0..11
    ASSERT_EQ (result.notes.size(), 2);
    EXPECT_EQ (result.notes[0], "In-ears moved to Outputs 9-10.");
    EXPECT_EQ (result.notes[1], "Wedge has no output left, so it is switched off.");
}

TEST (OneToOneLayout, returnsAStereoChannelOnItsPairAndLeavesHiddenSidesAlone)
{
    auto state = routingStateFor (8, 8, 8);
    state.channels[2].stereo = true;
    state.channels[3].hidden = true;
    state.channels[3].directOut = 6;
    state.channels[6].stereo = true;
    state.channels[7].hidden = true;
    const auto result = autoRouteOneToOne (state, 8, 7);

    EXPECT_EQ (result.channelsRouted, 6);
    EXPECT_EQ (result.channelsReturned, 5); // channel 6 would need output 7
    EXPECT_EQ (state.channels[2].directOut, 2);
    EXPECT_EQ (state.channels[3].directOut, 6); // hidden: left alone
    EXPECT_EQ (state.channels[6].directOut, -1);
}

TEST (OutputMapPairs, areEvenAlignedAndInsideTheMap)
{
    OutputMap map (5);
    map.mark (1);
    map.mark (-3);
    map.mark (99);
    EXPECT_FALSE (map.isFree (1));
    EXPECT_FALSE (map.isFree (5));
    EXPECT_FALSE (map.isFree (-1));
    EXPECT_EQ (map.takeFirstFreePair(), 2);
    EXPECT_EQ (map.takeFirstFreePair(), -1); // 4 has no partner inside the map
    EXPECT_EQ (map.takeFirstFree(), 0);
    EXPECT_EQ (map.takeFirstFree(), 4);
    EXPECT_EQ (map.takeFirstFree(), -1);
    EXPECT_EQ (outputName (4, false), "Output 5");
    EXPECT_EQ (outputName (4, true), "Outputs 5-6");
}

} // namespace
} // namespace tarvik
