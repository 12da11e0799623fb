// The bus and group commands on the main component over a demo engine: the
// "Add a mix" menu and its names, the audio I/O page's add, the bus menu
// walked and answered, removing a bus with Undo, renaming, the new group and
// its default names, the ninth bus refused, and the ganged buses' presets.
#include "engine/kit/FakePlugins.h"
#include "engine/kit/TestPluginFormat.h"
#include "kit/MainComponentKit.h"
#include "kit/MenuCapture.h"
#include "kit/UsageCounts.h"
#include "plugins/ChainPresets.h"
#include "views/ViewTestHelpers.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
// Passed to selectChannel as the modifier of a click. With shift the selection runs from the
// earlier plain click to this one, so 3 and then 5 selects 3, 4 and 5.
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int channels = 8;

// Fixture over a demo engine with 12 inputs and 8 outputs. MenuCapture records each menu a command
// opens, so a test reads its lines and answers with pick() and an item id where a user would
// click.
class BusCommands : public testing::Test
{
protected:
    void SetUp() override
    {
        // JUCE's format manager takes ownership of the format, so nothing here deletes it. It has
        // to be in place before a test inserts a fake plug-in.
        kit.engine.formatManager.addFormat (new test::TestPluginFormat());
        kit.engine.sandboxThirdParty = false;
        kit.engine.mixer().setChannelCount (channels);
        // The names drive the group dialog's suggestions in NewGroup: the first three channels
        // lead to "Vocals", the next three to "Band". There is one name for each of the eight
        // channels, so changing the count means changing this list too.
        const juce::StringArray names { "Lead Vox", "Choir", "Pastor", "Kick", "Bass", "Keys", "Input 7", "Input 8" };

        for (int c = 0; c < channels; ++c)
            kit.engine.channels[c]->name = names[c];

        // The names were written straight into the engine, so the roles are brought up to date by
        // hand, after the last name is in and before the component is made.
        kit.engine.mixer().refreshChannelRoles();
        main = kit.make();
        main->heartbeat().setHeartbeatRunning (false);
        menus = std::make_unique<test::MenuCapture> (*main);
    }

    // Adds the bus on the engine itself, past the component's commands. That leaves the "bus_add"
    // count untouched but also means the strips have to be rebuilt here. Returns the bus index,
    // which bus() takes.
    int addBus (const juce::String& name, bool stereo = true, bool preFader = true)
    {
        const auto bus = kit.engine.mixer().addBus (name, stereo, preFader);
        main->rebuildStrips();
        return bus;
    }

    // Indexes the engine's bus slots, which outlive a removal: a removed bus can still be read
    // here, with inUse false.
    EngineBus& bus (int b) { return *kit.engine.buses[b]; }
    const RouteBanner& banner() { return main->views().banner; }

    // Builds a fake gain plug-in and registers it with the engine's known plug-ins. The name is
    // set before addType because the list keeps its own copy. A gain of 0.5 gives "Gain 0.5",
    // which the remove test looks for after Undo.
    juce::PluginDescription known (double gain)
    {
        auto description = test::makeFakeDescription (test::FakeKind::gain, gain);
        description.name = "Gain " + juce::String (gain);
        kit.engine.knownPlugins.addType (description);
        return description;
    }

    test::ScopedTempFolder config;
    // Members are built in this order and destroyed in reverse, so the variable points at the
    // temporary folder before the component exists and until after it has gone. The preset test
    // writes into that folder.
    test::ScopedEnvironment configHome { "XDG_CONFIG_HOME", config.get().getFullPathName() };
    test::MainComponentKit kit { 12, 8 };
    std::unique_ptr<MainComponent> main;
    // Declared after main because it is made from the component, and so is destroyed before it.
    std::unique_ptr<test::MenuCapture> menus;
};

