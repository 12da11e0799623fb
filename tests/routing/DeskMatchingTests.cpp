/*
 * Lays a list of desk channels out on a routing state, reads it back, and checks how a layout is
 * classed. matchStripsToDesk fills channels from index 0, one for a mono strip and two for a
 * stereo one, and takes Main and the buses off their outputs; collectDeskChannels goes the other
 * way. getRoutingMode and isDeskMixedChannel judge states that are mostly set up by hand. Inputs
 * and outputs are indexes from 0, with -1 for no output, while desk channels and the numbers in
 * notes count from 1.
 */
#include "routing/DeskMatching.h"

#include "RoutingTestStates.h"

#include <gtest/gtest.h>

#include <climits>

namespace tarvik
{
namespace
{
using test::routingStateFor;

// The stereo flag covers both directions, so a test that needs stereo in and mono back changes
// outputStereo afterwards. For a stereo strip, input and output are the left index of the pair.
wing::Strip deskChannel (int number, bool stereo, int input, int output, const juce::String& name = {})
{
    wing::Strip s;
    s.deskChannel = number;
    s.name = name;
    s.input = input;
    s.inputStereo = stereo;
    s.output = output;
    s.outputStereo = stereo;
    return s;
}

TEST (DeskMatching, makesOneStripPerDeskChannelAndTwoChannelsForAStereoOne)
{
    auto state = routingStateFor (8, 8, 8);
    state.channels[0].stereo = true; // an old pair is split first
    state.channels[1].hidden = true;
    state.main.input = 2;
    state.buses[0].inUse = true;
    state.buses[0].outLeft = 6;

    const auto result = matchStripsToDesk (state, { deskChannel (1, false, 0, 0), deskChannel (3, true, 2, 2),
                                                     deskChannel (5, false, 4, 4, "Pastor") }, 8, 8);
    // 1 + 2 + 1: the stereo desk channel takes indexes 1 and 2, so the third strip lands on index
    // 3.
    EXPECT_EQ (state.channelCount, 4);
    EXPECT_EQ (state.channelsInUse, 4);
    EXPECT_FALSE (state.channels[0].stereo);
    EXPECT_TRUE (state.channels[1].stereo);
    EXPECT_TRUE (state.channels[2].hidden);
    EXPECT_EQ (state.channels[0].name, "Ch 1");
    // Without a name a strip is called after its desk number, not its place: index 1 becomes "Ch
    // 3".
    EXPECT_EQ (state.channels[1].name, "Ch 3");
    EXPECT_EQ (state.channels[3].name, "Pastor");
    EXPECT_EQ (state.channels[3].deskChannel, 5);
    EXPECT_EQ (state.channels[1].input, 2);
    EXPECT_EQ (state.channels[1].directOut, 2);
    EXPECT_EQ (state.channels[3].directOut, 4);

    // Index 2 is left out because it is the hidden right half of the pair on 1 and 2.
    for (int i : { 0, 1, 3 })
    {
        EXPECT_TRUE (state.channels[(size_t) i].directOutPre);
        EXPECT_FALSE (state.channels[(size_t) i].toMain);
        EXPECT_EQ (state.channels[(size_t) i].outWidth, 0);
    }

    EXPECT_EQ (state.main.outLeft, -1);
    EXPECT_EQ (state.main.input, -1);
    EXPECT_EQ (state.buses[0].outLeft, -1);
    EXPECT_TRUE (result.notes.isEmpty());
    // A pair counts as one strip here, so four channels give 3.
    EXPECT_EQ (result.summary, "3 strips match the desk: 3 return to it.");
    EXPECT_EQ (getRoutingMode (state), RoutingMode::custom); // the returns are the desk's numbers, not their own

    // Read back, the strips are the desk channels again.
    const auto strips = collectDeskChannels (state);
    ASSERT_EQ (strips.size(), 3u);
    EXPECT_EQ (strips[1].deskChannel, 3);
    EXPECT_TRUE (strips[1].inputStereo);
    EXPECT_TRUE (strips[1].outputStereo);
    EXPECT_EQ (strips[2].input, 4);
    EXPECT_EQ (strips[2].name, "Pastor");
}

TEST (DeskMatching, notesWhatTheInterfaceLacksAndTreatsWildIndexesAsMissing)
{
    auto state = routingStateFor (4, 4, 4);
    auto monoOutOfStereo = deskChannel (2, true, 0, 0);
    monoOutOfStereo.outputStereo = false;
    const auto result = matchStripsToDesk (state, { deskChannel (1, false, 6, 1, "Kick"), monoOutOfStereo,
                                                    deskChannel (7, false, INT_MAX, INT_MAX, "Wild"),
                                                    deskChannel (8, true, -3, 3, "Low") }, 4, 4);
    // Kick asks for input 6, past the last index 3, so it loses its input but keeps its return.
    // The strips start at indexes 0, 1, 3 and 4, since the second one takes two channels.
    EXPECT_EQ (state.channels[0].input, -1);
    EXPECT_EQ (state.channels[0].directOut, 1);
    EXPECT_EQ (state.channels[1].outWidth, 1); // stereo in, mono back
    EXPECT_EQ (state.channels[3].input, -1);
    EXPECT_EQ (state.channels[3].directOut, -1);
    EXPECT_EQ (state.channels[4].input, -1);
    EXPECT_EQ (state.channels[4].directOut, 2); // a stereo return starts on the even output

    // Notes show the index plus 1: 6 becomes 7 and -3 becomes -2. For INT_MAX the sum is
    // 2147483648, which doesn't fit a 32-bit int, so it has to be worked out in a wider type.
    const juce::StringArray expected { "Kick: input 7 isn't on this interface",
                                       "Wild: input 2147483648 isn't on this interface",
                                       "Wild: output 2147483648 isn't on this interface",
                                       "Low: input -2 isn't on this interface" };
    EXPECT_EQ (result.notes, expected);
    // Routed counts the strips that were placed, even those whose input is missing. Returned is
    // one less, because Wild has no output either.
    EXPECT_EQ (result.channelsRouted, 4);
    EXPECT_EQ (result.channelsReturned, 3);
}

TEST (DeskMatching, stopsAtTheFirstDeskChannelThatFindsNoStrip)
{
    auto state = routingStateFor (128, 128, 0);
    std::vector<wing::Strip> list;
    // 127 mono strips fill indexes 0 to 126 and leave a single channel, index 127, for the stereo
    // strip after them.
    for (int i = 0; i < 127; ++i)
        list.push_back (deskChannel (i + 1, false, i, i));
    list.push_back (deskChannel (200, true, 126, 126)); // on channel 127: no partner left
    list.push_back (deskChannel (201, false, 0, 0));

    const auto result = matchStripsToDesk (state, list, 128, 128);
    EXPECT_EQ (state.channelsInUse, 128);
    ASSERT_EQ (result.notes.size(), 2);
    EXPECT_EQ (result.notes[0], "There's no next input to pair Input 128 with.");
    EXPECT_EQ (result.notes[1], "Not enough strips for desk channel 201");
    // The stereo strip that found no partner stays mono on index 127 and still counts, which makes
    // 128. Desk channel 201 gets a note instead of a channel.
    EXPECT_EQ (result.channelsRouted, 128);
    EXPECT_FALSE (state.channels[127].stereo);
}

TEST (DeskMatching, anEmptyListKeepsOneStripAndClearsTheRest)
{
    auto state = routingStateFor (8, 8, 8);
    // Old desk data on a channel past the one that stays in use, to show that an empty list still
    // clears it.
    state.channels[2].deskChannel = 4;
    state.channels[2].directOut = 2;
    const auto result = matchStripsToDesk (state, {}, 8, 8);
    EXPECT_EQ (state.channelsInUse, 1);
    EXPECT_EQ (state.channels[2].deskChannel, 0);
    EXPECT_EQ (state.channels[2].directOut, -1);
    EXPECT_EQ (result.summary, "0 strips match the desk: 0 return to it.");
}

TEST (DeskChannels, areTheVisibleChannelsInUseWithADeskChannelAndAReturn)
{
    auto state = routingStateFor (8, 8, 4);
    state.channels[0].deskChannel = 1;      // no return
    state.channels[1].deskChannel = 2;
    state.channels[1].directOut = 1;
    state.channels[1].input = -1;           // its own input
    state.channels[1].stereo = true;
    state.channels[1].outWidth = 1;
    state.channels[2].hidden = true;
    state.channels[2].deskChannel = 3;
    state.channels[2].directOut = 2;
    state.channels[5].deskChannel = 6;      // not in use
    state.channels[5].directOut = 5;

    const auto strips = collectDeskChannels (state);
    ASSERT_EQ (strips.size(), 1u);
    EXPECT_EQ (strips[0].deskChannel, 2);
    // The channel's input of -1 stands for its own index, so the strip reports input 1.
    EXPECT_EQ (strips[0].input, 1);
    EXPECT_TRUE (strips[0].inputStereo);
    // outWidth 1 makes the return mono although the channel is stereo, so the strip's two flags
    // differ.
    EXPECT_FALSE (strips[0].outputStereo);
    EXPECT_EQ (strips[0].output, 1);
}

// One layout, applied alike to channels 0 to 4, and the mode it must be read as.
struct ModeCase
{
    const char* what;
    bool toMain;
    bool pre;
    int directOutShift; // directOut = index + shift; 99 = none
    int mainInput;
    RoutingMode mode;
};

class RoutingModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P (RoutingModes, readTheLayoutOfTheActiveChannels)
{
    const auto& c = GetParam();
    auto state = routingStateFor (8, 8, 6);
    state.main.input = c.mainInput;
    // Channel 4 is paired with the hidden channel 5. Channel 5 then gets the opposite toMain, so
    // counting it would leave the channels in disagreement.
    state.channels[4].stereo = true;
    state.channels[5].hidden = true;
    state.channels[5].toMain = ! c.toMain; // a hidden channel does not count

