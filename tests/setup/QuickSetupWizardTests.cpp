/*
 * Drives the quick setup wizard through its own controls and checks the plan it makes, the text it
 * shows and what building or skipping does to the engine. A test first sets the interface's inputs
 * and outputs, then makes the wizard over the shared engine, moves between steps, and reads the
 * controls back. Output lines are checked twice, against written text and against what
 * layOutQuickSetup gives for the same plan, so the wizard's preview can't drift from the session
 * it builds. Changes to the channel list arrive as posted messages, so the message loop has to run
 * before the plan's text is read.
 */
#include "setup/WizardTestSupport.h"

#include <string>
#include <vector>

namespace tarvik::test
{
namespace
{
// The bytes go through fromUTF8 because juce::String's plain const char* constructor expects
// ASCII. The spaces on both sides are part of the text being compared.
const juce::String arrow = juce::String::fromUTF8 ("  \xe2\x86\x92  ");
const juce::String dot = juce::String::fromUTF8 ("  \xc2\xb7  ");

/** Thirteen channels, two of them stereo: fifteen inputs. */
const char* const thirteenChannels = "Lead Vox\nBV 1\nBV 2\nPastor\nKeys (stereo)\nBass\nE. Guitar\nA. Guitar\n"
                                     "Kick\nSnare\nTom\nOverheads (stereo)\nHandheld";
// Both channels are mono, so they need two inputs and fit even the two-input interfaces below. The
// cases about outputs then end in a plain "." with no shortage mixed in.
const char* const twoChannels = "Pastor\nLectern";

// Ids in the count box are the strip count plus one: 17 is sixteen strips, 25 is twenty-four. Id 1
// is the item that follows the interface, since a ComboBox keeps 0 for "nothing selected".
constexpr int matchId = 1;
constexpr int sixteenId = 17;
constexpr int twentyFourId = 25;

juce::String outputLine (const char* name, const char* where)
{
    return juce::String (name) + arrow + where;
}

/** The step-2 lines as the laid-out session will have them. */
juce::StringArray linesFromLayout (const AudioEngine& engine, const QuickSetupLayout& layout)
{
    // Main comes first and the buses follow in the layout's own order, so comparing with the
    // wizard's lines checks the order as well as the text.
    juce::StringArray lines;
    // A negative output index means none was left. When both sides of Main share one output, left
    // equals right and the label is asked for a single output: "Output 1", not a pair.
    lines.add ("Main L/R" + arrow +
               (layout.mainLeft < 0
                    ? juce::String ("no output left")
                    : engine.deviceLabels().getOutputLabel (layout.mainLeft, layout.mainRight != layout.mainLeft)));

    for (const auto& bus : layout.buses)
        lines.add (bus.name + (bus.stereo ? " (stereo" : " (mono") + (bus.preFader ? ", pre-fader)" : ", post-fader)")
                   + arrow + (bus.outLeft < 0 ? juce::String ("no output left") : engine.deviceLabels().getOutputLabel (bus.outLeft, bus.stereo)));

    return lines;
}

// The cases below fill this by position, so a field added or moved here has to be added or moved
// in every PlanCase.
struct PlanCase
{
    const char* label;
    int inputs, outputs;
    const char* channels;
    // countId is an item id of the count box, while wedges and inEars are plain numbers of mixes;
    // the test adds one to turn those into ids.
    int countId, wedges, inEars;
    bool livestream;
    // One more than Main's first output counted from zero: id 3 is the pair starting at output
    // index 2, shown as "Outputs 3-4".
    int mainId;
    // What follows "interface: N inputs" in the summary: just a full stop when everything fits, or
    // a full stop and a hint when it doesn't.
    const char* ending;
    bool isShort;
    std::vector<juce::String> lines;
    // The Main box offers whole pairs, so eight outputs give four items, and one output or none
    // gives an empty box with mainFirstOutput staying 0.
    int mainItems, mainFirstOutput;
};

// GoogleTest finds this through the namespace of PlanCase and prints the label for a failing case
// instead of the struct's raw bytes.
std::ostream& operator<< (std::ostream& os, const PlanCase& c) { return os << c.label; }

class WizardPlan : public WizardTest, public ::testing::WithParamInterface<PlanCase>
{
};
} // namespace

TEST_P (WizardPlan, theControlsMakeThePlanAndItsSummaryAndOutputLinesAgreeWithTheLayout)
{
    const auto& c = GetParam();
    prepare (c.inputs, c.outputs);
    auto& w = make();

    goToStep (1);
    // Passing true makes the editor announce the new text, as typing would; the announcement is a
    // posted message, not a direct call.
    w.getChannelList().setText (c.channels, true);
    w.getChannelCountBox().setSelectedId (c.countId, juce::sendNotificationSync);
    pumpFor (20); // the list's change message is posted

    goToStep (2);
    w.getMainBox().setSelectedId (c.mainId, juce::sendNotificationSync);
    // The first item stands for zero mixes, so the id is the count plus one.
    w.getWedgesBox().setSelectedId (c.wedges + 1, juce::sendNotificationSync);
    w.getInEarsBox().setSelectedId (c.inEars + 1, juce::sendNotificationSync);

    // The wizard opens with a template already applied, which may have switched the livestream on.
    // A click flips the toggle, so it is clicked only when it differs from the case.
    if (w.getLivestreamToggle().getToggleState() != c.livestream)
        click (w.getLivestreamToggle());

    const auto plan = w.makePlan();
    const auto parsed = parseTemplateChannels (c.channels);
    EXPECT_EQ (plan.channels.size(), parsed.size());
    EXPECT_EQ (plan.mainFirstOutput, c.mainFirstOutput);
    EXPECT_EQ (plan.wedges, c.wedges);
    EXPECT_EQ (plan.inEars, c.inEars);
    EXPECT_EQ (plan.livestream, c.livestream);
    // The plan holds the strip count itself, or 0 for "match the interface": id 17 gives 16, id 1
    // gives 0.
    EXPECT_EQ (plan.channelCount, c.countId >= 2 ? c.countId - 1 : 0);
    EXPECT_EQ (w.getMainBox().getNumItems(), c.mainItems);

    // Channels and inputs are counted apart because a stereo channel takes two. The long list
    // reads "13 channels using 15 inputs", then the interface's own count and the ending.
    EXPECT_EQ (w.getPlanSummary(), juce::String ((int) parsed.size()) + " channels using "
                                       + juce::String (countTemplateInputs (parsed)) + " inputs" + dot + "interface: "
                                       + juce::String (c.inputs) + " inputs" + c.ending);
    EXPECT_EQ (w.isPlanShort(), c.isShort);

    juce::StringArray expected;
    for (const auto& line : c.lines)
        expected.add (line);

    EXPECT_EQ (w.getOutputLines(), expected);
    // The same lines once more, now derived from the layout, which ties the text on screen to the
    // outputs that plan really gets.
    EXPECT_EQ (w.getOutputLines(), linesFromLayout (engine, layOutQuickSetup (plan, c.inputs, c.outputs)));
}

// Fifteen inputs on a twelve-input interface are short either way, but the hint depends on the
// strips: sixteen would hold the list, the matched twelve would not. For the outputs, Main takes
// 1-2 and three in-ears take 3-4, 5-6 and 7-8, leaving nothing for the wedges although these are
// listed first. With Main on 3-4, the mono wedge gets Output 1 and the stereo livestream goes to
// 5-6, because output 2 alone can't hold a pair.
INSTANTIATE_TEST_SUITE_P (Cases, WizardPlan, ::testing::Values (
    PlanCase { "more strips than inputs", 12, 8, thirteenChannels, sixteenId, 0, 0, false, 1,
               ". Some channels won't have an input yet.", true,
               { outputLine ("Main L/R", "Outputs 1-2") }, 4, 0 },
    PlanCase { "strips matching too few inputs", 12, 8, thirteenChannels, matchId, 0, 0, false, 1,
               ". Choose more channels to fit them all.", true,
               { outputLine ("Main L/R", "Outputs 1-2") }, 4, 0 },
    PlanCase { "everything fits", 16, 8, thirteenChannels, sixteenId, 0, 0, false, 1, ".", false,
               { outputLine ("Main L/R", "Outputs 1-2") }, 4, 0 },
    PlanCase { "in-ears take their pairs before the wedges", 16, 8, twoChannels, matchId, 4, 3, false, 1, ".", false,
               { outputLine ("Main L/R", "Outputs 1-2"),
                 outputLine ("Wedge 1 (mono, pre-fader)", "no output left"),
                 outputLine ("Wedge 2 (mono, pre-fader)", "no output left"),
                 outputLine ("Wedge 3 (mono, pre-fader)", "no output left"),
                 outputLine ("Wedge 4 (mono, pre-fader)", "no output left"),
                 outputLine ("In-ear 1 (stereo, pre-fader)", "Outputs 3-4"),
                 outputLine ("In-ear 2 (stereo, pre-fader)", "Outputs 5-6"),
                 outputLine ("In-ear 3 (stereo, pre-fader)", "Outputs 7-8") }, 4, 0 },
    PlanCase { "Main on a later pair leaves the first outputs to the mixes", 16, 8, twoChannels, matchId, 1, 0, true, 3,
               ".", false,
               { outputLine ("Main L/R", "Outputs 3-4"),
                 outputLine ("Wedge 1 (mono, pre-fader)", "Output 1"),
                 outputLine ("Livestream (stereo, post-fader)", "Outputs 5-6") }, 4, 2 },
    PlanCase { "one output carries both sides of Main", 2, 1, twoChannels, matchId, 1, 0, false, 1, ".", false,
               { outputLine ("Main L/R", "Output 1"),
                 outputLine ("Wedge 1 (mono, pre-fader)", "no output left") }, 0, 0 },
    PlanCase { "without outputs nothing is heard", 2, 0, twoChannels, matchId, 0, 1, false, 1, ".", false,
               { outputLine ("Main L/R", "no output left"),
                 outputLine ("In-ear 1 (stereo, pre-fader)", "no output left") }, 0, 0 }));

TEST_F (WizardTest, theMatchItemShowsTheInputsAgainAtTheNextStepChangeAfterTheDeviceChanged)
{
    prepare (12, 8);
    auto& w = make();
    EXPECT_EQ (w.getChannelCountBox().getItemText (0), "Match my interface (12)");

    // The device changes under a wizard that is already open; its item keeps the old number until
    // a step change.
    prepare (2, 2);
    EXPECT_EQ (w.getChannelCountBox().getItemText (0), "Match my interface (12)");

    goToStep (1);
    // The item and the text in the box are checked separately, because a ComboBox keeps its shown
    // text in a label that doesn't follow a renamed item by itself.
    EXPECT_EQ (w.getChannelCountBox().getItemText (0), "Match my interface (2)");
    EXPECT_EQ (w.getChannelCountBox().getText(), "Match my interface (2)"); // what the box shows
    EXPECT_TRUE (w.getPlanSummary().contains ("interface: 2 inputs"));
}

TEST_F (WizardTest, theCountBoxOpensOnTheRequestedCountOnlyWhenItIsListed)
{
    prepare (16, 8);
    // Pairs of requested count and expected id. 0 and 12 are not counts the box lists, so both
    // fall back to the match item; 128 is listed and gives 129.
    const std::pair<int, int> cases[] = { { 0, matchId }, { 12, matchId }, { 16, sixteenId }, { 128, 129 } };

    for (const auto& [requested, id] : cases)
    {
        // Set before make, because it is the opening selection that is under test; each round
        // makes another wizard.
        engine.channelCount = requested;
        EXPECT_EQ (make().getChannelCountBox().getSelectedId(), id) << "requested " << requested;
    }
}

TEST_F (WizardTest, blankFillsOneLinePerChosenStripAndALaterCountChangeLeavesTheListAlone)
{
    prepare (8, 8);
    auto& w = make();
    goToStep (1);
    w.getChannelCountBox().setSelectedId (sixteenId, juce::sendNotificationSync);

    auto& blank = w.getTemplateButton (3);
    ASSERT_EQ (blank.getButtonText(), "Blank");
    EXPECT_EQ (blank.getTooltip(), "One channel per input, named later");
    click (blank);

    juce::StringArray expected;
    // Sixteen lines come from the chosen strips, not from the eight inputs of the interface.
    for (int i = 1; i <= 16; ++i)
        expected.add ("Input " + juce::String (i));

    EXPECT_EQ (w.getChannelList().getText(), expected.joinIntoString ("\n"));

    for (int i = 0; i < w.getNumTemplateButtons(); ++i)
        EXPECT_EQ (w.getTemplateButton (i).getToggleState(), i == 3) << "template " << i;

    // Twenty-four strips now, yet the list keeps its sixteen names and the summary still counts
    // sixteen inputs against eight.
    w.getChannelCountBox().setSelectedId (twentyFourId, juce::sendNotificationSync);
    pumpFor (20);
    EXPECT_EQ (w.getChannelList().getText(), expected.joinIntoString ("\n"));
    EXPECT_EQ (w.getPlanSummary(), "16 channels using 16 inputs" + dot + "interface: 8 inputs. Some channels won't have an input yet.");
}

TEST_F (WizardTest, aTemplateSetsTheMixesAndEditingTheListRedescribesThePlan)
{
    prepare (16, 8);
    auto& w = make();
    EXPECT_TRUE (w.getTemplateButton (0).getToggleState());
    EXPECT_EQ (w.getWedgesBox().getSelectedId(), 3);  // worship band: two wedges
    EXPECT_EQ (w.getInEarsBox().getSelectedId(), 3);  // and two in-ears
    EXPECT_TRUE (w.getLivestreamToggle().getToggleState());

    goToStep (1);
    click (w.getTemplateButton (2)); // small band
    EXPECT_EQ (w.getWedgesBox().getSelectedId(), 3);
    EXPECT_EQ (w.getInEarsBox().getSelectedId(), 2);
    EXPECT_FALSE (w.getLivestreamToggle().getToggleState());
    // Six channels on eight inputs means two of them are stereo. Adding one more stereo channel
    // below makes it seven on ten.
    EXPECT_TRUE (w.getPlanSummary().startsWith ("6 channels using 8 inputs"));

    // Typing goes through the editor's own key handling: Return starts a line.
    auto& list = w.getChannelList();
    list.moveCaretToEnd();
    list.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    list.insertTextAtCaret ("Choir (stereo)");
    pumpFor (20);
    EXPECT_TRUE (list.getText().endsWith ("Drums (stereo)\nChoir (stereo)"));
    EXPECT_TRUE (w.getPlanSummary().startsWith ("7 channels using 10 inputs"));
}

TEST_F (WizardTest, enteringTheMixesAgainKeepsTheMainChoiceOnlyWhileItsPairExists)
{
    struct Case { int pickedId, outputsAfter, expectedId; };
    // Id 7 is outputs 7-8, gone with six outputs, so the choice falls back to id 1; id 5 is 5-6
    // and survives. Id 3 needs outputs 3 and 4, so three outputs lose it and four keep it.
    const Case cases[] = { { 7, 6, 1 }, { 5, 6, 5 }, { 3, 3, 1 }, { 3, 4, 3 } };

    for (const auto& c : cases)
    {
        prepare (8, 8);
        auto& w = make();
        goToStep (2);
        w.getMainBox().setSelectedId (c.pickedId, juce::sendNotificationSync);
        // Leaving step 2 matters: the Main box is checked against the new outputs when the step is
        // entered again.
        goToStep (1);

        prepare (8, c.outputsAfter);
        goToStep (2);
        EXPECT_EQ (w.getMainBox().getSelectedId(), c.expectedId)
            << "picked " << c.pickedId << ", then " << c.outputsAfter << " outputs";
        EXPECT_EQ (w.makePlan().mainFirstOutput, c.expectedId - 1);
    }
}

TEST_F (WizardTest, buildAppliesThePlanThenHandsOverTheNotesThenCloses)
{
    prepare (4, 8);
    auto& w = make();
    std::vector<std::string> calls;
    juce::StringArray notesSeen;

    w.onBuilt = [&] (juce::StringArray notes)
    {
        calls.push_back ("built");
        notesSeen = notes;
        // The engine holds the plan's channels by now.
        EXPECT_EQ (engine.channels[0]->name, "Lead Vox");
        // Two wedges, two in-ears and the livestream of the template the wizard opens with.
        EXPECT_EQ (engine.mixer().getActiveBuses().size(), 5);
    };
    w.onClose = [&] { calls.push_back ("close"); };

    goToStep (2);
    EXPECT_TRUE (calls.empty());
    ASSERT_EQ (w.getNextButton().getButtonText(), "Build my mix");
    // Taken before the click, so the expected notes come from the plan as it stood when the build
    // began.
    const auto plan = w.makePlan();
    click (w.getNextButton());

    EXPECT_EQ (calls, (std::vector<std::string> { "built", "close" }));
    // Without this, two empty lists would compare equal below and prove nothing.
    EXPECT_FALSE (notesSeen.isEmpty());
    EXPECT_EQ (notesSeen, layOutQuickSetup (plan, 4, 8).notes);
    EXPECT_EQ (w.getStep(), 2); // the wizard leaves closing to its owner
}

TEST_F (WizardTest, buildSurvivesAnOwnerThatDeletesTheWizardWhenTheMixIsBuilt)
{
    prepare (4, 8);
    auto& w = make();
    bool closed = false;
    // The owner destroys the wizard from inside the wizard's own callback, so nothing of the
    // wizard may be used once onBuilt returns, onClose included.
    w.onBuilt = [this] (juce::StringArray) { wizard.reset(); };
    w.onClose = [&] { closed = true; };

    goToStep (2);
    click (w.getNextButton());
    // The reference w is dangling by now; only the fixture's pointer and the local flag may be
    // read.
    EXPECT_EQ (wizard, nullptr);
    EXPECT_FALSE (closed);
}

TEST_F (WizardTest, skipSetupClosesWithoutTouchingTheSession)
{
    prepare (8, 8);
    engine.channels[0]->name = "Kick";
    engine.channelCount = 24;
    auto& w = make();
    int built = 0, closed = 0;
    w.onBuilt = [&] (juce::StringArray) { ++built; };
    w.onClose = [&] { ++closed; };

    ASSERT_EQ (w.getStep(), 0);
    EXPECT_FALSE (w.getBackButton().isEnabled());
    click (w.getSkipButton());

    EXPECT_EQ (closed, 1);
    EXPECT_EQ (built, 0);
    EXPECT_EQ (engine.channels[0]->name, "Kick");
    EXPECT_EQ (engine.channelCount.load(), 24);
    EXPECT_EQ (w.getStep(), 0);
}

//==============================================================================
namespace
{
/** Counts the repaints a component asks for, whole or in part. */
class RepaintCounter : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}
    // Returning false tells JUCE to stop there, so the request is counted but not passed on to a
    // parent or window.
    bool invalidateAll() override { ++count; return false; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return false; }
    void releaseResources() override {}

