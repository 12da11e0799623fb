// The channel commands on the main component's own strips over a demo
// engine: the channel menu walked item by item and answered, adding (the
// tile, the dialog, the menu's inserts) with its stop at the first channel
// that does not fit, duplicating, removing, stereo, the channel-count menu
// and its dialog, and every output back to one to one.
#include "kit/MainComponentKit.h"
#include "kit/MenuCapture.h"
#include "kit/UsageCounts.h"
#include "views/ViewTestHelpers.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int channels = 8;
// One name per channel, in index order. The tests find out which channel moved where by these
// names, so each has to be different.
const juce::StringArray names { "Kick", "Snare", "Bass", "Keys", "Lead Vox", "Choir", "Pastor", "Track" };

// Fixture with eight named channels and a captured menu. Tests run a command through a menu, a
// button or a direct call, then read the engine, the dialogs shown and the banner to see what it
// did.
class ChannelCommands : public testing::Test
{
protected:
    // The sizes are arguments so that derived fixtures can choose their own interface. By default
    // there are 12 inputs for 8 channels, which leaves four free for the add tests.
    explicit ChannelCommands (int inputs = 12, int outputs = 2) : kit (inputs, outputs) {}


    void SetUp() override
    {
        // Runs before the component is made, so its first strips already show the eight named
        // channels.
        kit.engine.mixer().setChannelCount (channels);

        for (int c = 0; c < channels; ++c)
            kit.engine.channels[c]->name = names[c];

        main = kit.make();
        main->heartbeat().setHeartbeatRunning (false);
        menus = std::make_unique<test::MenuCapture> (*main);
    }

    // The number of channels that exist now. It differs from channelCount, the number asked for,
    // where 0 means as many as the interface has inputs.
    int inUse() const { return kit.engine.channelsInUse.load(); }
    const juce::String& nameOf (int c) const { return kit.engine.channels[c]->name; }
    const RouteBanner& banner() { return main->views().banner; }

    /** The menu's lines outside its submenus. */
    juce::StringArray topLevel() const
    {
        // Lines inside a submenu are indented in the capture, so a leading space is enough to drop
        // them. The submenu's own "> " line stays.
        juce::StringArray lines;

        for (const auto& line : menus->lines())
            if (! line.startsWith (" "))
                lines.add (line);

        return lines;
    }

    // The presets submenu reads the presets folder under the configuration home.
    test::ScopedTempFolder config;
    // Comes before kit and main in the class, so the variable is set before the component is built
    // and restored after it is destroyed.
    test::ScopedEnvironment configHome { "XDG_CONFIG_HOME", config.get().getFullPathName() };
    test::MainComponentKit kit;
    std::unique_ptr<MainComponent> main;
    std::unique_ptr<test::MenuCapture> menus;
};

TEST_F (ChannelCommands, theMenuOfOneChannelListsItsCommandsInOrderWithItsTicks)
{
    // Puts one channel in a known state so the ticks for Main, recall safe and the colour can all
    // be checked from a single menu.
    kit.engine.channels[2]->toMain.store (true);
    kit.engine.channels[2]->recallSafe.store (true);
    kit.engine.channels[2]->colour = 0xffeb9150; // Orange in the palette
    main->mixer().showChannelMenu (2, &main->views().stripArea.findChannelStrip (2)->getNameLabel());

    ASSERT_EQ (menus->count, 1);
    EXPECT_EQ (menus->target, &main->views().stripArea.findChannelStrip (2)->getNameLabel());
    const juce::StringArray expected { "# Bass", "1 Rename", "> Colour", "---", "# Routing", "2 Send to Main L/R [x]",
                                       "4 Input...", "200 Outputs...", "---", "# Plugins", "> Presets", "---",
                                       "# Scenes", "3 Recall safe (scenes leave this channel alone) [x]", "---",
                                       "# Channels", "60 Insert a channel before", "61 Insert a channel after",
                                       "62 Insert a stereo channel after", "63 Duplicate (with its plug-ins)",
                                       "65 Audio I/O setup...", "64 Remove channel..." };
    auto top = topLevel();

    // The presets submenu is named by its own command; only its place matters here.
    for (auto& line : top)
        if (line.startsWith ("> ") && line != "> Colour")
            line = "> Presets";

    // The text in a failure lists the whole menu, because a change of one item is hard to place
    // from the comparison alone.
    EXPECT_EQ (top, expected) << top.joinIntoString ("\n");

    const auto all = menus->lines();
    EXPECT_TRUE (all.contains ("  100 Red   (Vocals)"));
    // Colour ids start at 100 in palette order, so the third entry is 102. A group in brackets
    // appears just for colours that have one.
    EXPECT_TRUE (all.contains ("  102 Orange   (Drums) [x]")) << "the channel's own colour";
    EXPECT_TRUE (all.contains ("  108 Indigo")) << "a colour without a group";
    EXPECT_TRUE (all.contains ("  90 Colour all channels by name (vocals, drums, keys ...)"));
    EXPECT_TRUE (all.contains ("  91 Select every channel this colour"));
}

