// Undo of the channel commands from the banner: the whole session from
// before the command comes back, once, while the banner holds it; a session
// replaced as a whole leaves nothing to undo; and a run in safe mode keeps
// the held-back plug-ins offline through an undo.
#include "engine/session/RunningMarker.h"
#include "engine/session/SessionIds.h"
#include "kit/MainComponentKit.h"
#include "kit/SandboxedKit.h"
#include "platform/ChildProcessWatch.h"
#include "plugins/SandboxProcess.h"
#include "support/TestPlugins.h"
#include "views/ViewTestHelpers.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
// One added channel makes seven. The session saved further down has three, so the count alone
// tells the mixes apart.
constexpr int channels = 6;

// A window on a six-channel engine with its settings folder redirected, plus short ways to the
// banner and its Undo button.
class Undo : public testing::Test
{
protected:
    void SetUp() override
    {
        // The channel count and the marker are both in place before make(), so the component is
        // built with them.
        kit.engine.mixer().setChannelCount (channels);
        kit.marker = &marker;
        main = kit.make();
        // With the heartbeat stopped, none of its ticks comes between a test's command and the
        // checks that follow.
        main->heartbeat().setHeartbeatRunning (false);
    }

    int inUse() const { return kit.engine.channelsInUse.load(); }
    RouteBanner& banner() { return main->views().banner; }

    // Gives null unless Undo is the one action on offer, so null also covers a banner that offers
    // something else. The tests ask again after each command instead of keeping the button.
    juce::TextButton* undoButton()
    {
        const auto& buttons = banner().getActionButtons();
        return buttons.size() == 1 && buttons[0]->getButtonText() == "Undo" ? buttons[0] : nullptr;
    }

    // The order of these members matters. The folder and the environment variable come before the
    // kit, so the kit is built and destroyed while the variable points at the folder. The marker
    // needs the kit's folder, and main comes last so that it is destroyed first, while the marker
    // and the engine still exist.
    test::ScopedTempFolder config;
    test::ScopedEnvironment configHome { "XDG_CONFIG_HOME", config.get().getFullPathName() };
    test::MainComponentKit kit;
    RunningMarker marker { kit.folder.file ("appdata/running.marker") };
    std::unique_ptr<MainComponent> main;
};

TEST_F (Undo, undoPutsBackTheWholeSessionFromBeforeTheAddWithTheFaderMovesAfterIt)
{
    // Set before the add, so this is the level that the snapshot has to bring back.
    kit.engine.channels[0]->faderDb.store (-6.0f);
    ASSERT_TRUE (test::clickAndWait (main->views().stripArea.getAddTile().getMonoButton()));
    ASSERT_EQ (inUse(), channels + 1);
    EXPECT_EQ (banner().getCountdownMs(), CommandUndo::undoBannerSeconds * 1000);

    // Moves made while the banner still shows are undone too.
    main->views().stripArea.findChannelStrip (0)->getFader().setValue (3.0, juce::sendNotificationSync);
    // The move must have reached the engine, or the return to -6 dB below would prove nothing.
    ASSERT_EQ (kit.engine.channels[0]->faderDb.load(), 3.0f);

    auto* undo = undoButton();
    ASSERT_NE (undo, nullptr);
    ASSERT_TRUE (test::clickAndWait (*undo));

    EXPECT_EQ (inUse(), channels);
    // The strips have to follow the engine back to six, otherwise one would show a channel that is
    // no longer in use.
    EXPECT_EQ (main->views().stripArea.getChannelStrips().size(), channels);
    EXPECT_EQ (kit.engine.channels[0]->faderDb.load(), -6.0f);
    EXPECT_FALSE (banner().isVisible());
    EXPECT_FALSE (main->undo().hasUndoSnapshot()) << "used once";
}

TEST_F (Undo, theBannersEndAndTheNextNoticeTakeTheUndoAway)
{
    main->channels().addChannels (-1, false, 1);
    ASSERT_TRUE (banner().isVisible());
    banner().timerCallback(); // twenty seconds later
    EXPECT_FALSE (banner().isVisible());

    main->channels().addChannels (-1, false, 1);
    // The first snapshot ended with its banner, so the second add has to have taken a new one.
    ASSERT_TRUE (main->undo().hasUndoSnapshot());
    main->channels().resetOutputsOneToOne(); // another notice in its place
    EXPECT_FALSE (main->undo().hasUndoSnapshot());
    EXPECT_EQ (undoButton(), nullptr);
}

//==============================================================================
enum class Replacement
{
    open,
    newSession,
    quickSetup,
    close
};

// Runs the tests on the Undo fixture once for each way of replacing the session.
class UndoAfterReplacement : public Undo,
                             public testing::WithParamInterface<Replacement>
{
};

