/*
 * Stores, orders, recalls, fades and reads back scenes on the engine of the show fixture, and
 * checks the mixer and plug-ins after each step. A scene's mix is a ValueTree. Many tests capture
 * the live mixer, edit elements of the tree, append it as a scene, move the mixer away from it and
 * recall. Time moves only by hand: a test adds to nowMs and then calls timerCallback itself, as a
 * fade reads the replaced clock. The changes counter shows how often the list was announced as
 * changed, and tests set it to zero just before the calls they measure. Derived fixtures add usage
 * counts and a table of send texts.
 */
#include "engine/ShowTestSupport.h"
#include "engine/scenes/SceneIds.h"
#include "support/TestSupport.h"
#include "telemetry/Consent.h"
#include "telemetry/Session.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarvik
{
namespace
{
namespace ids = sceneids;

/** The show fixture's scene manager on a clock the test moves, with
    onChange counted. */
class Scenes : public test::ShowFixture
{
protected:
    // The body runs once the members below are initialised, so both lambdas may capture this. The
    // clock reads nowMs at each call, so a test moves time by writing to that member.
    Scenes()
    {
        scenes.setClock ([this] { return nowMs; });
        scenes.onChange = [this] { ++changes; };
    }

    /** Stores n scenes named "S0".."Sn-1" at the end, none current after. */
    void storeScenes (int n)
    {
        for (int i = 0; i < n; ++i)
            scenes.store ("S" + juce::String (i));
    }

    // Gives the list order as one value, so that a test of moves or reads can compare the whole
    // order at once.
    juce::StringArray names() const
    {
        juce::StringArray list;
        for (int i = 0; i < scenes.getNumScenes(); ++i)
            list.add (scenes.getScene (i)->name);
        return list;
    }

    /** A scene of the given mix and fade at the end of the list. */
    int addScene (const juce::ValueTree& mix, double fade = 0.0, bool recallPlugins = true)
    {
        // The count before the store is the last index after it. A store goes in behind the
        // current scene, not at the end: with three scenes and the first current it lands at 1,
        // and moveScene takes it on to 3.
        const auto index = scenes.getNumScenes();
        scenes.moveScene (scenes.store ("Scene"), index);
        auto* scene = scenes.getScene (index);
        // These fields are written straight into the scene, past the setters and their clamping.
        // The mix is not copied: a ValueTree is a handle, so the scene and the caller's tree share
        // the same data from here on.
        scene->mix = mix;
        scene->fade = fade;
        scene->recallPlugins = recallPlugins;
        return index;
    }

    /** The Ch element of channel c in a mix. */
    static juce::ValueTree chOf (juce::ValueTree mix, int c)
    {
        // The element returned is a handle into the caller's tree, so setting a property on it
        // edits that mix, even one held in a const variable. An element without an index reads as
        // 0 here, because an empty var converts to 0. If no element matches, the result is an
        // invalid tree.
        for (auto element : mix)
            if (element.hasType (ids::Ch) && (int) element[ids::index] == c)
                return element;
        return {};
    }

    SceneManager& scenes = *engine.sceneManager;
    double nowMs = 10000.0;
    int changes = 0;
};

//==============================================================================
TEST_F (Scenes, storeAppendsWithoutACurrentSceneAndInsertsAfterTheCurrentOne)
{
    // The first store makes its scene current, at index 0. The four that follow bring the list to
    // five.
    scenes.store ("A");
    EXPECT_EQ (scenes.getCurrentIndex(), 0);
    storeScenes (4);
    ASSERT_EQ (scenes.getNumScenes(), 5);

    // With scene 2 current, the new scene goes to index 3 and becomes current. The blank name is
    // filled from the count and not from the position: five scenes are there already, so it is
    // "Scene 6" although it stands fourth.
    scenes.recall (2);
    EXPECT_EQ (scenes.store (""), 3);
    EXPECT_EQ (scenes.getCurrentIndex(), 3);
    EXPECT_EQ (scenes.getScene (3)->name, "Scene 6");
    EXPECT_TRUE (scenes.getScene (3)->recallPlugins);
    EXPECT_EQ (scenes.getScene (3)->fade, 0.0);
    EXPECT_TRUE (scenes.getScene (3)->mix.hasType (ids::Mix));
}

TEST_F (Scenes, removingAdjustsTheCurrentScene)
{
    // Removing the current scene makes the one before it current (3 to 2), or none when it was the
    // first (0 to -1). Removing an earlier scene shifts the index down with its scene (3 to 2),
    // and removing a later one leaves it at 3.
    struct Case { int current, removed, expected; };

    for (auto c : { Case { 0, 0, -1 }, Case { 3, 1, 2 }, Case { 3, 4, 3 }, Case { 3, 3, 2 } })
    {
        // Each case starts from an empty list, so that no index carries over from the case before.
        scenes.clear();
        storeScenes (5);
        scenes.recall (c.current);
        scenes.removeScene (c.removed);
        EXPECT_EQ (scenes.getCurrentIndex(), c.expected) << "current " << c.current << " removed " << c.removed;
        EXPECT_EQ (scenes.getNumScenes(), 4);
    }
}

TEST_F (Scenes, movingClampsTheTargetAndTheCurrentSceneFollows)
{
    // S2 is current at index 2. Target 99 is clamped to the last place, 3, so S0 leaves the front
    // and S2 slides down to 1.
    storeScenes (4);
    scenes.recall (2);
    scenes.moveScene (0, 99);
    EXPECT_EQ (names(), (juce::StringArray { "S1", "S2", "S3", "S0" }));
    EXPECT_EQ (scenes.getCurrentIndex(), 1);

    scenes.moveScene (1, 0); // the current scene itself
    EXPECT_EQ (scenes.getCurrentIndex(), 0);
    // The list is S2, S1, S3, S0 here. S0 comes in ahead of the current S2, which is pushed from 0
    // to 1.
    scenes.moveScene (3, 0); // from after to before the current scene
    EXPECT_EQ (names(), (juce::StringArray { "S0", "S2", "S1", "S3" }));
    EXPECT_EQ (scenes.getCurrentIndex(), 1);

    // A move onto its own place and a move from an index outside the list both announce nothing.
    // Only the target is clamped, never the source.
    changes = 0;
    scenes.moveScene (2, 2);
    scenes.moveScene (7, 0);
    EXPECT_EQ (changes, 0);
}

TEST_F (Scenes, renamingTrimsAndIgnoresBlankNames)
{
    storeScenes (1);
    changes = 0;
    // A name of blanks is empty once trimmed, so the old name stays and nothing is announced. The
    // trim below also takes off the newline.
    scenes.renameScene (0, "   ");
    EXPECT_EQ (scenes.getScene (0)->name, "S0");
    EXPECT_EQ (changes, 0);
    scenes.renameScene (0, "  Sermon \n");
    EXPECT_EQ (scenes.getScene (0)->name, "Sermon");
    EXPECT_EQ (changes, 1);
}

TEST_F (Scenes, fadeTimesAreClampedToThirtySeconds)
{
    storeScenes (1);

    // NaN needs its own case: each comparison with it is false, so a plain clamp between two
    // limits could hand it on unchanged. It is stored as 0, which means no fade.
    for (auto [given, stored] : { std::pair { 45.0, 30.0 }, std::pair { -1.0, 0.0 }, std::pair { 2.5, 2.5 },
                                  std::pair { std::numeric_limits<double>::quiet_NaN(), 0.0 } })
    {
        scenes.setSceneFade (0, given);
        EXPECT_EQ (scenes.getScene (0)->fade, stored) << given;
    }
}

TEST_F (Scenes, operationsOnAnIndexOutsideTheListChangeNothing)
{
    // With two scenes, index 2 is the first one past the end, the likeliest slip. Negative and far
    // larger indexes are tried as well, and getScene answers them with null.
    storeScenes (2);
    changes = 0;
    scenes.update (2);
    scenes.removeScene (-1);
    scenes.renameScene (5, "X");
    scenes.setSceneFade (2, 3.0);
    scenes.setRecallPlugins (9, false);
    scenes.recall (2);
    EXPECT_EQ (changes, 0);
    EXPECT_EQ (scenes.getScene (2), nullptr);
    EXPECT_EQ (scenes.getScene (-1), nullptr);
}

//==============================================================================
/** Scenes with the usage session running and usage sharing on, so that the
    feature counts can be read back. */
class CountedScenes : public Scenes
{
protected:
    // The temporary folder and the environment variable are members, so they are in place before
    // this body sets the consent and starts the session.
    CountedScenes()
    {
        orvel::telemetry::setConsent (true, false);
        session.start ("orvel-rack", "0.0.0");
    }

    // The body of a destructor runs before the members go, so the session ends and consent is
    // withdrawn while the variable still names the temporary folder. The session is one shared
    // instance, and without this it would run on into later tests.
    ~CountedScenes() override
    {
        session.finish();
        orvel::telemetry::setConsent (false, false);
        orvel::telemetry::refreshConsentFlags();
    }

    // A feature that was never counted has no entry in the record. Reading it gives an empty var,
    // which converts to 0.
    int count (const char* name) const { return (int) session.buildSessionRecord()["features"][name]; }

    test::ScopedTempFolder temp;
    test::ScopedEnvironment supportDir { "ORVEL_AUDIO_SUPPORT_DIR", temp.get().getFullPathName() };
    orvel::telemetry::Session& session = orvel::telemetry::Session::getInstance();
};

TEST_F (CountedScenes, goAndBackWalkTheRunningOrderAndCountWhatTheyDo)
{
    scenes.go();
    scenes.back();
    EXPECT_EQ (count ("scene_go") + count ("scene_back") + count ("scene_recall"), 0) << "nothing with no scenes";

    storeScenes (3);
    EXPECT_EQ (count ("scene_store"), 3);
    // Storing always leaves a scene current here, so the state "scenes but none current" is made
    // by writing the section out, setting its current index to -1 and reading it back.
    auto section = scenes.writeTo();
    section.setProperty (ids::current, -1, nullptr);
    scenes.readFrom (section);

    scenes.back();
    EXPECT_EQ (count ("scene_back"), 0) << "no current scene";
    scenes.go();
    EXPECT_EQ (scenes.getCurrentIndex(), 0);
    EXPECT_EQ (count ("scene_go"), 1);
    EXPECT_EQ (count ("scene_recall"), 1);
    scenes.back();
    EXPECT_EQ (count ("scene_back"), 0) << "at the first scene";

    // Tally from here: the go from no scene to scene 0 counted one. These two reach scene 2 and
    // make three, and the go at the last scene adds none. The one back that moves makes the fourth
    // recall, since each step that moves is counted as a recall too.
    scenes.go();
    scenes.go();
    EXPECT_EQ (scenes.getCurrentIndex(), 2);
    EXPECT_EQ (scenes.getNextIndex(), -1);
    scenes.go();
    EXPECT_EQ (count ("scene_go"), 3) << "at the last scene";
    scenes.back();
    EXPECT_EQ (scenes.getCurrentIndex(), 1);
    EXPECT_EQ (count ("scene_back"), 1);
    EXPECT_EQ (count ("scene_recall"), 4);
}

//==============================================================================
TEST_F (Scenes, aCapturedMixHoldsMainTheBusesAndTheVisibleChannelsInUse)
{
    // Each value set here differs from the default, so a field the capture left out would show.
    // Channel 3 is hidden and must have no element, while the stereo channel 2 still has just one.
    engine.main.faderDb = -3.0f;
    engine.buses[1]->mute = true;
    channel (2).stereo = true;
    channel (3).hidden = true;
    channel (4).pan = -0.5f;
    channel (4).sends[1] = -6.5f;
    channel (4).toMain = false;
    auto& slot = addPlugin (4, test::FakeKind::gain, 0.5);
    slot.bypassed = true;
    engine.channels[4]->chain.fxOff = true;

    const auto mix = scenes.captureMix();
    // Type and index are joined into one text, so order and presence are checked together. Main
    // has no index. The getChild calls below rest on this order: child 0 is Main and child 2 is
    // Bus1.
    juce::StringArray order;
    for (const auto& element : mix)
        order.add (element.getType().toString() + (element.hasProperty (ids::index) ? element[ids::index].toString() : ""));

    EXPECT_EQ (order, (juce::StringArray { "Main", "Bus0", "Bus1", "Ch0", "Ch1", "Ch2", "Ch4", "Ch5", "Ch6", "Ch7" }));
    EXPECT_DOUBLE_EQ ((double) mix.getChild (0)[ids::fader], -3.0);
    EXPECT_TRUE ((bool) mix.getChild (2)[ids::mute]);

    const auto ch = chOf (mix, 4);
    // The sends are one text of eight numbers with two decimals, in bus order. Those not touched
    // stand at -60.00, the bottom of the range.
    EXPECT_EQ (ch[ids::sends].toString(), "-60.00,-6.50,-60.00,-60.00,-60.00,-60.00,-60.00,-60.00");
    EXPECT_DOUBLE_EQ ((double) ch[ids::pan], -0.5);
    EXPECT_FALSE ((bool) ch[ids::toMain]);
    EXPECT_TRUE ((bool) ch[ids::fxOff]);
    ASSERT_EQ (ch.getNumChildren(), 1);
    const auto ins = ch.getChild (0);
    EXPECT_TRUE (ins.hasType (ids::Ins));
    EXPECT_EQ (ins[ids::id].toString(), slot.description.createIdentifierString());
    EXPECT_TRUE ((bool) ins[ids::bypassed]);
    // The fake plug-in's state is the raw bytes of its gain, so the decoded block must be exactly
    // one float and is compared without a tolerance.
    juce::MemoryBlock state;
    ASSERT_TRUE (state.fromBase64Encoding (ins[ids::state].toString()));
    float gain = 0.0f;
    ASSERT_EQ (state.getSize(), sizeof (gain));
    std::memcpy (&gain, state.getData(), sizeof (gain));
    EXPECT_EQ (gain, test::fakeOf (&slot)->gain.load());
}

TEST_F (Scenes, aRecallWithoutFadeAppliesEverythingAtOnce)
{
    channel (1).faderDb = -10.0f;
    channel (1).mute = true;
    engine.buses[0]->faderDb = -20.0f;
    const auto index = addScene (scenes.captureMix());

    // The mixer is moved away from the captured values first, otherwise a recall that did nothing
    // would pass. The whole recall must announce itself once, not once per value.
    channel (1).faderDb = 0.0f;
    channel (1).mute = false;
    engine.buses[0]->faderDb = 0.0f;
    changes = 0;
    scenes.recall (index);

    EXPECT_FLOAT_EQ (channel (1).faderDb, -10.0f);
    EXPECT_TRUE (channel (1).mute);
    EXPECT_FLOAT_EQ (engine.buses[0]->faderDb, -20.0f);
    EXPECT_FALSE (scenes.isFading());
    EXPECT_FALSE (scenes.isTimerRunning());
    EXPECT_EQ (changes, 1);
}

TEST_F (Scenes, aFadeMovesFadersLinearlyAndMutesOnlyAtItsEnd)
{
    // The capture takes these values and the edits below turn it into the target. Channel 0's
    // fader is then lowered to -10 dB, which leaves the fade 10 dB to climb.
    channel (0).faderDb = 0.0f;
    channel (0).mute = true;       // the scene unmutes it
    channel (1).mute = false;      // the scene mutes it
    channel (2).pan = 0.005f;      // the scene centres it
    const auto mix = scenes.captureMix();
    chOf (mix, 0).setProperty (ids::mute, false, nullptr);
    chOf (mix, 1).setProperty (ids::mute, true, nullptr);
    chOf (mix, 2).setProperty (ids::pan, 0.0, nullptr);
    channel (0).faderDb = -10.0f;
    const auto index = addScene (mix, 2.0);

    scenes.recall (index);
    EXPECT_TRUE (scenes.isFading());
    EXPECT_TRUE (scenes.isTimerRunning());
    EXPECT_FALSE (channel (0).mute) << "an unmute is heard at once";
    EXPECT_FALSE (channel (1).mute) << "a mute waits for the end";
    EXPECT_FLOAT_EQ (channel (2).pan, 0.0f) << "a change within 0.01 is set at once";
    EXPECT_FLOAT_EQ (channel (0).faderDb, -10.0f);

    // 1000 of 2000 ms is half the way: -10 + 0.5 x 10 = -5 dB.
    nowMs += 1000.0;
    scenes.timerCallback();
    EXPECT_NEAR (channel (0).faderDb, -5.0f, 1.0e-4f);
    EXPECT_NEAR (scenes.getFadeProgress(), 0.5f, 1.0e-6f);
    EXPECT_FALSE (channel (1).mute);

    // At the full 2000 ms this tick sets the exact targets, switches the waiting mute on and stops
    // the timer. Progress then reads 0 and not 1, as no fade is running. The counter is cleared
    // first because the recall itself has counted.
    nowMs += 1000.0;
    changes = 0;
    scenes.timerCallback();
    EXPECT_FLOAT_EQ (channel (0).faderDb, 0.0f);
    EXPECT_TRUE (channel (1).mute);
    EXPECT_FALSE (scenes.isFading());
    EXPECT_FALSE (scenes.isTimerRunning());
    EXPECT_EQ (scenes.getFadeProgress(), 0.0f);
    EXPECT_EQ (changes, 0) << "the end of a fade is no change of the list";
}

TEST_F (Scenes, storingOrUpdatingDuringAFadeKeepsItsTargetsAndItsMutesAndLetsItRunOn)
{
    // Scene 2 (index 1): fader 0 dB, a send at -6 dB, channel 1 muted.
    channel (0).faderDb = 0.0f;
    channel (0).sends[0] = -6.0f;
    channel (1).mute = false;
    // This capture is separate from the one handed to the first scene below. As trees are shared,
    // using one for both would put the mute into both scenes.
    auto mix = scenes.captureMix();
    chOf (mix, 1).setProperty (ids::mute, true, nullptr);
    addScene (scenes.captureMix());
    const auto second = addScene (mix, 10.0);

    channel (0).faderDb = -20.0f;
    channel (0).sends[0] = -30.0f;
    scenes.recall (second);
    // One of ten seconds: -20 + 0.1 x 20 = -18 dB, with the mute still waiting. This is the
    // halfway state that must not get into a stored scene.
    nowMs += 1000.0;
    scenes.timerCallback();
    ASSERT_NEAR (channel (0).faderDb, -18.0f, 1.0e-3f);
    ASSERT_FALSE (channel (1).mute);

    scenes.update (second);
    const auto stored = scenes.getScene (second)->mix;
    EXPECT_DOUBLE_EQ ((double) chOf (stored, 0)[ids::fader], 0.0) << "the target, not the level halfway";
    EXPECT_TRUE (chOf (stored, 0)[ids::sends].toString().startsWith ("-6.00,")) << chOf (stored, 0)[ids::sends].toString();
    EXPECT_TRUE ((bool) chOf (stored, 1)[ids::mute]) << "the mute the fade switches on at its end";

    // The new scene goes in behind the one being recalled and becomes current. The running fade
    // must not depend on which scene is current.
    const auto added = scenes.store ("Later");
    EXPECT_DOUBLE_EQ ((double) chOf (scenes.getScene (added)->mix, 0)[ids::fader], 0.0);
    EXPECT_TRUE ((bool) chOf (scenes.getScene (added)->mix, 1)[ids::mute]);

    EXPECT_TRUE (scenes.isFading()) << "the fade runs on untouched";
    EXPECT_NEAR (channel (0).faderDb, -18.0f, 1.0e-3f);
    EXPECT_FALSE (channel (1).mute);
    // Two of ten seconds from -20 dB gives -16 dB. A fade begun afresh at -18 dB would stand at
    // -16.2 dB now, which the tolerance tells apart.
    nowMs += 1000.0;
    scenes.timerCallback();
    EXPECT_NEAR (channel (0).faderDb, -16.0f, 1.0e-3f);
}

TEST_F (Scenes, aSecondRecallCompletesTheRunningFadeFirst)
{
    const auto start = scenes.captureMix();
    chOf (start, 0).setProperty (ids::fader, -20.0, nullptr);
    chOf (start, 1).setProperty (ids::mute, true, nullptr);
    const auto first = addScene (start, 4.0);
    // An empty mix changes no value, so after its recall the fader at -20 dB and the mute can only
    // come from the first fade being completed. It also leaves nothing to fade, so no fade runs in
    // spite of its four seconds.
    const auto second = addScene (juce::ValueTree (ids::Mix), 4.0); // touches nothing

    scenes.recall (first);
    nowMs += 1000.0;
    scenes.timerCallback();
    ASSERT_GT (channel (0).faderDb, -20.0f);

    scenes.recall (second);
    EXPECT_FLOAT_EQ (channel (0).faderDb, -20.0f);
    EXPECT_TRUE (channel (1).mute);
    EXPECT_FALSE (scenes.isFading());
    EXPECT_EQ (scenes.getCurrentIndex(), second);
}

TEST_F (Scenes, recallSafeAndHiddenChannelsAreLeftAlone)
{
    // The mix is captured before the flags are set, because a hidden channel would be left out of
    // it. Both channels thus have an element whose values differ from the live ones, and only the
    // flags can hold them back.
    auto& slot = addPlugin (5, test::FakeKind::gain, 0.5);
    const auto mix = scenes.captureMix();

    for (auto c : { 5, 6 })
    {
        auto ch = chOf (mix, c);
        ch.setProperty (ids::fader, -30.0, nullptr);
        ch.setProperty (ids::pan, 1.0, nullptr);
        ch.setProperty (ids::mute, true, nullptr);
        ch.setProperty (ids::toMain, false, nullptr);
        ch.setProperty (ids::sends, "0,0,0,0,0,0,0,0", nullptr);
        ch.setProperty (ids::fxOff, true, nullptr);
    }
    chOf (mix, 5).getChild (0).setProperty (ids::bypassed, true, nullptr);
    const auto index = addScene (mix);

    channel (5).recallSafe = true;
    channel (6).hidden = true;
    test::fakeOf (&slot)->gain = 0.25f;
    scenes.recall (index);

    for (auto c : { 5, 6 })
    {
        EXPECT_FLOAT_EQ (channel (c).faderDb, 0.0f) << c;
        EXPECT_FLOAT_EQ (channel (c).pan, 0.0f) << c;
        EXPECT_FALSE (channel (c).mute) << c;
        EXPECT_TRUE (channel (c).toMain) << c;
        EXPECT_FLOAT_EQ (channel (c).sends[0], -60.0f) << c;
        EXPECT_FALSE (channel (c).chain.fxOff) << c;
    }

    EXPECT_FALSE (slot.bypassed);
    EXPECT_FLOAT_EQ (test::fakeOf (&slot)->gain, 0.25f);
}

TEST_F (Scenes, plugInSettingsAreRecalledOnlyWhenTheSceneSaysSo)
{
    // Both scenes hold the same mix, with the slot bypassed and a gain of 0.5, and differ only in
    // recallPlugins. The one without plug-in settings comes first, so the gain of 0.9 is still
    // there to be kept.
    auto& slot = addPlugin (0, test::FakeKind::gain, 0.5);
    auto* plugin = test::fakeOf (&slot);
    slot.bypassed = true;
    const auto withPlugins = addScene (scenes.captureMix(), 0.0, true);
    const auto withoutPlugins = addScene (scenes.captureMix(), 0.0, false);

    slot.bypassed = false;
    plugin->gain = 0.9f;
    scenes.recall (withoutPlugins);
    EXPECT_TRUE (slot.bypassed) << "bypass is part of every recall";
    EXPECT_FLOAT_EQ (plugin->gain, 0.9f);

    scenes.recall (withPlugins);
    EXPECT_FLOAT_EQ (plugin->gain, 0.5f);
}

/** A fake gain plug-in that counts the states it is sent. */
struct StateCountingPlugin : test::FakePlugin
{
    StateCountingPlugin() : FakePlugin (test::FakeKind::gain, 0.5, test::makeFakeDescription (test::FakeKind::gain, 0.5)) {}

    // The state is passed on to the base after counting, so the gain follows as in the plain fake
    // and a test can check both.
    void setStateInformation (const void* data, int size) override
    {
        ++statesSent;
        FakePlugin::setStateInformation (data, size);
    }

    int statesSent = 0;
};

/** A StateCountingPlugin at the end of channel c's chain. */
StateCountingPlugin* addCountingPlugin (AudioEngine& engine, int c)
{
    // The chain takes over the slot, and with it the plug-in. The raw pointer is taken before the
    // move and is good only while the slot stays in the chain.
    auto slot = std::make_unique<PluginSlot>();
    auto plugin = std::make_unique<StateCountingPlugin>();
    auto* counting = plugin.get();
    slot->description = test::makeFakeDescription (test::FakeKind::gain, 0.5);
    slot->processor = std::move (plugin);
    engine.channels[c]->chain.insertSlot (std::move (slot), -1);
    return counting;
}

TEST_F (Scenes, aPlugInWhoseStateIsUnchangedIsNotSentItAgain)
{
    auto* counting = addCountingPlugin (engine, 2);
    const auto index = addScene (scenes.captureMix());

    // The plug-in's state still equals the stored one, so nothing is sent. Once the gain is
    // changed the states differ and it is sent exactly once.
    scenes.recall (index);
    EXPECT_EQ (counting->statesSent, 0);

    counting->gain = 0.1f;
    scenes.recall (index);
    EXPECT_EQ (counting->statesSent, 1);
    EXPECT_FLOAT_EQ (counting->gain, 0.5f);
}

TEST_F (Scenes, aDamagedPlugInStateLeavesThePlugInAsItIsAndIsReportedAsForASessionInsert)
{
    // Two kinds of slot meet the same damage: a live plug-in, and an offline one whose processor
    // is gone and whose settings are just the bytes in state.
    auto* counting = addCountingPlugin (engine, 2);
    engine.channels[2]->name = "Kick";
    auto& offline = addPlugin (3, test::FakeKind::gain, 0.5);
    offline.processor.reset();
    engine.channels[3]->name = "Snare";
    const float kept = 0.8f;
    offline.state.replaceAll (&kept, sizeof (kept));

    const auto pluginName = test::makeFakeDescription (test::FakeKind::gain, 0.5).name;
    const auto good = addScene (scenes.captureMix());

    // A negative count once asked for SIZE_MAX bytes; the largest count,
    // for 2 GB handed to the plug-in.
    for (const auto* text : { "-1.", "2147483647.A", "12345678901.AAAA", "x.AAAA", "8.AA" })
    {
        // The text form is a byte count, a dot and then the characters. The cases are a negative
        // count, a count far above the characters given, one beyond the range of an int, one that
        // is no number, and 8 bytes (64 bits) promised by two characters that carry 12.
        auto mix = scenes.captureMix();
        chOf (mix, 2).getChild (0).setProperty (ids::state, text, nullptr);
        chOf (mix, 3).getChild (0).setProperty (ids::state, text, nullptr);
        counting->gain = 0.3f;
        counting->statesSent = 0;
        scenes.recall (addScene (mix));

        EXPECT_EQ (counting->statesSent, 0) << text;
        EXPECT_FLOAT_EQ (counting->gain, 0.3f) << text;
        ASSERT_EQ (offline.state.getSize(), sizeof (kept)) << text;
        EXPECT_EQ (std::memcmp (offline.state.getData(), &kept, sizeof (kept)), 0) << text;
        // Both slots are reported, in channel order, under the channel's and the plug-in's names.
        // The list is exact, so entries left from the round before would fail it.
        EXPECT_EQ (scenes.getRecallProblems(),
                   (juce::StringArray { "Kick: " + pluginName + " - its saved settings are damaged and were not restored.",
                                        "Snare: " + pluginName + " - its saved settings are damaged and were not restored." }))
            << text;
    }

    scenes.recall (good);
    EXPECT_TRUE (scenes.getRecallProblems().isEmpty()) << "each recall reports its own problems";
    EXPECT_FLOAT_EQ (counting->gain, 0.5f);
}

TEST_F (Scenes, aSlotThatNowHoldsAnotherPlugInKeepsItsOwnSettingsAndBypass)
{
    addPlugin (0, test::FakeKind::gain, 0.5);
    const auto mix = scenes.captureMix();
    chOf (mix, 0).getChild (0).setProperty (ids::bypassed, true, nullptr);
    const auto index = addScene (mix);

    // The old slot is held on to for comparing identifiers. An insert in a mix is matched by its
    // identifier as well as its position, so the bypass and the 0.5 gain meant for the old plug-in
    // must not reach the new one.
    const auto old = engine.channels[0]->chain.replaceSlot (0, test::makeFakeSlot (test::FakeKind::gain, 0.7));
    auto& other = *engine.channels[0]->chain.getSlot (0);
    ASSERT_NE (other.description.createIdentifierString(), old->description.createIdentifierString());
    scenes.recall (index);

    EXPECT_FALSE (other.bypassed);
    EXPECT_FLOAT_EQ (test::fakeOf (&other)->gain, 0.7f);
}

TEST_F (Scenes, anOfflineSlotIsCapturedFromAndRecalledIntoItsStoredState)
{
    auto& slot = addPlugin (1, test::FakeKind::gain, 0.5);
    // Without a processor, capture and recall both work on the bytes in slot.state.
    slot.processor.reset();
    const float stored = 0.3f;
    slot.state.replaceAll (&stored, sizeof (stored));
    const auto index = addScene (scenes.captureMix());

    const float later = 0.8f;
    slot.state.replaceAll (&later, sizeof (later));
    scenes.recall (index);
    ASSERT_EQ (slot.state.getSize(), sizeof (stored));
    EXPECT_EQ (std::memcmp (slot.state.getData(), &stored, sizeof (stored)), 0);

    // A state that decodes to nothing changes nothing.
    auto mix = scenes.getScene (index)->mix;
    // The mix is a handle to the scene's own tree, so this edit changes the stored scene. The text
    // "0." is well formed but holds no bytes, and applying it would wipe the slot's settings.
    chOf (mix, 1).getChild (0).setProperty (ids::state, "0.", nullptr);
    slot.state.replaceAll (&later, sizeof (later));
    scenes.recall (index);
    EXPECT_EQ (slot.state.getSize(), sizeof (later));
}

TEST_F (Scenes, aRecallThatBypassesALatentPlugInRecomputesCompensation)
{
    auto& latent = addPlugin (3, test::FakeKind::latency, 32.0);
    // The starting value must be 32, so that the 0 after the recall shows a new computation. The
    // test itself doesn't ask for another update after this one.
    engine.mixer().updateLatencyCompensation();
    ASSERT_EQ (engine.compensatedLatency.load(), 32);
    latent.bypassed = true;
    const auto index = addScene (scenes.captureMix());
    latent.bypassed = false;

    scenes.recall (index);
    EXPECT_EQ (engine.compensatedLatency.load(), 0);
}

struct SendsCase
{
    const char* text;
    std::vector<float> expected; // eight sends after the recall, each starting at -12
};

// Runs the one test below once for each text, with all else in the mix as captured.
class SceneSends : public Scenes, public testing::WithParamInterface<SendsCase> {};

TEST_P (SceneSends, onlyNumbersMoveTheSendsAndTheyStayInTheFadersRange)
{
    const auto mix = scenes.captureMix();
    chOf (mix, 0).setProperty (ids::sends, GetParam().text, nullptr);
    const auto index = addScene (mix);

    // The sends are set to -12 after the capture. That is neither the bottom of the range nor 0,
    // so a send left alone can be told from one set to a fallback.
    for (auto& send : channel (0).sends)
        send = -12.0f;

    scenes.recall (index);

    for (int b = 0; b < engine::numBuses; ++b)
        EXPECT_FLOAT_EQ (channel (0).sends[b], GetParam().expected[(size_t) b]) << GetParam().text << " bus " << b;
}

// Items count by position, so an empty one still uses up its bus: in "-3.00,,-6.00" the -6 goes to
// the third send. -1e400 is beyond a double's range and 5abc has text after its number, so both
// are passed over. 25 and -90 are clamped to 10 and -60, and a ninth item has no bus to go to.
INSTANTIATE_TEST_SUITE_P (
    Texts, SceneSends,
    testing::Values (SendsCase { "-3.00,-6.00", { -3, -6, -12, -12, -12, -12, -12, -12 } },
                     // An empty or damaged item leaves its send alone (no wedge at full level).
                     SendsCase { "-3.00,,-6.00", { -3, -12, -6, -12, -12, -12, -12, -12 } },
                     SendsCase { "x,-1e400,nan,5abc,-4", { -12, -12, -12, -12, -4, -12, -12, -12 } },
                     SendsCase { "25,-90,0,0,0,0,0,0,7", { 10, -60, 0, 0, 0, 0, 0, 0 } },
                     SendsCase { "", { -12, -12, -12, -12, -12, -12, -12, -12 } }));

TEST_F (Scenes, levelsFromAStoredSceneAreClampedAndNonFiniteOnesTakeTheDefaults)
{
    const auto mix = scenes.captureMix();
    chOf (mix, 0).setProperty (ids::fader, 40.0, nullptr);
    chOf (mix, 0).setProperty (ids::pan, -7.0, nullptr);
    chOf (mix, 1).setProperty (ids::fader, "nan", nullptr);
    chOf (mix, 1).setProperty (ids::pan, "inf", nullptr);
    mix.getChild (0).setProperty (ids::fader, -500.0, nullptr);
    // The trip through XML turns the properties into text, the form in which they come from a
    // file. Unlike a damaged send, a fader or pan that is not finite takes its default: channel 1
    // leaves -7 dB for 0 dB and does not stay.
    const auto index = addScene (juce::ValueTree::fromXml (mix.toXmlString()));
    channel (1).faderDb = -7.0f;
    channel (1).pan = 0.5f;

    scenes.recall (index);
    EXPECT_FLOAT_EQ (channel (0).faderDb, 10.0f);
    EXPECT_FLOAT_EQ (channel (0).pan, -1.0f);
    EXPECT_FLOAT_EQ (channel (1).faderDb, 0.0f);
    EXPECT_FLOAT_EQ (channel (1).pan, 0.0f);
    EXPECT_FLOAT_EQ (engine.main.faderDb, -60.0f);
}

TEST_F (Scenes, elementsWithBadIndexesOrBusesNotInUseArePassedOver)
{
    // Bus 5 exists but is not in use, and there is no bus 8. Channels 128 and -1 lie outside the
    // range, while channel 20 is valid though not in use and must be set.
    juce::ValueTree mix (ids::Mix);
    for (auto [type, index] : { std::pair { ids::Bus, 5 }, std::pair { ids::Bus, 8 }, std::pair { ids::Ch, 128 },
                                std::pair { ids::Ch, -1 }, std::pair { ids::Ch, 20 } })
    {
        juce::ValueTree element (type);
        element.setProperty (ids::index, index, nullptr);
        element.setProperty (ids::fader, -30.0, nullptr);
        mix.appendChild (element, nullptr);
    }
    // A missing index converts to 0, so without a check of its own this element would pull channel
    // 0 down to -30 dB.
    juce::ValueTree noIndex (ids::Ch);
    noIndex.setProperty (ids::fader, -30.0, nullptr);
    mix.appendChild (noIndex, nullptr);

    scenes.recall (addScene (mix));
    EXPECT_FLOAT_EQ (engine.buses[5]->faderDb, 0.0f);
    EXPECT_FLOAT_EQ (channel (0).faderDb, 0.0f);
    EXPECT_FLOAT_EQ (channel (20).faderDb, -30.0f) << "a channel beyond those in use is still recalled";
}

//==============================================================================
TEST_F (Scenes, theSectionRoundTripsThroughTheFileForm)
{
    // Set before the stores, so each scene captures it. The last line of the test looks for it in
    // the second engine, whose own fader was never touched.
    channel (2).faderDb = -4.5f;
    storeScenes (3);
    scenes.setSceneFade (1, 2.5);
    scenes.setRecallPlugins (2, false);
    scenes.getScene (2)->mix = juce::ValueTree();
    scenes.recall (1);

    const auto section = scenes.writeTo();
    EXPECT_TRUE (section.hasType (ids::Scenes));
    EXPECT_EQ ((int) section[ids::current], 1);
    EXPECT_EQ (section.getChild (2).getNumChildren(), 0) << "no mix, no child";

    // A second engine starts without these scenes, so what it holds afterwards can only come from
    // the text.
    AudioEngine other;
    auto& back = *other.sceneManager;
    back.readFrom (juce::ValueTree::fromXml (section.toXmlString()));
    EXPECT_EQ (back.getNumScenes(), 3);
    EXPECT_EQ (back.getCurrentIndex(), 1);
    EXPECT_EQ (back.getScene (1)->name, "S1");
    EXPECT_DOUBLE_EQ (back.getScene (1)->fade, 2.5);
    EXPECT_FALSE (back.getScene (2)->recallPlugins);
    EXPECT_FALSE (back.getScene (2)->mix.isValid());
    // Values read from XML are text while those in the first engine keep their types. The expected
    // side makes the same trip, so that like is compared with like.
    EXPECT_TRUE (back.getScene (0)->mix.isEquivalentTo (juce::ValueTree::fromXml (scenes.getScene (0)->mix.toXmlString())));

    back.recall (0);
    EXPECT_FLOAT_EQ (other.channels[2]->faderDb, -4.5f);
}

TEST_F (Scenes, readingMendsWhatADamagedSectionHolds)
{
    juce::ValueTree section (ids::Scenes);
    section.setProperty (ids::current, 7, nullptr);
    // The null entry makes a scene without a name. It is read as "Scene 3" after its place in the
    // list, and its missing plug-in setting reads as true. The child of another type appended
    // below is no scene and is skipped.
    for (auto* name : { "One", "Two", (const char*) nullptr })
    {
        juce::ValueTree scene (ids::Scene);
        if (name != nullptr)
            scene.setProperty (ids::name, name, nullptr);
        section.appendChild (scene, nullptr);
    }
    section.appendChild (juce::ValueTree ("Other"), nullptr);
    section.getChild (0).setProperty (ids::fade, 3600.0, nullptr);
    section.getChild (1).setProperty (ids::fade, "nan", nullptr);

    changes = 0;
    scenes.readFrom (juce::ValueTree::fromXml (section.toXmlString()));
    EXPECT_EQ (names(), (juce::StringArray { "One", "Two", "Scene 3" }));
    // Index 7 is past the three scenes, so the last one becomes current. Further down, -5 becomes
    // -1, which means none.
    EXPECT_EQ (scenes.getCurrentIndex(), 2);
    EXPECT_DOUBLE_EQ (scenes.getScene (0)->fade, 30.0);
    EXPECT_DOUBLE_EQ (scenes.getScene (1)->fade, 0.0);
    EXPECT_TRUE (scenes.getScene (2)->recallPlugins);
    EXPECT_EQ (changes, 1);

    section.setProperty (ids::current, -5, nullptr);
    scenes.readFrom (section);
    EXPECT_EQ (scenes.getCurrentIndex(), -1);
}

TEST_F (Scenes, readingAnInvalidTreeLeavesNoScenesAndEndsARunningFade)
{
    // The clock does not move in this test, so the fade is still at its start when the section is
    // read. The fader at -20 dB afterwards shows that the fade was completed, not dropped, before
    // the list was emptied.
    const auto mix = scenes.captureMix();
    chOf (mix, 0).setProperty (ids::fader, -20.0, nullptr);
    scenes.recall (addScene (mix, 5.0));
    ASSERT_TRUE (scenes.isFading());

    changes = 0;
    scenes.readFrom (juce::ValueTree());
    EXPECT_EQ (scenes.getNumScenes(), 0);
    EXPECT_EQ (scenes.getCurrentIndex(), -1);
    EXPECT_FALSE (scenes.isFading());
    EXPECT_FLOAT_EQ (channel (0).faderDb, -20.0f);
    EXPECT_EQ (changes, 1);
}

} // namespace
} // namespace tarvik
