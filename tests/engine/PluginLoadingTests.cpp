/*
 * Puts fake plug-ins through an AudioEngine and checks what inserting, moving, copying, restarting
 * and removing them does to its chains. A test usually registers a description with known() first,
 * because the engine loads only plug-ins in its scanned list, then calls engine.chains() and looks
 * at the slots that result. Chains are addressed by number: inputs count from 0, buses from 1000,
 * and the main mix is 2000. A failed call returns false and must leave the slots in place; the
 * error text is filled in only for some failures.
 */
#include "engine/AudioEngine.h"
#include "engine/kit/FakePlugins.h"
#include "engine/kit/TestPluginFormat.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::FakeKind;
using test::fakeOf;

/** An engine that knows the fake plug-in format, with sandboxing off so
    that every fake runs in the process. */
class EngineWithFakes : public testing::Test
{
protected:
    EngineWithFakes()
    {
        // The format manager takes ownership of the format, so nothing here deletes it.
        engine.formatManager.addFormat (new test::TestPluginFormat());
        engine.sandboxThirdParty = false;
        engine.channelCount = 4;
        engine.prepare (48000.0, 256, 4, 2);
    }

    /** A fake plug-in the engine has scanned. */
    juce::PluginDescription known (FakeKind kind, double number = 0.0, const juce::String& maker = "Test Maker")
    {
        const auto description = test::makeFakeDescription (kind, number, maker);
        engine.knownPlugins.addType (description);
        return description;
    }

    /** Inserts a known gain whose slot message names it, for order checks. */
    PluginSlot* insertNamed (int target, const juce::String& name)
    {
        juce::String error;
        EXPECT_TRUE (engine.chains().insertPlugin (target, known (FakeKind::gain), -1, error)) << error;
        auto* chain = engine.mixer().getChain (target);
        auto* slot = chain->getSlot (chain->getNumSlots() - 1);
        slot->message = name;
        return slot;
    }

    juce::String order (int target)
    {
        juce::StringArray names;
        auto* chain = engine.mixer().getChain (target);

        for (int i = 0; i < chain->getNumSlots(); ++i)
            names.add (chain->getSlot (i)->message);

        return names.joinIntoString (",");
    }

    AudioEngine engine;
};

struct SandboxCase
{
    const char* maker;
    bool sandboxThirdParty, sandboxed;
};

class WhereItRuns : public EngineWithFakes, public testing::WithParamInterface<SandboxCase> {};

TEST_P (WhereItRuns, theMakersOwnPluginsRunInTheProcessAndOthersInASandbox)
{
    engine.sandboxThirdParty = GetParam().sandboxThirdParty;
    // Case is ignored and other words may surround the name, but the first word of a two-word
    // maker name is not enough on its own. With the switch off, even another maker's plug-in stays
    // in the process.
    EXPECT_EQ (engine.chains().wouldSandbox (known (FakeKind::gain, 0.0, GetParam().maker)), GetParam().sandboxed) << GetParam().maker;
}

INSTANTIATE_TEST_SUITE_P (Makers, WhereItRuns, testing::Values (
    SandboxCase { "Orvel Audio", true, false }, SandboxCase { "ORVEL AUDIO Ltd", true, false },
    SandboxCase { "Verrin Labs", true, false }, SandboxCase { "sound by verrin", true, false },
    SandboxCase { "Orvel", true, true }, SandboxCase { "Other Maker", true, true },
    SandboxCase { "Other Maker", false, false }));

TEST_F (EngineWithFakes, onlyAScannedPluginLoadsAndTheScanDecidesPathAndMaker)
{
    // A description that claims to be the maker's own but names a plug-in
    // that was never scanned does not load at all.
    auto stranger = test::makeFakeDescription (FakeKind::gain, 0.5, "Orvel Audio");
    juce::String error;
    EXPECT_FALSE (engine.chains().insertPlugin (0, stranger, 0, error));
    EXPECT_EQ (error, Chains::notInstalledMessage);
    EXPECT_EQ (engine.mixer().getChain (0)->getNumSlots(), 0);

    // The scanned entry with the same id gives the manufacturer: a session
    // cannot talk a third-party plug-in into the process.
    known (FakeKind::gain, 0.5, "Test Maker");
    engine.sandboxThirdParty = true;
    // The caller's description still carries the maker's own name, yet the answer is a sandbox,
    // because the maker is read from the scanned entry.
    EXPECT_TRUE (engine.chains().wouldSandbox (stranger));

    engine.sandboxThirdParty = false;
    stranger.fileOrIdentifier = "orveltest:gain:0.5";
    stranger.manufacturerName = "Someone Else";
    error.clear();
    ASSERT_TRUE (engine.chains().insertPlugin (0, stranger, 0, error)) << error;
    // The slot stores the scanned maker, so the false name given by the caller does not survive
    // into whatever later reads the slot's description.
    EXPECT_EQ (engine.channels[0]->getSlot (0)->description.manufacturerName, "Test Maker");
}