TEST_P (UndoAfterReplacement, leavesTheNewSessionAsItIs)
{
    // A saved three-channel session to open.
    kit.engine.mixer().setChannelCount (3);
    // The file is written while the engine has three channels. The count then goes back to six and
    // the add makes it seven, so an undo that slipped through would show.
    const auto file = kit.folder.file ("Three.orvelrack");
    main->sessions().writeSessionTo (file);
    ASSERT_TRUE (file.existsAsFile());
    kit.engine.mixer().setChannelCount (channels);
    // The count was changed directly on the mixer, so the strips have to be brought into line by
    // hand.
    main->rebuildStrips();

    main->channels().addChannels (-1, false, 1);
    auto* undo = undoButton();
    ASSERT_NE (undo, nullptr);
    // A copy of the callback stays callable even if the banner drops its button, so it can stand
    // for a press that arrives late.
    const auto pressUndo = undo->onClick;

    switch (GetParam())
    {
        case Replacement::open: main->sessions().loadSession (file); break;
        case Replacement::newSession:
            // The answer has to be there before the question is asked; 1 is the one that goes
            // ahead.
            kit.dialogs->answer = 1;
            main->sessions().confirmNewSession();
            break;
        case Replacement::quickSetup: main->sessions().quickSetupFinished ({}); break;
        case Replacement::close: main->sessions().closeSession(); break;
    }

    EXPECT_FALSE (banner().isVisible());
    EXPECT_FALSE (main->undo().hasUndoSnapshot());

    // Taken after the replacement, because each way of replacing leaves its own number of
    // channels.
    const auto count = inUse();
    const auto sessionFile = kit.settings->getValue ("sessionFile");
    pressUndo(); // a press that was on its way
    EXPECT_EQ (inUse(), count) << "the old mix did not come back";
    EXPECT_EQ (kit.settings->getValue ("sessionFile"), sessionFile);
}

INSTANTIATE_TEST_SUITE_P (Undo, UndoAfterReplacement,
                          testing::Values (Replacement::open, Replacement::newSession, Replacement::quickSetup,
                                           Replacement::close));

//==============================================================================
/** The real test plug-ins of another maker, in sandbox children. */
class UndoInSafeMode : public Undo
{
protected:
    void SetUp() override
    {
        // The program for the sandbox children is set before the component exists, so it is in
        // place for the first child.
        sandbox::SandboxProcess::setDefaultExecutable (test::buildFolder().getChildFile ("bin/Orvel Rack"));
        Undo::SetUp();
    }

    // Runs before the members are destroyed, so the kit and the component both still exist here.
    void TearDown() override { test::endSandboxedTest (kit, main); }

    /** Channel 0 holds the plug-in, loaded as the start after an unclean exit does. */
    void restoreHeldBack (const juce::String& name)
    {
        const auto type = test::scanTestPlugin (name);
        ASSERT_TRUE (type.has_value());
        // The plug-in is made known to the engine first, so that the description in the tree below
        // has a type to match.
        kit.engine.knownPlugins.addType (*type);

        namespace ids = sessionids;
        juce::ValueTree root (ids::TarvikSession);
        juce::ValueTree channel (ids::Channel);
        channel.setProperty (ids::index, 0, nullptr);
        juce::ValueTree insertTree (ids::Insert);
        insertTree.setProperty (ids::state, "0.", nullptr);
        insertTree.appendChild (juce::ValueTree::fromXml (*type->createXml()), nullptr);
        channel.appendChild (insertTree, nullptr);
        root.appendChild (channel, nullptr);

        // Loading with true creates the slot but leaves its processor null, which is the held-back
        // state the test starts from.
        ASSERT_TRUE (kit.engine.session().loadSessionTree (root, true).isEmpty());
        // The marker now says that the run before did not end cleanly. The undo goes by this flag
        // when it decides whether plug-ins stay offline.
        marker.existedAtStart = true;
        main->rebuildStrips();
    }

    // Looked up afresh on each call, since an undo loads the session again and a slot pointer from
    // before it may no longer be good.
    PluginSlot* heldBack() { return kit.engine.mixer().getChain (0)->getSlot (0); }
};

TEST_F (UndoInSafeMode, undoKeepsTheHeldBackPluginsOfflineUntilTheyAreStarted)
{
    restoreHeldBack ("OrvelTestStereoGain");
    ASSERT_NE (heldBack(), nullptr);
    ASSERT_EQ (heldBack()->processor, nullptr);

    main->channels().addChannels (-1, false, 1);
    ASSERT_NE (undoButton(), nullptr);
    undoButton()->onClick();

    ASSERT_NE (heldBack(), nullptr);
    EXPECT_EQ (heldBack()->processor, nullptr) << "still held back";
    EXPECT_EQ (heldBack()->sandboxed, nullptr) << "no child was started";

    // Once the user started them, an undo loads them as any session load
    // does, on a slot job.
    marker.existedAtStart = false;
    // The first undo used up its snapshot, so another add is needed to have something to undo.
    main->channels().addChannels (-1, false, 1);
    ASSERT_NE (undoButton(), nullptr);
    undoButton()->onClick();
    // The click returns before the plug-in is loaded, so messages are pumped until no slot job is
    // pending, for a minute at most.
    ASSERT_TRUE (test::pumpUntil ([&] { return main->slots().getSlotJobs().getNumPending() == 0; }, 60000));
    ASSERT_NE (heldBack(), nullptr);
    EXPECT_NE (heldBack()->processor, nullptr);
}

} // namespace
} // namespace tarvik