// Two naming schemes meet here. The menu counts the buses whose names start with that kind and
// adds one; the audio I/O page uses the bus index plus one.
TEST_F (BusCommands, theAddMixMenuNamesByTheBusesOfThatKindWhileTheAudioIOPageNamesByTheBusNumber)
{
    test::ScopedUsageCounts usage;
    // The gap in the numbers is deliberate input: with "Wedge 1" and "Wedge 3" present, counting
    // gives 2 + 1 = 3, where the first free number would give 2. The resulting duplicate name is
    // accepted.
    addBus ("Wedge 1", false);
    addBus ("Wedge 3", false);
    ASSERT_TRUE (test::clickAndWait (main->views().headerRow.getAddBusButton()));
    ASSERT_EQ (menus->count, 1);
    EXPECT_EQ (menus->target, &main->views().headerRow.getAddBusButton());
    // In captured lines "#" marks a section header, "---" a separator, and a leading number the
    // item's id, which is what pick() takes. "[x]" stands for ticked and "(off)" for disabled.
    const juce::StringArray expected { "# Add a mix", "1 Mono wedge (pre-fader)", "2 Stereo in-ear (pre-fader)",
                                       "3 Stereo livestream (post-fader)", "4 Stereo effects return (post-fader)", "---",
                                       "# Add a group (as in Orvel Sendra)",
                                       "5 Group: channels go into it, it goes into Main L/R..." };
    EXPECT_EQ (menus->lines(), expected) << menus->lines().joinIntoString ("\n");

    menus->pick (Buses::addWedge);
    EXPECT_EQ (bus (2).name, "Wedge 3") << "1 + the two buses named Wedge...";
    EXPECT_FALSE (bus (2).stereo.load());
    EXPECT_TRUE (bus (2).preFader.load());
    EXPECT_EQ (main->mixer().getMixTarget(), 2) << "the faders show the new mix";
    // One, not three: the two buses from addBus went straight to the engine.
    EXPECT_EQ (usage.count ("bus_add"), 1);

    // Each of these kinds starts at 1, since the wedges already there do not count towards another
    // kind's number. In-ears take their sends before the fader, the livestream and the effects
    // return after it.
    const struct { int item; const char* name; bool stereo, preFader; } kinds[] = {
        { Buses::addInEar, "IEM 1", true, true },
        { Buses::addLivestream, "Livestream 1", true, false },
        { Buses::addEffectsReturn, "FX 1", true, false },
    };

    for (const auto& kind : kinds)
    {
        main->buses().addMixFromMenu (kind.item);
        const auto b = main->mixer().getMixTarget();
        // A mix target of -1 means Main, which must not be used as a bus index below.
        ASSERT_GE (b, 0);
        EXPECT_EQ (bus (b).name, kind.name);
        EXPECT_EQ (bus (b).stereo.load(), kind.stereo) << kind.name;
        EXPECT_EQ (bus (b).preFader.load(), kind.preFader) << kind.name;
    }

    // Six buses exist by now: two from addBus, one wedge from the menu and three from the table.
    // The next one has index 6 and so is called "Wedge 7"; -1 on both outputs means it is patched
    // nowhere.
    main->routing().addMixFromAudioIO (false);
    EXPECT_EQ (bus (6).name, "Wedge 7");
    EXPECT_EQ (bus (6).outLeft.load(), -1);
    EXPECT_EQ (bus (6).outRight.load(), -1);
    main->routing().addMixFromAudioIO (true);
    EXPECT_EQ (bus (7).name, "Mix 8");
    EXPECT_TRUE (bus (7).stereo.load());
    EXPECT_TRUE (bus (7).preFader.load());
    // One wedge, three kinds from the table and two from the audio I/O page.
    EXPECT_EQ (usage.count ("bus_add"), 6);
}

