// The phone remote's actions and state on a demo-prepared engine: the show
// actions, the engineer actions on in-process and sandboxed inserts, and
// requests whose fields are missing or mistyped, which change nothing.
#include "engine/chains/PluginSlot.h"
#include "engine/scenes/SceneManager.h"
#include "mainwindow/kit/MainComponentKit.h"
#include "plugins/SandboxProcess.h"
#include "plugins/SandboxedPlugin.h"
#include "setup/DeskSwitch.h"
#include "support/TestPlugins.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
// Malformed text parses to a void var, whose properties read as void too, so a broken answer fails
// the value checks instead of crashing the test.
juce::var parse (const juce::String& json)
{
    return juce::JSON::parse (json);
}

// A main component on an engine with six channels, driven only through the requests a phone would
// send. Valid channel indexes are 0 to 5, so the tests use 6 as the first one out of range.
class MainComponentRemote : public testing::Test
{
protected:
    void SetUp() override
    {
        // The sandbox children are started from the built program, so its path has to be known
        // before any test makes a sandboxed insert.
        sandbox::SandboxProcess::setDefaultExecutable (test::buildFolder().getChildFile ("bin/Orvel Rack"));
        kit.engine.mixer().setChannelCount (6);
        main = kit.make();
    }

    void TearDown() override
    {
        // The component goes while the kit and the sandbox path are still in place; the path is
        // global state and is cleared so that it does not leak into other tests.
        main.reset();
        sandbox::SandboxProcess::setDefaultExecutable ({});
    }

    /** The action's answer as the phone gets it: one that goes on elsewhere
        is waited for, as the server's pool thread waits, with the message
        loop running. */
    juce::var act (const juce::String& json)
    {
        // The result is either the finished answer or a holder for one that is still being worked
        // out. Tests read only the var that act returns, so they need not know which kind an
        // action gives.
        auto result = main->remote().handleRemoteAction (parse (json));

        if (const auto later = RemoteServer::takeLaterAnswer (result))
        {
            juce::var given;
            // A wait of 0 ms only polls, so the message loop keeps running between the polls. A
            // blocking wait here would hold up the message thread that the action may need to
            // finish.
            test::pumpUntil ([&] { return later->waitFor (0, given); }, RemoteServer::actionWaitMs);

            // A wait that runs out leaves this void; result is then kept as it is, and the
            // caller's checks on "ok" or "message" report the failure.
            if (! given.isVoid())
                result = given;
        }

        return result;
    }

    // A missing message reads as an empty string, so a check against "" does not tell a missing
    // message from an empty one.
    static juce::String message (const juce::var& result) { return result["message"].toString(); }

    // Scans the named test plug-in, makes it known to the engine and inserts it on the channel.
    // Returns the new slot, which the chain owns, or null when the scan finds no plug-in. The
    // insert goes after those already there, so the first one on a channel is slot 0 in the
    // requests.
    PluginSlot* insert (int channel, const juce::String& plugin, bool sandboxed)
    {
        const auto type = test::scanTestPlugin (plugin);

        if (! type)
            return nullptr;

        // insertPlugin takes no such argument, so the choice is made on the engine beforehand. It
        // stays set for later inserts but does not change those already made.
        kit.engine.sandboxThirdParty = sandboxed;
        kit.engine.knownPlugins.addType (*type);
        juce::String error;
        // A sandboxed insert waits on its child: off the window's thread, as the program inserts.
        EXPECT_TRUE (test::offMessageThreadValue ([&] { return kit.engine.chains().insertPlugin (channel, *type, -1, error); }))
            << error;
        auto* chain = kit.engine.mixer().getChain (channel);
        // The position -1 puts the insert at the end of the chain, so the last slot is the new
        // one.
        return chain->getSlot (chain->getNumSlots() - 1);
    }

    // The kit is declared first and so destroyed last: the component works on the kit's engine and
    // must not outlive it.
    test::MainComponentKit kit;
    std::unique_ptr<MainComponent> main;
};

