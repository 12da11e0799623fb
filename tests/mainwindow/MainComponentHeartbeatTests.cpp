/*
 * Steps a real main component through its heartbeat by hand and checks what each tick does to the
 * meters, the strips, the scene bar and the periodic duties. A fixture test typically writes peaks
 * or settings into the engine, calls ticks() and reads the result from the views or the
 * heartbeat's counts. Ticks and time are independent: ticks() leaves nowMs alone, so a rule that
 * runs on the clock needs nowMs moved as well. The closing tests do without the fixture and check
 * the top bar's texts and its status record.
 */
#include "mainwindow/kit/MainComponentKit.h"
#include "engine/chains/PluginSlot.h"
#include "engine/session/SessionFile.h"
#include "mainwindow/kit/UsageCounts.h"

#include <gtest/gtest.h>

#include <map>

namespace tarvik
{
namespace
{
/** A main component whose ticks the test gives by hand, on its own clock. */
class Heartbeat : public testing::Test
{
protected:
    // The component's own heartbeat is stopped first, because a tick the test didn't give would
    // consume a peak or shift the counts.
    Heartbeat()
    {
        component->heartbeat().setHeartbeatRunning (false);
        component->setClock ([this] { return nowMs; });
    }

    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            component->heartbeat().heartbeat();
    }

