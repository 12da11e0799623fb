// Inserting, deleting and duplicating channels: channels move with their
// settings and live plug-ins, and every stored channel index follows.
#include "engine/AudioEngine.h"
#include "engine/kit/FakePlugins.h"
#include "engine/kit/TestPluginFormat.h"
#include "engine/scenes/SceneIds.h"
#include "platform/ChildProcessWatch.h"
#include "plugins/SandboxedPlugin.h"
#include "routing/RoutingState.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace tarvik
{
namespace
{
using test::FakeKind;
using test::fakeOf;

constexpr int deviceInputs = 16;
constexpr int deviceOutputs = 16;

/** An engine without a device for 16 inputs and 16 outputs, a fresh
    session, the fake plug-in format known to it and sandboxing off. */
class ChannelEditFixture : public testing::Test
{
protected:
    ChannelEditFixture()
    {
        engine.formatManager.addFormat (new test::TestPluginFormat());
        engine.sandboxThirdParty = false;
        prepare (deviceInputs, deviceOutputs);
    }

    void prepare (int inputs, int outputs)
    {
        engine.prepare (48000.0, 256, inputs, outputs);
        engine.session().resetSession();
    }

    EngineChannel& channel (int c) { return *engine.channels[c]; }

    PluginSlot* addFake (int target, double gain = 1.0)
    {
        auto* chain = engine.mixer().getChain (target);
        chain->insertSlot (test::makeFakeSlot (FakeKind::gain, gain), -1);
        return chain->getSlot (chain->getNumSlots() - 1);
    }

    /** A fake gain plug-in the engine has scanned, inserted on the target. */
    PluginSlot* insertKnown (int target, double gain)
    {
        const auto description = test::makeFakeDescription (FakeKind::gain, gain);
        engine.knownPlugins.addType (description);
        juce::String error;
        EXPECT_TRUE (engine.chains().insertPlugin (target, description, -1, error)) << error;
        auto* chain = engine.mixer().getChain (target);
        return chain->getSlot (chain->getNumSlots() - 1);
    }

    bool pair (int c)
    {
        juce::String error;
        return engine.mixer().setChannelStereo (c, true, error);
    }

    /** Every channel in use off Main, returning before its fader on its own output. */
    void routeOneToOne (int count)
    {
        engine.mixer().setChannelCount (count);
        engine.main.outLeft = -1;
        engine.main.outRight = -1;

        for (int c = 0; c < count; ++c)
        {
            channel (c).toMain = false;
            channel (c).directOutPre = true;
            channel (c).directOut = c;
        }

        ASSERT_EQ (engine.getRoutingMode(), RoutingMode::oneToOne);
    }

    AudioEngine engine;
};

//==============================================================================
// The index table: 8 channels in use (0..5 mono, 6-7 a pair), every kind of
// stored channel index set up, then one edit; each case gives where every
// old channel goes (-1: deleted).
struct EditCase
{
    const char* name;
    bool insert;
    int position;            // insert: where
    bool stereo;             // insert: a pair
    std::vector<int> deleted;// delete: the list
    int result;              // insert: the first new channel
    std::vector<int> moves;  // old channel -> new index
};

class ChannelIndexTable : public ChannelEditFixture, public testing::WithParamInterface<EditCase>
{
protected:
    static constexpr int used = 8;

    void SetUp() override
    {
        engine.mixer().setChannelCount (used);
        ASSERT_TRUE (pair (6));

        for (int c = 0; c < used; ++c)
        {
            channel (c).name = "Old " + juce::String (c);
            channel (c).deskChannel = 20 + c;
            channel (c).faderDb = -1.0f - (float) c;
        }

        // Groups, routing and switches travel with the channel.
        engine.buses[0]->inUse = true;
        engine.buses[1]->inUse = true;
        engine.buses[1]->group = true;
        channel (4).group = 1;
        channel (1).input = 12;      // an explicit device input
        channel (2).directOut = 9;
        engine.mixer().setOutputWidth (3, 2);
        channel (5).chain.fxOff = true;

        plugins[1] = addFake (1, 0.5);
        plugins[6] = addFake (6, 0.25);

        // Key sources on a channel, a bus and Main, with mode bits.
        plugins[1]->keys = { keycode::ofChannel (4), keycode::ofChannel (0) };
        busSlot = addFake (1000);
        busSlot->keys = { keycode::ofChannel (6) };
        mainSlot = addFake (2000);
        mainSlot->keys = { keycode::ofChannel (2) + keycode::modeAfterFader * keycode::modeUnit,
                           keycode::ofChannel (5) + (keycode::modeAfterFader | keycode::modeFollowMute) * keycode::modeUnit,
                           keycode::ofBus (0), keycode::main, keycode::firstDeviceInput + 3 };

        engine.userKeys.keys[0].channels = { 0, 2, 3, 6 };
        engine.userKeys.keys[1].channels = { 2, 3 };

        engine.sceneManager->store ("Verse");
    }

    int moved (int old) const { return GetParam().moves[(size_t) old]; }

    /** Channel codes through the case's moves, dropped when gone, modes kept. */
    std::vector<int> expectedKeys (std::vector<int> codes) const
    {
        std::vector<int> result;

        for (auto code : codes)
        {
            const auto source = code % keycode::modeUnit;

            if (code <= 0 || source > engine::numChannels)
                result.push_back (code);
            else if (moved (source - 1) >= 0)
                result.push_back (code - source + keycode::ofChannel (moved (source - 1)));
        }

        return result;
    }

    juce::Array<int> expectedChannels (const juce::Array<int>& list) const
    {
        juce::Array<int> result;

        for (auto c : list)
            if (moved (c) >= 0)
                result.addIfNotAlreadyThere (moved (c));

        return result;
    }

    void edit()
    {
        const auto& c = GetParam();
        juce::String error;

        if (c.insert)
        {
            EXPECT_EQ (engine.mixer().insertChannels (c.position, c.stereo, error), c.result);
        }
        else
        {
            juce::Array<int> list;

            for (auto d : c.deleted)
                list.add (d);

            EXPECT_TRUE (engine.mixer().deleteChannels (list, error)) << error;
            EXPECT_TRUE (list.isEmpty());
        }
    }

    PluginSlot* plugins[used] {};
    PluginSlot* busSlot = nullptr;
    PluginSlot* mainSlot = nullptr;
};

TEST_P (ChannelIndexTable, everyStoredChannelIndexFollowsTheEdit)
{
    const auto keysOfMain = expectedKeys (mainSlot->keys);
    const auto keysOfBus = expectedKeys (busSlot->keys);
    const auto keysOfChannel1 = expectedKeys (plugins[1]->keys);
    const auto key0 = expectedChannels (engine.userKeys.keys[0].channels);
    const auto key1 = expectedChannels (engine.userKeys.keys[1].channels);
    edit();

    int kept = 0;

    for (int old = 0; old < used; ++old)
    {
        const auto now = moved (old);

        if (now < 0)
            continue;

        ++kept;
        SCOPED_TRACE ("old channel " + std::to_string (old) + " now " + std::to_string (now));
        auto& ch = channel (now);
        EXPECT_EQ (ch.name, "Old " + juce::String (old));
        EXPECT_EQ (ch.deskChannel.load(), 20 + old);
        EXPECT_FLOAT_EQ (ch.faderDb.load(), -1.0f - (float) old);
        // A channel on its own input keeps listening to the same device input.
        EXPECT_EQ (engine.mixer().channelInputIndex (now), old == 1 ? 12 : old);
        EXPECT_EQ (ch.input.load(), old == 1 ? 12 : (now == old ? -1 : old));
        EXPECT_EQ (ch.group.load(), old == 4 ? 1 : -1);
        EXPECT_EQ (ch.directOut.load(), old == 2 ? 9 : -1);
        EXPECT_EQ (ch.outWidth.load(), old == 3 ? 2 : 0);
        EXPECT_EQ (ch.chain.channelMode.load(), old == 3 || old == 6 ? 2 : 1);
        EXPECT_EQ (ch.chain.fxOff.load(), old == 5);
        EXPECT_EQ (ch.stereo.load(), old == 6);
        EXPECT_EQ (ch.hidden.load(), old == 7);

        // The same plug-in instances, with their state.
        EXPECT_EQ (ch.chain.getNumSlots(), plugins[old] != nullptr ? 1 : 0);

        if (plugins[old] != nullptr)
        {
            EXPECT_EQ (ch.chain.getSlot (0), plugins[old]);
            EXPECT_FLOAT_EQ (fakeOf (plugins[old])->gain.load(), old == 1 ? 0.5f : 0.25f);
        }
    }

    EXPECT_EQ (engine.channelsInUse.load(), engine.channelCount.load());
    EXPECT_EQ (engine.channelsInUse.load(), kept + (GetParam().insert ? (GetParam().stereo ? 2 : 1) : 0));

    // Key sources of channel, bus and Main slots.
    EXPECT_EQ (mainSlot->keys, keysOfMain);
    EXPECT_EQ (busSlot->keys, keysOfBus);

    if (moved (1) >= 0)
    {
        EXPECT_EQ (plugins[1]->keys, keysOfChannel1);
    }

    // User keys.
    EXPECT_EQ (engine.userKeys.keys[0].channels, key0);
    EXPECT_EQ (engine.userKeys.keys[1].channels, key1);

    // The scene's channel entries: one per remaining visible channel, each
    // under its new index with the old channel's fader.
    ASSERT_EQ (engine.sceneManager->getNumScenes(), 1);
    EXPECT_EQ (engine.sceneManager->getCurrentIndex(), 0);
    std::map<int, double> faders;

    for (const auto& element : engine.sceneManager->getScene (0)->mix)
        if (element.hasType (sceneids::Ch))
            faders[(int) element[sceneids::index]] = (double) element[sceneids::fader];

    std::map<int, double> expected;

    for (int old = 0; old < used; ++old)
        if (old != 7 && moved (old) >= 0)
            expected[moved (old)] = -1.0 - old;

    EXPECT_EQ (faders, expected);
}

INSTANTIATE_TEST_SUITE_P (Edits, ChannelIndexTable, testing::Values (
    EditCase { "InsertMonoAtTheStart", true, 0, false, {}, 0, { 1, 2, 3, 4, 5, 6, 7, 8 } },
    EditCase { "InsertMonoInTheMiddle", true, 3, false, {}, 3, { 0, 1, 2, 4, 5, 6, 7, 8 } },
    EditCase { "InsertPairInTheMiddle", true, 3, true, {}, 3, { 0, 1, 2, 5, 6, 7, 8, 9 } },
    EditCase { "InsertOnThePairsRightSideGoesAfterIt", true, 7, false, {}, 8, { 0, 1, 2, 3, 4, 5, 6, 7 } },
    EditCase { "DeleteOneChannel", false, 0, false, { 2 }, 0, { 0, 1, -1, 2, 3, 4, 5, 6 } },
    EditCase { "DeleteThePairByItsRightSide", false, 0, false, { 7 }, 0, { 0, 1, 2, 3, 4, 5, -1, -1 } },
    EditCase { "DeleteBothSidesOfThePairRemovesItOnce", false, 0, false, { 6, 7 }, 0, { 0, 1, 2, 3, 4, 5, -1, -1 } },
    EditCase { "DeleteTwoApartUnsorted", false, 0, false, { 4, 0, 99, -3 }, 0, { -1, 0, 1, 2, -1, 3, 4, 5 } },
    EditCase { "DeleteARun", false, 0, false, { 1, 2, 3 }, 0, { 0, -1, -1, -1, 1, 2, 3, 4 } }),
    [] (const testing::TestParamInfo<EditCase>& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (ChannelEditFixture, insertingNeedsRoomForEveryNewChannelAndChangesNothingWithout)
{
    engine.mixer().setChannelCount (127);
    channel (126).name = "Last";
    juce::String error;
    EXPECT_EQ (engine.mixer().insertChannels (0, true, error), -1);
    EXPECT_EQ (error, "Orvel Rack has room for 128 channels.");
    EXPECT_EQ (engine.channelsInUse.load(), 127);
    EXPECT_EQ (channel (126).name, "Last");
    EXPECT_EQ (channel (0).name, "Input 1");

    error.clear();
    EXPECT_EQ (engine.mixer().insertChannels (0, false, error), 0);
    EXPECT_TRUE (error.isEmpty());
    EXPECT_EQ (engine.channelsInUse.load(), 128);
    EXPECT_EQ (channel (127).name, "Last");
}

TEST_F (ChannelEditFixture, aNewChannelTakesTheFirstFreeInputAndANewPairTwoAdjacentOnes)
{
    engine.mixer().setChannelCount (4);
    channel (2).input = 5;             // inputs 0, 1, 5 and 3 are taken
    engine.main.input = 8;             // Main takes 8 and 9
    engine.buses[0]->inUse = true;
    engine.buses[0]->stereo = false;
    engine.buses[0]->input = 2;        // a mono bus takes 2
    channel (3).noInput = true;        // hears nothing: 3 stays free

    juce::String error;
    const auto mono = engine.mixer().insertChannels (4, false, error);
    EXPECT_EQ (channel (mono).name, "Input 4");
    EXPECT_EQ (channel (mono).input.load(), 3);
    EXPECT_FALSE (channel (mono).noInput.load());
    EXPECT_TRUE (channel (mono).toMain.load()); // a mixed session keeps new channels on Main

    const auto stereo = engine.mixer().insertChannels (5, true, error);
    EXPECT_EQ (stereo, 5);
    EXPECT_TRUE (channel (5).stereo.load());
    EXPECT_TRUE (channel (6).hidden.load());
    EXPECT_EQ (channel (5).name, "Inputs 7-8"); // 4 is free but 5 is not
    EXPECT_EQ (channel (5).input.load(), 6);
}

TEST_F (ChannelEditFixture, withoutAFreeInputANewChannelIsNamedByItsNumberAndHearsNothing)
{
    prepare (2, 4);
    routeOneToOne (2);
    juce::String error;
    const auto c = engine.mixer().insertChannels (2, false, error);
    ASSERT_EQ (c, 2);
    EXPECT_EQ (channel (c).name, "Channel 3");
    EXPECT_TRUE (channel (c).noInput.load());
    EXPECT_EQ (channel (c).input.load(), -1);
    // In 1 to 1 it tries the output with its own index.
    EXPECT_EQ (channel (c).directOut.load(), 2);
    EXPECT_FALSE (channel (c).toMain.load());
    EXPECT_TRUE (channel (c).armed.load());
}

//==============================================================================
// "1 to 1 · desk mixes" with 8 inputs of which 0..5 are taken: the new mono
// channel listens to input 6 and returns on output 6 unless that is taken.
struct ReturnCase
{
    const char* name;
    int outputs;
    int busOutLeft;   // a stereo bus in use on this output and the next (-1: no bus)
    int mainOutRight; // Main's right output (-1: Main off)
    int expected;
};

class OneToOneReturn : public ChannelEditFixture, public testing::WithParamInterface<ReturnCase> {};

TEST_P (OneToOneReturn, aNewChannelReturnsOnItsInputsOutputOnlyWhenThatOutputIsFree)
{
    const auto& c = GetParam();
    prepare (8, c.outputs);
    routeOneToOne (6);

    if (c.busOutLeft >= 0)
    {
        engine.buses[2]->inUse = true;
        engine.buses[2]->stereo = true;
        engine.buses[2]->outLeft = c.busOutLeft;
        engine.buses[2]->outRight = c.busOutLeft + 1;
    }

    engine.main.outRight = c.mainOutRight;

    juce::String error;
    const auto added = engine.mixer().insertChannels (6, false, error);
    ASSERT_EQ (added, 6);
    EXPECT_EQ (channel (6).name, "Input 7");
    EXPECT_EQ (engine.mixer().channelInputIndex (6), 6);
    EXPECT_FALSE (channel (6).toMain.load());
    EXPECT_TRUE (channel (6).directOutPre.load());
    EXPECT_TRUE (channel (6).armed.load());
    EXPECT_EQ (channel (6).directOut.load(), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Outputs, OneToOneReturn, testing::Values (
    ReturnCase { "FreeOutput", 8, -1, -1, 6 },
    ReturnCase { "NoSuchOutput", 6, -1, -1, -1 },
    ReturnCase { "BusLeftOnIt", 8, 6, -1, -1 },
    ReturnCase { "StereoBusRightOnIt", 8, 5, -1, -1 },
    ReturnCase { "MainRightOnIt", 8, -1, 6, -1 }),
    [] (const testing::TestParamInfo<ReturnCase>& info) { return std::string (info.param.name); });

TEST_F (ChannelEditFixture, aNewPairInOneToOneReturnsOnTheEvenPairAtOrBelowItsInput)
{
    prepare (8, 8);
    routeOneToOne (5);
    channel (4).directOut = -1;
    juce::String error;
    ASSERT_EQ (engine.mixer().insertChannels (5, true, error), 5);
    EXPECT_EQ (channel (5).name, "Inputs 6-7");
    EXPECT_EQ (engine.mixer().channelInputIndex (5), 5);
    EXPECT_EQ (channel (5).directOut.load(), 4);

    // Without a free pair of inputs the pair tries the even pair at its own index.
    prepare (6, 8);
    routeOneToOne (6);
    ASSERT_EQ (engine.mixer().insertChannels (6, true, error), 6);
    EXPECT_EQ (channel (6).name, "Channel 7");
    EXPECT_TRUE (channel (6).noInput.load());
    EXPECT_EQ (channel (6).directOut.load(), 6);
}

//==============================================================================
TEST_F (ChannelEditFixture, deletingTheOnlyChannelOrEveryChannelIsRefusedAndRemovesNothing)
{
    engine.mixer().setChannelCount (1);
    juce::Array<int> list { 0 };
    juce::String error;
    EXPECT_FALSE (engine.mixer().deleteChannels (list, error));
    EXPECT_EQ (error, "A session needs at least one channel.");
    EXPECT_TRUE (list.isEmpty());
    EXPECT_EQ (engine.channelsInUse.load(), 1);

    // Refused as a whole, even when the first removals alone would fit.
    engine.mixer().setChannelCount (3);
    addFake (2);
    channel (2).name = "Keep";
    list = { 0, 1, 2 };
    error.clear();
    EXPECT_FALSE (engine.mixer().deleteChannels (list, error));
    EXPECT_EQ (error, "A session needs at least one channel.");
    EXPECT_TRUE (list.isEmpty());
    EXPECT_EQ (engine.channelsInUse.load(), 3);
    EXPECT_EQ (channel (2).name, "Keep");
    EXPECT_EQ (channel (2).chain.getNumSlots(), 1);
}

TEST_F (ChannelEditFixture, deletedChannelsLoseTheirPluginsAndTheirKeyUsersLoseThem)
{
    engine.mixer().setChannelCount (4);
    auto* doomed = insertKnown (1, 0.5);
    ASSERT_NE (doomed, nullptr);
    auto* keyed = addFake (3);
    keyed->keys = { keycode::ofChannel (1), keycode::ofChannel (2) };

    juce::Array<int> list { 1 };
    juce::String error;
    ASSERT_TRUE (engine.mixer().deleteChannels (list, error));
    EXPECT_EQ (engine.channelsInUse.load(), 3);
    EXPECT_EQ (engine.channelCount.load(), 3);

    EXPECT_EQ (channel (2).chain.getSlot (0), keyed);
    EXPECT_EQ (keyed->keys, std::vector<int> { keycode::ofChannel (1) });
    EXPECT_EQ (channel (1).chain.getNumSlots(), 0);
}

//==============================================================================
TEST_F (ChannelEditFixture, anEditDuringASceneFadeLandsTheFadeOnTheChannelsItWasStartedFor)
{
    double nowMs = 1000.0;
    engine.sceneManager->setClock ([&nowMs] { return nowMs; });
    engine.mixer().setChannelCount (4);
    channel (2).faderDb = -10.0f;
    channel (3).faderDb = -10.0f;
    const auto quiet = engine.sceneManager->store ("Quiet");
    channel (3).faderDb = 0.0f;
    const auto loud = engine.sceneManager->store ("Loud");
    engine.sceneManager->recall (quiet);
    engine.sceneManager->setSceneFade (loud, 2.0);
    engine.sceneManager->recall (loud);
    nowMs += 1000.0;
    engine.sceneManager->timerCallback();
    ASSERT_NEAR (channel (3).faderDb.load(), -5.0f, 0.01f);

    juce::String error;
    ASSERT_EQ (engine.mixer().insertChannels (0, false, error), 0);
    EXPECT_FALSE (engine.sceneManager->isFading());
    EXPECT_FLOAT_EQ (channel (4).faderDb.load(), 0.0f);   // old channel 3, at the fade's end
    EXPECT_FLOAT_EQ (channel (3).faderDb.load(), -10.0f); // old channel 2, untouched

    nowMs += 5000.0;
    engine.sceneManager->timerCallback();
    EXPECT_FLOAT_EQ (channel (3).faderDb.load(), -10.0f);

    // Deleting mid-fade likewise.
    engine.sceneManager->recall (quiet);
    engine.sceneManager->recall (loud);
    nowMs += 1000.0;
    engine.sceneManager->timerCallback();
    juce::Array<int> list { 0 };
    ASSERT_TRUE (engine.mixer().deleteChannels (list, error));
    EXPECT_FALSE (engine.sceneManager->isFading());
    EXPECT_FLOAT_EQ (channel (3).faderDb.load(), 0.0f);
    EXPECT_FLOAT_EQ (channel (2).faderDb.load(), -10.0f);
}

//==============================================================================
TEST_F (ChannelEditFixture, duplicatingKickMakesKick2RightAfterItWithCopiesOfItsPlugins)
{
    engine.mixer().setChannelCount (4);
    channel (1).name = "Kick";
    channel (1).faderDb = -3.0f;
    auto* original = insertKnown (1, 0.5);
    fakeOf (original)->gain = 0.7f;
    original->bypassed = true;
    original->keys = { keycode::ofChannel (3) };
    channel (2).name = "Snare";

    juce::String error;
    const auto copy = engine.mixer().duplicateChannel (1, error);
    ASSERT_EQ (copy, 2);
    EXPECT_TRUE (error.isEmpty()) << error;
    EXPECT_EQ (channel (2).name, "Kick 2");
    EXPECT_EQ (channel (3).name, "Snare");
    EXPECT_FLOAT_EQ (channel (2).faderDb.load(), -3.0f);
    EXPECT_EQ (engine.mixer().channelInputIndex (2), 1); // listens to the same input
    EXPECT_EQ (channel (2).input.load(), 1);
    EXPECT_EQ (channel (1).input.load(), -1);

    ASSERT_EQ (channel (2).chain.getNumSlots(), 1);
    auto* copied = channel (2).chain.getSlot (0);
    EXPECT_NE (copied, original);
    EXPECT_NE (copied->uid, original->uid);
    EXPECT_EQ (copied->uid.length(), 12);
    EXPECT_FLOAT_EQ (fakeOf (copied)->gain.load(), 0.7f);
    EXPECT_TRUE (copied->bypassed.load());
    EXPECT_EQ (channel (1).chain.getSlot (0), original);
    // Old channel 3 moved to 4: the source's key and the copy's follow it.
    EXPECT_EQ (original->keys, std::vector<int> { keycode::ofChannel (4) });
    EXPECT_EQ (copied->keys, std::vector<int> { keycode::ofChannel (4) });
}

TEST_F (ChannelEditFixture, duplicatingAPairPutsTheCopyAfterThePartnerWithTheSameWidth)
{
    engine.mixer().setChannelCount (4);
    ASSERT_TRUE (pair (0));
    engine.mixer().setOutputWidth (0, 1);
    channel (0).name = "Keys";

    juce::String error;
    ASSERT_EQ (engine.mixer().duplicateChannel (0, error), 2);
    EXPECT_EQ (channel (2).name, "Keys 2");
    EXPECT_TRUE (channel (2).stereo.load());
    EXPECT_TRUE (channel (3).hidden.load());
    EXPECT_EQ (channel (2).outWidth.load(), 1);
    EXPECT_EQ (engine.channelsInUse.load(), 6);

    // A mono channel with a stereo return keeps it in the copy, and the
    // copy's chain runs two channels for the plug-ins made for it.
    engine.mixer().setOutputWidth (4, 2);
    insertKnown (4, 1.0);
    ASSERT_EQ (engine.mixer().duplicateChannel (4, error), 5);
    EXPECT_EQ (channel (5).outWidth.load(), 2);
    EXPECT_EQ (channel (5).chain.channelMode.load(), 2);
    EXPECT_EQ (channel (5).chain.getSlot (0)->processor->getMainBusNumInputChannels(), 2);
}

TEST_F (ChannelEditFixture, aCopyHasADirectOutOnlyWhenItsSourceHasOneAndAFreeOutputWasFound)
{
    prepare (8, 8);
    routeOneToOne (4);
    channel (3).directOut = -1; // channel 3 processes without a return

    juce::String error;
    ASSERT_EQ (engine.mixer().duplicateChannel (2, error), 3);
    // The copy listens to input 2 like its source; the set-up found input 4
    // free, so output 4 is what it may return on.
    EXPECT_EQ (engine.mixer().channelInputIndex (3), 2);
    EXPECT_EQ (channel (3).directOut.load(), 4);
    EXPECT_EQ (channel (2).directOut.load(), 2);

    ASSERT_EQ (engine.mixer().duplicateChannel (4, error), 5); // old channel 3, without a return
    EXPECT_EQ (channel (5).directOut.load(), -1);

}

TEST_F (ChannelEditFixture, aCopysStereoReturnIsCheckedOnBothOfItsOutputs)
{
    // busOutput: where a mono bus plays; expected: the copy's direct out.
    for (const auto& [busOutput, expected] : { std::pair { 4, -1 }, std::pair { -1, 4 } })
    {
        SCOPED_TRACE ("bus on output " + std::to_string (busOutput));
        prepare (8, 8);
        routeOneToOne (4);
        engine.mixer().setOutputWidth (0, 2); // channel 0 returns on outputs 0-1
        auto& bus = *engine.buses[0];
        bus.inUse = true;
        bus.stereo = false;
        bus.input = 4;                // inputs 0..4 are taken: the copy finds input 5
        bus.outLeft = busOutput;
        bus.outRight = busOutput;

        // Output 5 is free, but the copy's stereo return plays on 4-5.
        juce::String error;
        ASSERT_EQ (engine.mixer().duplicateChannel (0, error), 1);
        EXPECT_EQ (channel (1).outWidth.load(), 2);
        EXPECT_EQ (channel (1).directOut.load(), expected);
    }
}

TEST_F (ChannelEditFixture, aPluginThatDoesNotLoadInTheCopyStaysOfflineAndIsReported)
{
    engine.mixer().setChannelCount (2);
    channel (0).name = "Vox";
    insertKnown (0, 0.5);
    engine.knownPlugins.clear(); // uninstalled since

    juce::String error;
    ASSERT_EQ (engine.mixer().duplicateChannel (0, error), 1);
    ASSERT_EQ (channel (1).chain.getNumSlots(), 1);
    auto* offline = channel (1).chain.getSlot (0);
    EXPECT_EQ (offline->processor, nullptr);
    EXPECT_EQ (offline->message, Chains::notInstalledMessage);
    EXPECT_EQ (error, juce::String ("Vox 2: Fake gain - ") + Chains::notInstalledMessage);
    EXPECT_NE (channel (0).chain.getSlot (0)->processor, nullptr);
}

TEST_F (ChannelEditFixture, duplicatingAChannelNotInUseDoesNothing)
{
    engine.mixer().setChannelCount (2);
    juce::String error;
    EXPECT_EQ (engine.mixer().duplicateChannel (2, error), -1);
    EXPECT_EQ (engine.mixer().duplicateChannel (-1, error), -1);
    EXPECT_EQ (engine.channelsInUse.load(), 2);
    EXPECT_TRUE (error.isEmpty());
}

//==============================================================================
/** Two channels and a real test plug-in in a sandbox child (the program
    itself as the child) on channel 1, which returns on output 1. */
class SandboxedChannelMove : public testing::Test
{
    // The calls that wait on a sandbox child are what these tests drive and
    // time, on the test's own thread; the program makes them on its slot and
    // load jobs (the window's tests hold the guard for that).
    const test::ScopedLongWaitsAllowed theChildsCallsWaitByDesign;

protected:
    static constexpr int block = 256;

    SandboxedChannelMove()
    {
        sandbox::SandboxProcess::setDefaultExecutable (test::buildFolder().getChildFile ("bin/Orvel Rack"));
        engine.channelCount = 2;
        engine.prepare (48000.0, block, 3, 3);
        engine.channels[1]->toMain = false;
        engine.channels[1]->directOut = 1;
        in.clear();
        juce::FloatVectorOperations::fill (in.getWritePointer (1), 0.25f, block);
    }

    ~SandboxedChannelMove() override
    {
        for (auto target : allTargetIds())
            engine.mixer().getChain (target)->clear();

        sandbox::SandboxProcess::setDefaultExecutable ({});
        EXPECT_TRUE (platform::ChildProcessWatch::getInstance().waitUntilAllReaped (10000)) << "a child is left";
    }

    /** The level on output 1 once it is steady: a child late for a chunk
        passes it through, so a few more blocks may be needed. */
    float steadyOutput (float wanted)
    {
        float last = 0.0f;

        for (int i = 0; i < 60 && (i < 8 || std::abs (last - wanted) > 1.0e-3f); ++i)
        {
            engine.processBlock (in.getArrayOfReadPointers(), 3, out.getArrayOfWritePointers(), 3, block);
            last = out.getSample (1, block - 1);
        }

        return last;
    }

    test::ScopedTempFolder runtime;
    test::ScopedEnvironment runtimeDir { "XDG_RUNTIME_DIR", runtime.get().getFullPathName() };
    AudioEngine engine;
    juce::AudioBuffer<float> in { 3, block }, out { 3, block };
};

TEST_F (SandboxedChannelMove, aSandboxedPluginMovesWithItsChannelAndKeepsPlayingInItsChild)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, test::testPluginBundle ("OrvelTestStereoGain").getFullPathName());
    ASSERT_FALSE (types.isEmpty()) << "OrvelTestStereoGain is not built";
    engine.knownPlugins.addType (*types[0]);

    juce::String error;
    ASSERT_TRUE (engine.chains().insertPlugin (1, *types[0], -1, error)) << error;
    auto* slot = engine.channels[1]->chain.getSlot (0);
    ASSERT_NE (slot->sandboxed, nullptr);

    // +6 dB of makeup: the child's gain is heard, not a pass-through.
    int makeup = -1;

    for (const auto& control : slot->sandboxed->getControls())
        if (control.name == "Makeup")
            makeup = control.index;

    ASSERT_GE (makeup, 0);
    juce::String text;
    ASSERT_TRUE (slot->sandboxed->setControl (makeup, 0.625f, text));
    const auto processed = 0.25f * juce::Decibels::decibelsToGain (6.0f);
    ASSERT_NEAR (steadyOutput (processed), processed, 1.0e-3f);

    ASSERT_EQ (engine.mixer().insertChannels (0, false, error), 0);
    EXPECT_EQ (engine.channels[2]->chain.getSlot (0), slot);
    EXPECT_EQ (engine.mixer().channelInputIndex (2), 1);
    EXPECT_NEAR (steadyOutput (processed), processed, 1.0e-3f);

    juce::Array<int> list { 0 };
    ASSERT_TRUE (engine.mixer().deleteChannels (list, error)) << error;
    EXPECT_EQ (engine.channels[1]->chain.getSlot (0), slot);
    EXPECT_NEAR (steadyOutput (processed), processed, 1.0e-3f);
    EXPECT_FALSE (slot->autoBypassed.load());
    EXPECT_FALSE (slot->isCrashedOrHung());
}

} // namespace
} // namespace tarvik
