/*
 * Loads session trees into an engine and checks what it holds afterwards. Most cases build a small
 * tree by hand, pass it to loadSessionTree() and then look at the engine's channels, buses and
 * plug-in slots and at the returned list of problems. Damaged numbers are mended without a
 * problem, while plug-ins that cannot be restored are reported and kept for the next save. The
 * fixture fills the engine first, so a load that should replace or refuse has something to act on.
 */
#include "engine/SessionTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
namespace ids = sessionids;
using test::SessionFixture;

/** A session with things in it that a load must replace, or keep when it
    refuses the tree. */
class SessionLoading : public SessionFixture
{
protected:
    // Leaves one mark each in the channels, buses, scenes and user keys. expectUntouched() looks
    // for the same four marks, so the two have to be changed together.
    SessionLoading()
    {
        engine.channels[0]->name = "Kick";
        engine.buses[3]->inUse = true;
        engine.sceneManager->store ("Before");
        engine.userKeys.keys[0].name = "Key";
    }

    void expectUntouched()
    {
        EXPECT_EQ (engine.channels[0]->name, "Kick");
        EXPECT_TRUE (engine.buses[3]->inUse.load());
        EXPECT_EQ (engine.sceneManager->getNumScenes(), 1);
        EXPECT_EQ (engine.userKeys.keys[0].name, "Key");
    }

    /** An empty session root with one Channel element of index 0 holding
        the given attributes and children. */
    static juce::ValueTree sessionWithChannel (const juce::ValueTree& channel)
    {
        juce::ValueTree root (ids::TarvikSession);
        root.appendChild (channel, nullptr);
        return root;
    }

    /** An Insert of a plug-in with a state text. */
    static juce::ValueTree insertOf (const juce::PluginDescription& description, const juce::String& state = "0.")
    {
        // The default state "0." is the text of an empty block, so such an insert carries no saved
        // settings and gives no problem about them.
        juce::ValueTree insert (ids::Insert);
        insert.setProperty (ids::state, state, nullptr);
        insert.appendChild (juce::ValueTree::fromXml (*description.createXml()), nullptr);
        return insert;
    }

    static juce::ValueTree channelElement (int index = 0)
    {
        juce::ValueTree channel (ids::Channel);
        channel.setProperty (ids::index, index, nullptr);
        return channel;
    }

    static juce::String gainState (float gain)
    {
        // The raw bytes of the float are the test plug-in's whole state, so this gives the same
        // text that a save of that plug-in at this gain writes.
        return juce::MemoryBlock (&gain, sizeof (gain)).toBase64Encoding();
    }
};

// A refused tree must be turned down before anything is cleared; a load that reset the engine
// first and checked the root afterwards would fail here.
TEST_F (SessionLoading, aTreeThatIsNoSessionGivesOneProblemAndChangesNothing)
{
    test::ScopedTempFolder temp;
    const auto garbage = temp.file ("garbage.orvelrack");
    // The text stops in the middle of an attribute, like a file that was cut off.
    ASSERT_TRUE (garbage.replaceWithText ("<TarvikSession version=\"3\"><Channel index="));
    const auto text = temp.file ("text.orvelrack");
    ASSERT_TRUE (text.replaceWithText ("not XML at all"));

    // Nested deeper than any session: JUCE's parser alone would run out of
    // stack on it.
    std::string deepText ("<TarvikSession>");
    for (int i = 0; i < 200000; ++i)
        deepText += "<Channel>";
    const auto deep = temp.file ("deep.orvelrack");
    ASSERT_TRUE (deep.replaceWithData (deepText.data(), deepText.size()));

    // In order: an invalid tree, a wrong root type, the right name in the wrong case, a missing
    // file, cut-off XML, plain text, a folder and the deeply nested file. The readSessionFile()
    // results go through the same call, so a failed read and a wrong root end in the same message.
    for (const auto& tree : { juce::ValueTree(), juce::ValueTree ("Routing"), juce::ValueTree ("tarvikSession"),
                              readSessionFile (temp.file ("missing.orvelrack")), readSessionFile (garbage),
                              readSessionFile (text), readSessionFile (temp.get()), readSessionFile (deep) })
    {
        EXPECT_EQ (engine.session().loadSessionTree (tree, false), juce::StringArray { session::notASessionMessage })
            << tree.getType().toString();
        expectUntouched();
    }
}

