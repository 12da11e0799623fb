// Which channel owns each device input and output, free ranges, and Main L/R
// and the buses giving way to the channels.
#include "engine/MixerTestSupport.h"

namespace tarvik
{
namespace
{

/** Eight channels on eight inputs and outputs, none of them with a direct
    out; every channel listens to its own input. */
class Ownership : public test::MixerFixture
{
protected:
    // Runs after the base constructor has prepared the eight channels. Names count from 1 and
    // indexes from 0, so index 2 is Ch3. Main starts without outputs; a test that wants it to lose
    // some must assign them first.
    Ownership()
    {
        for (int c = 0; c < 8; ++c)
            channel (c).name = "Ch" + juce::String (c + 1);

        engine.main.outLeft = -1;
        engine.main.outRight = -1;
    }

    // Makes channel c the first half of a stereo pair; the next channel becomes hidden. The error
    // text is dropped, so callers assert the result.
    bool pair (int c)
    {
        juce::String error;
        return engine.mixer().setChannelStereo (c, true, error);
    }
};

TEST_F (Ownership, theLowestChannelOwnsAnInputThatSeveralListenTo)
{
    channel (1).input = 3;
    channel (6).input = 3;
    // Three channels claim input 3: indexes 1 and 6 by setting, index 3 by its own number. Index 1
    // wins as the lowest, and inputs 1 and 6 are left without an owner.
    const auto owners = engine.mixer().getInputOwners();
    ASSERT_EQ (owners.size(), 8);
    EXPECT_EQ (owners[3], "Ch2");
    EXPECT_EQ (owners[1], "") << "channel 2 listens elsewhere";
    EXPECT_EQ (owners[6], "") << "so does channel 7";
    EXPECT_EQ (owners[7], "Ch8");
}

TEST_F (Ownership, aStereoChannelOwnsTwoInputsAndHiddenOrSilentChannelsNone)
{
    channel (0).input = 4;
    ASSERT_TRUE (pair (0)); // channel 2 (index 1) is hidden
    channel (2).noInput = true;
    const auto owners = engine.mixer().getInputOwners();
    EXPECT_EQ (owners[4], "Ch1");
    EXPECT_EQ (owners[5], "Ch1");
    EXPECT_EQ (owners[1], "");
    EXPECT_EQ (owners[2], "");
    EXPECT_EQ (owners[3], "Ch4");
    EXPECT_FALSE (engine.mixer().areInputsFree (4, false));
    // Inputs 1 and 2 are both free, one because its channel is hidden and one through noInput. A
    // pair starting at 2 reaches input 3, which is Ch4's.
    EXPECT_TRUE (engine.mixer().areInputsFree (1, true));
    EXPECT_FALSE (engine.mixer().areInputsFree (2, true));
}

TEST_F (Ownership, onlyTheChannelsInUseOwnAnything)
{
    engine.mixer().setChannelCount (3);
    channel (5).directOut = 0;
    const auto inputs = engine.mixer().getInputOwners();
    EXPECT_EQ (inputs[2], "Ch3");
    EXPECT_EQ (inputs[3], "");
    EXPECT_TRUE (engine.mixer().areOutputsFree (0, true));
}

TEST_F (Ownership, aChannelWithoutANameStillOwnsWhatItUses)
{
    // A name of spaces is replaced by one made from the channel number. In a list of names a blank
    // entry would look like an output that nobody owns.
    channel (2).name = "  ";
    channel (2).directOut = 5;
    EXPECT_EQ (engine.mixer().getInputOwners()[2], "Ch 3");
    EXPECT_EQ (engine.mixer().getOutputOwners()[5], "Ch 3");
    EXPECT_FALSE (engine.mixer().areInputsFree (2, false));
}

TEST_F (Ownership, aDirectOutOwnsItsOutputsByItsWidth)
{
    ASSERT_TRUE (pair (0));
    channel (0).directOut = 2;
    // The width decides, not the stereo flag: the pair at output 2 with width 1 owns only that
    // one, while the mono channel at 6 with width 2 owns 6 and 7.
    engine.mixer().setOutputWidth (0, 1);
    channel (4).directOut = 6;
    engine.mixer().setOutputWidth (4, 2);
    channel (3).directOut = 5;
    const auto owners = engine.mixer().getOutputOwners();
    ASSERT_EQ (owners.size(), 8);
    EXPECT_EQ (owners[2], "Ch1");
    EXPECT_EQ (owners[3], "") << "a stereo channel with a mono output owns one output";
    EXPECT_EQ (owners[5], "Ch4");
    EXPECT_EQ (owners[6], "Ch5");
    EXPECT_EQ (owners[7], "Ch5");
}

TEST_F (Ownership, aTwoSidedDirectOutOnAnOddNumberOwnsThePairItPlaysOn)
{
    // A record can hold an odd number (set before the width rules ran, or
    // from a file); the audio plays on the even output of the pair.
    channel (2).outWidth = 2;
    // The field is written directly, past setOutputWidth. 5 goes down to the even 4, so the claim
    // is 4 and 5, not 5 and 6.
    channel (2).directOut = 5;
    const auto owners = engine.mixer().getOutputOwners();
    EXPECT_EQ (owners[4], "Ch3");
    EXPECT_EQ (owners[5], "Ch3");
    EXPECT_EQ (owners[6], "");
}

struct RangeCase
{
    const char* what;
    int first;
    bool stereo, free;
};

// Ownership is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class OutputRanges : public Ownership, public testing::WithParamInterface<RangeCase> {};

TEST_P (OutputRanges, aRangeIsFreeOnlyWhenEveryOutputExistsAndIsUnowned)
{
    channel (0).directOut = 2;
    EXPECT_EQ (engine.mixer().areOutputsFree (GetParam().first, GetParam().stereo), GetParam().free);
}

// Of outputs 0 to 7 only 2 is owned. A pair at 7 would need output 8, and a pair at 1 touches 2.
// The first field becomes part of the test name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P (Ranges, OutputRanges, testing::Values (
    RangeCase { "lastPairPastTheEnd", 7, true, false },
    RangeCase { "lastOutput", 7, false, true },
    RangeCase { "freePair", 4, true, true },
    RangeCase { "pairTouchingAnOwner", 1, true, false },
    RangeCase { "owned", 2, false, false },
    RangeCase { "negative", -1, false, false },
    RangeCase { "pastTheEnd", 8, false, false }),
    [] (const auto& info) { return std::string (info.param.what); });

