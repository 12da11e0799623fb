// The insert slots' commands on the real test plug-ins in sandbox children:
// a replacement that crashes as it loads keeps the old plug-in with its
// settings, a crashed plug-in's menu restarts it even after its chain
// changed, and a plug-in key goes dark when one of its plug-ins is on again.
#include "kit/MainComponentKit.h"
#include "kit/SandboxedKit.h"
#include "kit/UsageCounts.h"
#include "platform/ChildProcessWatch.h"
#include "plugins/SandboxProcess.h"
#include "plugins/SandboxedPlugin.h"
#include "support/TestPlugins.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
class MainComponentSlotsSandbox : public testing::Test
{
protected:
    void SetUp() override
    {
        sandbox::SandboxProcess::setDefaultExecutable (test::buildFolder().getChildFile ("bin/Orvel Rack"));
        kit.engine.sandboxThirdParty = true;
        kit.engine.mixer().setChannelCount (4);
        main = kit.make();
        main->heartbeat().setHeartbeatRunning (false);
        test::MenuRecorder::of (*main).catchMenus (MenuPresenter::Kind::slot, [this] (juce::PopupMenu menu, juce::PopupMenu::Options, std::function<void (int)> onResult)
                                 {
                                     lastMenu = std::move (menu);
                                     answer = std::move (onResult);
                                 });
    }

    void TearDown() override { test::endSandboxedTest (kit, main); }

    juce::PluginDescription scan (const juce::String& name) { return test::knowTestPlugin (kit.engine, name); }

    PluginSlot* insert (int target, const juce::String& name, int position = -1)
    {
        juce::String error;
        const auto type = scan (name);

        // A sandboxed insert waits on its child: off the window's thread, as the program inserts.
        if (! test::offMessageThreadValue ([&] { return kit.engine.chains().insertPlugin (target, type, position, error); }))
        {
            ADD_FAILURE() << error;
            return nullptr;
        }

        auto* chain = kit.engine.mixer().getChain (target);
        return chain->getSlot (position < 0 ? chain->getNumSlots() - 1 : position);
    }

    PluginSlot* slotAt (int target, int index) { return kit.engine.mixer().getChain (target)->getSlot (index); }

    /** Waits until every slot command under way has put its result in. */
    void settle()
    {
        EXPECT_TRUE (test::pumpUntil ([this] { return main->slots().getSlotJobs().getNumPending() == 0; }, 60000))
            << "a slot command never ended";
    }

    void runBlocks (int blocks)
    {
        juce::AudioBuffer<float> in (2, 256), out (2, 256);
        in.clear();

        for (int b = 0; b < blocks; ++b)
            kit.engine.processBlock (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2, 256);
    }

    juce::StringArray menuTexts() const
    {
        juce::StringArray texts;

        for (juce::PopupMenu::MenuItemIterator it (lastMenu); it.next();)
            if (! it.getItem().isSeparator && ! it.getItem().isSectionHeader)
                texts.add (it.getItem().text);

        return texts;
    }

    test::ScopedTempFolder runtime;
    test::ScopedEnvironment runtimeDir { "XDG_RUNTIME_DIR", runtime.get().getFullPathName() };
    test::MainComponentKit kit;
    std::unique_ptr<MainComponent> main;
    juce::PopupMenu lastMenu;
    std::function<void (int)> answer;
};

TEST_F (MainComponentSlotsSandbox, aReplacementThatCrashesAsItLoadsKeepsTheOldPluginWithItsSettings)
{
    test::ScopedUsageCounts usage;
    auto* old = insert (0, "OrvelTestStereoGain");
    ASSERT_NE (old, nullptr);
    ASSERT_NE (old->sandboxed, nullptr);
    // What the test asks the child itself, it asks off the window's thread.
    juce::String text;
    ASSERT_TRUE (test::offMessageThreadValue ([&] { return old->sandboxed->setControl (0, 0.3f, text); }))
        << "the child's first control";
    const auto controls = test::offMessageThreadValue ([&] { return old->sandboxed->getControls(); });
    ASSERT_FALSE (controls.empty());
    ASSERT_NEAR (controls[0].value, 0.3f, 1.0e-3f);
    juce::MemoryBlock before;
    test::offMessageThread ([&] { old->processor->getStateInformation (before); });

    main->slots().insertPlugin (0, 0, scan ("OrvelTestCrashOnLoad"), { 0 });
    settle();

    ASSERT_EQ (kit.engine.mixer().getChain (0)->getNumSlots(), 1);
    EXPECT_EQ (slotAt (0, 0), old);
    EXPECT_NE (old->sandboxed, nullptr);
    EXPECT_FALSE (old->autoBypassed.load()) << "its own child is untouched";
    juce::MemoryBlock after;
    test::offMessageThread ([&] { old->processor->getStateInformation (after); });
    EXPECT_EQ (after, before);
    const auto kept = test::offMessageThreadValue ([&] { return old->sandboxed->getControls(); });
    ASSERT_FALSE (kept.empty()) << "the old child still answers";
    EXPECT_NEAR (kept[0].value, 0.3f, 1.0e-3f);

    ASSERT_EQ (kit.dialogs->shown.size(), 1u);
    EXPECT_EQ (kit.dialogs->shown[0].title, "Couldn't add plugin");
    EXPECT_TRUE (kit.dialogs->shown[0].text.contains ("OrvelTestCrashOnLoad")) << kit.dialogs->shown[0].text;
    EXPECT_EQ (usage.errors ("plugin_load_failed"), 1);
    EXPECT_EQ (usage.count ("plugin_remove"), 0);
    EXPECT_EQ (usage.count ("plugin_replace"), 0);
}

