/*
 * Checks how the engine's state becomes a session tree and how that tree becomes a file. The
 * SessionTree cases change engine objects directly, build the tree and compare element order,
 * attribute order and text forms. The SessionFileWriting cases carry such a tree through the file
 * and back, and check that a failed save leaves what was there. The last test runs a separate
 * writer program and kills it at varying moments to see that the target file is whole.
 */
#include "engine/SessionTestSupport.h"
#include "engine/scenes/SceneIds.h"
#include "engine/userkeys/UserKeyIds.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
namespace ids = sessionids;
using test::SessionFixture;

class SessionTree : public SessionFixture {};

TEST_F (SessionTree, aFreshEngineWritesMainNoBusEveryChannelThenScenesAndKeys)
{
    // Nothing is set beforehand, so the values below are the defaults a new engine starts from.
    const auto tree = engine.session().createSessionTree();

    EXPECT_TRUE (tree.hasType (ids::TarvikSession));
    EXPECT_EQ ((int) tree[ids::version], 3);
    EXPECT_EQ ((int) tree[ids::channelCount], 0) << "automatic, not the inputs in use";
    EXPECT_TRUE ((bool) tree[ids::focusOn]);
    EXPECT_EQ ((double) tree[ids::focusLeadDb], 5.0);
    EXPECT_EQ ((double) tree[ids::focusVoicesDb], 3.0);
    EXPECT_FALSE (tree.hasProperty (ids::masterDb));

    // One Main, 128 channels, then Scenes and UserKeys make 131 children. No bus is in use, so
    // channel i sits at child 1 + i, the last channel at 128, Scenes at 129 and UserKeys at 130.
    ASSERT_EQ (tree.getNumChildren(), 1 + 128 + 2);
    EXPECT_TRUE (tree.getChild (0).hasType (ids::Main));
    EXPECT_EQ (tree.getChild (0)[ids::name].toString(), "Main L/R");

    for (int i = 0; i < 128; ++i)
    {
        const auto channel = tree.getChild (1 + i);
        ASSERT_TRUE (channel.hasType (ids::Channel));
        EXPECT_EQ ((int) channel[ids::index], i);
        EXPECT_EQ (channel[ids::name].toString(), "Input " + juce::String (i + 1));
        // One item for each of the eight sends, with two decimals; -60 is the value of a send that
        // is turned down.
        EXPECT_EQ (channel[ids::sends].toString(), "-60.00,-60.00,-60.00,-60.00,-60.00,-60.00,-60.00,-60.00");
        EXPECT_TRUE (channel.hasProperty (ids::fxOff));
        EXPECT_EQ (channel.getNumChildren(), 0) << "no plug-ins, no Insert";
    }

    EXPECT_TRUE (tree.getChild (129).hasType (sceneids::Scenes));
    EXPECT_EQ (tree.getChild (129).getNumChildren(), 0);
    EXPECT_TRUE (tree.getChild (130).hasType (userkeyids::UserKeys));
}

TEST_F (SessionTree, attributesComeInTheirOrderWithTheirTextForms)
{
    auto& channel = *engine.channels[2];
    channel.sends[0] = -3.5f;
    channel.sends[1] = 0.0f;
    channel.mute = true;

    const auto tree = EngineChannel::toTree (engine, 2, true);
    // A ValueTree keeps its properties in the order they were set, and the XML attributes follow
    // that order. A new attribute therefore has to be added here at the same place where toTree()
    // sets it.
    const juce::StringArray expected { "index", "name", "colour", "trimDb", "faderDb", "pan", "mute", "solo",
                                       "toMain", "directOut", "directOutPre", "outWidth", "deskChannel", "group",
                                       "focus", "stereo", "recallSafe", "armed", "input", "noInput", "sends", "fxOff" };
    ASSERT_EQ (tree.getNumProperties(), expected.size());

    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (tree.getPropertyName (i).toString(), expected[i]);

    EXPECT_EQ (tree[ids::colour].toString(), "ff7fa8e8");
    EXPECT_EQ (tree[ids::sends].toString(), "-3.50,0.00,-60.00,-60.00,-60.00,-60.00,-60.00,-60.00");
    EXPECT_EQ (tree[ids::mute].toString(), "1");
    EXPECT_EQ (tree[ids::solo].toString(), "0");

    // The colour is written as hex without leading zeros: 0x00123456 gives "123456", not
    // "00123456".
    channel.colour = 0x00123456;
    EXPECT_EQ (EngineChannel::toTree (engine, 2, true)[ids::colour].toString(), "123456");
    // The third argument decides whether fxOff is written. Index 128 is one past the last channel,
    // 127, and gives an invalid tree instead of an element.
    EXPECT_FALSE (EngineChannel::toTree (engine, 2, false).hasProperty (ids::fxOff));
    EXPECT_FALSE (EngineChannel::toTree (engine, 128, true).isValid());
}