TEST_F (Ownership, withoutADeviceThereAreSixteenOutputsAndNoInputs)
{
    // With no device channels the output list falls back to 16 entries, so 14 and 15 are the last
    // pair. Inputs have no such fallback, and one that does not exist is not free.
    engine.prepare (rate, block, 0, 0);
    engine.mixer().setChannelCount (4);
    channel (0).directOut = 3;
    EXPECT_TRUE (engine.mixer().getInputOwners().isEmpty());
    EXPECT_FALSE (engine.mixer().areInputsFree (0, false));

    const auto outputs = engine.mixer().getOutputOwners();
    ASSERT_EQ (outputs.size(), 16);
    EXPECT_EQ (outputs[3], "Ch1");
    EXPECT_TRUE (engine.mixer().areOutputsFree (14, true));
}

//==============================================================================
TEST_F (Ownership, mainGivesUpBothOutputsWhenAChannelTookOne)
{
    engine.main.outLeft = 0;
    engine.main.outRight = 1;
    channel (3).name = "Vox";
    channel (3).directOut = 1;

    // The call both reports and changes: it sets the lost outputs to -1, which is why a second
    // call finds nothing. Output 0 is given up too, although only 1 was taken.
    const auto lines = engine.mixer().findBusIoConflicts();
    ASSERT_EQ (lines.size(), 1);
    EXPECT_EQ (lines[0], "Main L/R: output " + juce::String (engine.deviceLabels().getPhysicalOutputNumber (1))
                             + " is now Vox's, so Main L/R goes nowhere");
    EXPECT_EQ (engine.main.outLeft.load(), -1);
    EXPECT_EQ (engine.main.outRight.load(), -1);
    EXPECT_TRUE (engine.mixer().findBusIoConflicts().isEmpty()) << "nothing is left to give way";
}