// Walks from an engine without scenes to one with scenes but none current, the two states in which
// there is no scene name to show. Index -1 stands for none current in both; the count and the next
// name tell them apart.
TEST_F (MainComponentRemote, scenesAnswerByTheirNamesAndNoScenesOrNoneCurrentAreSaid)
{
    auto state = parse (main->remote().buildStatusSnapshot().toJson());
    EXPECT_EQ ((int) state["scene"]["index"], -1);
    EXPECT_EQ ((int) state["scene"]["count"], 0);
    EXPECT_EQ (state["scene"]["next"].toString(), "");
    EXPECT_EQ (state["session"].toString(), "Untitled");

    // Both directions fail in the same way while the list is empty: "ok" is false and the message
    // says why.
    for (auto* action : { "go", "back" })
    {
        const auto result = act (juce::String ("{\"action\": \"") + action + "\"}");
        EXPECT_FALSE ((bool) result["ok"]);
        EXPECT_EQ (message (result), "There are no scenes yet");
    }

    // X, A, B with X current; removing X leaves A and B with none current.
    auto& scenes = *kit.engine.sceneManager;
    // Storing makes the new scene current, so after three stores the index is 2 and two steps back
    // bring it to 0. Removing scene 0 then takes away the current one, and the index becomes -1
    // instead of moving on to A.
    scenes.store ("X");
    scenes.store ("A");
    scenes.store ("B");
    scenes.back();
    scenes.back();
    ASSERT_EQ (scenes.getCurrentIndex(), 0);
    scenes.removeScene (0);
    ASSERT_EQ (scenes.getCurrentIndex(), -1);

    state = parse (main->remote().buildStatusSnapshot().toJson());
    EXPECT_EQ (state["scene"]["next"].toString(), "A");
    EXPECT_EQ (state["scene"]["name"].toString(), "");
    // Back has nowhere to go without a current scene: it answers with no scene name and leaves the
    // index at -1, which is why the GO that follows lands on A and not on B.
    EXPECT_EQ (message (act ("{\"action\": \"back\"}")), "Done");

    const auto go = act ("{\"action\": \"go\"}");
    EXPECT_TRUE ((bool) go["ok"]);
    EXPECT_EQ (message (go), "Scene: A");
    EXPECT_EQ (message (act ("{\"action\": \"go\"}")), "Scene: B");
    EXPECT_EQ (message (act ("{\"action\": \"go\"}")), "Scene: B") << "GO at the last scene changes nothing";
    // The list is now A at 0 and B at 1, so three GOs from -1 give 0, 1 and 1 again.
    EXPECT_EQ (scenes.getCurrentIndex(), 1);
}

// The session name is the file's name without its extension, and only while that file exists. A
// deleted file, a missing one, a folder and an empty File all fall back to the same text.
TEST_F (MainComponentRemote, theSessionIsUntitledForADeletedFileAndNamedForAnExistingOne)
{
    auto file = kit.folder.file ("Friday show.orvel");
    // The text is no real session: the name comes from the file's presence and its name, not from
    // its content.
    ASSERT_TRUE (file.replaceWithText ("<x/>"));
    EXPECT_EQ (TopBarStatus::sessionNameFor (file), "Friday show");
    EXPECT_EQ (TopBarStatus::sessionNameFor (kit.folder.file ("no dot")), "Untitled") << "missing";

    file.deleteFile();
    EXPECT_EQ (TopBarStatus::sessionNameFor (file), "Untitled");
    EXPECT_EQ (TopBarStatus::sessionNameFor (kit.folder.file ("appdata")), "Untitled") << "a folder is no session";
    EXPECT_EQ (TopBarStatus::sessionNameFor ({}), "Untitled");
}