TEST_F (SessionLoading, anAcceptedTreeReplacesTheWholeSession)
{
    // A bare root is a valid session. What it does not mention goes back to its default instead of
    // keeping the value from before the load.
    EXPECT_TRUE (engine.session().loadSessionTree (juce::ValueTree (ids::TarvikSession), false).isEmpty());

    EXPECT_EQ (engine.channels[0]->name, "Input 1");
    EXPECT_TRUE (engine.mixer().getActiveBuses().isEmpty());
    EXPECT_EQ (engine.sceneManager->getNumScenes(), 0);
    EXPECT_TRUE (engine.userKeys.keys[0].name.isEmpty());
    // With no stored count the channel count is automatic, so the channels in use follow the
    // device's inputs.
    EXPECT_EQ (engine.channelsInUse.load(), inputs);
}

TEST_F (SessionLoading, anOldMasterDbSetsMainUnlessAMainElementFollows)
{
    // The older form keeps the main level as an attribute on the root, with no Main element.
    juce::ValueTree old (ids::TarvikSession);
    old.setProperty (ids::masterDb, -6.0, nullptr);
    engine.session().loadSessionTree (old, false);
    EXPECT_EQ (engine.main.faderDb.load(), -6.0f);

    juce::ValueTree mainElement (ids::Main);
    mainElement.setProperty (ids::faderDb, 0.0, nullptr);
    // The tree now holds both forms, -6 on the root and 0 in the element. The result of 0 shows
    // that the element wins.
    old.appendChild (mainElement, nullptr);
    engine.session().loadSessionTree (old, false);
    EXPECT_EQ (engine.main.faderDb.load(), 0.0f);
}

TEST_F (SessionLoading, busAndChannelElementsWithoutAValidIndexArePassedOver)
{
    juce::ValueTree root (ids::TarvikSession);

    // Past the end, below zero, a fraction, no number, and a void value that stands for a missing
    // attribute.
    for (const juce::var& index : { juce::var (128), juce::var (-1), juce::var ("2.5"), juce::var ("nan"), juce::var() })
    {
        juce::ValueTree bus (ids::Bus), channel (ids::Channel);
        bus.setProperty (ids::name, "Stray", nullptr);
        channel.setProperty (ids::name, "Stray", nullptr);

        if (! index.isVoid())
        {
            bus.setProperty (ids::index, index, nullptr);
            channel.setProperty (ids::index, index, nullptr);
        }

        root.appendChild (bus, nullptr);
        root.appendChild (channel, nullptr);
    }

    // Buses run from 0 to 7, so 8 is the first index out of range. It is a valid channel index,
    // which is why the two kinds need separate limits.
    juce::ValueTree eight (ids::Bus);
    eight.setProperty (ids::index, 8, nullptr);
    root.appendChild (eight, nullptr);

    juce::ValueTree good (ids::Bus);
    good.setProperty (ids::index, 4, nullptr);
    root.appendChild (good, nullptr);

    EXPECT_TRUE (engine.session().loadSessionTree (root, false).isEmpty());
    EXPECT_EQ (engine.mixer().getActiveBuses(), juce::Array<int> { 4 });
    // "2.5" must not be cut down to 2: had it been, bus 2 would now carry the name "Stray".
    EXPECT_EQ (engine.buses[2]->name, "Bus");

    for (auto* channel : engine.channels)
        EXPECT_NE (channel->name, "Stray");
}

TEST_F (SessionLoading, sendsComeFromTheItemsThereAreAndTheRestStaySilent)
{
    auto three = channelElement (0);
    // Three items for eight sends, in mixed number forms: the first three are taken as they are
    // and sends 3 to 7 get -60.
    three.setProperty (ids::sends, "-3.50,0.00,-12", nullptr);
    engine.session().loadSessionTree (sessionWithChannel (three), false);

    const float expected[] = { -3.5f, 0.0f, -12.0f, -60.0f, -60.0f, -60.0f, -60.0f, -60.0f };

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (engine.channels[0]->sends[i].load(), expected[i]) << i;

    // The second load has no sends attribute at all, and the values of the first load must not
    // shine through.
    engine.session().loadSessionTree (sessionWithChannel (channelElement (0)), false);

    for (auto& send : engine.channels[0]->sends)
        EXPECT_EQ (send.load(), -60.0f);
}

