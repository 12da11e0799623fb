// Changes of the whole session on the real main component: the autosave
// follows each at once, a mix with changes is not replaced without the
// question, a forgotten routing stays forgotten through a restart, and the
// close from the home screen asks while a take runs.
#include "engine/session/SessionFile.h"
#include "engine/kit/FakeAudioDevice.h"
#include "mainwindow/kit/MainComponentKit.h"
#include "routing/DeviceRouting.h"
#include "routing/EngineRouting.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
/** Shows no dialog: keeps each request and its callback for the test to answer. */
class HeldChoosers final : public FileChooserPresenter
{
public:
    std::vector<Request> requests;
    // Each launch overwrites this, so it holds the callback of the latest request only. A test
    // that calls it plays the user choosing a file.
    std::function<void (const juce::File&)> pending;

    std::unique_ptr<juce::FileChooser> launch (const Request& request,
                                               std::function<void (const juce::File&)> onChosen) override
    {
        requests.push_back (request);
        pending = std::move (onChosen);
        return nullptr;
    }
};

// Fixture with a four-channel engine, a component whose heartbeat is stopped, and file choosers
// that merely record. Tests change the engine directly and then look at the autosave, the settings
// or the dialogs.
struct WholeSession : testing::Test
{
    WholeSession()
    {
        kit.engine.mixer().setChannelCount (4);
        component = kit.make();
        // Without the heartbeat nothing looks for changes in the background, so what a test sees
        // was caused by its own calls.
        component->heartbeat().setHeartbeatRunning (false);
        auto presenter = std::make_unique<HeldChoosers>();
        // The plain pointer is taken before ownership moves to the component, since the unique_ptr
        // is null afterwards.
        choosers = presenter.get();
        component->sessions().setFileChooserPresenter (std::move (presenter));
    }

    /** A session of the kit's engine with channel 1 named so. */
    juce::File writeSession (const juce::String& name, const juce::String& channelName)
    {
        // The name is swapped just for the write and put back, so making a file does not count as
        // an edit of the live mix.
        const auto before = kit.engine.channels[0]->name;
        kit.engine.channels[0]->name = channelName;
        const auto target = kit.folder.file (name + ".orvelrack");
        EXPECT_TRUE (writeSessionFile (kit.engine.session().createSessionTree(), target));
        kit.engine.channels[0]->name = before;
        return target;
    }

    /** Channel 1's name in the autosave file. */
    juce::String autosavedName() const
    {
        // Waiting first matters, because a write still under way would let the previous content be
        // read.
        EXPECT_TRUE (component->sessions().waitForAutosaves());
        // A separate engine reads the file, so checking the autosave leaves the engine under test
        // as it was.
        AudioEngine reader;
        reader.prepare (48000.0, 256, 12, 2);
        reader.session().loadSessionTree (readSessionFile (component->sessions().getAutosaveFile()), false);
        return reader.channels[0]->name;
    }

    // Members are destroyed in reverse order, so the component goes before the kit whose engine,
    // settings and dialogs it uses. The kit must also come before home, which takes its path from
    // the kit's folder.
    test::MainComponentKit kit;
    test::ScopedEnvironment home { "HOME", kit.folder.file ("home").getFullPathName() };
    std::unique_ptr<MainComponent> component;
    // Owned by the component, so it must not be used once the component has been reset.
    HeldChoosers* choosers = nullptr;
};

