/*
 * Follows quick setup from template text to a configured engine. A template's channel list is
 * parsed into a plan, layOutQuickSetup places that plan on the given inputs and outputs, and
 * applyQuickSetup writes the outcome into an AudioEngine. What doesn't fit is reported as
 * user-facing notes, which the tests compare word for word in many places. Channels, inputs and
 * outputs count from 0 in the data, with -1 for no output.
 */
#include "engine/AudioEngine.h"
#include "routing/QuickSetup.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
// Turns a template into a plan the way the tests need it. A channelCount of 0 means automatic,
// which gives one strip per input.
QuickSetupPlan planFrom (const QuickSetupTemplate& t, int channelCount, int mainFirstOutput = 0)
{
    QuickSetupPlan plan;
    plan.channels = parseTemplateChannels (t.channels);
    plan.wedges = t.wedges;
    plan.inEars = t.inEars;
    plan.livestream = t.livestream;
    plan.channelCount = channelCount;
    plan.mainFirstOutput = mainFirstOutput;
    return plan;
}

const QuickSetupTemplate& worshipBand()
{
    // The list is static because the function returns a reference into it; a local list would be
    // gone on return. The argument 8 sizes only the Blank template, so it has no effect on this
    // one.
    static const auto templates = getQuickSetupTemplates (8);
    return templates[0];
}

struct TemplateCase
{
    size_t index;
    const char* name;
    const char* description;
    const char* channels;
    int wedges, inEars;
    bool livestream;
};

class QuickSetupTemplates : public ::testing::TestWithParam<TemplateCase> {};

TEST_P (QuickSetupTemplates, areTheFourLineUpsInOrder)
{
    // Three inputs make the Blank template list exactly Input 1 to Input 3, as its row expects.
    const auto templates = getQuickSetupTemplates (3);
    ASSERT_EQ (templates.size(), 4u);
    const auto& c = GetParam();
    const auto& t = templates[c.index];
    EXPECT_EQ (t.name, c.name);
    EXPECT_EQ (t.description, c.description);
    EXPECT_EQ (t.channels, c.channels);
    EXPECT_EQ (t.wedges, c.wedges);
    EXPECT_EQ (t.inEars, c.inEars);
    EXPECT_EQ (t.livestream, c.livestream);
}

INSTANTIATE_TEST_SUITE_P (Templates, QuickSetupTemplates, ::testing::Values (
    TemplateCase { 0, "Worship band", "Vocals, keys, band, drums and playback",
                   "Lead Vox\nBV 1\nBV 2\nBV 3\nPastor\nKeys (stereo)\nBass\nE. Guitar\nA. Guitar\nKick\nSnare\n"
                   "Overheads (stereo)\nPlayback (stereo)", 2, 2, true },
    TemplateCase { 1, "Service & speech", "Pastor, lectern, handhelds, choir and playback",
                   "Pastor\nLectern\nHandheld 1\nHandheld 2\nChoir (stereo)\nPlayback (stereo)", 1, 0, true },
    TemplateCase { 2, "Small band", "A vocalist with a four-piece band",
                   "Lead Vox\nBV\nKeys (stereo)\nBass\nGuitar\nDrums (stereo)", 2, 1, false },
    TemplateCase { 3, "Blank", "One channel per input, named later", "Input 1\nInput 2\nInput 3", 0, 0, false }));

// The parameterised suite is registered with its prefix, as Templates/QuickSetupTemplates, so this
// plain test can use the same name without mixing two fixtures in one suite.
TEST (QuickSetupTemplates, blankHasAtLeastOneChannel)
{
    // The number of Blank channels is held between 1 and 128, so 0 inputs still give one line and
    // 500 give 128.
    EXPECT_EQ (getQuickSetupTemplates (0)[3].channels, "Input 1");
    EXPECT_EQ (parseTemplateChannels (getQuickSetupTemplates (500)[3].channels).size(), 128u);
}

TEST (TemplateChannelLists, takeOneChannelPerLineAndTheStereoMarkerInAnyCase)
{
    // The text mixes line endings (CR LF, LF and a lone CR), outer spaces, blank lines and a
    // marker without a space before it. A line holding nothing but the marker has no name left and
    // is dropped, so three channels remain.
    const auto channels = parseTemplateChannels ("Keys (Stereo)\r\n  Bass  \n\n(stereo)\rPads(STEREO)\n   \n");
    ASSERT_EQ (channels.size(), 3u);
    EXPECT_EQ (channels[0].name, "Keys");
    EXPECT_TRUE (channels[0].stereo);
    EXPECT_EQ (channels[1].name, "Bass");
    EXPECT_FALSE (channels[1].stereo);
    EXPECT_EQ (channels[2].name, "Pads");
    EXPECT_TRUE (channels[2].stereo);

    // Thirteen lines, three of them stereo: 10 + 3 * 2 = 16 inputs.
    EXPECT_EQ (countTemplateInputs (parseTemplateChannels (worshipBand().channels)), 16);
    EXPECT_EQ (countTemplateInputs ({}), 0);
}

