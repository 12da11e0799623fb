// Chain presets on an engine with the fake plug-ins (in the process): saving
// a chain, reading and listing preset files, loading them onto channels,
// buses and Main, replacing or appending, and files that are broken or
// hostile leaving the chain as it was.
#include "engine/AudioEngine.h"
#include "engine/kit/FakePlugins.h"
#include "engine/kit/TestPluginFormat.h"
#include "engine/session/SessionFile.h"
#include "platform/ChainPresetsFolder.h"
#include "plugins/ChainPresets.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tarvik
{
namespace
{
using test::FakeKind;
using test::fakeOf;

constexpr int busTarget = engine::busTargetBase + 2;

/** The fake format under another name, for stand-ins found in another format. */
class OtherTestFormat : public test::TestPluginFormat
{
public:
    static constexpr const char* otherName = "OrvelTestOther";
    juce::String getName() const override { return otherName; }
};

class ChainPresetFixture : public testing::Test
{
protected:
    ChainPresetFixture()
    {
        engine.formatManager.addFormat (new test::TestPluginFormat());
        engine.formatManager.addFormat (new OtherTestFormat());
        engine.sandboxThirdParty = false;
        engine.prepare (48000.0, 256, 16, 8);
        engine.session().resetSession();
        engine.buses[2]->inUse = true;
        engine.buses[2]->name = "Wedge 1";
    }

    /** A fake plug-in the engine has scanned; its gain tells it apart. */
    juce::PluginDescription known (double gain, FakeKind kind = FakeKind::gain)
    {
        const auto description = test::makeFakeDescription (kind, gain);
        engine.knownPlugins.addType (description);
        return description;
    }

    /** Appends a plug-in with a gain as its state. */
    PluginSlot* insert (int target, double identity, float gain = 1.0f, bool bypassed = false)
    {
        juce::String error;
        EXPECT_TRUE (engine.chains().insertPlugin (target, known (identity), -1, error)) << error;
        auto* chain = engine.mixer().getChain (target);
        auto* slot = chain->getSlot (chain->getNumSlots() - 1);
        fakeOf (slot)->gain = gain;
        slot->bypassed = bypassed;
        return slot;
    }

    /** One line per slot: where the plug-in comes from, its state, bypass
        and, offline, its message. */
    juce::String chainText (int target)
    {
        juce::StringArray lines;
        auto* chain = engine.mixer().getChain (target);

        for (int i = 0; i < chain->getNumSlots(); ++i)
        {
            auto* slot = chain->getSlot (i);
            auto line = slot->description.fileOrIdentifier + " " + session::slotState (*slot).toBase64Encoding();

            if (slot->bypassed.load())
                line << " bypassed";

            if (slot->processor == nullptr)
                line << " offline: " << slot->message;

            lines.add (line);
        }

        return lines.joinIntoString ("\n");
    }

    juce::File save (int target, const juce::String& name)
    {
        juce::String error;
        EXPECT_TRUE (chainpresets::savePreset (engine, target, name, error, folder.get())) << error;
        return chainpresets::fileForName (folder.get(), name).value_or (juce::File());
    }

    chainpresets::Preset presetIn (const juce::String& name, const juce::String& text)
    {
        const auto file = folder.file (name + chainpresets::fileExtension);
        EXPECT_TRUE (file.replaceWithText (text));
        chainpresets::Preset preset;
        preset.file = file;
        preset.name = name;
        return preset;
    }

    /** A PLUGIN element of a hand-written preset for a scanned fake. */
    static juce::String pluginElement (const juce::PluginDescription& description, float gain,
                                       const juce::String& descriptionTag = "PLUGIN", bool bypassed = false)
    {
        auto xml = description.createXml();
        xml->setTagName (descriptionTag);
        juce::MemoryBlock state (&gain, sizeof (gain));
        return "<PLUGIN bypassed=\"" + juce::String (bypassed ? 1 : 0) + "\">"
               + xml->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine())
               + "<STATE>" + state.toBase64Encoding() + "</STATE></PLUGIN>";
    }

    test::ScopedTempFolder folder;
    AudioEngine engine;
};

//==============================================================================
TEST_F (ChainPresetFixture, aSavedChannelChainNamesItsKindSourceAndAppAndHoldsEveryPluginInSlotOrder)
{
    engine.channels[3]->name = "Lead Vox";
    insert (3, 0.5, 0.25f);
    insert (3, 0.75, 2.0f, true);

    const auto file = save (3, "  Vocal chain ");
    ASSERT_EQ (file, folder.file ("Vocal chain.orvelchain"));
    ASSERT_TRUE (file.existsAsFile());
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    const auto root = juce::parseXML (text);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "ORVELCHAIN");
    const char* attributes[] = { "version", "1", "kind", "channel", "from", "Lead Vox", "app", "Orvel Rack" };
    ASSERT_EQ (root->getNumAttributes(), 4);

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (root->getAttributeName (i), attributes[2 * i]);
        EXPECT_EQ (root->getAttributeValue (i), attributes[2 * i + 1]);
    }

    ASSERT_EQ (root->getNumChildElements(), 2);
    const auto* second = root->getChildElement (1);
    EXPECT_EQ (second->getStringAttribute ("bypassed"), "1");
    EXPECT_EQ (root->getChildElement (0)->getStringAttribute ("bypassed"), "0");
    ASSERT_EQ (second->getNumChildElements(), 2);
    EXPECT_EQ (second->getChildElement (0)->getTagName(), "PLUGIN");
    EXPECT_EQ (second->getChildElement (0)->getStringAttribute ("file"), "orveltest:gain:0.75");
    EXPECT_EQ (second->getChildElement (1)->getTagName(), "STATE");
    const float two = 2.0f;
    EXPECT_EQ (second->getChildElement (1)->getAllSubText(), juce::MemoryBlock (&two, sizeof (two)).toBase64Encoding());
}

