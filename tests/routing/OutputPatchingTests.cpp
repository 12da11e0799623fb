/*
 * Exercises the assignment of sources (Main sides, bus sides, channel direct outs) to the outputs
 * of an interface, and the text and menu choices derived from it. Most tests start from the
 * fixture's routing, move or clear a source through setOutputSource, then read the raw fields or
 * the text of describeOutput. Outputs count from 0, and -1 stands for no output. A stereo direct
 * out stores just its left output, so its right side is implied to be the next one.
 */
#include "RoutingTestStates.h"
#include "routing/OutputPatching.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::routingStateFor;
using test::useBus;

const OutputSource none { OutputSource::nothing, -1, 0 };
const OutputSource mainL { OutputSource::mainMix, -1, 0 };
const OutputSource mainR { OutputSource::mainMix, -1, 1 };

OutputSource busSide (int bus, int side) { return { OutputSource::bus, bus, side }; }
OutputSource channelSide (int channel, int side) { return { OutputSource::directOut, channel, side }; }

/** 8 outputs: Main on 0-1, a stereo "Keys" channel 2 (3 hidden), mono "Pastor" 4
    on output 0, a stereo bus "In-ears" on 4-5 and a mono bus "Wedge" on 6. */
class OutputPatching : public ::testing::Test
{
protected:
    OutputPatching()
    {
        // Six channels matter to the menu test: 0 to 5 without the hidden 3 leave five direct outs
        // to offer.
        state = routingStateFor (8, 8, 6);
        state.channels[2].name = "Keys";
        state.channels[2].stereo = true;
        state.channels[3].hidden = true;
        state.channels[3].directOut = 7; // hidden: carries nothing
        state.channels[4].name = "Pastor";
        state.channels[4].directOut = 0;
        useBus (state, 1, true, 4, "In-ears");
        useBus (state, 5, false, 6, "Wedge");
    }

    // Joins the texts of all slots into one snapshot, so a single comparison notices a change on
    // any output.
    juce::StringArray describeAll() const
    {
        juce::StringArray texts;
        for (int o = 0; o < outputSlotCount (state); ++o)
            texts.add (describeOutput (state, o));
        return texts;
    }

    RoutingState state;
};

TEST_F (OutputPatching, listsWhatEachOutputCarries)
{
    const auto list = getOutputAssignments (state);
    // Main gives two entries, In-ears two, Wedge one and Pastor one. The order follows the source
    // (Main, buses, channels), not the output: Pastor is on output 0 but comes last.
    ASSERT_EQ (list.size(), 6u);
    EXPECT_EQ (list[0].output, 0);
    EXPECT_EQ (list[0].source, mainL);
    EXPECT_EQ (list[2].source, busSide (1, 0));
    EXPECT_EQ (list[4].source, busSide (5, 0));
    EXPECT_EQ (list[5].source, channelSide (4, 0));

    EXPECT_EQ (describeAll(), (juce::StringArray { "Main L + Pastor", "Main R", "", "", "In-ears L", "In-ears R",
                                                   "Wedge", "" }));
    EXPECT_EQ (describeOutputSource (state, none), "Nothing");
    EXPECT_EQ (describeOutputSource (state, busSide (9, 0)), "Nothing");
}

TEST_F (OutputPatching, aStereoChannelOnAnOddOutputTakesThePairBelowIt)
{
    state.channels[0].directOut = 2;
    // Side 1 on output 3 puts the left side on 3 - 1 = 2, which is the value stored.
    setOutputSource (state, 3, channelSide (2, 1));
    EXPECT_EQ (state.channels[2].directOut, 2);
    EXPECT_EQ (state.channels[0].directOut, -1); // was on output 2 of the pair
    EXPECT_EQ (describeOutput (state, 2), "Keys L");
    EXPECT_EQ (describeOutput (state, 3), "Keys R");
}

TEST_F (OutputPatching, nothingClearsEveryoneOnTheOutput)
{
    // Main L and Pastor share output 0, so both have to go, while Main R on output 1 is left
    // alone.
    setOutputSource (state, 0, none);
    EXPECT_EQ (state.main.outLeft, -1);
    EXPECT_EQ (state.main.outRight, 1);
    EXPECT_EQ (state.channels[4].directOut, -1);
    EXPECT_EQ (describeOutput (state, 0), "");
}