TEST (QuickSetupLayout, worshipBandOnSixteenInputsUsesEveryInput)
{
    const auto layout = layOutQuickSetup (planFrom (worshipBand(), 0), 16, 16);
    EXPECT_EQ (layout.strips, 16);
    ASSERT_EQ (layout.channels.size(), 13u);
    EXPECT_EQ (layout.channels[5].name, "Keys");
    EXPECT_EQ (layout.channels[5].channel, 5);
    EXPECT_TRUE (layout.channels[5].stereo);
    EXPECT_EQ (layout.channels[11].name, "Overheads");
    // List position and strip drift apart by one for each stereo channel before. Keys takes strips
    // 5 and 6, so entry 11 starts on strip 12, and as Overheads takes 12 and 13, entry 12 starts
    // on 14.
    EXPECT_EQ (layout.channels[11].channel, 12);
    EXPECT_EQ (layout.channels[12].channel, 14);
    EXPECT_TRUE (layout.channels[12].stereo);
    EXPECT_EQ (layout.channels[0].colour, 0xffd4b072u);  // Lead Vox by keyword
    EXPECT_EQ (layout.channels[11].colour, 0xff7fa8e8u); // Overheads

    // Sixteen strips on sixteen inputs leave no channel without one; notes on other subjects are
    // allowed here.
    for (const auto& note : layout.notes)
        EXPECT_FALSE (note.contains ("no input yet")) << note;
}

TEST (QuickSetupLayout, worshipBandOnEightChannelsStopsAtTheFirstThatDoesNotFit)
{
    const auto layout = layOutQuickSetup (planFrom (worshipBand(), 8), 8, 8);
    EXPECT_EQ (layout.strips, 8);
    // Five mono channels fill strips 0 to 4, Keys takes 5 and 6, and Bass takes 7. Placement ends
    // at the first channel that doesn't fit.
    ASSERT_EQ (layout.channels.size(), 7u); // up to Bass
    EXPECT_EQ (layout.channels[6].name, "Bass");
    EXPECT_EQ (layout.channels[5].channel, 5);
    EXPECT_TRUE (layout.channels[5].stereo);
    ASSERT_GE (layout.notes.size(), 1);
    EXPECT_EQ (layout.notes[0], "\"E. Guitar\" and the channels after it didn't fit: Orvel Rack is set to 8 channels. "
                                "Choose more channels in Quick setup or with the channels button.");
    for (const auto& note : layout.notes)
        EXPECT_FALSE (note.contains ("no input yet")) << note;
}

TEST (QuickSetupLayout, aStereoChannelOnTheLastStripStaysMonoAndShortInputsAreNamed)
{
    QuickSetupPlan plan;
    plan.channels = parseTemplateChannels ("Pastor\nChoir (stereo)\nPlayback (stereo)");
    plan.channelCount = 4;
    // Pastor is on strip 0, Choir on 1 and 2, and Playback gets just strip 3, so it can't be
    // stereo. The inputs are 0 to 2, so strip 3 has none either. Both notes are expected, the mono
    // one first.
    const auto layout = layOutQuickSetup (plan, 3, 2);

    ASSERT_EQ (layout.channels.size(), 3u);
    EXPECT_TRUE (layout.channels[1].stereo);
    EXPECT_FALSE (layout.channels[2].stereo);
    EXPECT_EQ (layout.channels[2].channel, 3);
    const juce::StringArray expected {
        "\"Playback\" is mono: there was no second channel left for it.",
        "Playback has no input yet: your interface has 3 inputs. Click IN on the channel to choose one, or add inputs "
        "on the interface (for Dante, in Dante Controller / Dante Virtual Soundcard)."
    };
    EXPECT_EQ (layout.notes, expected);

    plan.channels = parseTemplateChannels ("A\nB (stereo)\nC");
    plan.channelCount = 8;
    // B sits on strips 1 and 2 but the inputs end at 1. A stereo channel is named as soon as one
    // of its sides lacks an input.
    EXPECT_TRUE (layOutQuickSetup (plan, 2, 2).notes[0].startsWith ("B, C have no input yet: your interface has 2 inputs."));
}

// One expected row of the bus plan. A mono bus has its output in outLeft and -1 in outRight.
struct BusExpectation
{
    const char* name;
    bool stereo, preFader;
    int outLeft, outRight;
};