TEST_F (ChannelCommands, renameInTheMenuOpensTheNameEditorOnTheStripAndTheTypedNameIsKept)
{
    auto& label = main->views().stripArea.findChannelStrip (6)->getNameLabel();
    main->mixer().showChannelMenu (6, &label);
    menus->pick (Channels::channelRename);

    ASSERT_TRUE (label.isBeingEdited()) << "the editor must stay open after the menu";
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "Pastor");

    // Anything that refreshes the strips meanwhile leaves the editor open.
    main->refreshStrips();
    // Refreshing must not rebuild or rename a strip while its label is being edited, as the typed
    // text would be lost.
    ASSERT_TRUE (label.isBeingEdited());

    label.getCurrentTextEditor()->setText ("Guest speaker");
    // In JUCE, false means the editor's text is kept and not discarded, so this acts like
    // confirming the name.
    label.hideEditor (false);
    EXPECT_EQ (nameOf (6), "Guest speaker");
}

TEST_F (ChannelCommands, aRightClickOnAnUnselectedChannelSelectsItAndItsRemoveTakesOnlyIt)
{
    // Selects channels 0 to 2, leaving channel 5 outside, so the right-click has a selection to
    // replace.
    main->mixer().selectChannel (0, 0);
    main->mixer().selectChannel (2, shift);
    ASSERT_EQ (main->selection().getChannelSelection().size(), 3);

    auto& strip = *main->views().stripArea.findChannelStrip (5);
    // Sends the press straight to the strip, so the path from the mouse button to the selection
    // and the menu is tested, not just the menu command.
    strip.mouseDown (test::mouseAt (strip, { 10.0f, 10.0f }, test::rightButton));

    EXPECT_EQ (main->selection().getChannelSelection().size(), 1);
    EXPECT_TRUE (main->mixer().isChannelSelected (5));
    ASSERT_EQ (menus->count, 1);
    EXPECT_EQ (menus->lines()[0], "# Choir");
    EXPECT_EQ (menus->line (Channels::channelRemove), "64 Remove channel...");

    test::ScopedUsageCounts usage;
    // The confirming answer is set first, since picking Remove opens the question and the kit
    // answers it at once.
    kit.dialogs->answer = 1;
    menus->pick (Channels::channelRemove);

    ASSERT_EQ (kit.dialogs->shown.size(), 1u);
    EXPECT_EQ (kit.dialogs->shown[0].title, "Remove Choir?");
    EXPECT_EQ (kit.dialogs->shown[0].text, "Its plug-ins, sends and scenes go with it. The channels after move up; "
                                           "their inputs and outputs stay as they are. Undo on the banner brings it back.");
    EXPECT_EQ (inUse(), channels - 1);
    // Channel 4, before the gap, keeps its place, while Pastor moves from index 6 to index 5.
    EXPECT_EQ (nameOf (4), "Lead Vox");
    EXPECT_EQ (nameOf (5), "Pastor");
    EXPECT_EQ (banner().getHeadline(), "Removed Choir");
    EXPECT_EQ (banner().getDetail(), "Undo brings back the channel, its plug-ins and its settings.");
    EXPECT_EQ (usage.count ("channel_removed"), 1);
}

