#include "app/StartupPlan.h"
#include "app/TarvikApplication.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
struct StartupCase
{
    const char* name;
    StartupFacts facts;
    bool firstRun, resetRouting, quickSetup, home;
    std::vector<juce::String> boxTitles;
    int boxesBeforeHome;
};

StartupFacts normal()
{
    StartupFacts facts;
    facts.setupDone = true;
    facts.autosaveExisted = true;
    return facts;
}

template <typename Change>
StartupFacts with (Change change)
{
    auto facts = normal();
    change (facts);
    return facts;
}

class StartupPlanning : public testing::TestWithParam<StartupCase> {};

TEST_P (StartupPlanning, decidesTheFirstRunTheBoxesAndTheHomeScreen)
{
    const auto& c = GetParam();
    const auto plan = planStartup (c.facts);

    EXPECT_EQ (plan.firstRun, c.firstRun);
    EXPECT_EQ (plan.storeSetupDone, c.firstRun);
    EXPECT_EQ (plan.resetRouting, c.resetRouting);
    EXPECT_EQ (plan.showQuickSetup, c.quickSetup);
    EXPECT_EQ (plan.showHomeScreen, c.home);
    EXPECT_EQ (plan.boxesBeforeHome, c.boxesBeforeHome);

    std::vector<juce::String> titles;

    for (const auto& box : plan.boxes)
        titles.push_back (box.title);

    EXPECT_EQ (titles, c.boxTitles);
}

using namespace startupText;

INSTANTIATE_TEST_SUITE_P (Cases, StartupPlanning, testing::Values (
    StartupCase { "normal", normal(), false, false, false, true, {}, 0 },
    StartupCase { "noWelcome", with ([] (auto& f) { f.noWelcome = true; }), false, false, false, false, {}, 0 },
    StartupCase { "welcomeOff", with ([] (auto& f) { f.welcomeAtStart = false; }), false, false, false, false, {}, 0 },
    StartupCase { "setup", with ([] (auto& f) { f.setup = true; }), false, false, true, false, {}, 0 },
    StartupCase { "markerLeft", with ([] (auto& f) { f.safeMode = true; f.autosaveProblems = { "Comp didn't load" }; }),
                  false, false, false, false, { recoveredTitle }, 1 },
    StartupCase { "firstRun", with ([] (auto& f) { f.setupDone = false; f.autosaveExisted = false; f.welcomeAtStart = false; }),
                  true, true, false, true, {}, 0 },
    StartupCase { "firstRunNoWelcome", with ([] (auto& f) { f.setupDone = false; f.autosaveExisted = false; f.noWelcome = true; }),
                  true, true, false, false, {}, 0 },
    StartupCase { "autosaveWithoutSetupDone", with ([] (auto& f) { f.setupDone = false; f.welcomeAtStart = false; }),
                  false, false, false, false, {}, 0 },
    StartupCase { "setupDoneNoAutosave", with ([] (auto& f) { f.autosaveExisted = false; }), false, true, false, true, {}, 0 },
    StartupCase { "pluginProblems", with ([] (auto& f) { f.autosaveProblems = { "Comp didn't load", "Gate didn't load" }; }),
                  false, false, false, true, { problemsTitle }, 0 },
    StartupCase { "unreadableAutosave", with ([] (auto& f) {
                      f.autosaveUnreadable = true; f.unreadableAutosaveName = "Autosave (unreadable).orvelrack";
                      f.autosaveProblems = { "This file isn't a Orvel Rack session." }; }),
                  false, true, false, true, { unreadableTitle }, 0 },
    StartupCase { "unreadableInSafeMode", with ([] (auto& f) {
                      f.safeMode = true; f.autosaveUnreadable = true; f.unreadableAutosaveName = "Autosave (unreadable).orvelrack";
                      f.autosaveProblems = { "This file isn't a Orvel Rack session." }; }),
                  false, true, false, false, { unreadableTitle }, 1 },
    StartupCase { "deviceError", with ([] (auto& f) { f.deviceFailed = true; f.deviceError = "ALSA: device busy"; }),
                  false, false, false, true, { deviceTitle }, 1 },
    StartupCase { "noDevice", with ([] (auto& f) { f.deviceFailed = true; f.deviceError = noDeviceError; f.autosaveProblems = { "x" }; }),
                  false, false, false, true, { deviceTitle, problemsTitle }, 1 },
    StartupCase { "deviceErrorWithSetup", with ([] (auto& f) { f.deviceFailed = true; f.deviceError = "busy"; f.setup = true; }),
                  false, false, true, false, {}, 0 }),
    [] (const testing::TestParamInfo<StartupCase>& info) { return std::string (info.param.name); });

TEST (StartupPlan, theBoxesSayWhatHappenedInTheirOwnWords)
{
    auto facts = normal();
    facts.deviceFailed = true;
    facts.deviceError = noDeviceError;
    facts.autosaveProblems = { "Comp didn't load", "Gate didn't load" };
    auto plan = planStartup (facts);
    ASSERT_EQ (plan.boxes.size(), 2u);
    EXPECT_EQ (plan.boxes[0].text, "Orvel Rack couldn't open the audio device:\nNo audio interface was found."
                                   "\n\nChoose one in Menu > Audio settings.");
    EXPECT_EQ (plan.boxes[1].text, "Comp didn't load\nGate didn't load");

    facts = normal();
    facts.safeMode = true;
    plan = planStartup (facts);
    ASSERT_EQ (plan.boxes.size(), 1u);
    EXPECT_TRUE (plan.boxes[0].text.startsWith ("Orvel Rack didn't close normally last time. Your channels and Orvel Audio plugins are back;"));

    facts.autosaveUnreadable = true;
    facts.unreadableAutosaveName = "Autosave (unreadable) (2).orvelrack";
    plan = planStartup (facts);
    ASSERT_EQ (plan.boxes.size(), 1u);
    EXPECT_TRUE (plan.boxes[0].text.contains ("\"Autosave (unreadable) (2).orvelrack\""));
    EXPECT_FALSE (plan.boxes[0].text.contains ("are back"));
}

TEST (StartupPlan, aStoredSkinIsClampedToTheFiveSkins)
{
    for (const auto& [stored, skin] : std::vector<std::pair<int, int>> { { -3, 0 }, { 0, 0 }, { 2, 2 }, { 4, 4 }, { 7, 4 } })
        EXPECT_EQ (TarvikApplication::skinFromSetting (stored), skin) << stored;
}

TEST (StartupPlan, anUnreadableAutosaveMovesAsideWithoutReplacingAnEarlierOne)
{
    test::ScopedTempFolder folder;
    const auto autosave = folder.file ("Autosave.orvelrack");
    ASSERT_TRUE (autosave.replaceWithText ("first"));
    EXPECT_EQ (TarvikApplication::moveAutosaveAside (autosave), "Autosave (unreadable).orvelrack");

    ASSERT_TRUE (autosave.replaceWithText ("second"));
    const auto second = TarvikApplication::moveAutosaveAside (autosave);
    EXPECT_NE (second, "Autosave (unreadable).orvelrack");
    EXPECT_EQ (folder.file (second).loadFileAsString(), "second");
    EXPECT_EQ (folder.file ("Autosave (unreadable).orvelrack").loadFileAsString(), "first");
    EXPECT_FALSE (autosave.exists());
}
} // namespace
} // namespace tarvik