TEST_F (MainComponentRemote, muteAndFaderChangeOnlyTheirChannelWithTheirAnswers)
{
    auto& ch = *kit.engine.channels[2];
    ch.name = "Vox";

    // The two fields disagree on purpose. Had "through": false been used, the channel would have
    // been left on, as the next request shows.
    auto result = act ("{\"action\": \"mute\", \"channel\": 2, \"on\": true, \"through\": false}");
    EXPECT_TRUE ((bool) result["ok"]);
    EXPECT_EQ (message (result), "Vox muted") << "\"on\" beats \"through\"";
    EXPECT_TRUE (ch.mute.load());
    EXPECT_FALSE (kit.engine.channels[3]->mute.load());

    // Without "on", the value of "through" is taken in its place with the same sense, so false
    // switches the mute off.
    EXPECT_EQ (message (act ("{\"action\": \"mute\", \"channel\": 2, \"through\": false}")), "Vox on");
    EXPECT_FALSE (ch.mute.load());

    // Six channels end at index 5, so 6 is a well-formed number that names no channel and gets a
    // different answer from a malformed field.
    EXPECT_EQ (message (act ("{\"action\": \"mute\", \"channel\": 6, \"on\": true}")), "No such channel");

    // Out of range levels are clamped, not refused: 25 becomes 10 dB and -200 becomes -60 dB. A
    // fader move succeeds with an empty message.
    result = act ("{\"action\": \"fader\", \"channel\": 2, \"db\": 25}");
    EXPECT_TRUE ((bool) result["ok"]);
    EXPECT_EQ (message (result), "");
    EXPECT_FLOAT_EQ (ch.faderDb.load(), 10.0f);
    act ("{\"action\": \"fader\", \"channel\": 2, \"db\": -200}");
    EXPECT_FLOAT_EQ (ch.faderDb.load(), -60.0f);

    // The snapshot reports the clamped level, so the phone shows what the engine holds and not the
    // -200 it asked for.
    const auto state = parse (main->remote().buildStatusSnapshot().toJson());
    EXPECT_EQ ((double) state["channels"][2]["fader"], -60.0);
}

// Pairing channel 0 with its neighbour hides channel 1, whose index still lies within the range.
// The actions must therefore look at the hidden flag as well as the index. Mute words its refusal
// differently from the fader and channel actions.
TEST_F (MainComponentRemote, theHiddenHalfOfAPairIsNoChannel)
{
    juce::String error;
    ASSERT_TRUE (kit.engine.mixer().setChannelStereo (0, true, error)) << error;
    ASSERT_TRUE (kit.engine.channels[1]->hidden.load());

    EXPECT_EQ (message (act ("{\"action\": \"mute\", \"channel\": 1, \"on\": true}")), "No such channel");
    EXPECT_FALSE (kit.engine.channels[1]->mute.load());
    EXPECT_EQ (message (act ("{\"action\": \"fader\", \"channel\": 1, \"db\": 3}")), "That channel isn't there any more");
    EXPECT_EQ (message (act ("{\"action\": \"channel\", \"channel\": 1}")), "That channel isn't there any more");
}