TEST_F (ChainPresetFixture, busAndMainPresetsSayTheirKindAndNameAndAnOfflineSlotIsWrittenAsItWasStored)
{
    insert (busTarget, 0.5);
    insert (engine::mainTarget, 0.5);
    const auto offlineState = juce::MemoryBlock ("abc", 3);
    auto offline = session::makeOfflineSlot (test::makeFakeDescription (FakeKind::gain, 9.0),
                                             juce::ValueTree ("PLUGIN").setProperty ("name", "Gone", nullptr)
                                                 .setProperty ("format", "OrvelTest", nullptr)
                                                 .setProperty ("extra", "kept", nullptr),
                                             offlineState, Chains::notInstalledMessage);
    engine.main.chain.insertSlot (std::move (offline), -1);

    const auto bus = chainpresets::readPreset (save (busTarget, "Wedge"));
    ASSERT_TRUE (bus);
    EXPECT_EQ (bus->kind, "bus");
    EXPECT_EQ (bus->from, "Wedge 1");

    std::unique_ptr<juce::XmlElement> xml;
    const auto main = chainpresets::readPreset (save (engine::mainTarget, "Master"), &xml);
    ASSERT_TRUE (main && xml != nullptr);
    EXPECT_EQ (main->kind, "master");
    EXPECT_EQ (main->from, "Main L/R");
    EXPECT_EQ (main->pluginNames, juce::StringArray ({ "Fake gain", "Gone" }));
    const auto* stored = xml->getChildElement (1);
    EXPECT_EQ (stored->getChildElement (0)->getStringAttribute ("extra"), "kept");
    EXPECT_EQ (stored->getChildElement (1)->getAllSubText(), offlineState.toBase64Encoding());
}