TEST_F (OutputPatching, mainLOnMainROutputTakesMainROff)
{
    // Main L leaves output 0 as it arrives on 1, where it displaces Main R. Only the target output
    // is cleared of others.
    setOutputSource (state, 1, mainL);
    EXPECT_EQ (state.main.outLeft, 1);
    EXPECT_EQ (state.main.outRight, -1);
    EXPECT_EQ (state.channels[4].directOut, 0); // Pastor stays where it was
}

TEST_F (OutputPatching, theRightSideOfAMonoBusIsItsOnlyOutput)
{
    // A mono bus has no separate right side, so side 1 moves the same single output from 6 to 7.
    setOutputSource (state, 7, busSide (5, 1));
    EXPECT_EQ (state.buses[5].outLeft, 7);
    EXPECT_EQ (describeOutput (state, 6), "");
    EXPECT_EQ (describeOutput (state, 7), "Wedge");
}

TEST_F (OutputPatching, aSourceMovesAndAStereoDirectOutLosesBothSides)
{
    setOutputSource (state, 6, channelSide (2, 0)); // Keys on 6-7 clears the wedge
    EXPECT_EQ (state.channels[2].directOut, 6);
    EXPECT_EQ (state.buses[5].outLeft, -1);

    // A direct out is one number for both sides, so it can't keep output 6 once output 7 is taken.
    // Main R also leaves its old output 1.
    setOutputSource (state, 7, mainR);              // one side of Keys' pair: all of Keys goes
    EXPECT_EQ (state.channels[2].directOut, -1);
    EXPECT_EQ (state.main.outRight, 7);
    EXPECT_EQ (describeOutput (state, 1), "");
}

TEST_F (OutputPatching, outputsOutsideTheSlotsAndUnknownSourcesChangeNothing)
{
    const auto before = describeAll();
    // Slots run from 0 to 7, so 8 is the first index past the end.
    setOutputSource (state, 8, mainL);
    setOutputSource (state, -1, mainL);
    setOutputSource (state, 2, { 7, 0, 0 });
    setOutputSource (state, 2, busSide (8, 0));
    setOutputSource (state, 2, channelSide (128, 0));
    clearOutputSource (state, channelSide (-5, 0));
    EXPECT_EQ (describeAll(), before);
}

TEST_F (OutputPatching, withoutADeviceThereAreSixteenSlots)
{
    state.numOutputs = 0;
    EXPECT_EQ (outputSlotCount (state), 16);
    setOutputSource (state, 15, mainL);
    EXPECT_EQ (state.main.outLeft, 15);
    // With no outputs reported the last slot is 15. Output 16 is refused, and Main R keeps its
    // initial 1.
    setOutputSource (state, 16, mainR);
    EXPECT_EQ (state.main.outRight, 1);
}

TEST_F (OutputPatching, theMenuOffersAStereoDirectOutOnlyWhereItsPairFits)
{
    // Tells whether the menu for an output lists Keys with exactly the given side; an entry with
    // the other side also gives false.
    auto offersKeys = [this] (int output, int side)
    {
        for (const auto& choice : listSourceChoices (state, output))
            if (choice.kind == OutputSource::directOut && choice.index == 2)
                return choice.side == side;
        return false;
    };

    EXPECT_TRUE (offersKeys (7, 1));
    EXPECT_TRUE (offersKeys (6, 0));
    // With seven outputs the pair 6-7 loses its upper half, so output 6 can't hold either side of
    // Keys.
    state.numOutputs = 7;
    EXPECT_FALSE (offersKeys (6, 0));
    EXPECT_FALSE (offersKeys (6, 1));

    const auto choices = listSourceChoices (state, 0);
    ASSERT_GE (choices.size(), 3u);
    EXPECT_EQ (choices[0], none);
    EXPECT_EQ (choices[1], mainL);
    EXPECT_EQ (choices[2], mainR);
    EXPECT_EQ (choices[3], busSide (1, 0));
    EXPECT_EQ (choices[4], busSide (1, 1));
    EXPECT_EQ (choices[5], busSide (5, 0));
    // Channels 0, 1, 2 (stereo, even output with a partner), 4 and 5; hidden 3 is not offered.
    ASSERT_EQ (choices.size(), 6u + 5u);
    // Six entries precede the channels: nothing, two for Main, two for In-ears, one for Wedge.
    // Channel 2 is therefore at 6 + 2 = 8, and channel 4 follows directly because 3 is hidden.
    EXPECT_EQ (choices[8], channelSide (2, 0));
    EXPECT_EQ (choices[9], channelSide (4, 0));
}

} // namespace
} // namespace tarvik