TEST_F (BusCommands, theBusMenuShowsItsStateAndItsSwitchesActOnTheClickedBus)
{
    const auto b = addBus ("IEM 1");
    // Patch numbers are zero-based while the menu counts from 1: outputs 2 and 3 read "Out 3-4",
    // and input 4 on a stereo bus reads "Input 5-6".
    bus (b).outLeft.store (2);
    bus (b).outRight.store (3);
    bus (b).input.store (4);
    main->mixer().showBusMenu (b, nullptr);

    const juce::StringArray top { "# IEM 1", "1 Show sends on faders", "9 Input: Input 5-6...", "5 Output: Out 3-4...",
                                  "2 Rename...", "8 Group (feeds Main L/R; channels go into it)", "3 Stereo [x]",
                                  "4 Pre-fader sends (monitors) [x]", "7 Select all buses   (Cmd/Ctrl + A)", "---",
                                  "# Plugins" };
    const auto lines = menus->lines();
    // Compares just the first 11 lines, up to the "Plugins" header. What follows belongs to the
    // plug-in section, so the last line is checked on its own.
    EXPECT_EQ (juce::StringArray (lines.begin(), top.size()), top) << lines.joinIntoString ("\n");
    EXPECT_EQ (lines[lines.size() - 1], "6 Remove bus");

    // Mono loses the right output.
    menus->pick (Buses::busStereo);
    EXPECT_FALSE (bus (b).stereo.load());
    EXPECT_EQ (bus (b).outRight.load(), -1);
    EXPECT_EQ (bus (b).outLeft.load(), 2);

    // The captured lines show the state at the moment the menu opened, so the menu is shown again
    // before each further check or pick.
    main->mixer().showBusMenu (b, nullptr);
    menus->pick (Buses::busPreFader);
    EXPECT_FALSE (bus (b).preFader.load());

    // Show sends: on, and on the bus already shown back to Main.
    main->mixer().showBusMenu (b, nullptr);
    menus->pick (Buses::busShowSends);
    EXPECT_EQ (main->mixer().getMixTarget(), b);
    main->mixer().showBusMenu (b, nullptr);
    EXPECT_EQ (menus->line (Buses::busShowSends), "1 Show sends on faders [x]");
    menus->pick (Buses::busShowSends);
    EXPECT_EQ (main->mixer().getMixTarget(), -1);

    // A group's Stereo is disabled.
    main->mixer().showBusMenu (b, nullptr);
    menus->pick (Buses::busGroup);
    EXPECT_TRUE (bus (b).group.load());
    main->mixer().showBusMenu (b, nullptr);
    // The first pick made this bus mono. Becoming a group turns it stereo again, hence the tick on
    // a disabled item and an input that is once more the pair 5-6.
    EXPECT_EQ (menus->line (Buses::busStereo), "3 Stereo (off) [x]") << "a group is always stereo";
    EXPECT_EQ (menus->line (Buses::busInput), "9 Input: Input 5-6...");
}

TEST_F (BusCommands, removingTheBusTheFadersShowGoesBackToMainAndUndoBringsItAllBack)
{
    const auto b = addBus ("Wedge 1", false);
    // A send level lives on the channel, not on the bus, so it shows that Undo restores more than
    // the bus's own fields.
    kit.engine.channels[2]->sends[b].store (-4.0f);
    juce::String error;
    ASSERT_TRUE (kit.engine.chains().insertPlugin (engine::busTargetBase + b, known (0.5), -1, error)) << error;
    // The faders must show this bus beforehand; otherwise the target would be -1 already and the
    // check after the removal would prove nothing.
    main->views().stripArea.setMixTarget (b);

    main->mixer().showBusMenu (b, nullptr);
    menus->pick (Buses::busRemove);

    EXPECT_TRUE (kit.dialogs->shown.empty()) << "no question";
    EXPECT_FALSE (bus (b).inUse.load());
    EXPECT_EQ (main->mixer().getMixTarget(), -1);
    EXPECT_EQ (main->views().stripArea.getBusStrips().size(), 0);
    EXPECT_EQ (banner().getHeadline(), "Removed Wedge 1");
    EXPECT_EQ (banner().getDetail(), "Undo brings back the mix, its sends and its plug-ins.");
    EXPECT_EQ (banner().getCountdownMs(), 20000);

    ASSERT_EQ (banner().getActionButtons().size(), 1);
    // Calls the handler directly, so the undo has run by the time the next line reads the bus.
    banner().getActionButtons()[0]->onClick();

    EXPECT_TRUE (bus (b).inUse.load());
    EXPECT_EQ (bus (b).name, "Wedge 1");
    EXPECT_EQ (kit.engine.channels[2]->sends[b].load(), -4.0f);
    ASSERT_EQ (bus (b).chain.getNumSlots(), 1);
    EXPECT_EQ (bus (b).chain.getSlot (0)->description.name, "Gain 0.5");
    // The description alone could come back without a working plug-in; this checks that an
    // instance was made again.
    EXPECT_NE (bus (b).chain.getSlot (0)->processor, nullptr);
    EXPECT_EQ (main->views().stripArea.getBusStrips().size(), 1);
}