TEST_F (ChannelCommands, withThreeSelectedTheMenuSpeaksOfThemAndSendToMainFlipsOnlyTheClickedOne)
{
    main->mixer().selectChannel (1, 0);
    main->mixer().selectChannel (3, shift);

    // All three start on Main, so a flip of the clicked one stands out from the two that must not
    // change.
    for (int c = 1; c <= 3; ++c)
        kit.engine.channels[c]->toMain.store (true);

    // Channel 2 is inside the selection, so the selection is kept and the wording becomes plural.
    // Rename and Duplicate, which act on one channel, are disabled.
    main->mixer().showChannelMenu (2, nullptr);

    const auto top = topLevel();
    EXPECT_EQ (top[0], "# 3 channels");
    EXPECT_TRUE (top.contains ("1 Rename (off)"));
    EXPECT_TRUE (top.contains ("> Colour these 3 channels"));
    EXPECT_TRUE (top.contains ("63 Duplicate (with its plug-ins) (off)"));
    EXPECT_EQ (top[top.size() - 1], "64 Remove the 3 selected channels...");

    // This switch belongs to the clicked channel, unlike Remove and Colour, which speak of all
    // three.
    menus->pick (Channels::channelToMain);
    EXPECT_TRUE (kit.engine.channels[1]->toMain.load());
    EXPECT_FALSE (kit.engine.channels[2]->toMain.load());
    EXPECT_TRUE (kit.engine.channels[3]->toMain.load());

    // Remove asks about all three, in the plural.
    main->mixer().showChannelMenu (2, nullptr);
    kit.dialogs->answer = 0;
    menus->pick (Channels::channelRemove);
    ASSERT_EQ (kit.dialogs->shown.size(), 1u);
    EXPECT_EQ (kit.dialogs->shown[0].title, "Remove 3 channels?");
    EXPECT_EQ (kit.dialogs->shown[0].text, "Their plug-ins, sends and scenes go with them. The channels after move up; "
                                           "their inputs and outputs stay as they are. Undo on the banner brings them back.");
    EXPECT_EQ (inUse(), channels) << "Cancel removes nothing";
}

TEST_F (ChannelCommands, theInsertsGoBeforeTheChannelOrAfterItsWholePair)
{
    juce::String error;
    // Makes channels 2 and 3 a pair, with 3 as its hidden half. The switch is made on the engine,
    // so the strips are rebuilt by hand.
    ASSERT_TRUE (kit.engine.mixer().setChannelStereo (2, true, error)) << error;
    main->rebuildStrips();

    main->mixer().showChannelMenu (2, nullptr);
    menus->pick (Channels::channelInsertAfter);
    ASSERT_EQ (inUse(), channels + 1);
    EXPECT_TRUE (kit.engine.channels[2]->stereo.load());
    // After channel 2 means after its partner as well, so the new channel lands at index 4 and
    // Lead Vox moves from 4 to 5. Landing at 3 would have split the pair.
    EXPECT_FALSE (kit.engine.channels[4]->hidden.load()) << "the new channel after the pair";
    EXPECT_EQ (nameOf (5), "Lead Vox");

    main->mixer().showChannelMenu (2, nullptr);
    menus->pick (Channels::channelInsertBefore);
    EXPECT_EQ (nameOf (3), "Bass") << "the pair moved one on";
    EXPECT_TRUE (kit.engine.channels[3]->stereo.load());

    main->mixer().showChannelMenu (0, nullptr);
    // A stereo insert takes two channels, here 1 and 2, so Snare moves from 1 to 3. With the two
    // single inserts before it that makes four more in all.
    menus->pick (Channels::channelInsertStereoAfter);
    EXPECT_TRUE (kit.engine.channels[1]->stereo.load());
    EXPECT_EQ (nameOf (3), "Snare");
    EXPECT_EQ (inUse(), channels + 4);
}