TEST_F (ChainPresetFixture, nothingToSaveAndUnwritableFoldersGiveTheirSentences)
{
    juce::String error;
    EXPECT_FALSE (chainpresets::savePreset (engine, 4, "Empty", error, folder.get()));
    EXPECT_EQ (error, "There are no plugins here to save.");

    error.clear();
    EXPECT_FALSE (chainpresets::savePreset (engine, 500, "Nowhere", error, folder.get()));
    EXPECT_EQ (error, "There are no plugins here to save.");

    insert (4, 0.5);
    const auto blocker = folder.file ("a file");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    error.clear();
    EXPECT_FALSE (chainpresets::savePreset (engine, 4, "Vox", error, blocker.getChildFile ("Presets")));
    EXPECT_EQ (error, "Couldn't write the preset in " + blocker.getChildFile ("Presets").getFullPathName());
}

TEST_F (ChainPresetFixture, savingUnderAnExistingNameReplacesThatFile)
{
    insert (0, 0.5);
    const auto file = save (0, "Vox");
    insert (0, 0.75);
    EXPECT_EQ (save (0, "Vox"), file);
    EXPECT_EQ (chainpresets::readPreset (file)->numPlugins, 2);
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

struct NameCase
{
    const char* typed;
    const char* fileName; // empty: "Give the preset a name."
};

class PresetNames : public ChainPresetFixture, public testing::WithParamInterface<NameCase> {};

TEST_P (PresetNames, aNameIsCleanedIntoAFileDirectlyInsideTheFolderOrRefused)
{
    insert (0, 0.5);
    juce::String error;
    const auto saved = chainpresets::savePreset (engine, 0, GetParam().typed, error, folder.get());
    const juce::String expected (GetParam().fileName);

    if (expected.isEmpty())
    {
        EXPECT_FALSE (saved);
        EXPECT_EQ (error, "Give the preset a name.");
        EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        return;
    }

    ASSERT_TRUE (saved) << error;
    const auto files = folder.get().findChildFiles (juce::File::findFilesAndDirectories, false);
    ASSERT_EQ (files.size(), 1);
    EXPECT_EQ (files[0].getFileName(), expected);
    EXPECT_EQ (chainpresets::fileForName (folder.get(), GetParam().typed), files[0]);
}

INSTANTIATE_TEST_SUITE_P (Typed, PresetNames, testing::Values (
    NameCase { "   ", "" }, NameCase { "???", "" }, NameCase { " \"<>|*:; ", "" },
    NameCase { " Lead Vox ", "Lead Vox.orvelchain" },
    NameCase { "../../outside", "....outside.orvelchain" },
    NameCase { "/etc/passwd", "etcpasswd.orvelchain" },
    NameCase { "~root", "~root.orvelchain" }, NameCase { "~", "~.orvelchain" },
    NameCase { "..", "...orvelchain" }, NameCase { "a\\b", "ab.orvelchain" }));

//==============================================================================
TEST_F (ChainPresetFixture, readersAcceptTheWiderFormOfTheSiblingProduct)
{
    const auto gain = known (0.5), other = known (0.75);
    auto nameless = test::makeFakeDescription (FakeKind::gain, 0.9);
    nameless.name = {};
    const auto preset = presetIn ("Old", "<orvelchain Kind='  Bus ' kind=' MASTER ' from='Drums'>"
                                         + pluginElement (gain, 1.0f, "plugindesc")
                                         + "<PLUGIN><NOTE/><PLUGIN name='Fake gain' format='OrvelTest' file='x'/></PLUGIN>"
                                         + pluginElement (nameless, 1.0f)
                                         + "<PLUGIN bypassed='0'><BROKEN/></PLUGIN>"
                                         + "<OTHER/>" + pluginElement (other, 1.0f) + "</orvelchain>");

    const auto read = chainpresets::readPreset (preset.file);
    ASSERT_TRUE (read);
    EXPECT_EQ (read->name, "Old");
    EXPECT_EQ (read->kind, "master");
    EXPECT_EQ (read->from, "Drums");
    EXPECT_EQ (read->app, "Orvel Kestra Pro");
    EXPECT_EQ (read->numPlugins, 3);
    EXPECT_EQ (read->pluginNames, juce::StringArray ({ "Fake gain", "Fake gain", "Fake gain" }));
}

TEST_F (ChainPresetFixture, presetsAreListedFromTheFolderAloneInNaturalOrderIgnoringCase)
{
    const auto body = "<ORVELCHAIN version='1' kind='channel' app='Orvel Rack'/>";
    presetIn ("Vox 10", body);
    presetIn ("vox 2", body);
    presetIn ("Drums", body);
    presetIn ("Not a preset", "<TarvikSession/>");
    presetIn ("Broken", "<ORVELCHAIN");
    EXPECT_TRUE (folder.file ("Notes.txt").replaceWithText (body));
    EXPECT_TRUE (folder.file ("Sub/Inner.orvelchain").create());
    EXPECT_TRUE (folder.file ("Sub/Inner.orvelchain").replaceWithText (body));
    EXPECT_TRUE (folder.file ("Folder.orvelchain").createDirectory());

    juce::StringArray names;

    for (const auto& preset : chainpresets::findPresets (folder.get()))
        names.add (preset.name + "/" + preset.app);

    EXPECT_EQ (names.joinIntoString (", "), "Drums/Orvel Rack, vox 2/Orvel Rack, Vox 10/Orvel Rack");
    EXPECT_TRUE (chainpresets::findPresets (folder.file ("missing")).empty());
}

struct OfferCase
{
    int target;
    const char* offered;
};

class PresetOffers : public testing::TestWithParam<OfferCase> {};

TEST_P (PresetOffers, channelPresetsGoOnChannelsBusAndMasterPresetsOnBusesAndMainAndOldOnesEverywhere)
{
    std::vector<chainpresets::Preset> presets;

    for (const auto* kind : { "channel", "bus", "master", "", "strange" })
    {
        chainpresets::Preset preset;
        preset.name = juce::String (*kind == 0 ? "none" : kind);
        preset.kind = kind;
        presets.push_back (preset);
    }

    juce::StringArray names;

    for (const auto& preset : chainpresets::presetsForTarget (presets, GetParam().target))
        names.add (preset.name);

    EXPECT_EQ (names.joinIntoString (","), GetParam().offered);
}

INSTANTIATE_TEST_SUITE_P (Targets, PresetOffers, testing::Values (
    OfferCase { 0, "channel,none" }, OfferCase { 127, "channel,none" },
    OfferCase { engine::busTargetBase, "bus,master,none" }, OfferCase { engine::busTargetBase + 7, "bus,master,none" },
    OfferCase { engine::mainTarget, "bus,master,none" }));

TEST (ChainPresetKinds, mainIsMasterABusIsBusAndEverythingElseIsAChannel)
{
    EXPECT_EQ (chainpresets::kindForTarget (engine::mainTarget), "master");
    EXPECT_EQ (chainpresets::kindForTarget (engine::busTargetBase + 3), "bus");
    EXPECT_EQ (chainpresets::kindForTarget (5), "channel");
    EXPECT_EQ (chainpresets::kindForTarget (1500), "channel");
}

TEST (ChainPresetFolder, presetsLiveInTheSiblingProductsFolderOfTheRoamingDataFolder)
{
    test::ScopedTempFolder home;
    test::ScopedEnvironment config ("XDG_CONFIG_HOME", home.get().getFullPathName());
    EXPECT_EQ (chainpresets::presetsFolder(), home.file ("Orvel Kestra Pro/Chain Presets"));
    EXPECT_FALSE (chainpresets::presetsFolder().exists());

    // Without any home the folder does not land where the program started.
    test::ScopedEnvironment noConfig ("XDG_CONFIG_HOME", "");
    test::ScopedEnvironment noHome ("HOME", "");
    EXPECT_TRUE (juce::File::isAbsolutePath (platform::sharedChainPresetsFolder().getFullPathName()));
    EXPECT_TRUE (platform::sharedChainPresetsFolder().getFullPathName().endsWith ("Orvel Kestra Pro/Chain Presets"));
}

//==============================================================================
struct RoundTripCase
{
    int from, to;
    bool replace;
};

class PresetRoundTrip : public ChainPresetFixture, public testing::WithParamInterface<RoundTripCase> {};

TEST_P (PresetRoundTrip, aLoadedPresetEqualsTheChainItCameFrom)
{
    const auto [from, to, replace] = GetParam();
    insert (from, 0.5, 0.25f);
    insert (from, 0.75, 3.0f, true);
    engine.mixer().getChain (from)->insertSlot (
        session::makeOfflineSlot (
            test::makeFakeDescription (FakeKind::gain, 9.0),
            juce::ValueTree::fromXml (*test::makeFakeDescription (FakeKind::gain, 9.0).createXml()),
            juce::MemoryBlock ("xyz", 3), "Was gone."),
        -1);
    engine.mixer().getChain (from)->getSlot (1)->keys = { 3 };
    const auto saved = chainText (from);
    const auto file = save (from, "Trip");

    insert (to, 0.125, 0.5f);
    const auto before = chainText (to);
    auto preset = chainpresets::readPreset (file);
    ASSERT_TRUE (preset);
    const auto result = chainpresets::loadPreset (engine, *preset, to, replace);

    EXPECT_EQ (result.error, "");
    EXPECT_EQ (result.loaded, 2);
    EXPECT_EQ (result.offline, juce::StringArray ({ "Fake gain" }));
    const auto expected = (replace ? juce::String() : before + "\n")
                          + saved.replace ("offline: Was gone.", juce::String ("offline: ") + Chains::notInstalledMessage);
    EXPECT_EQ (chainText (to), expected);

    // Fresh slots: new uids, no side-chain sources.
    auto* chain = engine.mixer().getChain (to);

    for (int i = 0; i < chain->getNumSlots(); ++i)
    {
        EXPECT_TRUE (chain->getSlot (i)->keys.empty());
        EXPECT_NE (chain->getSlot (i)->uid, engine.mixer().getChain (from)->getSlot (juce::jmin (i, 2))->uid);
    }
}

INSTANTIATE_TEST_SUITE_P (Targets, PresetRoundTrip, testing::Values (
    RoundTripCase { 0, 1, true }, RoundTripCase { 0, 1, false },
    RoundTripCase { busTarget, engine::mainTarget, true }, RoundTripCase { engine::mainTarget, busTarget, false }));

TEST_F (ChainPresetFixture, aReplacedChainOfEightBecomesFourAndAnAppendedOneStopsAtTen)
{
    for (int i = 0; i < 4; ++i)
        insert (0, 0.5 + i, 1.0f + (float) i);

    const auto preset = chainpresets::readPreset (save (0, "Four"));

    for (int i = 0; i < 8; ++i)
        insert (5, 0.25, 0.5f);

    auto result = chainpresets::loadPreset (engine, *preset, 5, true);
    EXPECT_EQ (result.error, "");
    EXPECT_EQ (chainText (5), chainText (0));

    for (int i = 0; i < 4; ++i)
        insert (5, 0.25, 0.5f);

    const auto eight = chainText (5);
    result = chainpresets::loadPreset (engine, *preset, 5, false);
    EXPECT_EQ (result.error, "Some plugins didn't fit: a chain holds 10.");
    EXPECT_EQ (result.loaded, 2);
    EXPECT_EQ (chainText (5), eight + "\n" + juce::StringArray::fromLines (chainText (0))[0] + "\n"
                                  + juce::StringArray::fromLines (chainText (0))[1]);

    result = chainpresets::loadPreset (engine, *preset, 5, false);
    EXPECT_EQ (result.error, "Some plugins didn't fit: a chain holds 10.");
    EXPECT_EQ (result.loaded, 0);
    EXPECT_EQ (engine.mixer().getChain (5)->getNumSlots(), 10);
}

TEST_F (ChainPresetFixture, aMovedPluginLoadsFromItsNewPlaceAndOneWithNoEquivalentStaysOfflineWithTheLoadError)
{
    auto moved = known (0.5);
    auto stored = test::makeFakeDescription (FakeKind::gain, 0.25);
    stored.uniqueId = moved.uniqueId;
    stored.deprecatedUid = 0;
    const auto missing = test::makeFakeDescription (FakeKind::gain, 0.125);
    const auto preset = presetIn ("Moved", "<ORVELCHAIN version='1'>" + pluginElement (stored, 2.0f)
                                               + pluginElement (missing, 3.0f, "PLUGIN", true) + "</ORVELCHAIN>");

    const auto result = chainpresets::loadPreset (engine, preset, 2, false);
    EXPECT_EQ (result.error, "");
    EXPECT_EQ (result.loaded, 1);
    EXPECT_EQ (result.offline, juce::StringArray ({ "Fake gain" }));
    auto* chain = engine.mixer().getChain (2);
    ASSERT_EQ (chain->getNumSlots(), 2);
    EXPECT_EQ (chain->getSlot (0)->description.fileOrIdentifier, "orveltest:gain:0.5");
    EXPECT_EQ (fakeOf (chain->getSlot (0))->gain.load(), 2.0f);

    auto* offline = chain->getSlot (1);
    EXPECT_EQ (offline->processor, nullptr);
    EXPECT_EQ (offline->message, Chains::notInstalledMessage);
    EXPECT_EQ (offline->description.fileOrIdentifier, "orveltest:gain:0.125");
    EXPECT_TRUE (offline->bypassed.load());
    const float three = 3.0f;
    EXPECT_EQ (offline->state, juce::MemoryBlock (&three, sizeof (three)));

    // Installed later, the offline slot loads with the preset's settings.
    known (0.125);
    juce::String error;
    ASSERT_TRUE (engine.chains().tryLoadPlugin (2, 1, error)) << error;
    EXPECT_EQ (fakeOf (chain->getSlot (1))->gain.load(), 3.0f);
}

TEST_F (ChainPresetFixture, aPluginOfAnotherFormatWithTheSameNameAndMakerStandsInAndTheFileNeverPicksTheLibrary)
{
    auto otherFormat = test::makeFakeDescription (FakeKind::gain, 0.5);
    otherFormat.pluginFormatName = OtherTestFormat::otherName;
    engine.knownPlugins.addType (otherFormat);

    // The stored description points at a library nobody scanned.
    auto stored = test::makeFakeDescription (FakeKind::gain, 0.75);
    EXPECT_EQ (chainpresets::findKnownPlugin (engine, stored)->pluginFormatName, OtherTestFormat::otherName);
    const auto preset = presetIn ("Other", "<ORVELCHAIN>" + pluginElement (stored, 1.5f) + "</ORVELCHAIN>");

    const auto result = chainpresets::loadPreset (engine, preset, engine::mainTarget, true);
    EXPECT_EQ (result.error, "");
    EXPECT_EQ (result.loaded, 1);
    auto* slot = engine.main.chain.getSlot (0);
    EXPECT_EQ (slot->description.pluginFormatName, OtherTestFormat::otherName);
    EXPECT_EQ (slot->description.fileOrIdentifier, "orveltest:gain:0.5");
    EXPECT_EQ (fakeOf (slot)->gain.load(), 1.5f);

    // A different maker of the same name is no stand-in.
    stored.manufacturerName = "Someone Else";
    EXPECT_FALSE (chainpresets::findKnownPlugin (engine, stored));
}

TEST_F (ChainPresetFixture, aSiblingDescriptionLoadsLikeOursAndStaysReadableOfflineInTheSession)
{
    const auto gain = known (0.5);
    const auto absent = test::makeFakeDescription (FakeKind::gain, 0.25);
    const auto preset = presetIn ("Kestra", "<ORVELCHAIN kind='channel'>" + pluginElement (gain, 0.5f, "PLUGINDESC")
                                                + pluginElement (absent, 0.5f, "PluginDesc") + "</ORVELCHAIN>");

    const auto result = chainpresets::loadPreset (engine, preset, 0, true);
    EXPECT_EQ (result.loaded, 1);
    EXPECT_EQ (fakeOf (engine.mixer().getChain (0)->getSlot (0))->gain.load(), 0.5f);

    // The offline slot goes into the session in a form the session reads back.
    const auto tree = engine.session().createSessionTree();
    known (0.25);
    EXPECT_TRUE (engine.session().loadSessionTree (tree, false).isEmpty());
    EXPECT_EQ (chainText (0), "orveltest:gain:0.5 " + session::slotState (*engine.mixer().getChain (0)->getSlot (0)).toBase64Encoding()
                                  + "\norveltest:gain:0.25 " + session::slotState (*engine.mixer().getChain (0)->getSlot (1)).toBase64Encoding());
    EXPECT_NE (engine.mixer().getChain (0)->getSlot (1)->processor, nullptr);
}

TEST_F (ChainPresetFixture, aPresetOnlyOfUnreadableOrNamelessEntriesLeavesAReplacedChainWhole)
{
    insert (6, 0.5, 0.25f);
    insert (6, 0.75, 0.5f, true);
    const auto before = chainText (6);
    auto nameless = known (0.9);
    nameless.name = {};
    const auto preset = presetIn ("Hollow", "<ORVELCHAIN><PLUGIN><BROKEN/></PLUGIN><PLUGIN/>" + pluginElement (nameless, 1.0f)
                                                + "<PLUGIN><PLUGIN format='OrvelTest'/></PLUGIN></ORVELCHAIN>");

    const auto result = chainpresets::loadPreset (engine, preset, 6, true);
    EXPECT_EQ (result.error, "The preset \"Hollow\" has no plugins.");
    EXPECT_EQ (result.loaded, 0);
    EXPECT_EQ (chainText (6), before);
}

TEST_F (ChainPresetFixture, aGoneTargetChangesNothing)
{
    insert (0, 0.5);
    const auto preset = chainpresets::readPreset (save (0, "Any"));
    insert (busTarget, 0.25);
    const auto before = chainText (busTarget);
    engine.buses[2]->inUse = false;

    for (auto target : { busTarget, 128, -1, 1999, 3000 })
    {
        const auto result = chainpresets::loadPreset (engine, *preset, target, true);
        EXPECT_EQ (result.error, "That channel or bus isn't there any more.") << target;
    }

    EXPECT_EQ (chainText (busTarget), before);
}

TEST_F (ChainPresetFixture, damagedSettingsAreReportedAndThePluginStartsWithItsDefaults)
{
    const auto gain = known (0.5);
    auto element = pluginElement (gain, 4.0f);
    element = element.replace (element.fromFirstOccurrenceOf ("<STATE>", false, false).upToFirstOccurrenceOf ("</STATE>", false, false),
                               "999999999.AAAA");
    const auto preset = presetIn ("Damaged", "<ORVELCHAIN>" + element + pluginElement (gain, 2.0f) + "</ORVELCHAIN>");

    const auto result = chainpresets::loadPreset (engine, preset, 0, true);
    EXPECT_EQ (result.error, "The settings of Fake gain in the preset are damaged and were not restored.");
    EXPECT_EQ (result.loaded, 2);
    const auto defaultGain = 0.5f; // a fake gain starts at the number it was made with
    EXPECT_EQ (fakeOf (engine.mixer().getChain (0)->getSlot (0))->gain.load(), defaultGain);
    EXPECT_EQ (fakeOf (engine.mixer().getChain (0)->getSlot (1))->gain.load(), 2.0f);
}

//==============================================================================
struct BadFileCase
{
    const char* label;
    std::function<void (const juce::File&, const juce::String& good)> make;
};

class BadPresetFiles : public ChainPresetFixture, public testing::WithParamInterface<BadFileCase> {};

TEST_P (BadPresetFiles, giveTheReadErrorAndLeaveTheChainExactlyAsItWas)
{
    insert (0, 0.5, 0.25f);
    const auto good = save (0, "Good").loadFileAsString();
    insert (7, 0.75, 0.5f, true);
    insert (7, 0.5, 2.0f);
    const auto before = chainText (7);

    const auto file = folder.file ("Bad.orvelchain");
    GetParam().make (file, good);
    chainpresets::Preset preset;
    preset.file = file;
    preset.name = "Bad";

    EXPECT_FALSE (chainpresets::readPreset (file));

    for (auto replace : { true, false })
    {
        const auto result = chainpresets::loadPreset (engine, preset, 7, replace);
        EXPECT_EQ (result.error, "The preset \"Bad\" couldn't be read.");
        EXPECT_EQ (result.loaded, 0);
        EXPECT_EQ (chainText (7), before);
    }

    juce::StringArray listed;

    for (const auto& found : chainpresets::findPresets (folder.get()))
        listed.add (found.name);

    EXPECT_EQ (listed, juce::StringArray ({ "Good" }));
}

juce::String nested (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}

INSTANTIATE_TEST_SUITE_P (Files, BadPresetFiles, testing::Values (
    BadFileCase { "missing", [] (const juce::File&, const juce::String&) {} },
    BadFileCase { "empty", [] (const juce::File& f, const juce::String&) { f.create(); } },
    BadFileCase { "truncated", [] (const juce::File& f, const juce::String& good) { f.replaceWithText (good.dropLastCharacters (40)); } },
    BadFileCase { "notXml", [] (const juce::File& f, const juce::String&) { f.replaceWithText ("version=1\nkind=channel\n"); } },
    BadFileCase { "binary", [] (const juce::File& f, const juce::String&) {
        juce::MemoryBlock noise (4096);
        juce::Random random (7);
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        f.replaceWithData (noise.getData(), noise.getSize()); } },
    BadFileCase { "wrongRoot", [] (const juce::File& f, const juce::String& good) { f.replaceWithText (good.replace ("ORVELCHAIN", "TarvikSession")); } },
    BadFileCase { "deepNesting", [] (const juce::File& f, const juce::String&) {
        f.replaceWithText ("<ORVELCHAIN><PLUGIN>" + nested (200000) + "</PLUGIN></ORVELCHAIN>"); } },
    BadFileCase { "manyElements", [] (const juce::File& f, const juce::String&) {
        f.replaceWithText ("<ORVELCHAIN>" + juce::String::repeatedString ("<PLUGIN/>", 200000) + "</ORVELCHAIN>"); } },
    BadFileCase { "entityExpansion", [] (const juce::File& f, const juce::String& good) {
        f.replaceWithText ("<?xml version=\"1.0\"?><!DOCTYPE ORVELCHAIN [<!ENTITY a \"<PLUGIN>\">]>"
                           + good.fromFirstOccurrenceOf ("?>", false, false).replace ("<PLUGIN ", "&a;<PLUGIN ")); } },
    BadFileCase { "oversized", [] (const juce::File& f, const juce::String& good) {
        // Sparse: the size is there without the bytes.
        ASSERT_TRUE (f.replaceWithText (good));
        ASSERT_EQ (::truncate (f.getFullPathName().toRawUTF8(), (off_t) chainpresets::maxFileBytes + 1), 0); } },
    BadFileCase { "folder", [] (const juce::File& f, const juce::String&) { f.createDirectory(); } },
    BadFileCase { "pipe", [] (const juce::File& f, const juce::String&) {
        ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); } }),
    [] (const testing::TestParamInfo<BadFileCase>& info) { return std::string (info.param.label); });

} // namespace
} // namespace tarvik