TEST_F (BusCommands, renameTakesTheTrimmedNameAndAnEmptyOneKeepsTheOld)
{
    const auto b = addBus ("Wedge 1", false);
    // The kit answers dialogs at once, so the answers are set before the command that opens one: 1
    // confirms, 0 cancels, and answerText stands for what was typed.
    kit.dialogs->answer = 1;
    kit.dialogs->answerText = "  Drummer  ";
    main->mixer().showBusMenu (b, nullptr);
    menus->pick (Buses::busRename);

    ASSERT_EQ (kit.dialogs->shown.size(), 1u);
    EXPECT_EQ (kit.dialogs->shown[0].title, "Rename bus");
    EXPECT_EQ (kit.dialogs->offeredText, "Wedge 1");
    EXPECT_EQ (bus (b).name, "Drummer");
    // Bus 0 has its button at index 1, one place after its own index.
    EXPECT_EQ (main->views().headerRow.getMixSelectorButtons()[1]->getButtonText(), "Drummer")
        << "the selector was rebuilt";

    // The answer is still 1, so this is a confirmed dialog whose text trims to nothing, not a
    // cancel.
    kit.dialogs->answerText = "   ";
    main->buses().showRenameBusDialog (b);
    EXPECT_EQ (bus (b).name, "Drummer");
}

//==============================================================================
struct GroupCase
{
    // Zero-based channel indices. The first gets a plain click, so the list must not be empty.
    std::vector<int> selected;
    const char* offered;
    const char* message;
};

class NewGroup : public BusCommands,
                 public testing::WithParamInterface<GroupCase>
{
};

TEST_P (NewGroup, offersANameFromTheSelectedChannelsRoles)
{
    test::ScopedUsageCounts usage;
    // With one group already there, the name offered when the roles do not agree is "Group 2".
    addBus ("Drums group");
    kit.engine.mixer().setBusIsGroup (0, true);
    main->rebuildStrips();

    const auto& selected = GetParam().selected;
    // The plain click starts a new selection and the ctrl clicks below add to it one channel at a
    // time, which allows gaps such as 0 and 3.
    main->mixer().selectChannel (selected.front(), 0);

    for (size_t i = 1; i < selected.size(); ++i)
        main->mixer().selectChannel (selected[i], ctrl);

    kit.dialogs->answer = 0;
    main->buses().addMixFromMenu (Buses::addGroup);

    ASSERT_EQ (kit.dialogs->shown.size(), 1u);
    EXPECT_EQ (kit.dialogs->shown[0].title, "New group");
    EXPECT_EQ (kit.dialogs->shown[0].text, GetParam().message);
    EXPECT_EQ (kit.dialogs->offeredText, GetParam().offered);
    // Opening the dialog is what counts: the tally goes up although the answer was Cancel.
    EXPECT_EQ (usage.count ("group_new"), 1);
    EXPECT_EQ (kit.engine.mixer().getActiveBuses().size(), 1) << "Cancel makes nothing";
}

const char* const noChannels = "A group sums channels and feeds Main L/R, with its own fader and plugins. "
                               "Send channels to it from their output chip.";

// Lead Vox, Choir and Pastor share a role group, as do Kick, Bass and Keys. Lead Vox with Kick is
// a mixture and gets the numbered name. A single selected channel gets the general explanation,
// with no channel count.
INSTANTIATE_TEST_SUITE_P (BusCommands, NewGroup,
                          testing::Values (GroupCase { { 0, 1, 2 }, "Vocals", "3 channels go into it, and it goes into Main L/R." },
                                           GroupCase { { 3, 4, 5 }, "Band", "3 channels go into it, and it goes into Main L/R." },
                                           GroupCase { { 0, 3 }, "Group 2", "2 channels go into it, and it goes into Main L/R." },
                                           GroupCase { { 1 }, "Group 2", noChannels }));