// Every action a phone can send while volunteer mode is locked, in turn, with
// its answer: the show actions work as they do unlocked, the engineer's are
// refused before anything is read and change nothing.
TEST_F (MainComponentRemote, whileLockedEveryActionGetsItsAnswerAndOnlyTheShowActionsAct)
{
    // The insert gives the plugin and control requests below a real target at channel 1, slot 0,
    // so their refusal comes from the lock and not from a missing plug-in.
    auto* slot = insert (1, "OrvelTestGain", false);
    ASSERT_NE (slot, nullptr);
    kit.engine.channels[0]->name = "Vox";
    kit.engine.channels[1]->faderDb = -5.0f; // the scenes keep it: GO and Back recall it as it is
    auto& scenes = *kit.engine.sceneManager;
    scenes.store ("Welcome");
    scenes.store ("Sermon");
    // Storing left Sermon current. Recalling Welcome puts the index at 0, so the GO in the table
    // moves to Sermon and the Back returns to Welcome.
    scenes.recall (0);

    // Locked only after the set-up. The snapshot's "engineer" turns false, which tells the phone
    // that the engineer's actions are closed.
    main->volunteer().setVolunteerLocked (true);
    EXPECT_FALSE ((bool) parse (main->remote().buildStatusSnapshot().toJson())["engineer"]);

    const juce::String refused ("Volunteer mode is on: faders and plugins are locked. Unlock it on the computer.");
    // One request as raw JSON with the exact answer it must get.
    struct Case
    {
        const char* request;
        bool ok;
        juce::String answer;
    };

    // The order matters, as all requests run on one engine. The desk action fails because no desk
    // is set up, not because of the lock, so it counts as a show action. The fader request without
    // fields is refused instead of misunderstood, which shows that the lock is checked before the
    // fields. Solo is unknown and gets the same answer as an empty request.
    const Case cases[] = {
        { R"({"action": "go"})", true, "Scene: Sermon" },
        { R"({"action": "back"})", true, "Scene: Welcome" },
        { R"({"action": "mute", "channel": 0, "on": true})", true, "Vox muted" },
        { R"({"action": "desk", "through": false})", false, noDeskSetUpText },
        { R"({"action": "channel", "channel": 1})", false, refused },
        { R"({"action": "fader", "channel": 1, "db": 6})", false, refused },
        { R"({"action": "plugin", "channel": 1, "slot": 0, "on": false})", false, refused },
        { R"({"action": "control", "channel": 1, "slot": 0, "id": 0, "value": 1})", false, refused },
        { R"({"action": "fader"})", false, refused },
        { R"({"action": "solo", "channel": 1, "on": true})", false, "Unknown action" },
        { R"({})", false, "Unknown action" },
    };

    for (const auto& c : cases)
    {
        const auto result = act (c.request);
        EXPECT_EQ ((bool) result["ok"], c.ok) << c.request;
        EXPECT_EQ (message (result), c.answer) << c.request;
        // An exact count of two properties proves that a refused channel request carries no
        // channel details along with its message.
        EXPECT_EQ (result.getDynamicObject()->getProperties().size(), 2) << "nothing but ok and message: " << c.request;
    }

    // The index is back where it began, channel 0 keeps the mute it was given after the last
    // recall, and channel 1 shows no trace of the refused fader, plugin and solo requests.
    EXPECT_EQ (scenes.getCurrentIndex(), 0);
    EXPECT_TRUE (kit.engine.channels[0]->mute.load());
    EXPECT_FLOAT_EQ (kit.engine.channels[1]->faderDb.load(), -5.0f);
    EXPECT_FALSE (slot->bypassed.load());
    EXPECT_FALSE (kit.engine.channels[1]->solo.load());
}

// Each request here is missing, mistyping or overflowing a field; none may
// change the engine.
TEST_F (MainComponentRemote, badFieldsAreNotUnderstoodAndChangeNothing)
{
    // A level other than zero, so that a bad value read as 0 or as 3 would show in the last check.
    kit.engine.channels[0]->faderDb = -5.0f;
    // Many of these would hit a real channel if converted loosely: "0" and 0.5 would give channel
    // 0, true would give 1, and 4294967296 is 2 to the power 32, which wraps to 0 in 32 bits.
    // Likewise "false" and 2 are no booleans, and "nan" and "3" are strings, not levels. The rest
    // leave out one field that the action needs.
    const char* notUnderstood[] = {
        R"({"action": "mute", "channel": 0})",
        R"({"action": "mute", "channel": "0", "on": true})",
        R"({"action": "mute", "channel": 0.5, "on": true})",
        R"({"action": "mute", "channel": true, "on": true})",
        R"({"action": "mute", "channel": 1e20, "on": true})",
        R"({"action": "mute", "channel": 4294967296, "on": true})",
        R"({"action": "mute", "channel": 0, "on": "false"})",
        R"({"action": "mute", "channel": 0, "on": 2})",
        R"({"action": "mute", "on": true})",
        R"({"action": "desk"})",
        R"({"action": "fader", "channel": 0})",
        R"({"action": "fader", "channel": 0, "db": "nan"})",
        R"({"action": "fader", "channel": 0, "db": "3"})",
        R"({"action": "fader", "channel": 3.7, "db": 3})",
        R"({"action": "channel"})",
        R"({"action": "plugin", "channel": 0, "slot": 0})",
        R"({"action": "plugin", "channel": 0, "on": true})",
        R"({"action": "control", "channel": 0, "slot": 0, "id": 0})",
        R"({"action": "control", "channel": 0, "slot": 0, "value": 0.5})",
    };

    for (auto* request : notUnderstood)
    {
        const auto result = act (request);
        EXPECT_FALSE ((bool) result["ok"]) << request;
        EXPECT_EQ (message (result), "The action wasn't understood.") << request;
    }

    // The action name is judged before any field. An empty, missing, unlisted or numeric action is
    // unknown, which is a different answer from a known action with bad fields.
    for (auto* request : { R"({"action": ""})", R"({})", R"({"action": "reboot"})", R"({"action": 5})" })
        EXPECT_EQ (message (act (request)), "Unknown action") << request;

    // Every channel is checked, not just 0, because a loose conversion could have muted another
    // one.
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE (kit.engine.channels[i]->mute.load()) << i;

    EXPECT_FLOAT_EQ (kit.engine.channels[0]->faderDb.load(), -5.0f);
}

