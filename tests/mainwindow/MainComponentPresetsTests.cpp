// The main window's chain preset commands over preset files in a temporary
// presets folder and the engine's fake plug-ins: the submenu as a menu walk
// shows it, saving through the name dialog and the replace question, and
// loading onto one or several targets with its banner or box.
#include "engine/kit/FakePlugins.h"
#include "engine/kit/TestPluginFormat.h"
#include "kit/MainComponentKit.h"
#include "kit/MenuCapture.h"
#include "kit/UsageCounts.h"
#include "plugins/ChainPresets.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
// A bus target is busTargetBase plus the bus index, so these two stand for buses[1] and buses[2],
// which SetUp names.
constexpr int wedge = engine::busTargetBase + 1;
constexpr int monitors = engine::busTargetBase + 2;
// The channel after it, 4, gets filled too, so both must lie within the eight that SetUp makes.
constexpr int fullChannel = 3;
constexpr int missingGain = 99; // a fake no scan found

// Runs the chain preset commands on real files and a real engine. writePreset() and insert() set
// the scene, menuFor() gives the menu as lines along with the presets it listed, and
// handleChainPresetChoice() turns an id back into one of those presets. It needs the list from the
// same menu, as the ids count through it: the preset at index i has 700000 + 2 * i to replace and
// the next odd id to add after. Results are read from chainNames(), the banner, the recorded
// dialogs and the usage counts.
class MainComponentPresets : public testing::Test
{
protected:
    // The buses are switched on directly, so that their indices match wedge and monitors. The
    // format manager owns the format it is given. The revealer just notes the path, so no file
    // manager opens.
    void SetUp() override
    {
        kit.engine.formatManager.addFormat (new test::TestPluginFormat());
        kit.engine.sandboxThirdParty = false;
        kit.engine.mixer().setChannelCount (8);
        kit.engine.buses[1]->inUse = true;
        kit.engine.buses[1]->name = "Wedge";
        kit.engine.buses[2]->inUse = true;
        kit.engine.buses[2]->name = "Monitors";
        main = kit.make();
        main->chainPresets().setFolderRevealer ([this] (const juce::File& folder) { revealed.add (folder.getFullPathName()); });
    }

    // Registers a fake as an installed plug-in. The gain is part of its name, so chainNames()
    // shows which fake sits where.
    juce::PluginDescription known (double gain)
    {
        auto description = test::makeFakeDescription (test::FakeKind::gain, gain);
        description.name = "Gain " + juce::String (gain);
        kit.engine.knownPlugins.addType (description);
        return description;
    }

    // A failed ASSERT leaves this helper, not the test that called it.
    void insert (int target, double gain)
    {
        juce::String error;
        ASSERT_TRUE (kit.engine.chains().insertPlugin (target, known (gain), -1, error)) << error;
    }

    /** A preset file of that kind ("" for none) holding fakes with those
        gains; a gain of missingGain stands for a plug-in not installed. */
    juce::File writePreset (const juce::String& name, const juce::String& kind, std::initializer_list<double> gains)
    {
        // Built by hand and not saved from a chain, so that a file can lack its kind or name a
        // plug-in the engine doesn't know.
        juce::XmlElement root ("ORVELCHAIN");
        root.setAttribute ("version", "1");

        if (kind.isNotEmpty())
            root.setAttribute ("kind", kind);

        for (auto gain : gains)
        {
            // known() also adds the fake to the engine's list. The missing one gets a bare
            // description, so a load finds no match and keeps it as an offline slot.
            auto description = gain == missingGain ? test::makeFakeDescription (test::FakeKind::gain, gain) : known (gain);
            description.name = gain == missingGain ? juce::String ("Missing Verb") : "Gain " + juce::String (gain);
            auto* plugin = root.createNewChildElement ("PLUGIN");
            // The parent element takes over the released pointer and deletes it.
            plugin->addChildElement (description.createXml().release());
        }

        const auto file = folder().getChildFile (name + chainpresets::fileExtension);
        folder().createDirectory();
        EXPECT_TRUE (root.writeTo (file));
        return file;
    }

    static juce::File folder() { return chainpresets::presetsFolder(); }

    /** The menu as lines: "# header", "---", "id text" (with " (off)" when
        disabled), a submenu as "> text" with its items indented. */
    static juce::StringArray walk (const juce::PopupMenu& menu) { return test::MenuCapture::walk (menu); }