TEST_F (ChannelCommands, theAddTileAddsOneAtTheEndWithAGoodBannerAndScrollsToIt)
{
    test::ScopedUsageCounts usage;
    // The component needs a real size before the tile's button is clicked.
    main->setSize (1440, 900);
    ASSERT_TRUE (test::clickAndWait (main->views().stripArea.getAddTile().getStereoButton()));

    // One stereo add uses two channels. The first of them has index 8, the old count, and carries
    // the stereo flag and the name in the banner.
    ASSERT_EQ (inUse(), channels + 2);
    EXPECT_TRUE (kit.engine.channels[channels]->stereo.load());
    EXPECT_EQ (banner().getHeadline(), "Added " + nameOf (channels));
    EXPECT_EQ (banner().getDetail(), "On the next free input. Undo takes it away again.");
    EXPECT_EQ (banner().getTone(), RouteBanner::good);
    ASSERT_EQ (banner().getActionButtons().size(), 1);
    EXPECT_EQ (banner().getActionButtons()[0]->getButtonText(), "Undo");
    EXPECT_EQ (banner().getCountdownMs(), 20000);
    // Counts the command, not the channels: two were added and the count is one.
    EXPECT_EQ (usage.count ("channel_added"), 1);
}

TEST_F (ChannelCommands, anAddScrollsTheStripsToCentreTheNextPosition)
{
    kit.engine.mixer().setChannelCount (40);
    main->setSize (1440, 900);
    main->rebuildStrips();
    // Two mono channels go in at index 20, so the next position is 22. The view then starts at 22
    // strip widths less half the viewport, which puts that position in the middle.
    main->channels().addChannels (20, false, 2);

    const auto& viewport = main->views().stripArea.getStripViewport();
    ASSERT_GT (viewport.getViewWidth(), 0);
    EXPECT_EQ (viewport.getViewPositionX(), StripLayout::stripPitch * 22 - viewport.getViewWidth() / 2);
    EXPECT_EQ (viewport.getViewPositionY(), 0);

    main->channels().addChannels (0, false, 1);
    // After an add at the start the same sum, one strip width less half the viewport, would be
    // negative, so it is held at 0.
    EXPECT_EQ (viewport.getViewPositionX(), 0) << "never left of the first strip";
}

TEST_F (ChannelCommands, atOneHundredTwentyEightChannelsAnAddIsRefusedWithTheEnginesSentence)
{
    // Fills the engine to its limit. The index -1 in the add below means after the last channel.
    kit.engine.mixer().setChannelCount (engine::numChannels);
    main->rebuildStrips();
    main->channels().addChannels (-1, false, 1);

    ASSERT_EQ (kit.dialogs->shown.size(), 1u);
    EXPECT_EQ (kit.dialogs->shown[0].title, "Couldn't add a channel");
    EXPECT_EQ (kit.dialogs->shown[0].text, "Orvel Rack has room for 128 channels.");
    EXPECT_FALSE (banner().isVisible());
    // A refused add must leave neither a banner nor a snapshot behind, since there would be
    // nothing for Undo to take back.
    EXPECT_FALSE (main->undo().hasUndoSnapshot());
}

TEST_F (ChannelCommands, removingEveryChannelIsRefusedAndNothingChanges)
{
    main->selection().selectAllChannels();
    main->mixer().showChannelMenu (0, nullptr);
    kit.dialogs->answer = 1;
    menus->pick (Channels::channelRemove);

    // Two dialogs: the question, answered with yes, and then the refusal. The limit is checked
    // after the confirmation, not before the question.
    ASSERT_EQ (kit.dialogs->shown.size(), 2u);
    EXPECT_EQ (kit.dialogs->shown[1].title, "Couldn't remove 8 channels");
    EXPECT_EQ (kit.dialogs->shown[1].text, "A session needs at least one channel.");
    EXPECT_EQ (inUse(), channels);
    EXPECT_FALSE (banner().isVisible());
}

TEST_F (ChannelCommands, duplicatePutsTheCopyRightAfterTheChannelWithUndo)
{
    main->mixer().showChannelMenu (3, nullptr);
    menus->pick (Channels::channelDuplicate);

    EXPECT_EQ (inUse(), channels + 1);
    // The copy takes the original's name with a number and sits at index 4, directly after Keys at
    // 3.
    EXPECT_EQ (nameOf (4), "Keys 2");
    EXPECT_EQ (banner().getHeadline(), "Duplicated Keys");
    EXPECT_EQ (banner().getDetail(), "The copy is right after it, with its own copies of the plug-ins.");
    EXPECT_TRUE (main->undo().hasUndoSnapshot());
}

