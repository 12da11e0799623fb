// A whole session with plug-ins in sandbox children, opened from a file or
// restored from the autosave at start: the window waits on no child (the
// guard fails a test whose window does), the plug-ins come up later on the
// slot jobs with their settings, a hanging one is taken out by the health
// sweep, and the one that did not load is named once they all ended. Safe
// mode's start does not start a plug-in a second time.
#include "engine/session/RunningMarker.h"
#include "engine/session/SessionFile.h"
#include "engine/session/SessionIds.h"
#include "kit/MainComponentKit.h"
#include "kit/SandboxedKit.h"
#include "kit/UsageCounts.h"
#include "mainwindow/HeldBackLoads.h"
#include "plugins/SandboxProcess.h"
#include "plugins/SandboxedPlugin.h"
#include "support/TestPlugins.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
namespace ids = sessionids;

/** How the session comes in. */
enum class Road
{
    open,    // a session file opened (the Open dialog, the home screen and its recent list)
    restore, // the autosave restored at the start, out of safe mode
};

class SessionPluginsKit : public testing::Test
{
protected:
    void SetUp() override
    {
        sandbox::SandboxProcess::setDefaultExecutable (test::buildFolder().getChildFile ("bin/Orvel Rack"));
        kit.engine.sandboxThirdParty = true;
        kit.engine.mixer().setChannelCount (4);
        kit.marker = &marker;
        main = kit.make();
        main->heartbeat().setHeartbeatRunning (false);
    }

    void TearDown() override { test::endSandboxedTest (kit, main); }

    PluginSlot* slotAt (int target, int index) { return kit.engine.mixer().getChain (target)->getSlot (index); }

    /** A session file with the stereo gain on channel 0 (its first control
        set to gainValue), the hanging plug-in on channel 1 and, on channel
        2, one that crashes as it loads; they stay running in the engine. */
    juce::File writeShow()
    {
        const auto gain = test::knowTestPlugin (kit.engine, "OrvelTestStereoGain");
        const auto hang = test::knowTestPlugin (kit.engine, "OrvelTestHang");
        const auto crash = test::knowTestPlugin (kit.engine, "OrvelTestCrashOnLoad");
        juce::ValueTree tree;

        test::offMessageThread ([&] {
            juce::String error;
            EXPECT_TRUE (kit.engine.chains().insertPlugin (0, gain, -1, error)) << error;
            EXPECT_TRUE (kit.engine.chains().insertPlugin (1, hang, -1, error)) << error;
            juce::String text;
            EXPECT_TRUE (slotAt (0, 0)->sandboxed->setControl (0, gainValue, text));
            tree = kit.engine.session().createSessionTree();
        });

        for (auto channel : tree)
            if (channel.hasType (ids::Channel) && (int) channel[ids::index] == 2)
            {
                juce::ValueTree insert (ids::Insert);
                insert.appendChild (juce::ValueTree::fromXml (*crash.createXml()), nullptr);
                channel.appendChild (insert, nullptr);
            }

        const auto file = kit.folder.file ("Show.orvelrack");
        EXPECT_TRUE (writeSessionFile (tree, file));
        return file;
    }

    float firstControl (PluginSlot& slot)
    {
        return test::offMessageThreadValue ([&] {
            const auto controls = slot.sandboxed->getControls();
            return controls.empty() ? -1.0f : controls[0].value;
        });
    }

    void runBlocks (int blocks)
    {
        juce::AudioBuffer<float> in (2, 256), out (2, 256);
        in.clear();

        for (int b = 0; b < blocks; ++b)
            kit.engine.processBlock (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2, 256);
    }

    bool settle()
    {
        return test::pumpUntil ([&] { return main->slots().getSlotJobs().getNumPending() == 0; }, 60000);
    }

    static constexpr float gainValue = 0.3f;

    test::ScopedTempFolder runtime;
    test::ScopedEnvironment runtimeDir { "XDG_RUNTIME_DIR", runtime.get().getFullPathName() };
    test::MainComponentKit kit;
    RunningMarker marker { kit.folder.file ("appdata/running.marker") };
    std::unique_ptr<MainComponent> main;
};

class SessionPlugins : public SessionPluginsKit, public testing::WithParamInterface<Road>
{
protected:
    /** Brings the session in by the road, as the program does. */
    void bringIn (const juce::File& file)
    {
        if (GetParam() == Road::open)
        {
            main->sessions().loadSession (file);
            return;
        }

        // The start loads the autosave before the window exists, then hands
        // the held-back plug-ins to it.
        EXPECT_TRUE (kit.engine.session().loadSessionTree (readSessionFile (file), true).isEmpty());
        main->sessions().startRestoredPlugins ({});
    }
};