TEST_F (Ownership, linesComeMainFirstThenBusesInputBeforeOutput)
{
    channel (0).directOut = 4;
    engine.main.input = 2;            // Main hears inputs 2 and 3, which Ch3 and Ch4 own
    engine.main.outLeft = 6;
    engine.main.outRight = 7;

    auto& wedge = useBus (1, 4, -1, false);
    wedge.name = "Wedge";
    wedge.input = 7;
    // Left output 5 is free and right output 4 is Ch1's. Messages count from 1, so the "output 5"
    // reported for this bus is its right side.
    auto& stream = useBus (3, 5, 4, true);
    stream.name = "Stream";
    stream.input = -2;
    // Shares outputs 6 and 7 with Main, and both keep them: a bus gives way to channels, not to
    // another bus.
    auto& idle = useBus (5, 7, 6, true);
    idle.name = "Idle";
    idle.input = -1;
    bus (6).outLeft = 4;              // not in use: never checked
    bus (6).input = 0;

    const auto lines = engine.mixer().findBusIoConflicts();
    ASSERT_EQ (lines.size(), 4) << lines.joinIntoString ("\n");
    EXPECT_EQ (lines[0], "Main L/R: input 3 is now Ch3's, so Main L/R hears nothing");
    EXPECT_EQ (lines[1], "Wedge: input 8 is now Ch8's, so Wedge hears nothing");
    EXPECT_EQ (lines[2], "Wedge: output 5 is now Ch1's, so Wedge goes nowhere");
    EXPECT_EQ (lines[3], "Stream: output 5 is now Ch1's, so Stream goes nowhere");

    EXPECT_EQ (engine.main.input.load(), -1);
    EXPECT_EQ (engine.main.outLeft.load(), 6) << "Main's outputs are free";
    EXPECT_EQ (wedge.input.load(), -1);
    EXPECT_EQ (wedge.outLeft.load(), -1);
    EXPECT_EQ (stream.outLeft.load(), -1);
    EXPECT_EQ (stream.outRight.load(), -1);
    EXPECT_EQ (stream.input.load(), -2);
    EXPECT_EQ (idle.outLeft.load(), 7);
    EXPECT_EQ (bus (6).input.load(), 0);
}

TEST_F (Ownership, aMonoBusChecksOnlyItsLeftOutputAndAStereoBusItsRightToo)
{
    channel (0).directOut = 3;
    // Output 3 belongs to Ch1, but a mono bus does not use its right side, so no line is raised.
    // The stereo bus on the same two outputs loses both.
    auto& mono = useBus (0, 2, 3, false);
    mono.name = "Mono";
    auto& wide = useBus (1, 2, 3, true);
    wide.name = "Wide";
    auto& secondInput = useBus (2, -1, -1, true);
    secondInput.name = "Pair";
    channel (5).noInput = true; // input index 5 is free, 6 is Ch7's
    // A stereo bus also hears the next input, so Ch7's claim on 6 is enough to silence it although
    // 5 is free.
    secondInput.input = 5;

    const auto lines = engine.mixer().findBusIoConflicts();
    ASSERT_EQ (lines.size(), 2) << lines.joinIntoString ("\n");
    EXPECT_EQ (lines[0], "Wide: output 4 is now Ch1's, so Wide goes nowhere");
    EXPECT_EQ (lines[1], "Pair: input 7 is now Ch7's, so Pair hears nothing");
    EXPECT_EQ (mono.outLeft.load(), 2);
    EXPECT_EQ (wide.outLeft.load(), -1);
    EXPECT_EQ (wide.outRight.load(), -1);
}

} // namespace
} // namespace tarvik