TEST_F (ChannelCommands, makeStereoPairsWithTheNextChannelOrSaysWhyNot)
{
    test::ScopedUsageCounts usage;
    juce::String error;
    // Pairs channels 3 and 4 first, so that channel 2 finds its would-be partner already taken.
    ASSERT_TRUE (kit.engine.mixer().setChannelStereo (3, true, error)) << error;
    main->rebuildStrips();

    main->mixer().makeStereo (2);
    ASSERT_EQ (kit.dialogs->shown.size(), 1u);
    EXPECT_EQ (kit.dialogs->shown[0].title, "Can't make Bass stereo");
    EXPECT_EQ (kit.dialogs->shown[0].text, "Keys is already stereo. Make it mono first.");
    // A refusal must not be counted, so the tally comes after the check that the pair can be made.
    EXPECT_EQ (usage.count ("channel_stereo"), 0);

    main->mixer().makeStereo (0);
    EXPECT_TRUE (kit.engine.channels[0]->stereo.load());
    // Eight channels less two hidden partners, 4 and 1, leave six strips.
    EXPECT_EQ (main->views().stripArea.getChannelStrips().size(), channels - 2) << "the partner's strip went";
    EXPECT_EQ (usage.count ("channel_stereo"), 1);

    // The same call on a stereo channel turns it back to mono. Its partner's strip returns, which
    // makes seven, and no snapshot is taken in either direction.
    main->mixer().makeStereo (0);
    EXPECT_FALSE (kit.engine.channels[0]->stereo.load());
    EXPECT_EQ (main->views().stripArea.getChannelStrips().size(), channels - 1);
    EXPECT_EQ (usage.count ("channel_stereo"), 1) << "only a switch to stereo counts";
    EXPECT_FALSE (main->undo().hasUndoSnapshot());
}

//==============================================================================
/** Five wanted, two fit: the detail follows whether the second found an input. */
struct PartAdd
{
    // The interface's input count, handed to the fixture's constructor: 12 leaves nothing free for
    // channels 127 and 128, while 128 leaves one input for each.
    int inputs;
    const char* detail;
};

class PartlyFullAdd : public ChannelCommands,
                      public testing::WithParamInterface<PartAdd>
{
protected:
    // The interface size is needed when kit is built, before SetUp. GoogleTest sets the parameter
    // before it makes the fixture, so GetParam() can already be read here.
    PartlyFullAdd() : ChannelCommands (GetParam().inputs) {}
};

TEST_P (PartlyFullAdd, addsWhatFitsAndTellsHowMany)
{
    // Leaves room for two. Five are asked for, so the add stops at the third, and the headline
    // gives the number that went in.
    kit.engine.mixer().setChannelCount (engine::numChannels - 2);
    main->rebuildStrips();
    main->channels().addChannels (-1, false, 5);

    EXPECT_EQ (inUse(), engine::numChannels);
    EXPECT_TRUE (kit.dialogs->shown.empty()) << "a part-way add is no failure";
    EXPECT_EQ (banner().getHeadline(), "Added 2 channels");
    EXPECT_EQ (banner().getDetail(), GetParam().detail);
}

INSTANTIATE_TEST_SUITE_P (ChannelCommands, PartlyFullAdd,
                          testing::Values (PartAdd { 12, "No input was free, so it has none yet: click its IN button to choose one." },
                                           PartAdd { 128, "On the next free input. Undo takes it away again." }));

//==============================================================================
struct DialogCase
{
    const char* typed;
    // Index into the choices offered: 0 is mono, 1 is stereo.
    int kind;
    // Counts engine channels, not strips, so three stereo channels make 6.
    int added; // channels in use added
};

class AddDialog : public ChannelCommands,
                  public testing::WithParamInterface<DialogCase>
{
};

