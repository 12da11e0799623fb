/*
 * Checks the X32 routing plans as plain data, with no desk or network involved. A test starts from
 * localDesk(), changes a few routing blocks, and looks at the planned messages, counts, notes and
 * skip reasons. Routing works in four blocks of eight channels, held at indexes 0 to 3, with one
 * number per block naming its source. A block goes through the computer when the card sends its
 * inputs and PLAY takes the matching card block, and routswitch then selects PLAY over REC.
 */
#include "desks/DeskFactory.h"
#include "desks/X32Plans.h"

#include <gtest/gtest.h>

namespace tarvik::remote
{
namespace
{
// Built through CharPointer_UTF8 because a juce::String made from a plain char pointer expects
// ASCII.
const juce::String arrow (juce::CharPointer_UTF8 (" \xe2\x86\x92 "));
const juce::String dot (juce::CharPointer_UTF8 ("  \xc2\xb7  "));

/** A desk on local inputs, PLAY the same as REC, the card sending outputs;
    channel n listens to input n. */
X32State localDesk()
{
    X32State s;
    for (int i = 0; i < 4; ++i)
    {
        // Values 0 to 3 are the local blocks, so index 1 holds local 9-16. Later tests use 16 to
        // 19 for the matching card blocks.
        s.rec[(size_t) i] = s.play[(size_t) i] = i;
        s.card[(size_t) i] = 20;
    }
    for (int n = 1; n <= 32; ++n)
        s.channels[(size_t) n - 1].source = n;
    return s;
}

// Gives each message as "address=value" in sending order. Comparing whole lists therefore checks
// the order too, and that nothing extra is sent.
juce::StringArray addresses (const DeskPlan& plan)
{
    juce::StringArray list;
    for (const auto& m : plan.messages)
        list.add (m.address + "=" + m.value.toString());
    return list;
}

TEST (X32SetupPlan, twentyChannelsSetUpThreeBlocksAndSwitchToPlay)
{
    auto s = localDesk();
    // Outside the 20 channels asked for, but it must still go back to its REC value 3, or
    // switching to PLAY would feed inputs 25-32 from the card.
    s.play[3] = 19;   // left over from an earlier set-up
    const auto plan = planX32Setup (s, 20);

    // Whole blocks only: 20 channels reach into the third block, so 3 x 8 = 24 are set up.
    EXPECT_EQ (plan.changeCount, 24);
    ASSERT_EQ (plan.routes.size(), 24u);
    EXPECT_EQ (plan.routes.back().input, 24);
    // The switch comes last, so the PLAY blocks are in place before the desk starts to use them.
    EXPECT_EQ (addresses (plan), juce::StringArray ({
        "/config/routing/CARD/1-8=0", "/config/routing/PLAY/1-8=16",
        "/config/routing/CARD/9-16=1", "/config/routing/PLAY/9-16=17",
        "/config/routing/CARD/17-24=2", "/config/routing/PLAY/17-24=18",
        "/config/routing/PLAY/25-32=3", "/config/routing/routswitch=1" }));
    EXPECT_EQ (plan.notes[0], "Card out 1-8 sent Out 1-8, now Local 1-8");
    EXPECT_EQ (plan.lines[0], "1  In 1" + dot + "Local 1" + arrow + "Card out 1" + arrow + "Orvel Rack" + arrow + "Card in 1");
}

TEST (X32SetupPlan, zeroChannelsSetUpNothingButAlignPlayWithRec)
{
    auto s = localDesk();
    s.play[1] = 17;
    const auto plan = planX32Setup (s, 0);
    // PLAY is still brought in line with REC, but that isn't counted as a change, and no switch is
    // sent.
    EXPECT_EQ (plan.changeCount, 0);
    EXPECT_EQ (addresses (plan), juce::StringArray ({ "/config/routing/PLAY/9-16=1" }));
    EXPECT_TRUE (plan.skipped.isEmpty());
}

// One block that can't be set up, and the wording expected for it. block is an index from 0, so 2
// means inputs 17-24.
struct SkipCase
{
    const char* name;
    int block;
    int recValue;
    int cardChannels;
    const char* reason;
};

class X32SetupSkips : public testing::TestWithParam<SkipCase> {};

TEST_P (X32SetupSkips, aBlockThatCannotGoThroughIsSkippedWithItsReason)
{
    auto s = localDesk();
    s.rec[(size_t) GetParam().block] = GetParam().recValue;
    // Differs from the REC value in each case, so a message is needed to bring PLAY back.
    s.play[(size_t) GetParam().block] = 5;
    s.cardChannels = GetParam().cardChannels;
    // Asks for 32 channels so that the block under test is within the request and only its own
    // problem can exclude it.
    const auto plan = planX32Setup (s, 32);

    EXPECT_TRUE (plan.skipped.contains ("Inputs " + x32BlockLabel (GetParam().block) + dot + GetParam().reason))
        << plan.skipped.joinIntoString ("\n");
    // Its PLAY goes back to its REC source, so the switch leaves it alone.
    EXPECT_TRUE (addresses (plan).contains (x32RoutingPath ("PLAY", GetParam().block) + "=" + juce::String (GetParam().recValue)));
    // Turns an input number from 1 into a block index: 17 to 24 give 2.
    for (const auto& route : plan.routes)
        EXPECT_NE ((route.input - 1) / 8, GetParam().block);
}

// The second case has an ordinary local source. It is left out only because 16 card channels cover
// blocks 0 and 1, and this is block 2.
INSTANTIATE_TEST_SUITE_P (Table, X32SetupSkips, testing::Values (
    SkipCase { "recPlaysFromTheCard", 0, 16, 32, "plays from Card 1-8 (computer playback)" },
    SkipCase { "cardInSixteenChannelMode", 2, 2, 16, "the card is set to 16 channels; change it to 32/32 on the desk (SETUP > Card)" },
    SkipCase { "recFromAnotherSource", 1, 22, 32, "its inputs come from P16 1-8" }),
    [] (const testing::TestParamInfo<SkipCase>& info) { return std::string (info.param.name); });

TEST (X32SetupPlan, aLinkedPairIsOneStereoLineAndRoute)
{
    auto s = localDesk();
    s.links[0] = true;
    s.channels[0].name = "Keys L";
    s.channels[1].name = "Keys R";
    const auto plan = planX32Setup (s, 8);

    // Channels 1 and 2 share a line, so 8 channels give 7 lines, and the second line starts at 3.
    // The change count follows the routes, not the channels.
    ASSERT_EQ (plan.lines.size(), 7);
    EXPECT_EQ (plan.lines[0], "1  Keys L" + dot + "Local 1/2" + arrow + "Card out 1/2" + arrow + "Orvel Rack" + arrow
                                  + "Card in 1/2  (stereo)");
    EXPECT_TRUE (plan.lines[1].startsWith ("3  "));
    EXPECT_TRUE (plan.routes[0].inputStereo && plan.routes[0].outputStereo);
    EXPECT_EQ (plan.changeCount, 7);

    // Only block 1-8 is put through the computer, while the switch keeps its default. That is why
    // the channels are listed and the note about REC appears as well.
    auto through = s;
    through.play[0] = 16;
    through.card[0] = 0;
    juce::StringArray notes;
    const auto channels = x32DeskChannels (through, notes);
    ASSERT_FALSE (channels.empty());
    EXPECT_EQ (channels[0].name, "Keys");
    EXPECT_TRUE (notes.contains ("The desk is on REC, so these channels hear their mics until it's switched to PLAY"));
}

TEST (X32SetupPlan, aDeskAlreadySetUpGetsOnlyTheSwitchAndThatIsSwitchOnly)
{
    auto s = localDesk();
    for (int i = 0; i < 4; ++i)
    {
        s.card[(size_t) i] = i;
        s.play[(size_t) i] = 16 + i;
    }
    // The desk is on PLAY already, yet the plan still sends the switch.
    s.routswitch = 1;
    const auto driver = makeDesk ("X32");
    auto plan = planX32Setup (s, 32);

    EXPECT_EQ (addresses (plan), juce::StringArray ({ "/config/routing/routswitch=1" }));
    EXPECT_TRUE (driver->isSwitchOnly (plan));
    // The same single message with no changes counted doesn't qualify as switch-only, so the test
    // looks at the count as well as the messages.
    plan.changeCount = 0;
    EXPECT_FALSE (driver->isSwitchOnly (plan));
}

TEST (X32RestorePlan, putsTheDeskOnRecWritesSavedValuesAndCountsABlockWhereOnlyInDiffers)
{
    const auto saved = localDesk();
    auto current = saved;
    current.rec[1] = 5;                 // only IN differs in block 9-16
    current.play[2] = 18;
    current.card[2] = 2;
    current.routswitch = 1;
    const auto plan = planX32Restore (saved, current);

    // Counts blocks, not messages: 9-16 needs one and 17-24 needs two, which makes 2 changes.
    // Blocks that already match are not written.
    EXPECT_EQ (plan.changeCount, 2);
    // The desk goes to REC first, so it isn't playing from PLAY blocks while they are rewritten.
    // The last message writes the saved switch position, which here is REC as well.
    EXPECT_EQ (addresses (plan), juce::StringArray ({
        "/config/routing/routswitch=0", "/config/routing/IN/9-16=1",
        "/config/routing/PLAY/17-24=2", "/config/routing/CARD/17-24=20", "/config/routing/routswitch=0" }));
    EXPECT_EQ (planX32Restore (saved, saved).changeCount, 0);
}

TEST (X32Check, followsStripsOnTheSameNumberAndSkipsTheOthers)
{
    auto s = localDesk();
    s.rec[3] = 19;
    // Five strips for three outcomes: Kick and the unnamed pair are followed, Vox and Track are
    // skipped with a reason, and Far, beyond 32 channels, appears in neither list.
    const std::vector<wing::Strip> strips {
        { 1, "Kick", 1, false, 1, false },
        { 9, "", 9, true, 9, true },
        { 3, "Vox", 3, false, 4, false },
        { 25, "Track", 25, false, 25, false },
        { 40, "Far", 40, false, 40, false },
    };
    const auto plan = checkX32Routing (s, strips);

    ASSERT_EQ (plan.lines.size(), 2);
    EXPECT_EQ (plan.lines[0], "Kick" + dot + "card 1");
    // Without a name the label is just the card numbers, and a stereo strip shows both.
    EXPECT_EQ (plan.lines[1], "card 9/10");
    EXPECT_EQ (plan.changeCount, 2);
    ASSERT_EQ (plan.skipped.size(), 2);
    EXPECT_EQ (plan.skipped[0], "Vox" + dot + "listens to card 3 but returns on 4: the X32 / M32 takes returns in blocks, "
                                            "on the same number. Change the strip's output in Orvel Rack.");
    EXPECT_EQ (plan.skipped[1], "Track" + dot + "inputs 25-32 play from the card");
    // Single strips still move their whole block of eight. Vox being skipped doesn't keep block
    // 1-8 from being set, since Kick needs it.
    EXPECT_EQ (addresses (plan), juce::StringArray ({
        "/config/routing/CARD/1-8=0", "/config/routing/PLAY/1-8=16",
        "/config/routing/CARD/9-16=1", "/config/routing/PLAY/9-16=17", "/config/routing/routswitch=1" }));
}

TEST (X32DeskChannels, blocksNotThroughTheComputerSayWhy)
{
    auto s = localDesk();
    s.play[1] = 17;
    s.card[1] = 1;
    s.play[2] = 5;
    juce::StringArray notes;
    const auto channels = x32DeskChannels (s, notes);

    // Both halves must match: only 9-16 has PLAY on the card and the card sending those same
    // inputs. Block 17-24 fails on both, and its note names what each one uses.
    ASSERT_EQ (channels.size(), 8u);
    EXPECT_EQ (channels[0].input, 9);
    EXPECT_EQ (notes[0], "Inputs 1-8" + dot + "PLAY is the same as REC: not through the computer");
    EXPECT_EQ (notes[1], "Inputs 17-24" + dot + "PLAY uses AES50 A 9-16, card out sends Out 1-8");
}

TEST (X32ReturnMap, namesTheChannelArrivingOnEachCardInput)
{
    auto s = localDesk();
    s.card[2] = 0;   // card outputs 17-24 carry local 1-8
    s.channels[0].name = "Kick";
    // No input on the card has this number, so input 2 is left without a listener.
    s.channels[1].source = 99;
    const auto map = x32ReturnMap (s);

    // Eight card inputs, 17 to 24, less number 18. The other card blocks send desk outputs and add
    // no entries.
    EXPECT_EQ (map.size(), 7u);
    EXPECT_EQ (map.at (17), "Kick");
    EXPECT_EQ (map.count (18), 0u);   // no channel listens to input 2
    // Card 24 carries local 8. Its channel has no name, so the input number is shown instead.
    EXPECT_EQ (map.at (24), "In 8");
}

TEST (X32ChannelsSetUp, proposesUpToTheLastCardBlockOnDeskInputs)
{
    auto s = localDesk();
    EXPECT_EQ (x32ChannelsSetUp (s), 32);
    s.cardChannels = 16;
    EXPECT_EQ (x32ChannelsSetUp (s), 16);
    // Block 9-16 now plays from the card, so the last usable block within 16 channels is 1-8.
    s.rec[1] = 17;
    EXPECT_EQ (x32ChannelsSetUp (s), 8);
    // Neither block within the card's 16 channels is on desk inputs any more, and the proposal
    // still stays at 8 rather than dropping to 0.
    s.rec[0] = 16;
    EXPECT_EQ (x32ChannelsSetUp (s), 8);
}

} // namespace
} // namespace tarvik::remote
