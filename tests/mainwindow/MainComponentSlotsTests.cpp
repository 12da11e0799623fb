// The insert slots' plug-in commands on an engine with the fake plug-ins:
// bypass and its auto-bypass cases, ganged buses following only the same
// plug-in at the same place, a failed replacement keeping the old plug-in,
// the recent list, and moves and copies that say why they were refused.
#include "engine/kit/FakePlugins.h"
#include "engine/kit/TestPluginFormat.h"
#include "kit/MainComponentKit.h"
#include "kit/UsageCounts.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
constexpr int bus (int index) { return engine::busTargetBase + index; }

class MainComponentSlots : public testing::Test
{
protected:
    void SetUp() override
    {
        kit.engine.formatManager.addFormat (new test::TestPluginFormat());
        kit.engine.sandboxThirdParty = false;
        kit.engine.setChannelCount (8);

        for (int b = 1; b <= 3; ++b)
        {
            kit.engine.buses[b]->inUse = true;
            kit.engine.buses[b]->name = "Mix " + juce::String (b);
        }

        main = kit.make();
    }

    juce::PluginDescription known (double gain)
    {
        auto description = test::makeFakeDescription (test::FakeKind::gain, gain);
        description.name = "Gain " + juce::String (gain);
        kit.engine.knownPlugins.addType (description);
        return description;
    }

    PluginSlot* insert (int target, double gain)
    {
        juce::String error;
        EXPECT_TRUE (kit.engine.insertPlugin (target, known (gain), -1, error)) << error;
        auto* chain = kit.engine.getChain (target);
        return chain->getSlot (chain->getNumSlots() - 1);
    }

    PluginSlot* slotAt (int target, int index) { return kit.engine.getChain (target)->getSlot (index); }

    juce::String lastBox() const
    {
        return kit.dialogs->shown.empty() ? juce::String() : kit.dialogs->shown.back().title + ": " + kit.dialogs->shown.back().text;
    }

    test::MainComponentKit kit;
    std::unique_ptr<MainComponent> main;
};

struct BypassCase
{
    const char* name;
    int autoReason;      // 0: not auto-bypassed
    bool userBefore;
    bool autoAfter, userAfter;
    int bypassCounts;
};

class SlotBypass : public MainComponentSlots, public testing::WithParamInterface<BypassCase> {};

TEST_P (SlotBypass, theButtonPutsBackWhatWasTakenOutForLoadElseFlipsTheUsersBypass)
{
    test::ScopedUsageCounts usage;
    auto* slot = insert (0, 1.0);
    slot->bypassed = GetParam().userBefore;

    if (GetParam().autoReason != 0)
        slot->setAutoBypass (GetParam().autoReason);

    main->toggleBypass (0, 0);

    EXPECT_EQ (slot->autoBypassed.load(), GetParam().autoAfter);
    EXPECT_EQ (slot->bypassed.load(), GetParam().userAfter);
    EXPECT_EQ (usage.count ("plugin_bypass"), GetParam().bypassCounts);
}