TEST_P (AddDialog, readsTheCountAsAtLeastOneAndAtMostWhatFits)
{
    kit.dialogs->answer = 1;
    kit.dialogs->answerText = GetParam().typed;
    kit.dialogs->answerChoice = GetParam().kind;
    // Set up before the click because the button opens the dialog, which the kit answers straight
    // away.
    ASSERT_TRUE (test::clickAndWait (main->views().stripArea.getAddTile().getSeveralButton()));

    ASSERT_FALSE (kit.dialogs->shown.empty());
    EXPECT_EQ (kit.dialogs->shown[0].title, "Add channels");
    EXPECT_EQ (kit.dialogs->shown[0].text,
               "How many channels, and what kind? They go after the last one, each on the next free input.");
    EXPECT_EQ (kit.dialogs->offeredText, "4");
    EXPECT_EQ (kit.dialogs->offeredChoices, juce::StringArray ({ "Mono", "Stereo" }));
    EXPECT_EQ (kit.dialogs->offeredChoice, 0);

    EXPECT_EQ (inUse(), channels + GetParam().added);
    EXPECT_EQ (kit.engine.channels[channels]->stereo.load(), GetParam().kind == 1);
}

// Zero, an empty text, letters and a negative number all end up as one channel. "500" is cut to
// what fits, 128 - 8 = 120.
INSTANTIATE_TEST_SUITE_P (ChannelCommands, AddDialog,
                          testing::Values (DialogCase { "0", 0, 1 }, DialogCase { "", 0, 1 }, DialogCase { "abc", 0, 1 },
                                           DialogCase { "-3", 0, 1 }, DialogCase { "3", 1, 6 },
                                           DialogCase { "500", 0, engine::numChannels - channels }));

TEST_F (ChannelCommands, cancellingTheAddDialogAddsNothing)
{
    kit.dialogs->answer = 0;
    // A valid count is typed, so it is the Cancel answer alone that keeps the channels as they
    // are.
    kit.dialogs->answerText = "3";
    main->channels().showAddChannelsDialog();
    EXPECT_EQ (inUse(), channels);
    EXPECT_FALSE (banner().isVisible());
}

//==============================================================================
TEST_F (ChannelCommands, theChannelCountMenuTicksTheRequestedCountAndOtherNumberAsksForOne)
{
    // Asks for as many channels as there are inputs, which is the state the menu shows as "Match
    // my interface".
    kit.engine.mixer().setChannelCount (0);
    ASSERT_TRUE (test::clickAndWait (main->views().headerRow.getChannelCountButton()));
    ASSERT_EQ (menus->count, 1);
    EXPECT_EQ (menus->target, &main->views().headerRow.getChannelCountButton());

    // The ids are 100 plus the count, so 108 is 8 channels and 228 is 128. Counts above the
    // interface's 12 inputs get the note; 8 does not.
    const juce::StringArray expected { "# Channel strips", "1 Match my interface (12 inputs) [x]", "---",
                                       "108 8 channels", "116 16 channels   (more than your inputs)",
                                       "124 24 channels   (more than your inputs)", "132 32 channels   (more than your inputs)",
                                       "148 48 channels   (more than your inputs)", "164 64 channels   (more than your inputs)",
                                       "196 96 channels   (more than your inputs)",
                                       "228 128 channels   (more than your inputs)", "2 Other number..." };
    EXPECT_EQ (menus->lines(), expected) << menus->lines().joinIntoString ("\n");

    // "Other number..." with 200 asks for 128, which the menu then ticks.
    kit.dialogs->answer = 1;
    kit.dialogs->answerText = "200";
    menus->pick (Channels::channelCountOtherItem);
    ASSERT_EQ (kit.dialogs->shown.size(), 1u);
    EXPECT_EQ (kit.dialogs->shown[0].title, "Channel strips");
    EXPECT_EQ (kit.dialogs->shown[0].text, "How many channels? (1 to 128)");
    // The typed 200 is brought down to 128, a count in the list, so 228 gets the tick and "Other
    // number..." does not.
    EXPECT_EQ (kit.engine.channelCount.load(), 128);

    main->channels().showChannelCountMenu();
    EXPECT_EQ (menus->line (228), "228 128 channels   (more than your inputs) [x]");
    EXPECT_EQ (menus->line (Channels::channelCountOtherItem), "2 Other number...");

    kit.dialogs->answerText = "20";
    menus->pick (Channels::channelCountOtherItem);
    EXPECT_EQ (kit.engine.channelCount.load(), 20);
    main->channels().showChannelCountMenu();
    // 20 has no entry of its own, so the tick goes to "Other number..." instead.
    EXPECT_EQ (menus->line (Channels::channelCountOtherItem), "2 Other number... [x]");
    EXPECT_EQ (menus->line (1), "1 Match my interface (12 inputs)");

    menus->pick (116);
    EXPECT_EQ (kit.engine.channelCount.load(), 16);
    // Stores 0 and not 12, so the request stays tied to the interface.
    menus->pick (Channels::channelCountAutoItem);
    EXPECT_EQ (kit.engine.channelCount.load(), 0);
    EXPECT_FALSE (main->undo().hasUndoSnapshot()) << "a count change takes no snapshot";
}