//==============================================================================
struct DamagedValue
{
    const char* attribute;
    const char* text;
    // A float for each attribute, whole numbers included, so that one table and one comparison
    // serve them all.
    float expected;
};

// Lets GoogleTest show a failing case as, for instance, "faderDb=inf" instead of as raw bytes.
std::ostream& operator<< (std::ostream& out, const DamagedValue& c) { return out << c.attribute << "=" << c.text; }

class DamagedChannelValue : public SessionLoading, public testing::WithParamInterface<DamagedValue> {};

/** The value an attribute ends up as on channel 0. */
float channelValue (AudioEngine& engine, const juce::String& attribute)
{
    auto& c = *engine.channels[0];
    // Maps the attribute's name to a reader for the matching field. at() throws for a name that is
    // not listed, so a new attribute in the table below needs an entry here as well.
    const std::map<juce::String, std::function<float()>> read {
        { "trimDb", [&] { return c.trimDb.load(); } },    { "faderDb", [&] { return c.faderDb.load(); } },
        { "pan", [&] { return c.pan.load(); } },          { "directOut", [&] { return (float) c.directOut.load(); } },
        { "input", [&] { return (float) c.input.load(); } }, { "group", [&] { return (float) c.group.load(); } },
        { "focus", [&] { return (float) c.focus; } },     { "outWidth", [&] { return (float) c.outWidth.load(); } },
        { "deskChannel", [&] { return (float) c.deskChannel.load(); } },
        { "sends", [&] { return c.sends[0].load(); } },
    };
    return read.at (attribute)();
}

// Sets one attribute from its text on an otherwise default channel. The empty problem list matters
// as much as the value: mending a number is not reported.
TEST_P (DamagedChannelValue, isMendedToItsDefaultOrItsRange)
{
    auto channel = channelElement (0);
    channel.setProperty (GetParam().attribute, GetParam().text, nullptr);
    EXPECT_TRUE (engine.session().loadSessionTree (sessionWithChannel (channel), false).isEmpty());
    EXPECT_EQ (channelValue (engine, GetParam().attribute), GetParam().expected);
}

// Levels that are no finite number take their default, while finite ones are kept to the range:
// "1e9" gives a fader of 10 and "inf" gives 0. Choices such as directOut, input and group are not
// moved to the nearest end, since that would pick a channel or group nobody chose: "500" and "3.5"
// both give -1. outWidth is clamped, so "3" becomes 2.
INSTANTIATE_TEST_SUITE_P (Values, DamagedChannelValue, testing::Values (
    DamagedValue { "faderDb", "inf", 0.0f }, DamagedValue { "faderDb", "nan", 0.0f },
    DamagedValue { "faderDb", "1e9", 10.0f }, DamagedValue { "faderDb", "-1e9", -60.0f },
    DamagedValue { "faderDb", "loud", 0.0f }, DamagedValue { "trimDb", "100", 24.0f },
    DamagedValue { "trimDb", "-inf", 0.0f }, DamagedValue { "pan", "5", 1.0f }, DamagedValue { "pan", "-nan", 0.0f },
    DamagedValue { "directOut", "500", -1.0f }, DamagedValue { "directOut", "3.5", -1.0f },
    DamagedValue { "directOut", "99999999999", -1.0f }, DamagedValue { "input", "abc", -1.0f },
    DamagedValue { "input", "-7", -1.0f }, DamagedValue { "group", "9", -1.0f }, DamagedValue { "focus", "7", 0.0f },
    DamagedValue { "outWidth", "3", 2.0f }, DamagedValue { "outWidth", "nan", 0.0f }, DamagedValue { "deskChannel", "-4", 0.0f },
    DamagedValue { "sends", "nan", -60.0f }, DamagedValue { "sends", "inf", -60.0f },
    DamagedValue { "sends", "100", 10.0f }, DamagedValue { "sends", "x", -60.0f }));

struct CountCase
{
    // A var, as a count can arrive as text from a file or as a number from a tree built in memory;
    // "12.7" and 12.7 have to give the same result.
    juce::var stored;
    int count;
};