    int count = 0;
};
} // namespace

TEST_F (WizardTest, theDeviceLineIsRepaintedOnlyWhenItChanges)
{
    auto* device = open (12, 8);
    ASSERT_NE (device, nullptr);
    auto& w = make();
    // JUCE drops repaint requests of an invisible component, so without this the count would stay
    // 0 whatever the wizard did.
    w.setVisible (true);
    auto* counter = new RepaintCounter;
    w.setCachedComponentImage (counter); // owned by the wizard
    counter->count = 0;                  // installing it asks for one

    EXPECT_EQ (w.getDeviceLine(), "Fake device" + dot + "12 inputs, 8 outputs" + dot
                                      + "48.0 kHz, 256 samples (5.3 ms per buffer)");

    // The timer is called by hand: twenty ticks with an unchanged device must ask for no repaint,
    // and no real time has to pass.
    for (int tick = 0; tick < 20; ++tick)
        w.timerCallback();

    EXPECT_EQ (counter->count, 0);

    auto setup = engine.deviceManager.getAudioDeviceSetup();
    setup.bufferSize = 64;
    // setAudioDeviceSetup returns an error text, empty on success. At 48 kHz, 64 samples last 1.3
    // ms, where 256 lasted 5.3.
    ASSERT_TRUE (engine.deviceManager.setAudioDeviceSetup (setup, true).isEmpty());
    w.timerCallback();
    EXPECT_EQ (counter->count, 1);
    EXPECT_TRUE (w.getDeviceLine().endsWith ("64 samples (1.3 ms per buffer)"));

    engine.deviceManager.closeAudioDevice();
    w.timerCallback();
    EXPECT_EQ (w.getDeviceLine(), "No interface open yet.");
    EXPECT_EQ (counter->count, 2);
}

} // namespace tarvik::test