TEST_F (EngineWithFakes, anInsertIsPreparedForItsChainAndCountsForLatency)
{
    juce::String error;
    ASSERT_TRUE (engine.chains().insertPlugin (1, known (FakeKind::latency, 64), 0, error)) << error;
    auto* slot = engine.channels[1]->getSlot (0);
    ASSERT_NE (fakeOf (slot), nullptr);
    EXPECT_EQ (slot->uid.length(), 12);
    EXPECT_EQ (fakeOf (slot)->getMainBusNumInputChannels(), 1);
    EXPECT_EQ (fakeOf (slot)->getBlockSize(), 256);
    EXPECT_EQ (engine.compensatedLatency.load(), 64);
    // Each input is delayed by what it lacks to the slowest one: input 0 has no latency and waits
    // 64 - 0 = 64 samples, input 1 waits 64 - 64 = 0.
    EXPECT_EQ (engine.channels[0]->delaySamples.load(), 64);
    EXPECT_EQ (engine.channels[1]->delaySamples.load(), 0);
}

TEST_F (EngineWithFakes, anEleventhPluginOnMainFailsAndLeavesTheChain)
{
    for (int i = 0; i < 10; ++i)
        insertNamed (2000, juce::String (i));

    juce::String error;
    // Position 0 is valid, so it is the limit of ten that refuses the insert, and the unchanged
    // order shows that no slot was pushed out to make room.
    EXPECT_FALSE (engine.chains().insertPlugin (2000, known (FakeKind::gain), 0, error));
    EXPECT_EQ (error, "Main L/R already has 10 plugins.");
    EXPECT_EQ (order (2000), "0,1,2,3,4,5,6,7,8,9");
}

TEST_F (EngineWithFakes, anInsertOnATargetThatDoesNotExistFailsSilently)
{
    juce::String error;
    EXPECT_FALSE (engine.chains().insertPlugin (1003, known (FakeKind::gain), 0, error));
    EXPECT_FALSE (engine.chains().insertPlugin (5000, known (FakeKind::gain), 0, error));
    // A missing target sets no error text, so a caller has to go by the return value and not by
    // whether error is empty.
    EXPECT_TRUE (error.isEmpty());
}

TEST_F (EngineWithFakes, theFormatsErrorIsPassedOnUnchanged)
{
    auto description = known (FakeKind::gain);
    description.fileOrIdentifier = "orveltest:nosuchkind:0";
    // A separate id makes this an entry of its own beside the working gain. Being in the scanned
    // list, it passes that check and gets as far as the format, whose error is the one under test.
    description.uniqueId = 77;
    engine.knownPlugins.addType (description);
    juce::String error;
    EXPECT_FALSE (engine.chains().insertPlugin (0, description, 0, error));
    EXPECT_EQ (error, test::TestPluginFormat::unknownError);

    auto orphan = description;
    orphan.pluginFormatName = "NoSuchFormat";
    orphan.uniqueId = 78;
    engine.knownPlugins.addType (orphan);
    error.clear();
    EXPECT_FALSE (engine.chains().insertPlugin (0, orphan, 0, error));
    EXPECT_FALSE (error.isEmpty()) << "JUCE says no format fits";
    EXPECT_EQ (engine.mixer().getChain (0)->getNumSlots(), 0);
}

TEST_F (EngineWithFakes, removingTakesTheSlotOutAndRecomputesLatency)
{
    juce::String error;
    ASSERT_TRUE (engine.chains().insertPlugin (0, known (FakeKind::latency, 100), 0, error));
    // There is no slot 5, so this must leave the chain as it is; the last call does the same for a
    // chain number that does not exist.
    engine.chains().removePlugin (0, 5);
    EXPECT_EQ (engine.mixer().getChain (0)->getNumSlots(), 1);
    engine.chains().removePlugin (0, 0);
    EXPECT_EQ (engine.mixer().getChain (0)->getNumSlots(), 0);
    EXPECT_EQ (engine.compensatedLatency.load(), 0);
    engine.chains().removePlugin (4000, 0);
}