class ChannelCounts : public SessionFixture, public testing::WithParamInterface<CountCase> {};

TEST_P (ChannelCounts, theRootsChannelCountIsReadAsAWholeNumberInRange)
{
    juce::ValueTree root (ids::TarvikSession);
    root.setProperty (ids::channelCount, GetParam().stored, nullptr);
    engine.session().loadSessionTree (root, false);
    EXPECT_EQ (engine.channelCount.load(), GetParam().count) << GetParam().stored.toString();
    // A count of 0 means automatic, and then the number of inputs is used; any other count is used
    // as it is.
    EXPECT_EQ (engine.channelsInUse.load(), GetParam().count > 0 ? GetParam().count : inputs);
}

// A count with a fraction, or no number, is automatic (0); a whole number
// past the ends is kept to 0..128, whatever its size.
INSTANTIATE_TEST_SUITE_P (Texts, ChannelCounts, testing::Values (
    CountCase { "12", 12 }, CountCase { 40, 40 }, CountCase { "12.7", 0 }, CountCase { 12.7, 0 },
    CountCase { "1e308", 128 }, CountCase { "-1e308", 0 }, CountCase { "1e999", 0 }, CountCase { "nan", 0 },
    CountCase { "twelve", 0 }, CountCase { "-5", 0 }, CountCase { "129", 128 }, CountCase { juce::var(), 0 }));

TEST_F (SessionLoading, damagedRootAndBusValuesAreMended)
{
    juce::ValueTree root (ids::TarvikSession);
    // The root's values follow the same rules as a channel's: 100000 is kept to 128, the infinite
    // lead goes back to its default of 5 and 100 is kept to 30.
    root.setProperty (ids::channelCount, 100000, nullptr);
    root.setProperty (ids::focusLeadDb, "inf", nullptr);
    root.setProperty (ids::focusVoicesDb, 100.0, nullptr);
    juce::ValueTree bus (ids::Bus);
    bus.setProperty (ids::index, 0, nullptr);
    bus.setProperty (ids::faderDb, "nan", nullptr);
    bus.setProperty (ids::outLeft, 128, nullptr);
    // A bus input that is out of range becomes -2, not the -1 that a channel's input falls back
    // to.
    bus.setProperty (ids::input, -3, nullptr);
    root.appendChild (bus, nullptr);

    engine.session().loadSessionTree (root, false);
    EXPECT_EQ (engine.channelCount.load(), 128);
    EXPECT_EQ (engine.focusLeadDb.load(), 5.0f);
    EXPECT_EQ (engine.focusVoicesDb.load(), 30.0f);
    EXPECT_EQ (engine.buses[0]->faderDb.load(), 0.0f);
    EXPECT_EQ (engine.buses[0]->outLeft.load(), -1);
    EXPECT_EQ (engine.buses[0]->input.load(), -2);
}

//==============================================================================
TEST_F (SessionLoading, safeModeLoadsTheMakersOwnAndHoldsBackOthersWithoutAProblem)
{
    auto channel = channelElement (0);
    // The maker's name in capitals still counts as the maker's own. The saved gain of 0.25 differs
    // from the 0.5 in the description, so finding 0.25 proves that the state was applied.
    channel.appendChild (insertOf (known (0.5, "ORVEL AUDIO"), gainState (0.25f)), nullptr);
    auto other = channelElement (1);
    auto held = insertOf (known (0.75, "Other Maker"), gainState (0.125f));
    other.appendChild (held, nullptr);
    auto root = sessionWithChannel (channel);
    root.appendChild (other, nullptr);

    EXPECT_TRUE (engine.session().loadSessionTree (root, true).isEmpty());

    auto* own = engine.channels[0]->getSlot (0);
    ASSERT_NE (own, nullptr);
    ASSERT_NE (test::fakeOf (own), nullptr);
    EXPECT_EQ (test::fakeOf (own)->gain.load(), 0.25f) << "its saved state went in";

    // The held-back plug-in still takes its slot, with no processor and a message saying why.
    auto* offline = engine.channels[1]->getSlot (0);
    ASSERT_NE (offline, nullptr);
    EXPECT_EQ (offline->processor, nullptr);
    EXPECT_EQ (offline->message, session::heldBackMessage);

    // The held-back plug-in is written back as it came.
    const auto saved = test::SessionFixture::channelOf (engine.session().createSessionTree(), 1).getChild (0);
    // Saving after a safe-mode load must not lose the settings of plug-ins that were held back, so
    // both state and description are compared with what went in.
    EXPECT_EQ (saved[ids::state].toString(), gainState (0.125f));
    EXPECT_EQ (xmlOf (saved.getChild (0)), xmlOf (held.getChild (0)));

    // Without safe mode the same tree loads both.
    EXPECT_TRUE (engine.session().loadSessionTree (root, false).isEmpty());
    EXPECT_NE (engine.channels[1]->getSlot (0)->processor, nullptr);
}