TEST_F (MainComponentSlotsSandbox, aCrashedPluginsMenuRestartsItAfterTheChainChangedAndDoesNothingOnceItIsGone)
{
    auto* crashing = insert (0, "OrvelTestCrashInProcess");
    ASSERT_NE (crashing, nullptr);

    for (int i = 0; i < 400 && ! crashing->isCrashedOrHung(); ++i)
    {
        runBlocks (1);
        kit.engine.chains().checkSandboxedPlugins();
    }

    ASSERT_TRUE (crashing->isCrashedOrHung());
    const auto uid = crashing->uid;

    // A plain click on a crashed plug-in asks what to do.
    main->mixer().slotClicked (0, 0, nullptr, false);
    EXPECT_EQ (menuTexts(), (juce::StringArray { "Restart plugin", "Replace...", "Move up", "Move down", "Remove" }));
    EXPECT_EQ (main->pluginWindows().countPluginWindows(), 0);

    // Meanwhile another plug-in goes in before it.
    auto* other = insert (0, "OrvelTestStereoGain", 0);
    ASSERT_NE (other, nullptr);
    answer (SlotCommands::slotRestart);
    settle();

    EXPECT_EQ (slotAt (0, 0), other);
    EXPECT_FALSE (other->autoBypassed.load());
    auto* restarted = slotAt (0, 1);
    EXPECT_EQ (restarted->uid, uid);
    EXPECT_FALSE (restarted->isCrashedOrHung());
    ASSERT_NE (restarted->sandboxed, nullptr);
    EXPECT_TRUE (kit.dialogs->shown.empty());

    // A menu whose plug-in went before the answer changes nothing.
    main->slots().showSlotMenu (0, 1, nullptr);
    main->slots().removePlugin (0, 1);
    answer (SlotCommands::slotRemove);
    ASSERT_EQ (kit.engine.mixer().getChain (0)->getNumSlots(), 1);
    EXPECT_EQ (slotAt (0, 0), other);
}

TEST_F (MainComponentSlotsSandbox, aPluginKeyLitOverTwoPluginsGoesDarkOnceOneOfThemIsOnAgain)
{
    auto* first = insert (0, "OrvelTestStereoGain");
    auto* second = insert (1, "OrvelTestGain"); // the maker's own, in the process
    ASSERT_TRUE (first != nullptr && second != nullptr);

    auto& keys = kit.engine.userKeys;
    keys.keys[0].kind = UserKey::Kind::plugins;
    keys.keys[0].plugins = { first->uid, second->uid };
    keys.setPluginsOff (kit.engine, 0, true);
    ASSERT_TRUE (keys.isOn (kit.engine, 0));
    int changes = 0;
    keys.onChange = [&changes] { ++changes; };

    main->mixer().toggleBypass (1, 0);

    EXPECT_FALSE (second->bypassed.load());
    EXPECT_TRUE (first->bypassed.load());
    EXPECT_FALSE (keys.isOn (kit.engine, 0));
    EXPECT_EQ (changes, 1);

    // Off again: lit again, with one more notice.
    main->mixer().toggleBypass (1, 0);
    EXPECT_TRUE (keys.isOn (kit.engine, 0));
    EXPECT_EQ (changes, 2);
}

// A channel given another layout by the window (the strip's stereo switch,
// the width menus) gets a fresh child for its sandboxed plug-in on the slot
// jobs: the window's thread never waits on the child's start (the guard).
TEST_F (MainComponentSlotsSandbox, aNewChannelLayoutRestartsItsSandboxedPluginWithoutTheWindowWaiting)
{
    struct Road
    {
        const char* name;
        int channel;
        std::function<void (MainComponent&, AudioEngine&, int)> change;
    };

    for (const auto& road : { Road { "paired", 0, [] (MainComponent& m, AudioEngine&, int c) { m.mixer().makeStereo (c); } },
                              Road { "widened", 2, [] (MainComponent&, AudioEngine& e, int c) { e.mixer().setOutputWidth (c, 2); } } })
    {
        auto* slot = insert (road.channel, "OrvelTestStereoGain");
        ASSERT_NE (slot, nullptr) << road.name;
        ASSERT_NE (slot->sandboxed, nullptr) << road.name;
        const auto uid = slot->uid;
        auto* before = slot->sandboxed;

        road.change (*main, kit.engine, road.channel);
        settle();

        auto* after = slotAt (road.channel, 0);
        ASSERT_NE (after, nullptr) << road.name;
        EXPECT_EQ (after->uid, uid) << road.name;
        EXPECT_NE (after->sandboxed, nullptr) << road.name;
        EXPECT_NE (after->sandboxed, before) << road.name << ": a new child for the new layout";
        EXPECT_EQ (kit.engine.mixer().getChain (road.channel)->channelMode.load(), 2) << road.name;
    }
}