    // The lines are for comparing; listed, when given, receives the presets in the order of their
    // ids, to hand to handleChainPresetChoice() afterwards.
    juce::StringArray menuFor (int target, std::vector<chainpresets::Preset>* listed = nullptr)
    {
        juce::PopupMenu menu;
        auto presets =
            main->chainPresets().addChainPresetMenu (menu, target, kit.engine.mixer().getTargetName (target));

        if (listed != nullptr)
            *listed = presets;

        return walk (menu);
    }

    // A slot without a processor still holds its place in the chain and is marked as offline.
    juce::String chainNames (int target)
    {
        juce::StringArray names;
        auto* chain = kit.engine.mixer().getChain (target);

        for (int i = 0; i < chain->getNumSlots(); ++i)
            names.add (chain->getSlot (i)->description.name + (chain->getSlot (i)->processor == nullptr ? " (offline)" : ""));

        return names.joinIntoString (", ");
    }

    // Declared before kit, so the variable is set while the kit and the main component are built,
    // and both are gone before its scope ends.
    test::ScopedTempFolder config;
    test::ScopedEnvironment configHome { "XDG_CONFIG_HOME", config.get().getFullPathName() };
    test::MainComponentKit kit;
    std::unique_ptr<MainComponent> main;
    juce::StringArray revealed;
};

TEST_F (MainComponentPresets, aChannelWithPluginsListsItsKindThenTheOlderPresetsEachWithReplaceAndAddAfter)
{
    // The bus preset is of another kind and gets no ids, so the numbers run over two presets:
    // Vocal chain has 700000 and 700001, Old comp 700002 and 700003.
    insert (0, 1.0);
    writePreset ("Vocal chain", "channel", { 2.0, 3.0 });
    writePreset ("Old comp", "", { 4.0 });
    writePreset ("Drum bus", "bus", { 5.0 });
    std::vector<chainpresets::Preset> listed;
    const auto name = kit.engine.mixer().getTargetName (0);

    EXPECT_EQ (menuFor (0, &listed), (juce::StringArray {
        "> Channel presets (Orvel Kestra Pro)",
        "  # Channel presets",
        "  > Vocal chain   (2 plugins)",
        "    # Gain 2, Gain 3",
        "    700000 Replace the plugins on " + name,
        "    700001 Add after the plugins on " + name,
        "  # Older presets (channel or bus: saved before Orvel Kestra Pro 0.38.3)",
        "  > Old comp   (1 plugin)",
        "    # Gain 4",
        "    700002 Replace the plugins on " + name,
        "    700003 Add after the plugins on " + name,
        "  ---",
        "  699999 Save these plugins as a channel preset...",
        "  699998 Show the presets folder" }));
    ASSERT_EQ (listed.size(), 2u);
    EXPECT_EQ (listed[0].name, "Vocal chain");
    EXPECT_EQ (listed[1].name, "Old comp");
}

// With an empty chain, adding after would do the same as replacing, so each preset is one item
// with its even id. The odd ids stay unused: B, at index 1, is still 700000 + 2 * 1 = 700002.
TEST_F (MainComponentPresets, anEmptyChainDisablesSavingAndMakesEveryPresetAPlainReplaceItem)
{
    writePreset ("A", "channel", { 2.0 });
    writePreset ("B", "channel", { 2.0, 3.0 });

    EXPECT_EQ (menuFor (1), (juce::StringArray {
        "> Channel presets (Orvel Kestra Pro)",
        "  # Channel presets",
        "  700000 A   (1 plugin)",
        "  700002 B   (2 plugins)",
        "  ---",
        "  699999 Save these plugins as a channel preset... (off)",
        "  699998 Show the presets folder" }));

    // Chosen, the plain item replaces (here: fills the empty chain).
    std::vector<chainpresets::Preset> listed;
    menuFor (1, &listed);
    EXPECT_TRUE (main->chainPresets().handleChainPresetChoice (700002, listed, { 1 }));
    EXPECT_EQ (chainNames (1), "Gain 2, Gain 3");
}