// The failure is told twice with one text: the phone gets as its message the same reason that the
// window's banner shows as its detail.
TEST_F (MainComponentRemote, theDeskActionWithoutASavedDeskFailsWithTheBanner)
{
    const auto result = act (R"({"action": "desk", "through": true, "on": false})");
    EXPECT_FALSE ((bool) result["ok"]);
    EXPECT_NE (message (result), "");
    EXPECT_EQ (main->views().banner.getHeadline(), "Couldn't switch the desk");
    EXPECT_EQ (main->views().banner.getDetail(), message (result));
    EXPECT_EQ (main->views().banner.getTone(), RouteBanner::problem);
}

// One kind of insert for the parameterised tests. The name becomes part of the test's name, where
// only letters, digits and underscores are allowed.
struct PluginCase
{
    const char* name;
    bool sandboxed;
};

// Adds the parameter to the fixture, so the same requests run against an insert in the process and
// one in a child, and both must give the same answers.
class MainComponentRemotePlugins : public MainComponentRemote, public testing::WithParamInterface<PluginCase>
{
};

TEST_P (MainComponentRemotePlugins, pluginAndControlActionsAndTheDetailFollowTheInsert)
{
    auto* slot = insert (1, "OrvelTestStereoGain", GetParam().sandboxed);
    ASSERT_NE (slot, nullptr);
    // Without this check the sandboxed run could pass on an insert that was loaded in the process.
    ASSERT_EQ (slot->sandboxed != nullptr, GetParam().sandboxed);
    const auto name = slot->description.name;

    // The phone's "on" is the opposite of the slot's flag: "on": false sets bypassed.
    auto result = act (R"({"action": "plugin", "channel": 1, "slot": 0, "on": false})");
    EXPECT_EQ (message (result), name + " off");
    EXPECT_TRUE (slot->bypassed.load());
    EXPECT_EQ (pluginStatusText (*slot), "off");

    // An auto-bypassed insert switched on is cleared of its auto-bypass.
    slot->setAutoBypass (autoBypassTooSlow);
    auto detail = act (R"({"action": "channel", "channel": 1})")["channel"];
    // The phone had switched this insert off just before, yet the sheet reads "auto" and not
    // "off": the automatic bypass takes precedence and brings its explanation in the note.
    EXPECT_EQ (detail["plugins"][0]["status"].toString(), "auto");
    EXPECT_EQ (detail["plugins"][0]["note"].toString(), "Used too much CPU and was bypassed. Your audio kept playing.");
    // Switching on clears three things: the automatic bypass, its reason and the bypass the phone
    // had set. If one stayed, the insert would remain silent in the chain or be reported wrongly.
    EXPECT_EQ (message (act (R"({"action": "plugin", "channel": 1, "slot": 0, "on": true})")), name + " on");
    EXPECT_FALSE (slot->autoBypassed.load());
    EXPECT_EQ (slot->autoBypassReason.load(), autoBypassNone);
    EXPECT_FALSE (slot->bypassed.load());

    detail = act (R"({"action": "channel", "channel": 1})")["channel"];
    EXPECT_EQ ((int) detail["i"], 1);
    EXPECT_EQ (detail["plugins"][0]["status"].toString(), "on");
    const auto controls = detail["plugins"][0]["controls"];
    ASSERT_GT (controls.size(), 0);
    // The id comes from the sheet just fetched, as a phone would take it, so the test does not
    // depend on how the plug-in numbers its controls.
    const auto id = (int) controls[0]["id"];

    result = act (R"({"action": "control", "channel": 1, "slot": 0, "id": )" + juce::String (id) + R"(, "value": 0.25})");
    EXPECT_TRUE ((bool) result["ok"]) << message (result);
    // A control set answers with the value as display text in "text", beside "ok" and the message.
    EXPECT_NE (result["text"].toString(), "");
    // A control or slot that is not there is well-formed input, so each gets its own answer and
    // not the general one for bad fields.
    EXPECT_EQ (message (act (R"({"action": "control", "channel": 1, "slot": 0, "id": 9999, "value": 0.25})")),
               "That control isn't there any more");
    EXPECT_EQ (message (act (R"({"action": "plugin", "channel": 1, "slot": 4, "on": true})")),
               "That plugin isn't there any more");

    // A crashed insert is not switched on and gives no controls.
    slot->setAutoBypass (autoBypassSandboxFailed);
    // The reason decides here: a slow insert could be switched on again above, while one that
    // failed in its sandbox is refused. Setting the reason by hand gives the same answer for the
    // insert in the process.
    EXPECT_EQ (message (act (R"({"action": "plugin", "channel": 1, "slot": 0, "on": true})")),
               name + " stopped working. Restart it on the computer.");
    detail = act (R"({"action": "channel", "channel": 1})")["channel"];
    EXPECT_EQ (detail["plugins"][0]["controls"].size(), 0);
}