TEST_F (SessionLoading, aSessionCannotPassAStrangersPluginOffAsTheMakersOwnInSafeMode)
{
    // The scan says who made it, whatever the session's description claims.
    auto claim = known (0.5, "Other Maker");
    // Changed after known() has returned, so only the copy that goes into the session makes the
    // claim.
    claim.manufacturerName = "Orvel Audio";
    auto channel = channelElement (0);
    channel.appendChild (insertOf (claim), nullptr);

    EXPECT_TRUE (engine.session().loadSessionTree (sessionWithChannel (channel), true).isEmpty());
    EXPECT_EQ (engine.channels[0]->getSlot (0)->message, session::heldBackMessage);
}

TEST_F (SessionLoading, aPluginThatIsNotInstalledGivesOneProblemAndKeepsItsStateForTheNextSave)
{
    auto channel = channelElement (0);
    channel.setProperty (ids::name, "Lead Vox", nullptr);
    // Made without known(), so nothing installed matches this description.
    const auto missing = test::makeFakeDescription (test::FakeKind::gain, 0.9, "Other Maker");
    channel.appendChild (insertOf (missing, gainState (0.5f)), nullptr);

    const auto problems = engine.session().loadSessionTree (sessionWithChannel (channel), false);
    ASSERT_EQ (problems.size(), 1);
    // A problem names the channel, then the plug-in, then the reason. The channel's name is the
    // one from the loaded tree, so it has to be restored before its inserts.
    EXPECT_EQ (problems[0], "Lead Vox: " + missing.name + " - " + Chains::notInstalledMessage);

    auto* slot = engine.channels[0]->getSlot (0);
    ASSERT_NE (slot, nullptr);
    EXPECT_EQ (slot->message, Chains::notInstalledMessage);
    // The slot has no processor to ask for its state, so the saved text must come from the bytes
    // kept at loading.
    EXPECT_EQ (
        test::SessionFixture::channelOf (engine.session().createSessionTree(), 0).getChild (0)[ids::state].toString(),
        gainState (0.5f));
}

TEST_F (SessionLoading, anUnreadableDescriptionStaysAsAnOfflineSlotWrittenBackUnchangedWithAProblem)
{
    auto channel = channelElement (0);
    juce::ValueTree insert (ids::Insert);
    insert.setProperty (ids::uid, "0123456789ab", nullptr);
    insert.setProperty (ids::state, gainState (0.5f), nullptr);
    // An element of a type that is no plug-in description. Its name attribute is still used for
    // the problem text, and the whole element is kept for writing back.
    juce::ValueTree strange ("SOMETHING");
    strange.setProperty ("name", "Mystery", nullptr);
    insert.appendChild (strange, nullptr);
    channel.appendChild (insert, nullptr);

    const auto problems = engine.session().loadSessionTree (sessionWithChannel (channel), false);
    ASSERT_EQ (problems.size(), 1);
    // The tree gives the channel no name, so the message uses the default "Input 1" and not "Kick"
    // from the fixture.
    EXPECT_TRUE (problems[0].startsWith ("Input 1: Mystery - ")) << problems[0];

    const auto saved = test::SessionFixture::channelOf (engine.session().createSessionTree(), 0);
    ASSERT_EQ (saved.getNumChildren(), 1);
    EXPECT_EQ (saved.getChild (0)[ids::uid], insert[ids::uid]);
    EXPECT_EQ (saved.getChild (0)[ids::state], insert[ids::state]);
    EXPECT_EQ (xmlOf (saved.getChild (0).getChild (0)), xmlOf (strange));
}