TEST_F (MainComponentPresets, withoutPresetsOfItsKindTheMenuSaysSoAndOffersSavingAndTheFolder)
{
    insert (0, 1.0);
    insert (wedge, 1.0);
    writePreset ("Bus only", "bus", { 2.0 });

    EXPECT_EQ (menuFor (0), (juce::StringArray {
        "> Channel presets (Orvel Kestra Pro)",
        "  699997 No channel presets yet: save one from a channel in Orvel Kestra Pro or here (off)",
        "  ---",
        "  699999 Save these plugins as a channel preset...",
        "  699998 Show the presets folder" }));

    // The bus preset didn't show on the channel; with it deleted the bus has none to list either.
    folder().getChildFile ("Bus only.orvelchain").deleteFile();
    EXPECT_EQ (menuFor (wedge), (juce::StringArray {
        "> Bus presets (Orvel Kestra Pro)",
        "  699997 No bus presets yet: save one from a bus in Orvel Kestra Pro or here (off)",
        "  ---",
        "  699999 Save these plugins as a bus preset...",
        "  699998 Show the presets folder" }));

    // The folder item makes the folder and hands it to the file manager.
    folder().deleteRecursively();
    EXPECT_TRUE (main->chainPresets().handleChainPresetChoice (ChainPresetCommands::presetFolderItem, {}, { 0 }));
    EXPECT_TRUE (folder().isDirectory());
    EXPECT_EQ (revealed, juce::StringArray { folder().getFullPathName() });
    // False means the choice wasn't handled: 12 is none of these ids, and 700000 asks for index 0
    // of an empty list.
    EXPECT_FALSE (main->chainPresets().handleChainPresetChoice (12, {}, { 0 }));
    EXPECT_FALSE (main->chainPresets().handleChainPresetChoice (700000, {}, { 0 })) << "beyond the listed presets";
}

// Bus and master presets share one heading and are numbered on together; the kindless one follows
// at index 2, hence 700004. The channel preset is left out. Nothing is inserted on main, so the
// items are plain and saving is off.
TEST_F (MainComponentPresets, mainListsBusMasterAndKindlessPresetsUnderTheBusTexts)
{
    writePreset ("Bus glue", "bus", { 2.0 });
    writePreset ("Master limiter", "master", { 3.0 });
    writePreset ("Kindless", "", { 4.0 });
    writePreset ("Vocal", "channel", { 5.0 });

    EXPECT_EQ (menuFor (engine::mainTarget), (juce::StringArray {
        "> Bus presets (Orvel Kestra Pro)",
        "  # Bus presets",
        "  700000 Bus glue   (1 plugin)",
        "  700002 Master limiter   (1 plugin)",
        "  # Older presets (channel or bus: saved before Orvel Kestra Pro 0.38.3)",
        "  700004 Kindless   (1 plugin)",
        "  ---",
        "  699999 Save these plugins as a bus preset... (off)",
        "  699998 Show the presets folder" }));
}

// C is at index 2, so its add-after id is 700000 + 2 * 2 + 1 = 700005. The second choice goes
// through the same list to index 0, and as a replace it clears all three plug-ins before Gain 2
// comes in.
TEST_F (MainComponentPresets, addAfterOfTheThirdPresetIsItsOddIdAndKeepsThePluginsThere)
{
    insert (0, 1.0);
    writePreset ("A", "channel", { 2.0 });
    writePreset ("B", "channel", { 3.0 });
    writePreset ("C", "channel", { 4.0, 5.0 });
    std::vector<chainpresets::Preset> listed;
    const auto lines = menuFor (0, &listed);
    ASSERT_TRUE (lines.contains ("    700005 Add after the plugins on " + kit.engine.mixer().getTargetName (0)));

    EXPECT_TRUE (main->chainPresets().handleChainPresetChoice (700005, listed, { 0 }));
    EXPECT_EQ (chainNames (0), "Gain 1, Gain 4, Gain 5");

    EXPECT_TRUE (main->chainPresets().handleChainPresetChoice (700000, listed, { 0 }));
    EXPECT_EQ (chainNames (0), "Gain 2") << "the even id replaces";
}