//==============================================================================
class OneToOne : public ChannelCommands
{
protected:
    // Three outputs, an odd number, so the last one can take a mono channel but cannot start a
    // pair.
    OneToOne() : ChannelCommands (12, 3) {}
};

TEST_F (OneToOne, everyChannelGoesOutOfItsInputsNumberBeforeTheFaderAndMainGoesNowhere)
{
    auto& engine = kit.engine;
    juce::String error;
    ASSERT_TRUE (engine.mixer().setChannelStereo (2, true, error)) << error;

    // Every value starts as the opposite of what the reset should leave, or as -1, so a channel
    // that was skipped would show up.
    for (int c = 0; c < channels; ++c)
    {
        engine.channels[c]->toMain.store (true);
        engine.channels[c]->directOutPre.store (false);
        engine.channels[c]->directOut.store (-1);
    }

    engine.channels[0]->input.store (0);             // mono on input 1: output 1
    engine.channels[1]->noInput.store (true);        // no input: its own number
    engine.channels[1]->input.store (7);
    engine.channels[2]->input.store (2);             // a pair on 3-4: only output 3 exists
    engine.channels[3]->directOut.store (9);         // its hidden half is left alone
    engine.channels[4]->input.store (2);             // mono on the odd last output
    engine.channels[5]->input.store (5);             // a two-sided out of a mono channel
    engine.channels[5]->outWidth.store (2);
    engine.channels[6]->input.store (-1);            // automatic: its own index, past the outputs
    main->rebuildStrips();

    main->channels().resetOutputsOneToOne();

    // Traced with three outputs: channel 1 has no input and uses its own index 1, not the stored
    // 7. Channel 2 would need outputs 2 and 3 and gets none, while mono channel 4 fits on output
    // 2. Channels 5 and 6 would go to 5 and 6, past the end, and get -1.
    const struct { int channel, directOut; } expected[] = { { 0, 0 }, { 1, 1 }, { 2, -1 }, { 4, 2 }, { 5, -1 }, { 6, -1 } };

    for (const auto& e : expected)
    {
        const auto& ch = *engine.channels[e.channel];
        EXPECT_EQ (ch.directOut.load(), e.directOut) << "channel " << e.channel;
        // Holds for channels that ended without a direct out too: the pre-fader flag and leaving
        // Main do not depend on finding an output.
        EXPECT_TRUE (ch.directOutPre.load()) << "channel " << e.channel;
        EXPECT_FALSE (ch.toMain.load()) << "channel " << e.channel;
    }

    // Channel 3 is the hidden half of the pair on 2, so the reset skips it and the 9 stored above
    // survives.
    EXPECT_EQ (engine.channels[3]->directOut.load(), 9);
    EXPECT_EQ (engine.main.outLeft.load(), -1);
    EXPECT_EQ (engine.main.outRight.load(), -1);
    EXPECT_EQ (banner().getHeadline(), "Outputs back to 1 to 1");
    EXPECT_EQ (banner().getDetail(), "Each channel goes back out of the output with its input's number, before the fader. "
                                     "Main L/R goes nowhere.");
    // No button and no snapshot: this command, unlike an add or a removal, cannot be undone from
    // the banner.
    EXPECT_TRUE (banner().getActionButtons().isEmpty());
    EXPECT_EQ (banner().getCountdownMs(), 6000);
    EXPECT_FALSE (main->undo().hasUndoSnapshot());
}

} // namespace
} // namespace tarvik
