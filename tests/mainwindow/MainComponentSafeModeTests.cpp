// The SAFE MODE notice and its recoveries with the real test plug-ins, the
// other makers' in sandbox children: held back after an unclean exit and
// started (one of them crashing as it loads), taken out for safety and
// restarted or turned on again, and the armed text of a clean run.
#include "engine/session/RunningMarker.h"
#include "engine/session/SessionIds.h"
#include "kit/MainComponentKit.h"
#include "kit/SandboxedKit.h"
#include "kit/UsageCounts.h"
#include "platform/ChildProcessWatch.h"
#include "plugins/SandboxedPlugin.h"
#include "support/JackServer.h"
#include "support/TestPlugins.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
namespace ids = sessionids;
// Runs the safe mode notice on a real main component and engine. A test first puts the slots and
// the marker into one state, then sets the number the kit's dialogs answer with, calls
// showSafeModeNotice() and reads what was shown and what became of the slots. The loads that the
// notice starts end later, so started plug-ins are looked at after settle() or a pumpUntil(). The
// marker's existedAtStart flag, the slots' processor pointers and the dialogs' shown list tie the
// steps together.
constexpr const char* recoveringTitle = "Recovering from an unexpected shutdown";
constexpr const char* bypassedTitle = "Plugins taken out for safety";

class MainComponentSafeMode : public testing::Test
{
protected:
    void SetUp() override
    {
        // Sandbox children are started from the built program, not from the running test binary,
        // so the program has to be built before these tests run.
        sandbox::SandboxProcess::setDefaultExecutable (test::buildFolder().getChildFile ("bin/Orvel Rack"));
        kit.engine.mixer().setChannelCount (4);
        // The kit takes the address of the fixture's own marker: a test sets existedAtStart on it
        // and sees the window clear it.
        kit.marker = &marker;
        main = kit.make();
        // Stopped so that a test decides when something is checked: the hang test calls
        // checkSandboxedPlugins() itself.
        main->heartbeat().setHeartbeatRunning (false);
    }

    void TearDown() override { test::endSandboxedTest (kit, main); }

    juce::PluginDescription scan (const juce::String& name) { return test::knowTestPlugin (kit.engine, name); }

    // Puts the plug-in at position -1 and then reads the chain's last slot, so it relies on -1
    // meaning the end. A failed insert is recorded and gives nullptr, which the caller has to
    // test. The chain keeps the slot, and after a restart the slot is fetched again instead of
    // trusting this pointer.
    PluginSlot* insert (int target, const juce::String& name)
    {
        juce::String error;
        const auto type = scan (name);

        // A sandboxed insert waits on its child: off the window's thread, as the program inserts.
        if (! test::offMessageThreadValue ([&] { return kit.engine.chains().insertPlugin (target, type, -1, error); }))
        {
            ADD_FAILURE() << error;
            return nullptr;
        }

        return slotAt (target, kit.engine.mixer().getChain (target)->getNumSlots() - 1);
    }

    // A null processor in the slot is how the tests tell a plug-in held back or failed from one
    // that started.
    PluginSlot* slotAt (int target, int index) { return kit.engine.mixer().getChain (target)->getSlot (index); }

    /** Waits until every load the notice started has put its result in. */
    void settle()
    {
        // With nothing pending the wait ends at once, so this proves something only after an
        // answer has queued the loads.
        EXPECT_TRUE (test::pumpUntil ([this] { return main->slots().getSlotJobs().getNumPending() == 0; }, 60000))
            << "a load never ended";
    }

    void runBlocks (int blocks)
    {
        // Silence in, and the output is dropped: the blocks are there to give a hung plug-in
        // something to miss.
        juce::AudioBuffer<float> in (2, 256), out (2, 256);
        in.clear();

        for (int b = 0; b < blocks; ++b)
            kit.engine.processBlock (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2, 256);
    }

    /** A session with one plug-in on each of the first channels, loaded as
        the start after an unclean exit does: the other makers' held back. */
    void restoreHeldBack (std::initializer_list<const char*> names)
    {
        juce::ValueTree root (ids::TarvikSession);
        int index = 0;

        for (auto* name : names)
        {
            juce::ValueTree channel (ids::Channel);
            channel.setProperty (ids::index, index++, nullptr);
            juce::ValueTree insertTree (ids::Insert);
            insertTree.setProperty (ids::state, "0.", nullptr);
            // The scan makes the plug-in known to the engine and also gives the description stored
            // here. The XML is a temporary that lives until the end of this statement, long enough
            // for fromXml to build its tree.
            insertTree.appendChild (juce::ValueTree::fromXml (*scan (name).createXml()), nullptr);
            channel.appendChild (insertTree, nullptr);
            root.appendChild (channel, nullptr);
        }

        EXPECT_TRUE (kit.engine.session().loadSessionTree (root, true).isEmpty());
        // Set by hand, since no run really ended badly here. The load above leaves the processors
        // out, but the top bar reads this flag.
        marker.existedAtStart = true;
    }