// The last argument names the runs after the kind, in place of the default numbers.
INSTANTIATE_TEST_SUITE_P (Kinds, MainComponentRemotePlugins,
                          testing::Values (PluginCase { "inProcess", false }, PluginCase { "sandboxed", true }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (MainComponentRemote, anOfflineInsertIsNotLoadedWithItsMessage)
{
    // The processor is taken away below while the slot stays, with its description and bypass
    // state, so the slot is still found and can still be named in the answers.
    auto* slot = insert (0, "OrvelTestGain", false);
    ASSERT_NE (slot, nullptr);
    // No device runs in the kit, so the insert can be taken offline here.
    slot->processor.reset();
    slot->message = "The plugin file is missing.";
    const auto name = slot->description.name;

    // Both requests are complete and valid, so the answer is about the missing processor. The
    // control id is not looked up first: with nothing loaded, the answer is not that the control
    // is gone.
    EXPECT_EQ (message (act (R"({"action": "plugin", "channel": 0, "slot": 0, "on": true})")),
               name + " isn't loaded on this computer.");
    EXPECT_EQ (message (act (R"({"action": "control", "channel": 0, "slot": 0, "id": 0, "value": 1})")),
               name + " isn't loaded on this computer.");
    // The sheet still lists the insert, with the slot's own message as the note.
    const auto insertJson = act (R"({"action": "channel", "channel": 0})")["channel"]["plugins"][0];
    EXPECT_EQ (insertJson["status"].toString(), "offline");
    EXPECT_EQ (insertJson["note"].toString(), "The plugin file is missing.");
}

} // namespace
} // namespace tarvik

