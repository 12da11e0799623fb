// The autosave and the undo snapshots with plug-ins in sandbox children:
// their states are read off the window's thread (the guard fails a test
// whose window waits on a child), a child that hangs costs the autosave
// nothing, and a removed channel's plug-in comes back with the setting it
// had just before.
#include "engine/session/SessionFile.h"
#include "kit/MainComponentKit.h"
#include "kit/SandboxedKit.h"
#include "plugins/SandboxProcess.h"
#include "plugins/SandboxedPlugin.h"
#include "support/TestPlugins.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
class MainComponentStateReads : public testing::Test
{
protected:
    void SetUp() override
    {
        sandbox::SandboxProcess::setDefaultExecutable (test::buildFolder().getChildFile ("bin/Orvel Rack"));
        kit.engine.sandboxThirdParty = true;
        kit.engine.mixer().setChannelCount (4);
        main = kit.make();
        main->heartbeat().setHeartbeatRunning (false);
    }

    void TearDown() override { test::endSandboxedTest (kit, main); }

    /** A plug-in put on the channel off the message thread, as the program puts one. */
    PluginSlot* insert (int channel, const juce::String& name)
    {
        const auto description = test::knowTestPlugin (kit.engine, name);
        bool ok = false;
        juce::String error;
        test::offMessageThread ([&] { ok = kit.engine.chains().insertPlugin (channel, description, -1, error); });
        EXPECT_TRUE (ok) << error;
        auto* chain = kit.engine.mixer().getChain (channel);
        return ok ? chain->getSlot (chain->getNumSlots() - 1) : nullptr;
    }

    /** The plug-in's first control's value as its child lists it (-1 for none). */
    static float firstControl (sandbox::SandboxedPlugin& plugin)
    {
        float listed = -1.0f;
        test::offMessageThread ([&] {
            const auto controls = plugin.getControls();

            if (! controls.empty())
                listed = controls[0].value;
        });
        return listed;
    }

    /** Sets the plug-in's first control in its child; returns the value it lists then. */
    static float setFirstControl (sandbox::SandboxedPlugin& plugin, float value)
    {
        test::offMessageThread ([&] {
            juce::String text;
            EXPECT_TRUE (plugin.setControl (0, value, text));
        });
        return firstControl (plugin);
    }

    static juce::ValueTree firstInsertOf (const juce::ValueTree& root, int channel)
    {
        for (auto child : root)
            if (child.hasType ("Channel") && (int) child["index"] == channel)
                return child.getChildWithName ("Insert");

        return {};
    }

    bool settle()
    {
        return test::pumpUntil ([this] { return main->sessions().getStateReads().getNumPending() == 0; }, 20000);
    }

    test::MainComponentKit kit;
    std::unique_ptr<MainComponent> main;
};

TEST_F (MainComponentStateReads, theAutosaveWaitsOnNoChildAndHoldsWhatTheChildrenGaveInTime)
{
    auto* gain = insert (0, "OrvelTestStereoGain");
    auto* hang = insert (1, "OrvelTestHang");
    ASSERT_TRUE (gain != nullptr && hang != nullptr);
    ASSERT_TRUE (gain->sandboxed != nullptr && hang->sandboxed != nullptr);
    const auto set = setFirstControl (*gain->sandboxed, 0.25f);

    {
        ASSERT_TRUE (main->sessions().autosaveSession());
        EXPECT_TRUE (main->sessions().getAutosaveFile().existsAsFile()) << "written at once";
        ASSERT_TRUE (settle());
    }

    const auto saved = readSessionFile (main->sessions().getAutosaveFile());
    const auto fresh = gain->sandboxed->getCachedState();
    ASSERT_FALSE (fresh.isEmpty()) << "the child gave its state";
    EXPECT_EQ (firstInsertOf (saved, 0)["state"].toString(), fresh.toBase64Encoding());
    EXPECT_TRUE (firstInsertOf (saved, 1).isValid()) << "the hanging plug-in keeps its place";

    // The state written holds the setting made before the autosave.
    setFirstControl (*gain->sandboxed, 0.9f);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (session::decodeState (firstInsertOf (saved, 0)["state"].toString(), bytes));
    test::offMessageThread ([&] { gain->sandboxed->setStateInformation (bytes.getData(), (int) bytes.getSize()); });
    EXPECT_FLOAT_EQ (firstControl (*gain->sandboxed), set);
}

TEST_F (MainComponentStateReads, aRemovedChannelsPluginComesBackWithTheSettingItHadJustBefore)
{
    auto* gain = insert (0, "OrvelTestStereoGain");
    ASSERT_TRUE (gain != nullptr && gain->sandboxed != nullptr);
    const auto set = setFirstControl (*gain->sandboxed, 0.75f);
    const auto channelsBefore = kit.engine.channelsInUse.load();

    {
        main->channels().removeChannels (1, { 0 });
        ASSERT_TRUE (test::pumpUntil ([&] { return kit.engine.channelsInUse.load() == channelsBefore - 1; }, 20000));
        ASSERT_TRUE (main->undo().hasUndoSnapshot());
    }

    const auto& buttons = main->views().banner.getActionButtons();
    ASSERT_FALSE (buttons.isEmpty());
    ASSERT_EQ (buttons[0]->getButtonText(), "Undo");
    buttons[0]->onClick(); // its child starts on a slot job, the window waits on none

    ASSERT_EQ (kit.engine.channelsInUse.load(), channelsBefore);
    ASSERT_TRUE (test::pumpUntil ([&] { return main->slots().getSlotJobs().getNumPending() == 0; }, 60000));
    auto* back = kit.engine.mixer().getChain (0)->getSlot (0);
    ASSERT_TRUE (back != nullptr && back->sandboxed != nullptr);
    EXPECT_FLOAT_EQ (firstControl (*back->sandboxed), set);
}

} // namespace
} // namespace tarvik