TEST_F (SessionTree, busesInUseAreWrittenInIndexOrderWithTheIndexFirst)
{
    // Bus 5 is switched on before bus 1, so the order found below can only come from the index.
    engine.buses[5]->inUse = true;
    engine.buses[5]->name = "Stream";
    engine.buses[1]->inUse = true;
    engine.buses[1]->group = true;

    const auto tree = engine.session().createSessionTree();
    // Child 0 is Main, so the buses in use start at child 1 and push the channels back by two.
    const auto first = tree.getChild (1), second = tree.getChild (2);
    ASSERT_TRUE (first.hasType (ids::Bus));
    ASSERT_TRUE (second.hasType (ids::Bus));
    EXPECT_EQ ((int) first[ids::index], 1);
    EXPECT_EQ ((int) second[ids::index], 5);
    EXPECT_EQ (second[ids::name].toString(), "Stream");
    EXPECT_EQ (first.getPropertyName (0), ids::index);
    EXPECT_TRUE ((bool) first[ids::group]);

    // Main has no index attribute, as there is just one of it; its list starts with the name.
    const juce::StringArray expected { "name", "stereo", "preFader", "faderDb", "mute", "outLeft", "outRight",
                                       "group", "input", "fxOff" };
    const auto mainTree = tree.getChild (0);
    ASSERT_EQ (mainTree.getNumProperties(), expected.size());

    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (mainTree.getPropertyName (i).toString(), expected[i]);
}

TEST_F (SessionTree, anInsertCarriesBypassUidKeysOnlyWhenItHasSomeStateAndTheDescription)
{
    auto* plain = insert (0, known (0.5));
    auto* keyed = insert (0, known (0.25));
    // Each slot gets one of the two settings, so the checks can tell a bypass or keys value
    // written for the wrong insert.
    plain->bypassed = true;
    keyed->keys = { 3, -1 };

    const auto tree = EngineChannel::toTree (engine, 0, true);
    ASSERT_EQ (tree.getNumChildren(), 2);
    const auto first = tree.getChild (0), second = tree.getChild (1);

    EXPECT_TRUE (first.hasType (ids::Insert));
    EXPECT_EQ (first[ids::bypassed].toString(), "1");
    EXPECT_EQ (first[ids::uid].toString(), plain->uid);
    // An empty key list leaves the attribute out altogether instead of writing an empty text.
    EXPECT_FALSE (first.hasProperty (ids::keys));
    EXPECT_EQ (second[ids::keys].toString(), "3,-1");

    // The test plug-in's state is the four raw bytes of its gain, so the text is decoded and
    // copied into a float. 0.5 has an exact binary form, which allows the comparison without a
    // tolerance.
    juce::MemoryBlock state;
    ASSERT_TRUE (state.fromBase64Encoding (first[ids::state].toString()));
    float gain = 0.0f;
    ASSERT_EQ (state.getSize(), sizeof (gain));
    std::memcpy (&gain, state.getData(), sizeof (gain));
    EXPECT_EQ (gain, 0.5f);

    ASSERT_EQ (first.getNumChildren(), 1);
    EXPECT_EQ (first.getChild (0).getType().toString(), "PLUGIN");
    EXPECT_EQ (first.getChild (0)["format"].toString(), test::TestPluginFormat::formatName);
}