namespace tarvik
{
namespace
{
// Three sandboxed inserts whose children list their controls late: the
// channel sheet still answers within its budget, and the children that
// missed their wait are left alone by the next requests.
TEST_F (MainComponentRemote, slowChildrenCostTheChannelSheetAtMostItsBudgetAndAreNotAskedAgainSoon)
{
    // All three sit on channel 0, so one channel request has to deal with three slow children.
    for (int i = 0; i < 3; ++i)
        ASSERT_NE (insert (0, "OrvelTestSlowControls", true), nullptr);

    // Slot 2 is the third insert; its presence shows that the chain filled up in order.
    ASSERT_NE (kit.engine.channels[0]->getSlot (2)->sandboxed, nullptr);

    // The counter is unsigned, so the difference stays right even if it wraps between the two
    // readings.
    auto started = juce::Time::getMillisecondCounter();
    auto detail = act (R"({"action": "channel", "channel": 0})")["channel"];
    auto took = juce::Time::getMillisecondCounter() - started;
    // The budget covers the whole request, not each child: three children that each used it up
    // would take three times as long. The 250 ms on top allow for the test's own polling and a
    // busy machine.
    EXPECT_LT (took, (juce::uint32) PhoneRemote::remoteActionBudgetMs + 250);
    ASSERT_EQ (detail["plugins"].size(), 3);

    // A child that missed its wait still has its insert on the sheet; only its list of controls is
    // empty.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (detail["plugins"][i]["controls"].size(), 0) << i;

    started = juce::Time::getMillisecondCounter();
    detail = act (R"({"action": "channel", "channel": 0})")["channel"];
    took = juce::Time::getMillisecondCounter() - started;
    // Had any child been waited for again, the request would risk using up the budget a second
    // time.
    EXPECT_LT (took, (juce::uint32) 250) << "the children that missed are not asked again";
    // A control cannot be set while its child has not listed it, even if the plug-in has one with
    // that id.
    EXPECT_EQ (message (act (R"({"action": "control", "channel": 0, "slot": 0, "id": 0, "value": 0.5})")),
               "That control isn't there any more");
}

// A child slow to list its controls beside a plug-in in the process, and a
// sandboxed plug-in whose control the phone sets: the channel sheet and the
// control set wait on the children off the window's thread (the guard fails
// the test if they do not), the sheet still lists the other plug-in's
// controls, and the child that missed its wait is left alone.
TEST_F (MainComponentRemote, theChannelSheetAndAControlSetNeverHoldTheWindowOnAChild)
{
    // Set once for both inserts of the loop, which does not go through the insert helper.
    kit.engine.sandboxThirdParty = true;

    for (const auto& [channel, name] : { std::pair<int, const char*> { 2, "OrvelTestSlowControls" }, { 3, "OrvelTestStereoGain" } })
    {
        const auto type = test::scanTestPlugin (name);
        ASSERT_TRUE (type.has_value()) << name;
        kit.engine.knownPlugins.addType (*type);
        bool inserted = false;
        juce::String error;
        // The outcome is carried out by reference and asserted back on the test's thread, because
        // a fatal assertion only returns from the function it stands in.
        test::offMessageThread ([&] { inserted = kit.engine.chains().insertPlugin (channel, *type, -1, error); });
        ASSERT_TRUE (inserted) << error;
        ASSERT_NE (kit.engine.channels[channel]->getSlot (0)->sandboxed, nullptr) << name;
    }

    // This call switches sandboxing off in the engine, so it has to come after the loop. It
    // becomes slot 1 on channel 2, behind the slow child.
    ASSERT_NE (insert (2, "OrvelTestGain", false), nullptr);

    const auto detail = act (R"({"action": "channel", "channel": 2})")["channel"];
    ASSERT_EQ (detail["plugins"].size(), 2);
    EXPECT_EQ (detail["plugins"][0]["name"].toString(), "OrvelTestSlowControls");
    // The sheet keeps the chain's order: slot 0 is the slow child with no controls yet, slot 1 the
    // plug-in in the process, whose controls must not be lost with the other's.
    EXPECT_EQ (detail["plugins"][0]["controls"].size(), 0);
    EXPECT_GT (detail["plugins"][1]["controls"].size(), 0);
    EXPECT_EQ (message (act (R"({"action": "control", "channel": 2, "slot": 0, "id": 0, "value": 0.5})")),
               "That control isn't there any more");

    // Channel 3 has a child that answers in time, so the same kind of request succeeds across the
    // process boundary. No sheet was fetched for it first.
    const auto control = act (R"({"action": "control", "channel": 3, "slot": 0, "id": 0, "value": 0.5})");
    EXPECT_TRUE ((bool) control["ok"]) << message (control);
    EXPECT_NE (control["text"].toString(), "");
}

} // namespace
} // namespace tarvik
