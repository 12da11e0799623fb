// The autosave and the undo snapshots with plug-ins in sandbox children:
// their states are read off the window's thread (the guard fails a test
// whose window waits on a child), a child that hangs costs the autosave
// nothing, a removed channel's plug-in comes back with the setting it had
// just before, and a duplicated channel's plug-ins come up on the copy on
// the slot jobs with their settings and bypass.
#include "engine/session/SessionFile.h"
#include "kit/MainComponentKit.h"
#include "kit/MenuCapture.h"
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
        EXPECT_TRUE (main->sessions().waitForAutosaves());
        EXPECT_TRUE (main->sessions().getAutosaveFile().existsAsFile()) << "written at once";
        ASSERT_TRUE (settle());
        ASSERT_TRUE (main->sessions().waitForAutosaves());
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

TEST_F (MainComponentStateReads, aDuplicatedChannelsPluginsComeUpOnTheCopyWithTheirSettingsAndTheUndoStays)
{
    kit.engine.channels[0]->name = "Vox";
    auto* gain = insert (0, "OrvelTestStereoGain");
    auto* hang = insert (0, "OrvelTestHang");
    ASSERT_TRUE (gain != nullptr && gain->sandboxed != nullptr && hang != nullptr);
    const auto set = setFirstControl (*gain->sandboxed, 0.6f);
    gain->bypassed.store (true);
    const auto channelsBefore = kit.engine.channelsInUse.load();

    test::MenuCapture menus (*main);
    main->mixer().showChannelMenu (0, nullptr);
    menus.pick (Channels::channelDuplicate); // the guard fails the test if the window starts a child
    ASSERT_TRUE (test::pumpUntil ([&] { return kit.engine.channelsInUse.load() == channelsBefore + 1; }, 20000));

    const auto& banner = main->views().banner;
    auto& copy = *kit.engine.mixer().getChain (1);
    EXPECT_EQ (kit.engine.channels[1]->name, "Vox 2");
    ASSERT_EQ (copy.getNumSlots(), 2);

    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ (copy.getSlot (i)->processor, nullptr) << "still coming up: slot " << i;
        EXPECT_EQ (copy.getSlot (i)->message, Channels::copyLoadingMessage) << i;
    }

    ASSERT_TRUE (test::pumpUntil ([&] { return main->slots().getSlotJobs().getNumPending() == 0; }, 60000));

    auto* gainCopy = copy.getSlot (0);
    ASSERT_TRUE (gainCopy->sandboxed != nullptr) << gainCopy->message;
    EXPECT_FLOAT_EQ (firstControl (*gainCopy->sandboxed), set);
    EXPECT_TRUE (gainCopy->bypassed.load());
    EXPECT_NE (gainCopy->uid, gain->uid);
    EXPECT_NE (copy.getSlot (1)->sandboxed, nullptr) << "the hanging one is up, for the health sweep to judge";
    EXPECT_EQ (kit.engine.mixer().getChain (0)->getSlot (0), gain) << "the source keeps its own";
    EXPECT_EQ (banner.getHeadline(), "Duplicated Vox") << "the loads leave the banner's Undo alone";

    const auto& buttons = banner.getActionButtons();
    ASSERT_FALSE (buttons.isEmpty());
    ASSERT_EQ (buttons[0]->getButtonText(), "Undo");
    buttons[0]->onClick();

    EXPECT_EQ (kit.engine.channelsInUse.load(), channelsBefore);
    ASSERT_TRUE (test::pumpUntil ([&] { return main->slots().getSlotJobs().getNumPending() == 0; }, 60000));
    EXPECT_NE (kit.engine.channels[1]->name, "Vox 2") << "the copy went";
    EXPECT_EQ (kit.engine.mixer().getChain (1)->getNumSlots(), 0);
    auto* back = kit.engine.mixer().getChain (0)->getSlot (0);
    ASSERT_TRUE (back != nullptr && back->sandboxed != nullptr);
    EXPECT_FLOAT_EQ (firstControl (*back->sandboxed), set);
}

} // namespace
} // namespace tarvik