    // The members depend on this order. The folder exists before XDG_RUNTIME_DIR points to it, the
    // variable is set before the kit is built, and the marker needs the kit's folder. Destroyed in
    // reverse, main goes before the marker and the kit it uses.
    test::ScopedTempFolder runtime;
    test::ScopedEnvironment runtimeDir { "XDG_RUNTIME_DIR", runtime.get().getFullPathName() };
    test::MainComponentKit kit;
    RunningMarker marker { kit.folder.file ("appdata/running.marker") };
    std::unique_ptr<MainComponent> main;
};

// Answer 0 must change nothing, so the second call has to find the same state and ask the same
// question: two dialogs, one slot still empty, no start counted.
TEST_F (MainComponentSafeMode, notYetKeepsThePluginsHeldBackAndTheQuestionComesBack)
{
    test::ScopedUsageCounts usage;
    restoreHeldBack ({ "OrvelTestStereoGain" });
    ASSERT_EQ (slotAt (0, 0)->processor, nullptr);

    kit.dialogs->answer = 0;
    main->safeMode().showSafeModeNotice();
    main->safeMode().showSafeModeNotice();

    ASSERT_EQ (kit.dialogs->shown.size(), 2u);

    for (const auto& shown : kit.dialogs->shown)
    {
        EXPECT_EQ (shown.title, recoveringTitle);
        EXPECT_TRUE (shown.text.endsWith ("Start the held-back plugins now?"));
    }

    EXPECT_EQ (slotAt (0, 0)->processor, nullptr);
    EXPECT_TRUE (marker.existedAtStart);
    EXPECT_TRUE (main->topBarStatus().buildTopBarStatus().safeMode);
    EXPECT_EQ (usage.count ("safe_mode_start"), 0);
}

// The crashing plug-in sits between two good ones, so a start that gave up at the first failure
// would leave channel 2 empty.
TEST_F (MainComponentSafeMode, startThemStartsTheOthersListsTheOneThatFailedAndEndsSafeMode)
{
    test::ScopedUsageCounts usage;
    restoreHeldBack ({ "OrvelTestStereoGain", "OrvelTestCrashOnLoad", "OrvelTestLatency" });

    for (int c = 0; c < 3; ++c)
        ASSERT_EQ (slotAt (c, 0)->processor, nullptr) << "held back: channel " << c;

    kit.dialogs->answer = 1;
    main->safeMode().showSafeModeNotice();
    settle();

    EXPECT_NE (slotAt (0, 0)->processor, nullptr);
    EXPECT_EQ (slotAt (1, 0)->processor, nullptr);
    EXPECT_NE (slotAt (2, 0)->processor, nullptr) << "the one after the failure started too";

    // The first dialog is the question, the second the summary of failures.
    ASSERT_EQ (kit.dialogs->shown.size(), 2u);
    EXPECT_EQ (kit.dialogs->shown[1].title, "Some plugins didn't start");
    const auto& text = kit.dialogs->shown[1].text;
    EXPECT_TRUE (text.startsWith (kit.engine.mixer().getTargetName (1) + ": OrvelTestCrashOnLoad - ")) << text;
    // No line break means one entry: the two plug-ins that started are not listed.
    EXPECT_FALSE (text.contains ("\n")) << text;

    EXPECT_FALSE (marker.existedAtStart);
    EXPECT_FALSE (main->topBarStatus().buildTopBarStatus().safeMode) << "the top bar reads the marker's flag";
    EXPECT_EQ (usage.count ("safe_mode_start"), 1);

    // With the flag cleared the recovery question is gone. Which dialog comes instead is left
    // open, since one plug-in has just failed.
    main->safeMode().showSafeModeNotice();
    EXPECT_NE (kit.dialogs->shown.back().title, recoveringTitle);
}