TEST_F (MainComponentPresets, savingAsksForANameFilledWithTheTargetsAndReportsAGoodSave)
{
    test::ScopedUsageCounts usage;
    insert (wedge, 1.0);
    kit.dialogs->answer = 1;
    kit.dialogs->answerText = "  Wedge mix / A  ";

    // Of several targets the first one, Wedge, gives its name to the text, and the save counts
    // once.
    EXPECT_TRUE (main->chainPresets().handleChainPresetChoice (ChainPresetCommands::presetSaveItem, {}, { wedge, monitors }));

    ASSERT_EQ (kit.dialogs->shown.size(), 1u);
    EXPECT_EQ (kit.dialogs->shown[0].title, "Save as a bus preset");
    EXPECT_EQ (kit.dialogs->shown[0].text,
               "A name for the plugins on Wedge (with their settings). It shows up on every bus here and in Orvel Kestra Pro.");
    // The typed name is trimmed and then made legal, since a slash can't stand in a file name. The
    // banner quotes this legal form, not the text as typed.
    const auto legal = juce::File::createLegalFileName ("Wedge mix / A");
    EXPECT_TRUE (folder().getChildFile (legal + ".orvelchain").existsAsFile());
    EXPECT_EQ (main->views().banner.getTone(), RouteBanner::good);
    EXPECT_EQ (main->views().banner.getHeadline(), "Saved \"" + legal + "\"");
    EXPECT_EQ (main->views().banner.getDetail(), "Load it on any bus from its menu, here or in Orvel Kestra Pro.");
    EXPECT_EQ (main->views().banner.getCountdownMs(), 6000);
    EXPECT_EQ (usage.count ("chain_preset_save"), 1);
}

// The first box is the name dialog and the second turns down the name, as three spaces trim to
// nothing. Cancel then adds one box, making three, with no complaint after it.
TEST_F (MainComponentPresets, anEmptyNameComesBackInTheBoxAndCancelWritesNothing)
{
    insert (0, 1.0);
    kit.dialogs->answer = 1;
    kit.dialogs->answerText = "   ";
    main->chainPresets().showSaveChainPresetDialog (0);

    ASSERT_EQ (kit.dialogs->shown.size(), 2u);
    EXPECT_EQ (kit.dialogs->shown[1].title, "Couldn't save the preset");
    EXPECT_EQ (kit.dialogs->shown[1].text, "Give the preset a name.");

    kit.dialogs->answer = 0;
    kit.dialogs->answerText = "Cancelled";
    main->chainPresets().showSaveChainPresetDialog (0);
    EXPECT_FALSE (folder().getChildFile ("Cancelled.orvelchain").exists());
    EXPECT_EQ (kit.dialogs->shown.size(), 3u);
}

// The answers are used one per box, first for the name dialog and then for the question. The old
// file holds Gain 7 and the chain Gain 1, so a write before the answer would show in the bytes,
// and reading Gain 1 at the end proves that Replace did write.
TEST_F (MainComponentPresets, savingOverAnExistingPresetAsksFirstAndCancelLeavesItByteForByte)
{
    insert (0, 1.0);
    const auto file = writePreset ("Lead", "channel", { 7.0 });
    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));

    kit.dialogs->answers = { 1, 0 }; // Save, then Cancel
    kit.dialogs->answerText = "Lead";
    main->chainPresets().showSaveChainPresetDialog (0);

    ASSERT_EQ (kit.dialogs->shown.size(), 2u);
    EXPECT_EQ (kit.dialogs->shown[1].kind, "question");
    EXPECT_EQ (kit.dialogs->shown[1].title, "Replace the preset?");
    EXPECT_EQ (kit.dialogs->shown[1].text, "There is already a preset called \"Lead\". Replace it?");
    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_EQ (after, before);
    EXPECT_FALSE (main->views().banner.isVisible());

    kit.dialogs->answers = { 1, 1 }; // Save, then Replace
    main->chainPresets().showSaveChainPresetDialog (0);
    const auto replaced = chainpresets::readPreset (file);
    ASSERT_TRUE (replaced.has_value());
    EXPECT_EQ (replaced->pluginNames, juce::StringArray { "Gain 1" });
    EXPECT_EQ (main->views().banner.getHeadline(), "Saved \"Lead\"");
}

// One set of targets for the load test. The name becomes part of the test's name, where googletest
// allows letters, digits and underscores.
struct LoadCase
{
    const char* name;
    std::vector<int> targets;
    const char* headline;
};

class MainComponentPresetLoads : public MainComponentPresets, public testing::WithParamInterface<LoadCase> {};