TEST_F (WholeSession, everyChangeOfTheWholeSessionRewritesTheAutosaveAtOnce)
{
    struct Case
    {
        const char* name;
        // An empty before means that the case needs no preparation.
        std::function<void (WholeSession&)> before, change;
    };

    const Case cases[] = {
        { "Open", {},
          [] (WholeSession& t) { t.component->sessions().loadSession (t.writeSession ("Opened", "Opened")); } },
        { "New", {}, [] (WholeSession& t) {
              t.kit.dialogs->answer = 1; // "Clear"
              t.component->sessions().confirmNewSession();
          } },
        { "Close", {}, [] (WholeSession& t) { t.component->sessions().closeSession(); } },
        { "quick setup's Build my mix", {}, [] (WholeSession& t) {
              t.kit.engine.channels[0]->name = "Built"; // as the wizard builds it
              t.component->sessions().quickSetupFinished ({});
          } },
        { "an undo of a command", [] (WholeSession& t) {
              // The name is set ahead of the command, so it belongs to the state that the undo
              // brings back.
              t.kit.engine.channels[0]->name = "Before the command";
              t.component->channels().addChannels (-1, false, 1);
          },
          [] (WholeSession& t) {
              const auto& buttons = t.component->views().banner.getActionButtons();
              // A failed ASSERT in a lambda leaves the lambda alone; the loop still goes on to the
              // autosave checks.
              ASSERT_EQ (buttons.size(), 1);
              buttons[0]->onClick();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.before != nullptr)
            c.before (*this);

        // What a crash would bring back until now.
        const auto kept = kit.engine.channels[0]->name;
        // The autosave is given a name that the engine does not keep. If the change under test
        // failed to rewrite the file, "Stale" would still be read back, even where the change
        // leaves the channel's name as it was.
        kit.engine.channels[0]->name = "Stale";
        ASSERT_TRUE (component->sessions().autosaveSession());
        kit.engine.channels[0]->name = kept;

        c.change (*this);
        EXPECT_NE (autosavedName(), "Stale");
        EXPECT_EQ (autosavedName(), kit.engine.channels[0]->name);

        // Closing a session brings up the home screen, so it is hidden again for the next case.
        component->views().homeScreen.setVisible (false);
    }
}

TEST_F (WholeSession, everyKindOfEditCountsAsAChangeAndOnlySaveAndOpenClearTheCount)
{
    struct Case
    {
        const char* name;
        std::function<void (WholeSession&)> edit;
    };

    const Case cases[] = {
        { "a fader on its strip", [] (WholeSession& t) {
              // The synchronous notification runs the fader's listeners inside setValue, so the
              // edit has arrived before the changes are looked for.
              t.component->views().stripArea.findChannelStrip (0)->getFader().setValue (-12.0, juce::sendNotificationSync);
          } },
        { "a trim on its strip", [] (WholeSession& t) {
              auto* strip = t.component->views().stripArea.findChannelStrip (1);
              strip->getTrimKnob().setValue (6.0, juce::sendNotificationSync);
          } },
        { "a command", [] (WholeSession& t) { t.component->channels().addChannels (-1, true, 1); } },
        { "a remote action", [] (WholeSession& t) {
              t.component->remote().handleRemoteAction (juce::JSON::parse (R"({"action": "mute", "channel": 0, "muted": true})"));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Loading again gives each case a count of 0 to start from, so one edit cannot hide behind
        // an earlier one.
        component->sessions().loadSession (writeSession ("Show", "Pulpit"));
        ASSERT_EQ (component->sessions().getSessionChanges(), 0) << "an opened session has no changes";

        c.edit (*this);
        component->sessions().lookForSessionChanges(); // as the heartbeat does
        EXPECT_GT (component->sessions().getSessionChanges(), 0);

        component->sessions().saveSession (false);
        EXPECT_EQ (component->sessions().getSessionChanges(), 0) << "a save leaves none";
    }
}

TEST_F (WholeSession, openAndNewAskBeforeTheyReplaceAMixWithChanges)
{
    struct Case
    {
        const char* name;
        bool titled;
        bool open;                 // Open, else New
        int answer;                // 1 Save, 2 Don't save, 0 Cancel
        const char* title;
        // For Open, the chooser coming up is as far as the case goes: its callback is not run, so
        // no other session is loaded.
        bool replaced;             // the chooser came up (Open) or the session was cleared (New)
        bool saved;                // the titled file holds the changes
    };

    // Taking the first row: answer 1 writes "Changed" into Show and then one chooser request
    // follows. With answer 2 the chooser comes up as well but the file keeps "Pulpit", and with 0
    // neither happens.
    const Case cases[] = {
        { "Open, titled, Save", true, true, 1, "Save changes to Show?", true, true },
        { "Open, titled, Don't save", true, true, 2, "Save changes to Show?", true, false },
        { "Open, titled, Cancel", true, true, 0, "Save changes to Show?", false, false },
        { "New, untitled, Don't save", false, false, 2, "Save changes to this mix?", true, false },
        { "New, untitled, Cancel", false, false, 0, "Save changes to this mix?", false, false },
        { "New, titled, Save", true, false, 1, "Save changes to Show?", true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Written afresh in each round, because a Save in an earlier one has left "Changed" in the
        // file.
        const auto show = writeSession ("Show", "Pulpit");

        component->sessions().loadSession (show);

        if (! c.titled)
        {
            kit.dialogs->answer = 1; // "Clear": nothing changed yet, so the New box asks
            component->sessions().confirmNewSession();
            ASSERT_EQ (component->sessions().getCurrentSessionFile(), juce::File());
        }

        choosers->requests.clear();
        // Emptied after the set-up, whose own New box would otherwise be counted as the question.
        kit.dialogs->shown.clear();
        // The value goes straight into the engine and nobody calls lookForSessionChanges, so Open
        // and New must find the change themselves.
        kit.engine.channels[0]->faderDb.store (-20.0f); // a fader moved on the strip
        kit.engine.channels[0]->name = "Changed";
        kit.dialogs->answers = { c.answer };

        if (c.open)
            component->sessions().showOpenSessionDialog();
        else
            component->sessions().confirmNewSession();

        ASSERT_FALSE (kit.dialogs->shown.empty());
        EXPECT_EQ (kit.dialogs->shown[0].kind, "three-way");
        EXPECT_EQ (kit.dialogs->shown[0].title, c.title);
        EXPECT_EQ (kit.dialogs->shown.size(), 1u) << "the question replaces the New box";

        if (c.open)
        {
            EXPECT_EQ (choosers->requests.size(), c.replaced ? 1u : 0u);
        }
        else
        {
            // A cleared session gives channel 1 another name, so a name that is still "Changed"
            // means the mix was kept.
            EXPECT_EQ (kit.engine.channels[0]->name != "Changed", c.replaced);
        }

        // The file on disk is read into its own engine, which tells a real save from a mix that
        // merely stayed in memory. The untitled cases check it too: their changes must not end up
        // in Show.
        AudioEngine reader;
        reader.prepare (48000.0, 256, 12, 2);
        reader.session().loadSessionTree (readSessionFile (show), false);
        EXPECT_EQ (reader.channels[0]->name == "Changed", c.saved);

        // The callback is dropped without a call, so it cannot reach into the next round.
        choosers->pending = nullptr;
        kit.dialogs->answers.clear();
    }
}

TEST_F (WholeSession, aForgottenRoutingStaysForgottenThroughARestartUntilTheRoutingChanges)
{
    // Eight names each way and the mask 0xff, which has eight bits set, open all the channels of
    // the fake device.
    auto* device = test::openFakeDevice (kit.engine.deviceManager, test::FakeAudioDeviceType::numberedNames (8),
                                         test::FakeAudioDeviceType::numberedNames (8), 0xff, 0xff);
    ASSERT_NE (device, nullptr);
    const auto key = component->devices().makeCurrentDeviceKey();
    // The routing is stored under this key, so it has to be set before the autosave that should
    // store it.
    component->devices().setCurrentDeviceKey (key);
    autoRouteOneToOne (kit.engine, 8, 8);
    ASSERT_TRUE (component->sessions().autosaveSession());

    // Parses the settings anew on each call, so it also answers while no component exists and sees
    // what the tear-down wrote.
    const auto stored = [this, &key] {
        juce::ValueTree store;
        loadRoutingStore (store, kit.settings->getValue ("deviceRouting"));
        return findDeviceRouting (store, key).isValid();
    };
    // Shows that there was something to forget; otherwise the checks below would pass on an empty
    // store.
    ASSERT_TRUE (stored());

    component->devices().forgetDeviceRouting();
    component.reset(); // the quit: its tear-down stores the routing of the device in use
    EXPECT_FALSE (stored());

    // The next run: its autosaves keep it forgotten.
    component = kit.make();
    component->heartbeat().setHeartbeatRunning (false);
    // The kit outlives the component, so the settings and the open device carry over. The new
    // component has to arrive at the same key by itself, or the next check would look at the wrong
    // entry.
    ASSERT_EQ (component->devices().getCurrentDeviceKey(), key);
    ASSERT_TRUE (component->sessions().autosaveSession());
    EXPECT_FALSE (stored()) << "the restart stored the forgotten routing again";

    // A routing of its own from then on is kept again.
    component->devices().routeAutomatically (false);
    ASSERT_TRUE (component->sessions().autosaveSession());
    EXPECT_TRUE (stored());
    // A second restart shows that the forgetting does not come back once a new routing was stored.
    component.reset();
    component = kit.make();
    EXPECT_TRUE (stored());
    // The component goes first, so that it does not have to react to its device being closed.
    component.reset();
    kit.engine.deviceManager.closeAudioDevice();
}

TEST_F (WholeSession, theCloseFromTheHomeScreenWhileATakeRunsAsksAndTheHomeScreenSaysSo)
{
    kit.engine.running = true; // the demo set-up plays no device; the take only needs the flag
    juce::String error;
    ASSERT_TRUE (
        kit.engine.recording().startRecording (kit.folder.file ("take").getFullPathName(), false, "Take", error))
        << error;
    component->home().showHomeScreen();
    // With the heartbeat stopped, the recording status has to be brought up to date by hand before
    // the take's text is read.
    component->getRecordingCommands().updateRecordingStatus();
    EXPECT_TRUE (component->views().homeScreen.getTakeText().startsWith ("Recording ")) << "the home screen shows no take";

    int quits = 0;
    // Counting stands in for quitting, which would end the test run.
    component->home().setQuitHandler ([&quits] { ++quits; });

    // Cancel has to come first: the count is compared with the answer, so it must be 0 after
    // Cancel and 1 after Quit.
    for (const auto answer : { 0, 1 })
    {
        SCOPED_TRACE (answer == 1 ? "Quit" : "Cancel");
        kit.dialogs->shown.clear();
        kit.dialogs->answer = answer;
        EXPECT_TRUE (component->home().requestHomeScreen()) << "the close was taken, not passed on to quit at once";
        ASSERT_EQ (kit.dialogs->shown.size(), 1u);
        EXPECT_EQ (kit.dialogs->shown[0].title, "Orvel Rack is recording");
        EXPECT_EQ (quits, answer);
        EXPECT_TRUE (kit.engine.recorder.isRecording()) << "asking never stops the take";
    }

    component.reset();
    // Cleared after the component is gone, so the engine still counts as running while the
    // component is torn down during the take.
    kit.engine.running = false;
}

} // namespace
} // namespace tarvik