TEST_F (SessionLoading, keysUidsAndBypassComeBackAndTheKeysTextSkipsZerosAndEmptyItems)
{
    auto channel = channelElement (0);
    auto insert = insertOf (known());
    // The 0 and the empty item are skipped without taking up a place, which leaves 5, 7, 9, 11 and
    // 13. A slot keeps four keys, so 13 is dropped.
    insert.setProperty (ids::keys, "0,5,,7,9,11,13", nullptr);
    insert.setProperty (ids::uid, "aabbccddeeff", nullptr);
    insert.setProperty (ids::bypassed, "1", nullptr);
    channel.appendChild (insert, nullptr);

    engine.session().loadSessionTree (sessionWithChannel (channel), false);
    auto* slot = engine.channels[0]->getSlot (0);
    ASSERT_NE (slot, nullptr);
    EXPECT_EQ (slot->keys, (std::vector<int> { 5, 7, 9, 11 }));
    EXPECT_EQ (slot->uid, "aabbccddeeff");
    EXPECT_TRUE (slot->bypassed.load());

    juce::StringArray problems;
    // Restores the same element into a second chain while the first slot is still alive. Keeping
    // the stored uid would leave two slots with the same one.
    PluginChain copy (1);
    restoreInserts (engine, copy, channel, "Copy", false, true, problems);
    ASSERT_EQ (copy.getNumSlots(), 1);
    EXPECT_NE (copy.getSlot (0)->uid, "aabbccddeeff") << "a duplicate gets a fresh uid";
}

TEST_F (SessionLoading, damagedStateTextLoadsThePluginWithoutItAndSaysSo)
{
    const auto description = known();

    // The part before the dot is the byte count. The cases are a negative count, two counts far
    // beyond what four characters can hold, a text without a dot and a count that is no number. A
    // huge count must be turned down, not used to reserve memory.
    for (const auto* state : { "-1.", "99999999999.AAAA", "4000000000.abcd", "12", "x.abc" })
    {
        auto channel = channelElement (0);
        channel.appendChild (insertOf (description, state), nullptr);

        const auto problems = engine.session().loadSessionTree (sessionWithChannel (channel), false);
        ASSERT_EQ (problems.size(), 1) << state << "\n" << problems.joinIntoString ("\n");
        EXPECT_TRUE (problems[0].contains ("saved settings")) << problems[0];
        // The plug-in itself has to load in spite of the damage; only its settings are lost, and
        // that is the one problem reported.
        EXPECT_NE (engine.channels[0]->getSlot (0)->processor, nullptr) << state;
    }
}

TEST_F (SessionLoading, aChainTakesTenInsertsAndTheRestAreDropped)
{
    const auto description = known();
    auto channel = channelElement (0);

    // Far more inserts than a chain holds. The extra ones are dropped without a problem, so the
    // list stays empty.
    for (int i = 0; i < 5000; ++i)
        channel.appendChild (insertOf (description), nullptr);

    const auto problems = engine.session().loadSessionTree (sessionWithChannel (channel), false);
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
    EXPECT_EQ (engine.channels[0]->chain.getNumSlots(), 10);
}

TEST_F (SessionLoading, aPairFromTheFileHidesTheNextChannelAndTheLastChannelStaysMono)
{
    // Channel 4 takes channel 5 as its right side, so 5 is hidden and the chain of 4 runs with two
    // channels. Channel 127 has no next channel to take, so its stereo flag is turned off.
    auto pair = channelElement (4);
    pair.setProperty (ids::stereo, true, nullptr);
    auto last = channelElement (127);
    last.setProperty (ids::stereo, true, nullptr);
    auto root = sessionWithChannel (pair);
    root.appendChild (last, nullptr);

    engine.session().loadSessionTree (root, false);
    EXPECT_TRUE (engine.channels[4]->stereo.load());
    EXPECT_TRUE (engine.channels[5]->hidden.load());
    EXPECT_EQ (engine.channels[4]->chain.channelMode.load(), 2);
    EXPECT_FALSE (engine.channels[127]->stereo.load());
}