void expectBuses (const std::vector<PlannedBus>& buses, const std::vector<BusExpectation>& expected)
{
    // A fatal assertion returns from this helper alone, not from the calling test. It has to come
    // first, as the loop indexes both lists with the same i.
    ASSERT_EQ (buses.size(), expected.size());
    for (size_t i = 0; i < buses.size(); ++i)
    {
        EXPECT_EQ (buses[i].name, expected[i].name) << i;
        EXPECT_EQ (buses[i].stereo, expected[i].stereo) << i;
        EXPECT_EQ (buses[i].preFader, expected[i].preFader) << i;
        EXPECT_EQ (buses[i].outLeft, expected[i].outLeft) << i;
        EXPECT_EQ (buses[i].outRight, expected[i].outRight) << i;
    }
}

TEST (QuickSetupBuses, worshipBandOnEightOutputsLeavesTheLivestreamWithoutOutputs)
{
    const auto plan = planFrom (worshipBand(), 0);
    // Main holds outputs 0 and 1. The in-ear pairs land on 2-3 and 4-5 and the wedges on 6 and 7,
    // although the wedges come first in the list. That uses up all eight outputs, so the
    // livestream gets none.
    expectBuses (planQuickSetupBuses (plan, 8), { { "Wedge 1", false, true, 6, -1 },
                                                  { "Wedge 2", false, true, 7, -1 },
                                                  { "In-ear 1", true, true, 2, 3 },
                                                  { "In-ear 2", true, true, 4, 5 },
                                                  { "Livestream", true, false, -1, -1 } });

    const auto layout = layOutQuickSetup (plan, 16, 8);
    EXPECT_EQ (layout.buses.size(), 5u);
    EXPECT_EQ (layout.notes[layout.notes.size() - 1],
               "Livestream has no output yet: there weren't enough outputs left. Click the bus name to choose one.");
}

TEST (QuickSetupBuses, twoOutputsLeaveEveryMixWithoutOutputs)
{
    // Main uses both outputs, so nothing is left for the mixes. The buses are planned all the
    // same, without outputs.
    const auto layout = layOutQuickSetup (planFrom (worshipBand(), 0), 16, 2);
    ASSERT_EQ (layout.buses.size(), 5u);
    int notes = 0;
    for (const auto& bus : layout.buses)
    {
        EXPECT_EQ (bus.outLeft, -1);
        EXPECT_EQ (bus.outRight, -1);
        // The array's contains compares whole entries, so a bus counts only if its note has
        // exactly this wording.
        notes += layout.notes.contains (bus.name + " has no output yet: there weren't enough outputs left. Click the "
                                                   "bus name to choose one.") ? 1 : 0;
    }
    EXPECT_EQ (notes, 5);
}

// One interface size and requested first output for Main, with where Main and a single in-ear mix
// must end up.
struct MainCase
{
    int firstOutput, outputs;
    int left, right;
    int firstInEarLeft;
};

class QuickSetupMain : public ::testing::TestWithParam<MainCase> {};

TEST_P (QuickSetupMain, playsOnOutputsThatExistAndNoMixShares)
{
    const auto& c = GetParam();
    // The plan has no channels and one stereo bus, so the free outputs depend on Main alone.
    QuickSetupPlan plan;
    plan.mainFirstOutput = c.firstOutput;
    plan.inEars = 1;

    const auto layout = layOutQuickSetup (plan, 8, c.outputs);
    EXPECT_EQ (layout.mainLeft, c.left);
    EXPECT_EQ (layout.mainRight, c.right);
    ASSERT_EQ (layout.buses.size(), 1u);
    EXPECT_EQ (layout.buses[0].outLeft, c.firstInEarLeft);
    // Without outputs Main and the bus are both at -1, and the inequality checks would fail on
    // equal values that mean no output.
    if (layout.mainLeft >= 0)
    {
        EXPECT_NE (layout.buses[0].outLeft, layout.mainLeft);
        EXPECT_NE (layout.buses[0].outRight, layout.mainRight);
    }
}

// A requested pair that doesn't fit, or a negative request, falls back to outputs 0 and 1. The
// in-ear mix takes the lowest free pair: with Main on 3-4 of six outputs that is 0-1, below Main.
INSTANTIATE_TEST_SUITE_P (Outputs, QuickSetupMain, ::testing::Values (
    MainCase { 0, 8, 0, 1, 2 },
    MainCase { 3, 4, 0, 1, 2 },   // 3-4 is past the interface: Main on 1-2, the in-ear after it
    MainCase { 3, 6, 3, 4, 0 },
    MainCase { 2, 6, 2, 3, 0 },
    MainCase { -4, 6, 0, 1, 2 },
    MainCase { 0, 1, 0, 0, -1 },  // one output: Main plays on it, both sides
    MainCase { 0, 0, -1, -1, -1 } // none: Main has no output
));