    for (int i = 0; i < 5; ++i)
    {
        auto& ch = state.channels[(size_t) i];
        ch.toMain = c.toMain;
        ch.directOutPre = c.pre;
        // With shift 1, channel 0 returns on output 1 and channel 4 on output 5: each has a
        // return, but not on its own output.
        ch.directOut = c.directOutShift == 99 ? -1 : i + c.directOutShift;
    }

    EXPECT_EQ (getRoutingMode (state), c.mode) << c.what;
}

// A small step away from an accepted layout is enough for custom: returns taken post-fader,
// returns one output further on, or Main on input 2. One-to-one doesn't need returns, as the row
// with shift 99 shows.
INSTANTIATE_TEST_SUITE_P (Layouts, RoutingModes, ::testing::Values (
    ModeCase { "returns on their own outputs", false, true, 0, -1, RoutingMode::oneToOne },
    ModeCase { "off Main without returns", false, true, 99, -2, RoutingMode::oneToOne },
    ModeCase { "post-fader returns", false, false, 0, -1, RoutingMode::custom },
    ModeCase { "returns on other outputs", false, true, 1, -1, RoutingMode::custom },
    ModeCase { "into the mix", true, false, 99, -2, RoutingMode::mixed },
    ModeCase { "into the mix, Main on an input", true, false, 99, 2, RoutingMode::custom },
    ModeCase { "to Main with returns", true, true, 0, -2, RoutingMode::custom }));

// No channel counts in either state: the first has none in use, the second has one in use that is
// hidden.
TEST (RoutingModes, noActiveChannelIsCustom)
{
    auto none = routingStateFor (0, 8, 0);
    EXPECT_EQ (getRoutingMode (none), RoutingMode::custom);

    auto allHidden = routingStateFor (8, 8, 1);
    allHidden.channels[0].hidden = true;
    EXPECT_EQ (getRoutingMode (allHidden), RoutingMode::custom);
}

TEST (DeskMixedChannels, areOffMainWithAPreFaderReturnThatNoPostFaderMixHears)
{
    auto state = routingStateFor (8, 8, 8);
    auto& c = state.channels[3];
    c.toMain = false;
    c.directOut = 3;
    c.directOutPre = true;
    state.buses[0].inUse = true;
    state.buses[0].preFader = true;
    c.sendsDb[0] = 0.0f;   // a pre-fader mix does not need the fader
    state.buses[1].inUse = true;
    state.buses[1].preFader = false;
    c.sendsDb[1] = -59.6f; // at or below -59.5 dB the post-fader mix does not count

    EXPECT_TRUE (isDeskMixedChannel (state, 3));
    // -59.0 dB is above the limit, so the post-fader bus now hears the channel and the answer
    // turns. Taking that bus out of use turns it back, although the send stays up.
    c.sendsDb[1] = -59.0f;
    EXPECT_FALSE (isDeskMixedChannel (state, 3));
    state.buses[1].inUse = false;
    EXPECT_TRUE (isDeskMixedChannel (state, 3));

    // Each condition is broken alone and put back before the next, so each false has a single
    // cause.
    c.directOutPre = false;
    EXPECT_FALSE (isDeskMixedChannel (state, 3));
    c.directOutPre = true;
    c.toMain = true;
    EXPECT_FALSE (isDeskMixedChannel (state, 3));
    c.toMain = false;
    c.directOut = -1;
    EXPECT_FALSE (isDeskMixedChannel (state, 3));
    // Valid indexes run from 0 to 127. One step outside on either side has to answer false.
    EXPECT_FALSE (isDeskMixedChannel (state, -1));
    EXPECT_FALSE (isDeskMixedChannel (state, 128));
}

} // namespace
} // namespace tarvik