// Spoils copies of a good session at random and loads them. No exact result is expected from a
// damaged tree; what counts is that each load returns and that the engine can still take the good
// session at the end.
TEST_F (SessionLoading, randomlyDamagedSessionsLoadWhatTheyCanAndNeverCrash)
{
    known (0.5, "Orvel Audio");
    engine.buses[1]->inUse = true;
    insert (0, known (0.5, "Orvel Audio"))->keys = { 2, -2 };
    insert (1001, known (0.5, "Orvel Audio"));
    const auto good = engine.session().createSessionTree();
    // A fixed seed, so a failing round comes back with the same damage on the next run.
    juce::Random random (14);
    const char* junk[] = { "", "nan", "inf", "-inf", "1e308", "-99999999999", "0x7fffffff", "abc", ",,,", "3.5",
                           "-1.", "999999999.A", "<&>", "\xc3\x28" };

    for (int round = 0; round < 60; ++round)
    {
        // A ValueTree is a handle to shared data, so a plain assignment would let the damage reach
        // the good tree that the last check needs.
        auto tree = good.createCopy();

        for (int change = 0; change < 40; ++change)
        {
            // A round removes at most 40 elements and there are 128 channels alone, so the root
            // never runs out of children to pick from.
            auto element = tree.getChild (random.nextInt (tree.getNumChildren()));

            // Goes one level deeper on each coin toss, so inserts and plug-in descriptions are hit
            // as well as channels.
            while (element.getNumChildren() > 0 && random.nextBool())
                element = element.getChild (random.nextInt (element.getNumChildren()));

            // Three times out of four an attribute gets a junk text; otherwise, or when there are
            // no attributes, the whole element is removed.
            if (element.getNumProperties() > 0 && random.nextInt (4) > 0)
                element.setProperty (element.getPropertyName (random.nextInt (element.getNumProperties())),
                                     juce::String::fromUTF8 (junk[random.nextInt ((int) std::size (junk))]), nullptr);
            else if (element.getParent().isValid())
                element.getParent().removeChild (element, nullptr);
        }

        // Even rounds load in safe mode and odd rounds without it, so both paths see damaged
        // trees.
        engine.session().loadSessionTree (tree, round % 2 == 0);
        // Saves what the damaged load left behind and loads that again, so a mended state has to
        // be one that can be written and read.
        engine.session().loadSessionTree (engine.session().createSessionTree(), false);
    }

    // The good session has to load without a problem after 60 damaged ones, which shows that
    // nothing from them stays behind.
    EXPECT_TRUE (engine.session().loadSessionTree (good, false).isEmpty());
    EXPECT_EQ (xmlOf (engine.session().createSessionTree()).length(), xmlOf (good).length());
}

//==============================================================================
TEST_F (SessionLoading, aNewSessionHasTheInterfacesChannelsNoBusesScenesOrKeysAndMainOnOutputsOneAndTwo)
{
    // Moves values away from their defaults first; the fixture has already added a bus, a scene
    // and a user key. Without this the checks below would pass even if the reset did nothing.
    engine.channelCount = 40;
    engine.main.outLeft = 6;
    engine.main.faderDb = -10.0f;
    insert (2, known());
    engine.channels[2]->name = "Snare";
    engine.channels[2]->sends[3] = 0.0f;

    engine.session().resetSession();

    EXPECT_EQ (engine.channelCount.load(), 0);
    EXPECT_EQ (engine.channelsInUse.load(), inputs);
    EXPECT_TRUE (engine.mixer().getActiveBuses().isEmpty());
    EXPECT_EQ (engine.sceneManager->getNumScenes(), 0);
    EXPECT_TRUE (engine.userKeys.keys[0].isEmpty());
    EXPECT_EQ (engine.channels[2]->name, "Input 3");
    EXPECT_EQ (engine.channels[2]->colour, 0xff7fa8e8u);
    EXPECT_EQ (engine.channels[2]->chain.getNumSlots(), 0);
    EXPECT_EQ (engine.channels[2]->sends[3].load(), -60.0f);
    // Outputs are counted from 0, so 0 and 1 are outputs one and two.
    EXPECT_EQ (engine.main.outLeft.load(), 0);
    EXPECT_EQ (engine.main.outRight.load(), 1);
    EXPECT_EQ (engine.main.faderDb.load(), 0.0f);
    EXPECT_EQ (engine.main.name, "Main L/R");
}

} // namespace
} // namespace tarvik