TEST (QuickSetupBuses, moreThanEightMixesAreCutAndEachBusNotMadeIsNamed)
{
    QuickSetupPlan plan;
    plan.wedges = 5;
    plan.inEars = 3;
    plan.livestream = true;

    // Five wedges, three in-ears and a livestream make nine mixes for eight buses, and the last in
    // order is cut. 32 outputs are more than enough, so the only note is the one about the bus
    // that wasn't made.
    const auto buses = planQuickSetupBuses (plan, 32);
    ASSERT_EQ (buses.size(), 8u);
    EXPECT_EQ (buses[4].name, "Wedge 5");
    EXPECT_EQ (buses[7].name, "In-ear 3");

    const auto layout = layOutQuickSetup (plan, 8, 32);
    EXPECT_EQ (layout.buses.size(), 8u);
    EXPECT_EQ (layout.notes, juce::StringArray ("Livestream wasn't made: Orvel Rack has 8 buses."));

    // The cap must hold for an absurd count too, whatever the number of outputs.
    plan.wedges = 1000000;
    EXPECT_EQ (planQuickSetupBuses (plan, 128).size(), 8u);
}

TEST (QuickSetupLayout, noChannelsFitWhenTheInterfaceHasNoInputsAndTheCountIsAutomatic)
{
    QuickSetupPlan plan;
    plan.channels = parseTemplateChannels ("Pastor");
    // The plan's count is left at its default, automatic, so no inputs mean no strips, and even
    // the first channel is reported as not fitting.
    const auto layout = layOutQuickSetup (plan, 0, 2);
    EXPECT_TRUE (layout.channels.empty());
    EXPECT_EQ (layout.notes, juce::StringArray ("\"Pastor\" and the channels after it didn't fit: Orvel Rack is set to 0 "
                                                "channels. Choose more channels in Quick setup or with the channels button."));
}

TEST (QuickSetupOnTheEngine, replacesTheSessionWithThePlansChannelsMainAndBuses)
{
    AudioEngine engine;
    engine.prepare (48000.0, 256, 16, 8);
    // Leaves traces of an earlier session: a bus, a name on a strip outside the plan and an input
    // for Main. The checks below show that each is gone after the setup.
    engine.mixer().addBus ("Old mix", true, true);
    engine.channels[20]->name = "Left over";
    engine.main.input.store (3);

    const auto notes = applyQuickSetup (engine, planFrom (worshipBand(), 0));

    // channelCount keeps the request, where 0 is automatic, while channelsInUse holds the
    // resulting sixteen strips.
    EXPECT_EQ (engine.channelCount.load(), 0);
    EXPECT_EQ (engine.channelsInUse.load(), 16);
    EXPECT_EQ (engine.channels[0]->name, "Lead Vox");
    EXPECT_EQ (engine.channels[0]->colour, 0xffd4b072u);
    EXPECT_EQ (engine.channels[5]->name, "Keys");
    EXPECT_TRUE (engine.channels[5]->stereo.load());
    // Strip 6 carries the right side of Keys, so it is hidden instead of showing as a channel.
    EXPECT_TRUE (engine.channels[6]->hidden.load());
    EXPECT_EQ (engine.channels[14]->name, "Playback");
    EXPECT_TRUE (engine.channels[14]->stereo.load());
    // The plan ends at strip 15, so strip 20 is back at its default name, which counts from 1.
    EXPECT_EQ (engine.channels[20]->name, "Input 21");
    EXPECT_EQ (engine.channels[7]->input.load(), -1); // its own input, as the reset left it
    EXPECT_EQ (engine.main.outLeft.load(), 0);
    EXPECT_EQ (engine.main.outRight.load(), 1);
    EXPECT_EQ (engine.main.input.load(), -2);

    const auto active = engine.mixer().getActiveBuses();
    // Five active buses mean that the old mix was removed; kept, it would have made six.
    ASSERT_EQ (active.size(), 5);
    const char* names[] = { "Wedge 1", "Wedge 2", "In-ear 1", "In-ear 2", "Livestream" };
    const int lefts[] = { 6, 7, 2, 4, -1 };
    for (int b = 0; b < 5; ++b)
    {
        EXPECT_EQ (engine.buses[b]->name, names[b]);
        EXPECT_EQ (engine.buses[b]->outLeft.load(), lefts[b]);
    }
    // One check per kind of mix: a wedge is mono, an in-ear is pre-fader and the livestream is
    // post-fader.
    EXPECT_FALSE (engine.buses[0]->stereo.load());
    EXPECT_TRUE (engine.buses[2]->preFader.load());
    EXPECT_FALSE (engine.buses[4]->preFader.load());
    EXPECT_EQ (engine.buses[3]->outRight.load(), 5);

    EXPECT_EQ (notes, juce::StringArray ("Livestream has no output yet: there weren't enough outputs left. Click the "
                                         "bus name to choose one."));
}

} // namespace
} // namespace tarvik