TEST_F (MainComponentSafeMode, restartBringsAHungPluginBackInANewChildAndTurnsASlowOneOnAgain)
{
    test::ScopedUsageCounts usage;
    auto* slow = insert (0, "OrvelTestStereoGain");
    auto* hung = insert (1, "OrvelTestHang");
    ASSERT_TRUE (slow != nullptr && hung != nullptr);
    // Bypassed directly, with no slow processing needed. This slot keeps its running plug-in, so
    // it is to be turned on again, not restarted.
    slow->setAutoBypass (autoBypassTooSlow);

    // Runs at most missesToHang + 1 blocks and stops as soon as the slot is bypassed.
    for (int i = 0; i <= sandbox::SandboxedPlugin::missesToHang && ! hung->autoBypassed.load(); ++i)
        runBlocks (1);

    kit.engine.chains().checkSandboxedPlugins();
    ASSERT_EQ (hung->autoBypassReason.load(), autoBypassSandboxHung);
    // Noted before the restart, to be compared with the id of the child that replaces it.
    const auto hungChild = hung->sandboxed->getProcessIdForTests();

    // Leave bypassed changes and counts nothing.
    kit.dialogs->answer = 0;
    main->safeMode().showSafeModeNotice();
    ASSERT_EQ (kit.dialogs->shown.size(), 1u);
    EXPECT_EQ (kit.dialogs->shown[0].title, bypassedTitle);
    EXPECT_TRUE (kit.dialogs->shown[0].text.startsWith ("2 plugin(s) crashed")) << kit.dialogs->shown[0].text;
    EXPECT_TRUE (slow->autoBypassed.load());
    EXPECT_EQ (slotAt (1, 0), hung);
    EXPECT_EQ (usage.count ("safe_mode_start"), 0);

    kit.dialogs->answer = 1;
    main->safeMode().showSafeModeNotice();
    settle();

    // Fetched again because a restart may put another slot in this place.
    auto* restarted = slotAt (1, 0);
    ASSERT_NE (restarted->sandboxed, nullptr);
    EXPECT_FALSE (restarted->autoBypassed.load());
    EXPECT_NE (restarted->sandboxed->getProcessIdForTests(), hungChild) << "a new child";
    EXPECT_FALSE (slow->autoBypassed.load()) << "turned on again";
    EXPECT_EQ (kit.engine.chains().countAutoBypassed(), 0);
    EXPECT_EQ (kit.dialogs->shown.size(), 2u) << "nothing failed: no summary";
    EXPECT_EQ (usage.count ("safe_mode_start"), 1);
}

TEST_F (MainComponentSafeMode, aCleanRunOnlyTellsThatSafeModeIsArmed)
{
    main->safeMode().showSafeModeNotice();

    ASSERT_EQ (kit.dialogs->shown.size(), 1u);
    EXPECT_EQ (kit.dialogs->shown[0].kind, "message");
    EXPECT_EQ (kit.dialogs->shown[0].title, "Safe Mode is armed");
    EXPECT_TRUE (kit.dialogs->shown[0].text.startsWith ("Orvel Rack is watching every plugin.")) << kit.dialogs->shown[0].text;
}

// The health line of the phone and of the volunteer view, with a device
// open: while the held-back plug-ins wait it tells safe mode, not "All good".
TEST_F (MainComponentSafeMode, thePhoneAndTheVolunteerViewTellSafeModeUntilTheHeldBackPluginsStart)
{
    const test::ScopedJackServer jack (48000, 256);
    ASSERT_TRUE (jack.isRunning()) << "the JACK server did not come up (Debian package jackd2)";
    auto& devices = kit.engine.deviceManager;
    devices.getAvailableDeviceTypes();
    devices.setCurrentAudioDeviceType ("JACK", true);
    auto* type = devices.getCurrentDeviceTypeObject();
    ASSERT_NE (type, nullptr);
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.outputDeviceName = "system";
    setup.outputChannels.setRange (0, 2, true);
    // Without this the range set above would give way to the device's default channels. The range
    // covers bits 0 and 1, a stereo pair.
    setup.useDefaultOutputChannels = false;
    juce::String error;

    // Servers starting at once (parallel tests) can turn a client away for a moment.
    ASSERT_TRUE (test::pumpUntil ([&] {
        // Scanned again on each attempt, as a scan made while the server turned clients away may
        // not list its device. The error keeps the text of the last attempt.
        type->scanForDevices();
        error = devices.setAudioDeviceSetup (setup, true);
        return devices.getCurrentAudioDevice() != nullptr;
    }, 10000)) << error;

    restoreHeldBack ({ "OrvelTestStereoGain" });
    kit.settings->setValue ("volunteer.pinHash", makeEngineerPinHash (test::MainComponentKit::lockPin));
    main->volunteer().setVolunteerLocked (true);

    // Reads the JSON built for the phone and joins level and text, so one comparison checks both,
    // as in "ok All good ...".
    const auto health = [this] {
        const auto state = juce::JSON::parse (main->remote().buildStatusSnapshot().toJson())["health"];
        return state["level"].toString() + " " + state["text"].toString();
    };

    EXPECT_EQ (health(), juce::String ("warn ") + StatusSnapshot::heldBackText);
    EXPECT_EQ (main->views().volunteerView.getSnapshot().text, StatusSnapshot::heldBackText) << "the view, as it locked";

    kit.dialogs->answer = 1;
    main->safeMode().showSafeModeNotice();
    ASSERT_TRUE (test::pumpUntil ([&] { return slotAt (0, 0)->processor != nullptr; }, 20000)) << "the held-back plug-in never started";
    // Compared by its start, since the CPU figure that follows varies.
    EXPECT_TRUE (health().startsWith ("ok All good  CPU ")) << health();
    // The server is a local of this test and stops when it ends, before TearDown runs, so the
    // device is closed while the server is still up.
    devices.closeAudioDevice();
}
} // namespace
} // namespace tarvik