// The preset has no kind, so one file serves channels and buses alike. It holds a known fake,
// which runs, and an unknown one, which is kept offline on each target.
TEST_P (MainComponentPresetLoads, aMissingPluginGivesOneProblemBannerThatStaysAndNamesItOnce)
{
    test::ScopedUsageCounts usage;
    writePreset ("Verb", "", { 2.0, missingGain });
    const auto preset = chainpresets::readPreset (folder().getChildFile ("Verb.orvelchain"));
    ASSERT_TRUE (preset.has_value());

    main->chainPresets().loadChainPreset (*preset, GetParam().targets, true);

    for (auto target : GetParam().targets)
        EXPECT_EQ (chainNames (target), "Gain 2, Missing Verb (offline)") << target;

    // One of the two plug-ins runs on each target, so the number running equals the number of
    // targets: three channels give "3 plugins running". The missing one is named once, however
    // many targets lack it.
    const auto n = (int) GetParam().targets.size();
    EXPECT_EQ (main->views().banner.getTone(), RouteBanner::problem);
    EXPECT_EQ (main->views().banner.getHeadline(), juce::String (GetParam().headline));
    EXPECT_EQ (main->views().banner.getDetail(),
               juce::String (n) + (n == 1 ? " plugin" : " plugins")
                   + " running, with the settings saved in the preset. Not on this computer (kept with their settings, "
                     "shown offline): Missing Verb.");
    EXPECT_EQ (main->views().banner.getCountdownMs(), 0) << "stays until closed";
    EXPECT_EQ (usage.count ("chain_preset_load"), 1);
    EXPECT_TRUE (kit.dialogs->shown.empty());
}

// Main counts among the buses. A single target is called by its name in the headline, several by
// their number.
INSTANTIATE_TEST_SUITE_P (Targets, MainComponentPresetLoads, testing::Values (
    LoadCase { "threeChannels", { 0, 1, 2 }, "\"Verb\" loaded on 3 channels" },
    LoadCase { "threeBuses", { wedge, monitors, engine::mainTarget }, "\"Verb\" loaded on 3 buses" },
    LoadCase { "oneBus", { monitors }, "\"Verb\" loaded on Monitors" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (MainComponentPresets, aGoodLoadIsAGoodBannerForEightSeconds)
{
    insert (1, 1.0);
    writePreset ("Two", "channel", { 2.0, 3.0 });
    const auto preset = chainpresets::readPreset (folder().getChildFile ("Two.orvelchain"));
    ASSERT_TRUE (preset.has_value());

    main->chainPresets().loadChainPreset (*preset, { 1 }, false);

    // Added after, so Gain 1 stays in front. The banner counts the two that came with the preset,
    // not the three in the chain.
    EXPECT_EQ (chainNames (1), "Gain 1, Gain 2, Gain 3");
    EXPECT_EQ (main->views().banner.getTone(), RouteBanner::good);
    EXPECT_EQ (main->views().banner.getDetail(), "2 plugins running, with the settings saved in the preset.");
    EXPECT_EQ (main->views().banner.getCountdownMs(), 8000);
}

// Two targets fail for being full and one for being gone: three failures but two different texts.
// They come in the order of the targets, so the bus text is the second line and channel 4 adds
// none.
TEST_F (MainComponentPresets, aPresetThatReachesNoTargetShowsEachDistinctErrorOnceAndReportsTheFailure)
{
    test::ScopedUsageCounts usage;

    for (int i = 0; i < engine::maxSlotsPerChain; ++i)
        insert (fullChannel, 1.0);

    for (int i = 0; i < engine::maxSlotsPerChain; ++i)
        insert (fullChannel + 1, 1.0);

    kit.engine.buses[1]->inUse = false; // the wedge is gone since the menu opened
    writePreset ("Big", "", { 2.0 });
    const auto preset = chainpresets::readPreset (folder().getChildFile ("Big.orvelchain"));
    ASSERT_TRUE (preset.has_value());

    // False adds after what is there, so the full channels have no slot left for the preset's one
    // plug-in.
    main->chainPresets().loadChainPreset (*preset, { fullChannel, wedge, fullChannel + 1 }, false);

    ASSERT_EQ (kit.dialogs->shown.size(), 1u);
    EXPECT_EQ (kit.dialogs->shown[0].title, "Couldn't load \"Big\"");
    juce::StringArray lines;
    lines.addLines (kit.dialogs->shown[0].text);
    ASSERT_EQ (lines.size(), 2) << kit.dialogs->shown[0].text;
    EXPECT_EQ (lines[1], "That channel or bus isn't there any more.");
    // One failure is reported for the whole load, not one per target, and it isn't counted as a
    // load.
    EXPECT_EQ (usage.errors ("preset_load_failed"), 1);
    EXPECT_EQ (usage.count ("chain_preset_load"), 0);
    EXPECT_FALSE (main->views().banner.isVisible());
}
} // namespace
} // namespace tarvik