TEST_F (BusCommands, makeGroupSendsTheChannelsIntoANewStereoGroupThatFeedsMain)
{
    // Taken out of Main first, so the loop below shows that joining a group switches toMain back
    // on.
    kit.engine.channels[4]->toMain.store (false);
    main->mixer().selectChannel (3, 0);
    main->mixer().selectChannel (5, shift);
    kit.dialogs->answer = 1;
    kit.dialogs->answerText = "  ";
    main->buses().addMixFromMenu (Buses::addGroup);

    ASSERT_EQ (kit.engine.mixer().getActiveBuses().size(), 1);
    const auto b = kit.engine.mixer().getActiveBuses()[0];
    EXPECT_EQ (bus (b).name, "Group") << "an empty name";
    EXPECT_TRUE (bus (b).group.load());
    EXPECT_TRUE (bus (b).stereo.load());
    EXPECT_FALSE (bus (b).preFader.load());

    for (int c = 3; c <= 5; ++c)
    {
        EXPECT_EQ (kit.engine.channels[c]->group.load(), b) << c;
        EXPECT_TRUE (kit.engine.channels[c]->toMain.load()) << c;
    }

    EXPECT_EQ (kit.engine.channels[2]->group.load(), -1);
    EXPECT_EQ (banner().getHeadline(), "Group \"Group\" made");
    EXPECT_EQ (banner().getDetail(), "3 channels go into it; it goes into Main L/R.");
    EXPECT_EQ (banner().getCountdownMs(), 6000);

    // Calls the dialog's handler with the confirming answer and no channels. The banner then
    // explains how to send channels there in place of a count.
    main->buses().makeGroupFromDialog (1, "Choir", {});
    EXPECT_EQ (banner().getHeadline(), "Group \"Choir\" made");
    EXPECT_EQ (banner().getDetail(), "Send channels to it from their output chip (at the bottom of each strip).");
}

TEST_F (BusCommands, theNinthBusIsRefusedWithTheRoomThereIs)
{
    for (int i = 0; i < engine::numBuses; ++i)
        addBus ("Mix " + juce::String (i + 1));

    // Each of the three ways to add is refused with its own wording, and the dialogs are checked
    // in the order of these calls.
    main->buses().addMixFromMenu (Buses::addWedge);
    main->buses().makeGroupFromDialog (1, "Band", {});
    main->routing().addMixFromAudioIO (true);

    ASSERT_EQ (kit.dialogs->shown.size(), 3u);
    EXPECT_EQ (kit.dialogs->shown[0].title, "No more buses");
    EXPECT_EQ (kit.dialogs->shown[0].text, "Orvel Rack has room for 8 buses.");
    EXPECT_EQ (kit.dialogs->shown[1].title, "No more buses");
    EXPECT_EQ (kit.dialogs->shown[1].text, "Orvel Rack has room for 8 buses and groups.");
    EXPECT_EQ (kit.dialogs->shown[2].title, "No more mixes");
    EXPECT_EQ (kit.dialogs->shown[2].text, "Orvel Rack has room for 8 mixes and groups.");
    EXPECT_FALSE (main->views().headerRow.getAddBusButton().isEnabled());
}

TEST_F (BusCommands, theGangedBusesShareTheHeaderAndAPresetLoadsOntoEachOfThem)
{
    const auto a = addBus ("Wedge 1", false);
    const auto b = addBus ("Wedge 2", false);
    addBus ("IEM 1");

    // One bus preset holding one fake.
    juce::XmlElement root ("ORVELCHAIN");
    root.setAttribute ("version", "1");
    root.setAttribute ("kind", "bus");
    root.createNewChildElement ("PLUGIN")->addChildElement (known (2.0).createXml().release());
    const auto folder = chainpresets::presetsFolder();
    folder.createDirectory();
    ASSERT_TRUE (root.writeTo (folder.getChildFile (juce::String ("Wedge comp") + chainpresets::fileExtension)));

    main->mixer().selectBus (a, 0);
    main->mixer().selectBus (b, ctrl);
    main->mixer().showBusMenu (b, nullptr);
    EXPECT_EQ (menus->lines()[0], "# 2 buses selected (they move together)");
    // The two leading spaces mark a submenu entry. Its id is the preset menu's base, as this is
    // the first preset, so picking the bare base below loads it.
    EXPECT_TRUE (menus->lines().contains ("  700000 Wedge comp   (1 plugin)")) << menus->lines().joinIntoString ("\n");

    menus->pick (ChainPresetCommands::presetMenuBase);
    EXPECT_EQ (bus (a).chain.getNumSlots(), 1);
    EXPECT_EQ (bus (b).chain.getNumSlots(), 1);
    EXPECT_EQ (bus (2).chain.getNumSlots(), 0) << "not selected";

    // Select all from the menu selects every bus.
    main->mixer().showBusMenu (a, nullptr);
    menus->pick (Buses::busSelectAll);
    EXPECT_EQ (main->selection().getBusSelection().size(), 3);
}

} // namespace
} // namespace tarvik