struct MoveCase
{
    int fromSlot, position;
    const char* expected;
};

class MoveWithinAChain : public EngineWithFakes, public testing::WithParamInterface<MoveCase> {};

TEST_P (MoveWithinAChain, positionCountsTheSlotsBeforeTheMove)
{
    for (auto* name : { "a", "b", "c", "d" })
        insertNamed (0, name);

    // The position names a gap in the list as it stands before the move. Moving b from 1 to 3 in
    // a,b,c,d puts it in front of d, giving a,c,b,d, and 4 is the gap after the last slot. This
    // differs from PluginChain::moveSlot, whose target counts after the slot is taken out. A move
    // to its own place still returns true.
    EXPECT_TRUE (engine.chains().movePlugin (0, GetParam().fromSlot, 0, GetParam().position));
    EXPECT_EQ (order (0), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (Moves, MoveWithinAChain, testing::Values (
    MoveCase { 1, 3, "a,c,b,d" }, MoveCase { 0, 4, "b,c,d,a" }, MoveCase { 3, 0, "d,a,b,c" }, MoveCase { 2, 2, "a,b,c,d" }));

TEST_F (EngineWithFakes, aMoveIntoAFullBusFailsAndLeavesBothChains)
{
    // A bus takes plug-ins only while it is in use; without this line the moves below would fail
    // for that reason and not because the bus is full.
    engine.buses[1]->inUse = true;
    insertNamed (0, "x");

    for (int i = 0; i < 10; ++i)
        insertNamed (1001, juce::String (i));

    // The room in the target has to be checked before the slot leaves its source, or a refused
    // move would lose the plug-in.
    EXPECT_FALSE (engine.chains().movePlugin (0, 0, 1001, 0));
    EXPECT_EQ (order (0), "x");
    EXPECT_EQ (engine.mixer().getChain (1001)->getNumSlots(), 10);
    EXPECT_FALSE (engine.chains().movePlugin (0, 3, 2000, 0)) << "no slot there";
    EXPECT_FALSE (engine.chains().movePlugin (0, 0, 1005, 0)) << "a bus not in use";
}

TEST_F (EngineWithFakes, aMoveToAnotherChainKeepsTheInstanceAndIsPreparedForItsMode)
{
    auto* slot = insertNamed (0, "x");
    slot->keys = { 3 };
    slot->bypassed = true;
    const auto uid = slot->uid;
    auto* instance = slot->processor.get();

    ASSERT_TRUE (engine.chains().movePlugin (0, 0, 2000, 0));
    auto* moved = engine.main.chain.getSlot (0);
    ASSERT_NE (moved, nullptr);
    // The same processor object moves over, so its settings need no saving and loading. Only its
    // layout changes, from one input channel to the two of the main mix.
    EXPECT_EQ (moved->processor.get(), instance);
    EXPECT_EQ (moved->uid, uid);
    EXPECT_EQ (moved->keys, std::vector<int> { 3 });
    EXPECT_TRUE (moved->bypassed.load());
    EXPECT_EQ (fakeOf (moved)->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (engine.mixer().getChain (0)->getNumSlots(), 0);
}

TEST_F (EngineWithFakes, aCopyKeepsSettingsAndBypassButNotKeysOrUid)
{
    auto* slot = insertNamed (0, "x");
    fakeOf (slot)->gain = 0.25f;
    slot->bypassed = true;
    slot->keys = { 2 };

    juce::String error;
    ASSERT_TRUE (engine.chains().copyPlugin (0, 0, 1, 0, error)) << error;
    auto* copy = engine.channels[1]->getSlot (0);
    ASSERT_NE (fakeOf (copy), nullptr);
    EXPECT_NE (copy->processor.get(), slot->processor.get());
    // The copy is a second instance, so the gain can match only if the settings were carried
    // across from the first.
    EXPECT_EQ (fakeOf (copy)->gain.load(), 0.25f);
    EXPECT_TRUE (copy->bypassed.load());
    EXPECT_TRUE (copy->keys.empty());
    EXPECT_NE (copy->uid, slot->uid);

    for (int i = 0; i < 10; ++i)
        insertNamed (2, juce::String (i));

    EXPECT_FALSE (engine.chains().copyPlugin (0, 0, 2, 0, error));
    EXPECT_EQ (error, "Input 3 already has 10 plugins.");
}

TEST_F (EngineWithFakes, aRestartKeepsUidKeysAndBypassAndTakesTheStoredState)
{
    auto* slot = insertNamed (0, "x");
    slot->keys = { 2, 100003 };
    slot->bypassed = true;
    // The two kinds of bypass part ways in a restart: the user's own is kept, while the automatic
    // one is cleared so that the fresh instance gets to run.
    slot->setAutoBypass (autoBypassInvalidAudio);
    const float stored = 0.125f;
    // The fake's state is the raw bytes of one float, its gain. It is written to the slot and not
    // to the running plug-in, so finding 0.125 afterwards shows that the restart used the stored
    // state.
    slot->state.replaceAll (&stored, sizeof (stored));
    // Copied now because the restart replaces the slot; after it, the old pointer is good only for
    // comparing addresses.
    const auto uid = slot->uid;

    juce::String error;
    ASSERT_TRUE (engine.chains().restartPlugin (0, 0, error)) << error;
    auto* fresh = engine.channels[0]->getSlot (0);
    EXPECT_NE (fresh, slot);
    EXPECT_EQ (fresh->uid, uid);
    EXPECT_EQ (fresh->keys, (std::vector<int> { 2, 100003 }));
    EXPECT_TRUE (fresh->bypassed.load());
    // The test never switches this on; the new slot is expected to have it on along with the keys
    // it took over.
    EXPECT_TRUE (fresh->sideChainOn);
    EXPECT_FALSE (fresh->autoBypassed.load());
    EXPECT_EQ (fakeOf (fresh)->gain.load(), stored);
    EXPECT_FALSE (engine.chains().restartPlugin (0, 1, error));
    EXPECT_FALSE (engine.chains().restartPlugin (3000, 0, error));
}

TEST_F (EngineWithFakes, aRestartThatCannotMakeTheNewInstanceKeepsTheOldSlot)
{
    auto* slot = insertNamed (0, "x");
    engine.knownPlugins.clear(); // the plug-in was uninstalled since
    juce::String error;
    EXPECT_FALSE (engine.chains().restartPlugin (0, 0, error));
    EXPECT_EQ (error, Chains::notInstalledMessage);
    // The new instance has to exist before the old slot is given up, so a failure leaves the same
    // slot with its plug-in still loaded.
    EXPECT_EQ (engine.channels[0]->getSlot (0), slot);
    EXPECT_NE (slot->processor, nullptr);
}

TEST_F (EngineWithFakes, loadingAnOfflineSlotKeepsItsStateAndUidOrItsNewError)
{
    auto offline = std::make_unique<PluginSlot>();
    offline->description = test::makeFakeDescription (FakeKind::gain);
    offline->message = "Held back by Safe Mode after an unexpected shutdown.";
    const float stored = 0.5f;
    offline->state.replaceAll (&stored, sizeof (stored));
    // Read before the slot is moved into the chain, since offline is null after that.
    const auto uid = offline->uid;
    engine.main.chain.insertSlot (std::move (offline), 0);

    juce::String error;
    EXPECT_FALSE (engine.chains().tryLoadPlugin (2000, 0, error)) << "not scanned on this computer";
    // A failed attempt replaces the earlier message with the new reason, so the slot shows why it
    // is offline now.
    EXPECT_EQ (engine.main.chain.getSlot (0)->message, Chains::notInstalledMessage);
    EXPECT_EQ (engine.main.chain.getSlot (0)->processor, nullptr);

    known (FakeKind::gain);
    error.clear();
    ASSERT_TRUE (engine.chains().tryLoadPlugin (2000, 0, error)) << error;
    auto* loaded = engine.main.chain.getSlot (0);
    ASSERT_NE (fakeOf (loaded), nullptr);
    EXPECT_EQ (loaded->uid, uid);
    // The stored gain also outlived the failed attempt above, so loading can be tried again once
    // the plug-in has been scanned.
    EXPECT_EQ (fakeOf (loaded)->gain.load(), stored);
    EXPECT_TRUE (engine.chains().tryLoadPlugin (2000, 0, error)) << "a live slot is loaded already";
}
} // namespace
} // namespace tarvik