TEST_P (SessionPlugins, theWindowWaitsOnNoChildAndThePluginsComeUpLaterWithTheirSettings)
{
    test::ScopedUsageCounts usage;
    const auto file = writeShow();
    kit.dialogs->shown.clear();

    bringIn (file); // the guard fails the test here if a child is waited on

    for (int channel = 0; channel < 3; ++channel)
    {
        ASSERT_NE (slotAt (channel, 0), nullptr) << channel;
        EXPECT_EQ (slotAt (channel, 0)->processor, nullptr) << "still coming up: channel " << channel;
        EXPECT_EQ (slotAt (channel, 0)->message, SessionCommands::loadingMessage) << channel;
    }

    EXPECT_TRUE (kit.dialogs->shown.empty()) << "nothing is named before the loads ended";

    if (GetParam() == Road::open)
    {
        EXPECT_EQ (main->sessions().getCurrentSessionFile(), file);
        EXPECT_TRUE (main->sessions().waitForAutosaves());
        EXPECT_TRUE (main->sessions().getAutosaveFile().existsAsFile()) << "the autosave is written at once";
        EXPECT_EQ (main->sessions().getSessionChanges(), 0);
    }

    ASSERT_TRUE (settle());

    auto* gain = slotAt (0, 0);
    ASSERT_NE (gain->sandboxed, nullptr);
    EXPECT_NEAR (firstControl (*gain), gainValue, 1.0e-3f) << "its setting came back";
    EXPECT_FALSE (main->views().banner.isVisible() && main->views().banner.getHeadline() == heldbackloads::headline)
        << "the progress is gone";

    // The hanging one is up, and the health sweep takes it out.
    auto* hung = slotAt (1, 0);
    ASSERT_NE (hung->sandboxed, nullptr);

    for (int i = 0; i <= sandbox::SandboxedPlugin::missesToHang && ! hung->autoBypassed.load(); ++i)
        runBlocks (1);

    kit.engine.chains().checkSandboxedPlugins();
    EXPECT_EQ (hung->autoBypassReason.load(), autoBypassSandboxHung);

    // The one that crashed as it loaded stays offline with its reason, and
    // is named once, with the other problems of the load.
    auto* crashed = slotAt (2, 0);
    EXPECT_EQ (crashed->processor, nullptr);
    EXPECT_NE (crashed->message, SessionCommands::loadingMessage);
    ASSERT_EQ (kit.dialogs->shown.size(), 1u);
    EXPECT_EQ (kit.dialogs->shown[0].title, "Some plugins didn't load");
    const auto& text = kit.dialogs->shown[0].text;
    EXPECT_TRUE (text.startsWith (kit.engine.mixer().getTargetName (2) + ": OrvelTestCrashOnLoad - " + crashed->message))
        << text;
    EXPECT_EQ (text.contains ("Click a red slot"), GetParam() == Road::open) << "the start's box has no hint";
    EXPECT_EQ (usage.errors ("plugin_load_failed"), 1);
}

INSTANTIATE_TEST_SUITE_P (Roads, SessionPlugins, testing::Values (Road::open, Road::restore),
                          [] (const testing::TestParamInfo<Road>& info) {
                              return info.param == Road::open ? "opened" : "restoredAtStart";
                          });

// After an unclean exit the run is in safe mode; a session opened meanwhile
// loads all its plug-ins all the same. "Start them" while they come up
// starts none of them a second time, and names none as failed.
TEST_F (SessionPluginsKit, safeModesStartLeavesThePluginsAnOpenIsBringingUp)
{
    const auto file = writeShow();
    kit.dialogs->shown.clear();
    marker.existedAtStart = true;

    main->sessions().loadSession (file);
    kit.dialogs->answer = 1;
    main->safeMode().showSafeModeNotice();
    ASSERT_TRUE (settle());

    EXPECT_NE (slotAt (0, 0)->sandboxed, nullptr);
    EXPECT_FALSE (marker.existedAtStart) << "safe mode ended";

    for (const auto& shown : kit.dialogs->shown)
        EXPECT_FALSE (shown.text.contains ("still loading")) << shown.title << ": " << shown.text;
}

} // namespace
} // namespace tarvik