TEST_F (SessionTree, anOfflineSlotIsWrittenWithItsStoredDescriptionAndStateAndAnEmptyStateAsZeroDot)
{
    // This slot has a description and state bytes but no plug-in instance, so the tree has to be
    // filled from what the slot itself stores.
    auto slot = std::make_unique<PluginSlot>();
    slot->description = test::makeFakeDescription (test::FakeKind::gain, 0.0, "Elsewhere");
    slot->state.append ("abc", 3);
    engine.mixer().getChain (7)->insertSlot (std::move (slot), -1);
    engine.mixer().getChain (7)->insertSlot (std::make_unique<PluginSlot>(), -1);

    const auto tree = EngineChannel::toTree (engine, 7, true);
    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_EQ (tree.getChild (0)[ids::state].toString(), juce::MemoryBlock ("abc", 3).toBase64Encoding());
    EXPECT_EQ (tree.getChild (0).getChild (0)["manufacturer"].toString(), "Elsewhere");
    // JUCE's text form of a MemoryBlock is the byte count, a dot and the encoded data, so an empty
    // block becomes "0.".
    EXPECT_EQ (tree.getChild (1)[ids::state].toString(), "0.");
}

//==============================================================================
class SessionFileWriting : public SessionFixture
{
protected:
    test::ScopedTempFolder temp;
    juce::File file = temp.file ("shows/Sunday.orvelrack");
};

TEST_F (SessionFileWriting, theFileHasTheDeclarationCrLfLinesAndAttributesWrappedAtSixtyColumns)
{
    ASSERT_TRUE (writeSessionFile (engine.session().createSessionTree(), file)) << "the folder is created";

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text.substring (0, 80);
    // With each CR LF pair taken out, a line feed that is still there had no carriage return
    // before it.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends in CR LF";

    // A Channel's attributes go over several lines.
    const auto start = text.indexOf ("<Channel index=\"0\"");
    ASSERT_GE (start, 0);
    const auto end = text.indexOf (start, ">");
    EXPECT_TRUE (text.substring (start, end).contains ("\r\n"));
}

TEST_F (SessionFileWriting, writeReadWriteGivesTheSameXml)
{
    // The session mixes a bus, uneven decimals, live plug-ins, an offline slot, a scene and a user
    // key, so a value that loses precision or is dropped on loading shows up as a difference in
    // the text.
    engine.channelCount = 0;
    engine.buses[2]->inUse = true;
    engine.buses[2]->name = "Wedges";
    engine.channels[0]->name = "Lead Vox";
    engine.channels[0]->faderDb = -7.3f;
    engine.channels[0]->sends[2] = -12.25f;
    engine.channels[3]->pan = -0.4f;
    insert (0, known (0.7))->keys = { 2 };
    insert (1002, known (0.3));
    auto offline = std::make_unique<PluginSlot>();
    offline->description = test::makeFakeDescription (test::FakeKind::gain, 0.0, "Not Here");
    offline->description.fileOrIdentifier = "orveltest:missing";
    offline->state.append ("xyz", 3);
    engine.mixer().getChain (2000)->insertSlot (std::move (offline), -1);
    engine.sceneManager->store ("Walk-in");
    engine.userKeys.keys[1].name = "FX";

    ASSERT_TRUE (writeSessionFile (engine.session().createSessionTree(), file));
    const auto first = file.loadFileAsString();

    // The one problem is the plug-in on chain 2000, whose identifier matches nothing installed.
    // Its description and state have to survive the load, or the second file would differ from the
    // first.
    const auto problems = engine.session().loadSessionTree (readSessionFile (file), false);
    EXPECT_EQ (problems.size(), 1) << problems.joinIntoString ("\n");

    ASSERT_TRUE (writeSessionFile (engine.session().createSessionTree(), file));
    EXPECT_EQ (file.loadFileAsString(), first);
}

