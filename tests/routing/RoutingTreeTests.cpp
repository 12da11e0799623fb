/*
 * Checks saving a routing as a ValueTree and loading it again. makeRoutingTree writes a
 * RoutingState out, and applyRoutingTree reads a tree into an existing state while fitting it to
 * the inputs and outputs passed along. A tree of the wrong type is refused as a whole, whereas a
 * bad value inside a proper tree costs just that value or child. Which buses are in use comes from
 * the receiving state, not from the tree, so the tests set that up before they load.
 */
#include "routing/AutoRouting.h"
#include "routing/RoutingIds.h"
#include "routing/RoutingTree.h"

#include "RoutingTestStates.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::routingStateFor;

namespace ids = routingids;

TEST (RoutingTreeWriting, holdsEveryChannelThenMainThenTheBusesInUse)
{
    auto state = routingStateFor (16, 16, 12);
    state.channelCount = 12;
    state.channels[3].input = 7;
    // Having no input is a flag beside the chosen input, so the choice of 7 has to survive in the
    // tree while the flag is set.
    state.channels[3].noInput = true;
    state.channels[3].toMain = false;
    state.channels[3].directOut = 5;
    state.channels[3].directOutPre = true;
    state.buses[2].inUse = true;
    state.buses[2].outLeft = 4;
    state.buses[2].outRight = 5;
    state.buses[2].input = -1;
    state.buses[6].inUse = true;

    const auto tree = makeRoutingTree (state);
    ASSERT_TRUE (tree.hasType (ids::Routing));
    EXPECT_EQ ((int) tree[ids::channelCount], 12);
    // All 128 channels are written although only 12 are in use; then come Main and the two buses
    // in use.
    ASSERT_EQ (tree.getNumChildren(), 128 + 3);

    for (int i = 0; i < 128; ++i)
    {
        ASSERT_TRUE (tree.getChild (i).hasType (ids::Channel));
        EXPECT_EQ ((int) tree.getChild (i)[ids::index], i);
    }

    const auto channel = tree.getChild (3);
    EXPECT_EQ ((int) channel[ids::input], 7);
    EXPECT_TRUE ((bool) channel[ids::noInput]);
    EXPECT_FALSE ((bool) channel[ids::toMain]);
    EXPECT_EQ ((int) channel[ids::directOut], 5);
    EXPECT_TRUE ((bool) channel[ids::directOutPre]);

    // Main is written as a Bus with index -1. Unused buses leave no gap, so bus 6 is the child
    // right after bus 2 and is recognised by its index property, not by its position.
    const auto main = tree.getChild (128), bus2 = tree.getChild (129), bus6 = tree.getChild (130);
    EXPECT_TRUE (main.hasType (ids::Bus));
    EXPECT_EQ ((int) main[ids::index], -1);
    EXPECT_EQ ((int) main[ids::outLeft], 0);
    EXPECT_EQ ((int) main[ids::input], -2);
    EXPECT_EQ ((int) bus2[ids::index], 2);
    EXPECT_EQ ((int) bus2[ids::outRight], 5);
    EXPECT_EQ ((int) bus2[ids::input], -1);
    EXPECT_EQ ((int) bus6[ids::index], 6);

    // Property order as written: index, outLeft, outRight, input.
    EXPECT_EQ (bus2.getPropertyName (0), ids::index);
    EXPECT_EQ (bus2.getPropertyName (3), ids::input);
}

TEST (RoutingTreeReading, putsASavedRoutingBackThroughXml)
{
    auto saved = routingStateFor (16, 16, 12);
    saved.channelCount = 12;
    saved.channels[0].input = 9;
    saved.channels[5].toMain = false;
    saved.channels[5].directOut = 5;
    saved.channels[5].directOutPre = true;
    saved.buses[1].inUse = true;
    saved.buses[1].outLeft = 8;
    saved.buses[1].outRight = 9;
    saved.main.input = 14;

    // Going through text turns the property values into strings, so this also tests reading
    // numbers and flags back from text.
    const auto text = makeRoutingTree (saved).toXmlString();
    auto restored = routingStateFor (16, 16, 0);
    // The bus must be in use before the load, since the tree supplies its outputs but doesn't
    // bring it into use.
    restored.buses[1].inUse = true;
    ASSERT_TRUE (applyRoutingTree (restored, juce::ValueTree::fromXml (text), 16, 16));

    EXPECT_EQ (restored.channelCount, 12);
    EXPECT_EQ (restored.channelsInUse, 12);
    EXPECT_EQ (restored.channels[0].input, 9);
    EXPECT_FALSE (restored.channels[5].toMain);
    EXPECT_EQ (restored.channels[5].directOut, 5);
    EXPECT_TRUE (restored.channels[5].directOutPre);
    EXPECT_EQ (restored.buses[1].outLeft, 8);
    EXPECT_EQ (restored.buses[1].outRight, 9);
    EXPECT_EQ (restored.main.input, 14);
}