INSTANTIATE_TEST_SUITE_P (Cases, SlotBypass, testing::Values (
    BypassCase { "tooSlowIsTurnedBackOn", autoBypassTooSlow, false, false, false, 0 },
    BypassCase { "invalidAudioIsTurnedBackOn", autoBypassInvalidAudio, false, false, false, 0 },
    BypassCase { "aCrashedOneFlipsTheUserBypassAndStaysOff", autoBypassSandboxFailed, false, true, true, 1 },
    BypassCase { "onToBypassedCounts", 0, false, false, true, 1 },
    BypassCase { "bypassedToOnCountsNothing", 0, true, false, false, 0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (MainComponentSlots, aGangedBusFollowsOnlyWhereTheSamePluginSitsAtTheSameIndex)
{
    insert (bus (1), 1.0);
    auto* same = insert (bus (2), 1.0);
    auto* other = insert (bus (3), 2.0);
    main->selectBus (1, 0);
    main->selectBus (2, MixerActions::commandFlag);
    main->selectBus (3, MixerActions::commandFlag);
    ASSERT_EQ (main->getGangedBuses (1).size(), 3u);

    main->toggleBypass (bus (1), 0);

    EXPECT_TRUE (slotAt (bus (1), 0)->bypassed.load());
    EXPECT_TRUE (same->bypassed.load());
    EXPECT_FALSE (other->bypassed.load()) << "another plug-in at that index";
}

TEST_F (MainComponentSlots, aReplacementThatDoesNotLoadKeepsTheOldPluginWithItsSettings)
{
    test::ScopedUsageCounts usage;
    auto* old = insert (0, 1.0);
    test::fakeOf (old)->gain = 0.25f;
    auto missing = test::makeFakeDescription (test::FakeKind::gain, 7.0); // never scanned

    main->insertPlugin (0, 0, missing, { 0 });

    ASSERT_EQ (kit.engine.getChain (0)->getNumSlots(), 1);
    EXPECT_EQ (slotAt (0, 0), old);
    EXPECT_EQ (test::fakeOf (old)->gain.load(), 0.25f);
    EXPECT_EQ (lastBox(), juce::String ("Couldn't add plugin: ") + AudioEngine::notInstalledMessage);
    EXPECT_EQ (usage.errors ("plugin_load_failed"), 1);
    EXPECT_EQ (usage.count ("plugin_remove"), 0);

    main->insertPlugin (0, 0, known (2.0), { 0 });
    EXPECT_EQ (slotAt (0, 0)->description.name, "Gain 2");
    EXPECT_EQ (kit.engine.getChain (0)->getNumSlots(), 1);
    EXPECT_EQ (usage.count ("plugin_remove"), 1);
    EXPECT_EQ (usage.count ("plugin_replace"), 1);
}

TEST_F (MainComponentSlots, addingToAFullChainSaysSoAndTheOtherSelectedBusesStillGetIt)
{
    for (int i = 0; i < engine::maxSlotsPerChain; ++i)
        insert (bus (1), 1.0);

    main->insertPlugin (bus (1), -1, known (3.0), { bus (1), bus (2), bus (3) });

    ASSERT_EQ (kit.dialogs->shown.size(), 1u);
    EXPECT_EQ (kit.dialogs->shown[0].title, "Couldn't add plugin");
    EXPECT_TRUE (kit.dialogs->shown[0].text.contains ("10")) << kit.dialogs->shown[0].text;
    EXPECT_EQ (slotAt (bus (2), 0)->description.name, "Gain 3");
    EXPECT_EQ (slotAt (bus (3), 0)->description.name, "Gain 3");
}

TEST_F (MainComponentSlots, theRecentListKeepsEightDistinctPluginsNewestFirst)
{
    for (double gain : { 1.0, 2.0, 1.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 9.0 })
        main->rememberRecentPlugin (known (gain));

    juce::StringArray expected;

    for (double gain : { 9.0, 8.0, 7.0, 6.0, 5.0, 4.0, 3.0, 1.0 })
        expected.add (known (gain).createIdentifierString());

    EXPECT_EQ (main->getRecentPlugins(), expected) << "2 fell out, 1 and 9 are there once";
    EXPECT_EQ (kit.settings->getValue ("recentPlugins"), expected.joinIntoString ("\n"));
}

TEST_F (MainComponentSlots, movesAndCopiesTellTheRealReasonTheyWereRefused)
{
    for (int i = 0; i < engine::maxSlotsPerChain; ++i)
        insert (1, 1.0);

    insert (0, 2.0);

    main->movePlugin (0, 0, 1, 3, false);
    EXPECT_EQ (lastBox(), "Couldn't move the plugin: " + kit.engine.getTargetName (1) + " already has 10 plugins.");

    main->movePlugin (0, 5, 2, 0, false);
    EXPECT_EQ (lastBox(), "Couldn't move the plugin: That plugin isn't there any more.");

    main->movePlugin (0, 5, 2, 0, true);
    EXPECT_EQ (lastBox(), "Couldn't copy the plugin: That plugin isn't there any more.");

    // A destination index past the end lands at the end.
    insert (2, 3.0);
    main->movePlugin (0, 0, 2, 50, false);
    EXPECT_EQ (slotAt (2, 1)->description.name, "Gain 2");
    EXPECT_EQ (kit.engine.getChain (0)->getNumSlots(), 0);
}
} // namespace
} // namespace tarvik