//==============================================================================
// A plug-in that hangs in its processing, on every road of the slots that
// waits on a child: the window's thread never waits on the child (the guard
// fails the test if it does), the slot goes in, and the health sweep takes the
// hung plug-in out as it takes out one that stopped its audio.
enum class HangRoad { insert, replace, copy, restart, tryLoad };

struct HangCase
{
    const char* name;
    HangRoad road;
};

class MainComponentHangingPlugin : public MainComponentSlotsSandbox,
                                   public testing::WithParamInterface<HangCase>
{
protected:
    /** A slot of the plug-in made the way the test's set-up needs it, off the
        message thread as the program makes one. */
    void insertOffMessageThread (int target, const juce::String& name)
    {
        const auto description = scan (name);
        bool ok = false;
        juce::String error;
        test::offMessageThread ([&] { ok = kit.engine.chains().insertPlugin (target, description, -1, error); });
        ASSERT_TRUE (ok) << error;
    }
};

TEST_P (MainComponentHangingPlugin, theWindowNeverWaitsOnItsChildAndTheSweepTakesItOut)
{
    constexpr int target = 0, copyTarget = 1;
    const auto road = GetParam().road;
    const auto hang = scan ("OrvelTestHang");
    int expectedTarget = target;

    // What each road starts from, made off the message thread.
    if (road == HangRoad::replace)
        insertOffMessageThread (target, "OrvelTestStereoGain");
    else if (road != HangRoad::insert)
        insertOffMessageThread (target, "OrvelTestHang");

    if (road == HangRoad::restart)
    {
        kit.engine.chains().checkSandboxedPlugins();
        ASSERT_TRUE (slotAt (target, 0)->isCrashedOrHung());
    }

    if (road == HangRoad::tryLoad)
    {
        // Held back as safe mode holds it back: offline, with its state.
        juce::ValueTree session;
        test::offMessageThread ([&] { session = kit.engine.session().createSessionTree(); });
        kit.engine.session().loadSessionTree (session, true);
        ASSERT_EQ (slotAt (target, 0)->processor, nullptr);
    }

    const auto uidBefore = slotAt (target, 0) != nullptr ? slotAt (target, 0)->uid : juce::String();

    {
        switch (road)
        {
            case HangRoad::insert:  main->slots().insertPlugin (target, -1, hang, { target }); break;
            case HangRoad::replace: main->slots().insertPlugin (target, 0, hang, { target }); break;
            case HangRoad::copy:    main->mixer().movePlugin (target, 0, copyTarget, 0, true); expectedTarget = copyTarget; break;
            case HangRoad::restart: main->slots().showSlotMenu (target, 0, nullptr); answer (SlotCommands::slotRestart); break;
            case HangRoad::tryLoad: main->mixer().slotClicked (target, 0, nullptr, false); break;
        }

        settle();
    }

    EXPECT_TRUE (kit.dialogs->shown.empty()) << kit.dialogs->shown[0].title << ": " << kit.dialogs->shown[0].text;
    auto* slot = slotAt (expectedTarget, 0);
    ASSERT_NE (slot, nullptr);
    ASSERT_NE (slot->sandboxed, nullptr) << "a new child holds the plug-in";
    EXPECT_EQ (slot->description.name, "OrvelTestHang");

    if (road == HangRoad::restart || road == HangRoad::tryLoad)
        EXPECT_EQ (slot->uid, uidBefore) << "a restarted or loaded slot keeps its identity";

    kit.engine.chains().checkSandboxedPlugins();
    EXPECT_TRUE (slot->autoBypassed.load());
    EXPECT_EQ (slot->autoBypassReason.load(), autoBypassSandboxHung);
    EXPECT_TRUE (slot->sandboxed->hasFailed()) << "its child was ended";
}

INSTANTIATE_TEST_SUITE_P (EveryRoad, MainComponentHangingPlugin,
                          testing::Values (HangCase { "insert", HangRoad::insert }, HangCase { "replace", HangRoad::replace },
                                           HangCase { "copy", HangRoad::copy }, HangCase { "restart", HangRoad::restart },
                                           HangCase { "tryLoad", HangRoad::tryLoad }),
                          [] (const testing::TestParamInfo<HangCase>& info) { return std::string (info.param.name); });
} // namespace
} // namespace tarvik