TEST (RoutingTreeReading, aTreeSavedWith16InputsIsRepairedFor8)
{
    auto saved = routingStateFor (16, 16, 16);
    for (int i = 0; i < 16; ++i)
    {
        // Inputs run against the channels and direct outs run with them, so each half of the
        // channels breaks a different limit on an interface of 8 by 8.
        saved.channels[(size_t) i].input = 15 - i; // inputs 8..15 on channels 0..7
        saved.channels[(size_t) i].directOut = i;
        saved.channels[(size_t) i].directOutPre = true;
        saved.channels[(size_t) i].toMain = false;
    }

    auto restored = routingStateFor (8, 8, 0);
    ASSERT_TRUE (applyRoutingTree (restored, makeRoutingTree (saved), 8, 8));

    // Channels 0 to 7 had inputs 15 down to 8, all past the last input 7, so they fall back to -1,
    // their own input.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (restored.channels[(size_t) i].input, -1) << i;
    for (int i = 8; i < 16; ++i)
    {
        // Channels 8 to 15 had inputs 7 down to 0, which still exist, but their direct outs 8 to
        // 15 don't.
        EXPECT_EQ (restored.channels[(size_t) i].input, 15 - i) << i;
        EXPECT_EQ (restored.channels[(size_t) i].directOut, -1) << i;
    }
    EXPECT_EQ (restored.channels[7].directOut, 7);

    // Loading already fits the routing to the interface, so a second adaptation must find nothing
    // to report.
    const auto result = adaptRoutingToInterface (restored, 8, 8); // already repaired: nothing left to do
    EXPECT_TRUE (result.notes.isEmpty());
}

TEST (RoutingTreeReading, aForeignOrInvalidTreeChangesNothing)
{
    auto state = routingStateFor (8, 8, 4);
    state.channels[1].input = 3;

    EXPECT_FALSE (applyRoutingTree (state, juce::ValueTree(), 8, 8));
    EXPECT_FALSE (applyRoutingTree (state, juce::ValueTree ("Session"), 8, 8));

    // The type name is compared with its case, so this tree is foreign. Its count of 99 would show
    // in the state if any of it were read.
    juce::ValueTree wrongCase ("routing");
    wrongCase.setProperty (ids::channelCount, 99, nullptr);
    EXPECT_FALSE (applyRoutingTree (state, wrongCase, 8, 8));

    EXPECT_EQ (state.channels[1].input, 3);
    EXPECT_EQ (state.channelsInUse, 4);
}

// Malformed XML would give an invalid tree here, which applyRoutingTree refuses; the damage in the
// text below is therefore in the values, not in the syntax.
juce::ValueTree parse (const char* xml)
{
    return juce::ValueTree::fromXml (xml);
}

TEST (RoutingTreeReading, aDamagedTreeLoadsAsFarAsItIsSoundAndNeverPointsPastTheInterface)
{
    auto state = routingStateFor (8, 4, 0);
    state.buses[0].inUse = true;
    state.buses[0].stereo = true;
    state.buses[0].outLeft = 2;
    state.buses[0].outRight = 3;

    // Each child spoils something different: an index out of range or absent, numbers too large,
    // too low or not whole, a flag that isn't one, an unknown element, and a bus that isn't in
    // use.
    const auto tree = parse (
        "<Routing channelCount=\"many\">"
        "<Channel index=\"-3\" input=\"2\"/>"
        "<Channel index=\"500\" input=\"2\"/>"
        "<Channel input=\"2\"/>"
        "<Channel index=\"1\" input=\"2147483647\" directOut=\"2147483647\"/>"
        "<Channel index=\"2\" input=\"7\" toMain=\"perhaps\" directOut=\"1e400\"/>"
        "<Channel index=\"3\" input=\"-40\" directOut=\"-9\"/>"
        "<Channel index=\"4\" input=\"3.5\" directOut=\"1\" directOutPre=\"1\"/>"
        "<Something index=\"5\" input=\"6\"/>"
        "<Bus index=\"0\" outLeft=\"3\" outRight=\"99999999999\"/>"
        "<Bus index=\"-1\" outLeft=\"-5\" input=\"-77\"/>"
        "<Bus index=\"7\" outLeft=\"0\"/>"
        "<Bus outLeft=\"0\"/>"
        "</Routing>");
    // The root has the right type, so the load succeeds despite the damage inside.
    ASSERT_TRUE (applyRoutingTree (state, tree, 8, 4));

    EXPECT_EQ (state.channelCount, 0);        // not a number: automatic
    EXPECT_EQ (state.channelsInUse, 8);
    EXPECT_EQ (state.channels[0].input, -1);  // the children without a sound index were skipped
    EXPECT_EQ (state.channels[1].input, -1);  // far past the interface (no overflow on the way)
    EXPECT_EQ (state.channels[1].directOut, -1);
    EXPECT_EQ (state.channels[2].input, 7);
    EXPECT_TRUE (state.channels[2].toMain);   // not a bool: the default
    EXPECT_EQ (state.channels[2].directOut, -1);
    EXPECT_EQ (state.channels[3].input, -1);  // below "own input" means own input
    EXPECT_EQ (state.channels[3].directOut, -1);
    EXPECT_EQ (state.channels[4].input, -1);  // not a whole number: the default
    // Values are judged one by one: the bad input of channel 4 doesn't cost it the valid direct
    // out next to it.
    EXPECT_EQ (state.channels[4].directOut, 1);
    EXPECT_TRUE (state.channels[4].directOutPre);
    EXPECT_EQ (state.channels[5].input, -1);

    EXPECT_EQ (state.main.outLeft, -1);
    EXPECT_EQ (state.main.outRight, -1);
    // Main's input goes down to -2, not -1 as on a channel, so -77 ends there.
    EXPECT_EQ (state.main.input, -2);

    // Bus 0's pair 3-4 is past the interface (its unreadable right side aside):
    // it moves to the free pair 2-3, output 1 being channel 4's direct out.
    EXPECT_EQ (state.buses[0].outLeft, 2);
    EXPECT_EQ (state.buses[0].outRight, 3);
    // The tree gives outputs for bus 7, but that doesn't bring an unused bus into use.
    EXPECT_FALSE (state.buses[7].inUse);

    // Sweeps all channels, including those the tree never mentions, for a value past the 8 inputs
    // or 4 outputs.
    for (const auto& c : state.channels)
    {
        EXPECT_LT (c.input, 8);
        EXPECT_LT (c.directOut, 4);
    }
}

} // namespace
} // namespace tarvik