TEST_F (SessionFileWriting, aSaveThatFailsLeavesTheOldFileAsItWas)
{
    ASSERT_TRUE (writeSessionFile (engine.session().createSessionTree(), file));
    const auto before = file.loadFileAsString();

    EXPECT_FALSE (writeSessionFile (juce::ValueTree(), file)) << "an invalid tree gives no XML";
    EXPECT_EQ (file.loadFileAsString(), before);

    // The folder holds a file, so a save that cleared the target path first would be noticed by
    // the loss of "inside".
    const auto folder = temp.file ("a folder.orvelrack");
    ASSERT_TRUE (folder.getChildFile ("inside").create());
    EXPECT_FALSE (writeSessionFile (engine.session().createSessionTree(), folder)) << "a folder is not replaced";
    EXPECT_TRUE (folder.getChildFile ("inside").existsAsFile());

    // The parent of this path is an ordinary file, so no folder can be made there and the write
    // must fail without harming that file.
    EXPECT_FALSE (
        writeSessionFile (engine.session().createSessionTree(), file.getChildFile ("below a file.orvelrack")));
    EXPECT_EQ (file.loadFileAsString(), before);
}

// Starts the writer program twelve times on the same target and kills it after a random delay.
// Whatever a round leaves behind is the old file for the next, so damage from one kill cannot hide
// behind a fresh start.
TEST (SessionFileKill, killingTheWriterMidWriteLeavesTheOldOrTheNewFileWhole)
{
    test::ScopedTempFolder temp;
    const auto program = test::buildFolder().getChildFile ("bin/orvel_session_writer_child");
    ASSERT_TRUE (program.existsAsFile());
    const auto target = temp.file ("Session.orvelrack");
    juce::String a, b;
    // The fixed seed repeats the same delays in each run, though where a kill lands still depends
    // on the machine's speed.
    juce::Random random (20261221);

    for (int round = 0; round < 12; ++round)
    {
        juce::ChildProcess child;
        ASSERT_TRUE (child.start (juce::StringArray { program.getFullPathName(), temp.get().getFullPathName() },
                                  juce::ChildProcess::wantStdOut));
        // "ready" comes once both reference files are written; a pipe may
        // hand it over in pieces.
        char ready[6] {};
        // At most five bytes go into the zeroed six-byte buffer, so the text always ends in a null
        // and can be compared as a string.
        int got = 0;

        while (got < 5)
        {
            const auto n = child.readProcessOutput (ready + got, 5 - got);

            if (n <= 0)
                break;

            got += n;
        }

        ASSERT_EQ (juce::String (ready), "ready");

        // The reference texts are loaded in the first round and kept. Later rounds are compared
        // with them too, so each child has to write the same two sessions.
        if (a.isEmpty())
        {
            a = temp.file ("A.ref").loadFileAsString();
            b = temp.file ("B.ref").loadFileAsString();
            // A file of over a million characters takes long enough to write that a kill can land
            // in the middle of it.
            ASSERT_GT (a.length(), 1000000);
        }

        // The upper end of a juce::Range is left out, so the delay is 5 to 119 milliseconds.
        juce::Thread::sleep (random.nextInt ({ 5, 120 }));
        ASSERT_TRUE (child.kill());
        // The process has to be gone before the target is read, or it could still be changing the
        // file.
        child.waitForProcessToFinish (10000);

        if (! target.exists())
            continue; // killed before its first write ended: no file is whole, none is damaged

        const auto text = target.loadFileAsString();
        EXPECT_TRUE (text == a || text == b) << "round " << round << ": " << text.length() << " characters";
        EXPECT_TRUE (readSessionFile (target).hasType (ids::TarvikSession));
    }
}

} // namespace
} // namespace tarvik