    double nowMs = 1.0e7;
    test::MainComponentKit kit { 12, 2 };
    // Must stay below kit: members are initialised in the order of declaration, and this one calls
    // kit.make().
    std::unique_ptr<MainComponent> component = kit.make();
};

// The hold keeps four fifths of its value each tick: 0.5, then 0.4, then 0.32. The next fall would
// give 0.256, so the new peak of 0.9 replaces it.
TEST_F (Heartbeat, aPeakHoldsAndFallsByAFifthEachTick)
{
    kit.engine.channels[2]->peak = 0.5f;
    ticks (1);
    EXPECT_FLOAT_EQ (component->heartbeat().getMeterHold (2), 0.5f);
    EXPECT_FLOAT_EQ (kit.engine.channels[2]->peak.load(), 0.0f); // read and reset
    ticks (1);
    EXPECT_FLOAT_EQ (component->heartbeat().getMeterHold (2), 0.4f);
    ticks (1);
    EXPECT_FLOAT_EQ (component->heartbeat().getMeterHold (2), 0.32f);

    // A new peak above the falling hold takes over.
    kit.engine.channels[2]->peak = 0.9f;
    ticks (1);
    EXPECT_FLOAT_EQ (component->heartbeat().getMeterHold (2), 0.9f);
}

TEST_F (Heartbeat, theShowIsLiveForAMinuteAfterSoundAboveTheThreshold)
{
    kit.engine.channels[0]->peak = 0.003f;
    ticks (1);
    EXPECT_FALSE (component->heartbeat().isShowLive());

    // Thirty falls shrink the held 0.003 to about 0.000004, so the next peak is judged on its own.
    // The threshold lies between 0.003 and 0.0032.
    for (int i = 0; i < 30; ++i)
        ticks (1); // the hold falls away
    kit.engine.channels[0]->peak = 0.0032f;
    ticks (1);
    EXPECT_TRUE (component->heartbeat().isShowLive());

    // The answer follows the clock without another tick. The minute's end is exclusive: still live
    // at 59999 ms, no longer at 60000.
    nowMs += 59999.0;
    EXPECT_TRUE (component->heartbeat().isShowLive());
    nowMs += 1.0;
    EXPECT_FALSE (component->heartbeat().isShowLive());
}

TEST_F (Heartbeat, aLayoutChangeRebuildsTheStripsAndAValueChangeOnlyRefreshesThem)
{
    // The same pointer after the tick proves that the strip was kept and not replaced.
    auto* first = component->views().stripArea.getChannelStrips()[0];
    kit.engine.channels[0]->faderDb = -12.0f;
    kit.engine.sendSynchronousChangeMessage();
    ticks (1);
    EXPECT_EQ (component->views().stripArea.getChannelStrips()[0], first);
    EXPECT_EQ (component->heartbeat().getHeartbeatCounts().rebuilds, 0);

    juce::String error;
    ASSERT_TRUE (kit.engine.mixer().setChannelStereo (4, true, error)) << error;
    ticks (1);
    EXPECT_EQ (component->heartbeat().getHeartbeatCounts().rebuilds, 1);
    EXPECT_EQ (component->views().stripArea.getChannelStrips().size(), 11);

    // The engine's own change message rebuilds too when the layout changed.
    ASSERT_TRUE (kit.engine.mixer().setChannelStereo (4, false, error)) << error;
    // The message rebuilds the strips at once, before any tick. The next tick then finds the
    // layout up to date, so the count, which leaves out the message's rebuild, stays at 1.
    kit.engine.sendSynchronousChangeMessage();
    EXPECT_EQ (component->views().stripArea.getChannelStrips().size(), 12);
    ticks (1);
    EXPECT_EQ (component->heartbeat().getHeartbeatCounts().rebuilds, 1);
}

TEST_F (Heartbeat, withTheHomeScreenShownTheStripMetersFreezeAndMainsMove)
{
    auto& strip = *component->views().stripArea.getChannelStrips()[1];
    kit.engine.channels[1]->peakLeft = 0.6f;
    kit.engine.main.peakLeft = 0.5f;
    ticks (1);
    EXPECT_FLOAT_EQ (strip.getMeterLeft(), 0.6f);
    EXPECT_FLOAT_EQ (component->views().masterPanel.getMeterLeft(), 0.5f);

    component->views().homeScreen.setVisible (true);
    kit.engine.channels[1]->peakLeft = 0.2f;
    kit.engine.channels[1]->peakRight = 0.7f;
    kit.engine.main.peakLeft = 0.25f;
    ticks (1);
    // The strip keeps 0.6 although a new peak of 0.2 came in, while Main shows its new 0.25
    // directly, without a slow fall from 0.5. The home screen's level for the channel is that of
    // its louder side, here the right at 0.7.
    EXPECT_FLOAT_EQ (strip.getMeterLeft(), 0.6f);
    EXPECT_FLOAT_EQ (component->views().masterPanel.getMeterLeft(), 0.25f);
    ASSERT_EQ (component->views().homeScreen.getInputLevels().size(), 12u);
    EXPECT_FLOAT_EQ (component->views().homeScreen.getInputLevels()[1], 0.7f);
}

TEST_F (Heartbeat, theDutiesRunOnTheirTicks)
{
    component->views().volunteerView.setVisible (true);  // the show state is built only while someone reads it
    component->views().homeScreen.setVisible (true);

    struct Expected { int ticks, snapshots, recordingStatus, keySources, housekeeping, modeBands, welcomeRefreshes, autosaves; };

    // Each row gives the total ticks so far and the counts due by then. They fit snapshots on
    // every 3rd tick, recording status on 5, 15, 25, key sources on 2, 7, 12, housekeeping on
    // every 10th, mode bands and welcome refreshes on every 30th, and an autosave on tick 3600. By
    // tick 15, for example, key sources ran on 2, 7 and 12, which makes 3. Changing a duty's
    // interval or offset means working out its column again.
    for (const auto& e : { Expected { 1, 0, 0, 0, 0, 0, 0, 0 }, Expected { 2, 0, 0, 1, 0, 0, 0, 0 },
                           Expected { 3, 1, 0, 1, 0, 0, 0, 0 }, Expected { 5, 1, 1, 1, 0, 0, 0, 0 },
                           Expected { 7, 2, 1, 2, 0, 0, 0, 0 }, Expected { 10, 3, 1, 2, 1, 0, 0, 0 },
                           Expected { 15, 5, 2, 3, 1, 0, 0, 0 }, Expected { 30, 10, 3, 6, 3, 1, 1, 0 },
                           Expected { 3599, 1199, 360, 720, 359, 119, 119, 0 }, Expected { 3600, 1200, 360, 720, 360, 120, 120, 1 } })
    {
        // Only the difference to the row's total is run, 2 ticks from row 5 to row 7, so the rows
        // must stay in rising order.
        ticks (e.ticks - (int) component->heartbeat().getTickCount());
        const auto& c = component->heartbeat().getHeartbeatCounts();
        EXPECT_EQ (c.snapshots, e.snapshots) << "after tick " << e.ticks;
        EXPECT_EQ (c.recordingStatus, e.recordingStatus) << "after tick " << e.ticks;
        EXPECT_EQ (c.keySources, e.keySources) << "after tick " << e.ticks;
        EXPECT_EQ (c.housekeeping, e.housekeeping) << "after tick " << e.ticks;
        EXPECT_EQ (c.modeBands, e.modeBands) << "after tick " << e.ticks;
        EXPECT_EQ (c.welcomeRefreshes, e.welcomeRefreshes) << "after tick " << e.ticks;
        EXPECT_EQ (c.autosaves, e.autosaves) << "after tick " << e.ticks;
    }

    // Waiting comes first, so that the file check can't run ahead of a save still being written.
    EXPECT_TRUE (component->sessions().waitForAutosaves());
    EXPECT_TRUE (component->sessions().getAutosaveFile().existsAsFile());
}

TEST_F (Heartbeat, theStateIsBuiltOnlyWhileTheRemoteRunsOrTheVolunteerViewShows)
{
    // Thirty ticks would give 10 snapshots if anyone were reading the state; here the remote still
    // holds its empty "{}".
    ticks (30);
    EXPECT_EQ (component->heartbeat().getHeartbeatCounts().snapshots, 0);
    EXPECT_EQ (component->remote().getRemoteState(), "{}");

    component->remote().publishRemoteState ("{\"ok\":true}");
    EXPECT_EQ (component->remote().getRemoteState(), "{\"ok\":true}");
}

TEST_F (Heartbeat, aSceneFadeShowsItsProgressAndTheFadersFollowIt)
{
    auto& scenes = *kit.engine.sceneManager;
    double fadeClock = 0.0;
    scenes.setClock ([&fadeClock] { return fadeClock; });
    kit.engine.channels[0]->faderDb = 0.0f;
    scenes.store ("Loud");
    kit.engine.channels[0]->faderDb = -30.0f;
    scenes.store ("Quiet");
    scenes.setSceneFade (0, 2.0);

    ticks (1);
    EXPECT_FLOAT_EQ (component->views().sceneBar.getFadeProgress(), -1.0f);
    EXPECT_EQ (component->heartbeat().getHeartbeatCounts().fadeFollows, 0);

    scenes.recall (0);
    ASSERT_TRUE (scenes.isFading());
    // The fade's clock counts milliseconds and its length is in seconds, so 500 ms of a 2-second
    // fade is a progress of 0.25. A progress of -1 means that no fade runs.
    fadeClock = 500.0;
    ticks (1);
    EXPECT_NEAR (component->views().sceneBar.getFadeProgress(), 0.25f, 0.01f);
    EXPECT_EQ (component->heartbeat().getHeartbeatCounts().fadeFollows, 1);
    // No peak was set in this test, so the fade alone makes the show count as live.
    EXPECT_TRUE (component->heartbeat().isShowLive()); // no uploads while a fade runs

    scenes.endFade();
    ticks (1);
    EXPECT_FLOAT_EQ (component->views().sceneBar.getFadeProgress(), -1.0f);
    EXPECT_EQ (component->heartbeat().getHeartbeatCounts().fadeFollows, 1);
}

TEST (HeartbeatTexts, elapsedTimeAndSessionNames)
{
    // Part seconds are cut off, not rounded: 3599999 ms stays at 00:59:59. Hours may grow past two
    // digits, as 360000000 ms is exactly 100 hours.
    for (const auto& [ms, text] : std::map<juce::int64, const char*> { { 0, "00:00:00" }, { 61000, "00:01:01" },
                                                                        { 3599999, "00:59:59" }, { 360000000, "100:00:00" } })
        EXPECT_EQ (TopBarStatus::formatElapsed (ms), text) << ms;

    test::ScopedTempFolder folder;
    ASSERT_TRUE (folder.file ("shows").createDirectory());
    const auto sunday = folder.file ("shows/Sunday.service.orvelrack");
    ASSERT_TRUE (sunday.replaceWithText ("<TarvikSession/>"));
    // Only the last extension is removed, so a dot inside the name survives. A missing file, a
    // folder and an empty path all give "Untitled".
    EXPECT_EQ (TopBarStatus::sessionNameFor (sunday), "Sunday.service");
    EXPECT_EQ (TopBarStatus::sessionNameFor (folder.file ("Gone.orvelrack")), "Untitled");
    EXPECT_EQ (TopBarStatus::sessionNameFor (folder.file ("shows")), "Untitled");
    EXPECT_EQ (TopBarStatus::sessionNameFor ({}), "Untitled");
}

TEST (HeartbeatStatus, theTopBarRecordAndTheAutoBypassErrorOnlyOnARise)
{
    test::ScopedUsageCounts usage;
    test::MainComponentKit kit;
    auto component = kit.make();
    component->heartbeat().setHeartbeatRunning (false);

    auto status = component->topBarStatus().buildTopBarStatus();
    EXPECT_EQ (status.sessionName, "Untitled");
    EXPECT_EQ (status.deviceName, "No audio device");
    EXPECT_EQ (status.autoBypassed, 0);
    EXPECT_FALSE (status.safeMode);
    EXPECT_EQ (status.elapsed.length(), 8);

    // Offline slots stand in for plug-ins the engine bypassed.
    const auto bypassedSlot = [&kit] (int channel) {
        juce::PluginDescription description;
        description.name = "Comp";
        auto slot = session::makeOfflineSlot (description, {}, {}, "offline");
        // Set before the move, since the chain takes over the slot on insertion.
        slot->autoBypassed = true;
        kit.engine.channels[channel]->chain.insertSlot (std::move (slot), 0);
    };

    bypassedSlot (0);
    bypassedSlot (1);
    status = component->topBarStatus().buildTopBarStatus();
    EXPECT_EQ (status.autoBypassed, 2);
    // Building the status is also what reports the error, once for each rise in the number and not
    // once for each slot: from 0 to 2 reports one, an unchanged 2 none, and from 2 to 3 one more.
    EXPECT_EQ (usage.errors ("plugin_auto_bypassed"), 1);

    component->topBarStatus().buildTopBarStatus();
    EXPECT_EQ (usage.errors ("plugin_auto_bypassed"), 1);

    bypassedSlot (2);
    component->topBarStatus().buildTopBarStatus();
    EXPECT_EQ (usage.errors ("plugin_auto_bypassed"), 2);
}
} // namespace
} // namespace tarvik
