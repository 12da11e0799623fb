/*
 * Drives the whole main component over a test kit and checks how leaving the mixer, autosaving,
 * default routing and the quick set-up dialog behave. Each test builds a kit, seeds settings or
 * engine state, and only then makes the component from it. Results are read back from the engine,
 * the settings, the autosave file and the dialogs the kit recorded. Autosaves have to be waited
 * for before their file is looked at, and the message loop pumped before a closed dialog is gone.
 */
#include "engine/session/SessionFile.h"
#include "engine/kit/FakeAudioDevice.h"
#include "mainwindow/kit/MainComponentKit.h"
#include "mainwindow/kit/UsageCounts.h"
#include "routing/EngineRouting.h"
#include "routing/DeviceRouting.h"
#include "setup/QuickSetupWizard.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
// State the component is put into before the close request. The two recording values differ only
// in the answer the kit's dialogs give: 1 goes home, 0 cancels.
enum class Before
{
    homeShowing,
    locked,
    recordingGoHome,
    recordingCancel,
    mixerShowing
};

// One row of the close table. When `taken` is false the request was not used up by going home,
// which happens only in the row where home already shows; a cancelled question still counts as
// taken.
struct CloseCase
{
    const char* name;
    Before before;
    bool taken;          // requestHomeScreen's answer
    bool asked;          // the recording question came up
    bool homeAfter;      // the home screen shows afterwards
    bool autosaved;      // the autosave file was written
};

// Walks the five rows with a fresh kit each, so no autosave file, dialog or lock carries over. An
// autosave is expected exactly where the request moves from the mixer to home: not when home
// already shows, not when locked, not after a cancel.
TEST (MainComponentCloseRoad, theCloseButtonGoesHomeFirstAndQuitsOnlyFromHome)
{
    const CloseCase cases[] = {
        { "home showing", Before::homeShowing, false, false, true, false },
        { "locked", Before::locked, true, false, false, false },
        { "recording, go home", Before::recordingGoHome, true, true, true, true },
        { "recording, cancel", Before::recordingCancel, true, true, false, false },
        { "mixer showing", Before::mixerShowing, true, false, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::MainComponentKit kit;

        // The lock is seeded before make(), so the component finds it in place when it is built.
        if (c.before == Before::locked)
            kit.seedVolunteerLock();

        auto component = kit.make();
        const bool recording = c.before == Before::recordingGoHome || c.before == Before::recordingCancel;

        if (recording)
        {
            kit.engine.running = true;
            juce::String error;
            ASSERT_TRUE (kit.engine.recording().startRecording (kit.folder.file ("take").getFullPathName(), false,
                                                                "Take", error))
                << error;
            kit.dialogs->answer = c.before == Before::recordingGoHome ? 1 : 0;
        }

        if (c.before == Before::homeShowing)
            component->home().showHomeScreen();

        EXPECT_EQ (component->home().requestHomeScreen(), c.taken);
        EXPECT_EQ (component->views().homeScreen.isVisible(), c.homeAfter);
        // The file check below depends on this wait: pending writes must have finished, or a
        // missing file would prove nothing.
        EXPECT_TRUE (component->sessions().waitForAutosaves());
        EXPECT_EQ (component->sessions().getAutosaveFile().existsAsFile(), c.autosaved);
        // Locked, the close asks for the engineer PIN, and for nothing else.
        if (c.before == Before::locked)
        {
            ASSERT_EQ (kit.dialogs->shown.size(), 1u);
            EXPECT_EQ (kit.dialogs->shown[0].title, "Engineer PIN");
            // Cleared so that the count below covers the recording question alone: the locked row
            // then expects 0, like the other rows without a question.
            kit.dialogs->shown.clear();
        }

        ASSERT_EQ (kit.dialogs->shown.size(), c.asked ? 1u : 0u);

        if (c.asked)
        {
            EXPECT_EQ (kit.dialogs->shown[0].title, "Orvel Rack is recording");
            EXPECT_EQ (kit.dialogs->shown[0].text,
                       "Go to the home screen anyway? The recording keeps going (stop it from REC when you're back "
                       "in the mixer).");
        }

        // Going home never stops a take.
        if (recording)
            EXPECT_TRUE (kit.engine.recorder.isRecording());

        // The component is destroyed while the engine still counts as running; the flag drops only
        // afterwards.
        component.reset();
        kit.engine.running = false;
    }
}

// Calls showHomeScreen() directly, without the close request, so the lock has to be respected
// there as well.
TEST (MainComponentCloseRoad, theHomeScreenNeverCoversTheLockedVolunteerView)
{
    test::MainComponentKit kit;
    kit.seedVolunteerLock();
    auto component = kit.make();

    component->home().showHomeScreen();
    EXPECT_FALSE (component->views().homeScreen.isVisible());
}

// One autosave must do two things: store the current routing under the device's key in the
// settings, and write a session that another engine can load.
TEST (MainComponentCloseRoad, theAutosaveLoadsAndStoresTheDevicesRoutingFirst)
{
    test::MainComponentKit kit;
    kit.engine.channels[0]->name = "Pulpit";
    auto component = kit.make();
    // Eight inputs and two outputs, all of them open: 0xff sets eight bits, 0b11 two.
    auto* device = test::openFakeDevice (kit.engine.deviceManager, test::FakeAudioDeviceType::numberedNames (8),
                                         test::FakeAudioDeviceType::numberedNames (2), 0xff, 0b11);
    ASSERT_NE (device, nullptr);
    // The key is set by hand here, and the lookup further down uses the same key to find the
    // stored routing.
    component->devices().setCurrentDeviceKey (component->devices().makeCurrentDeviceKey());
    autoRouteOneToOne (kit.engine, 8, 2);
    // Empty before the autosave, so whatever is found afterwards was put there by it.
    ASSERT_TRUE (kit.settings->getValue ("deviceRouting").isEmpty());

    ASSERT_TRUE (component->sessions().autosaveSession());
    ASSERT_TRUE (component->sessions().waitForAutosaves());

    // The routing in force is kept for this device.
    juce::ValueTree stored;
    loadRoutingStore (stored, kit.settings->getValue ("deviceRouting"));
    const auto kept = findDeviceRouting (stored, component->devices().getCurrentDeviceKey());
    ASSERT_TRUE (kept.isValid());
    EXPECT_TRUE (kept.isEquivalentTo (makeRoutingTree (kit.engine)));

    // A second engine that shares nothing with the first: the name "Pulpit" can reach it only
    // through the file. An empty result from loadSessionTree() is taken as success.
    AudioEngine other;
    other.prepare (48000.0, 256, 12, 2);
    const auto autosave = readSessionFile (component->sessions().getAutosaveFile());
    EXPECT_TRUE (other.session().loadSessionTree (autosave, false).isEmpty());
    EXPECT_EQ (other.channels[0]->name, "Pulpit");
}

// Checks resetRoutingForDevice() for both modes. Desk mode arms one channel per input up to 128,
// and without a device falls back to the engine's own 12 inputs and 2 outputs.
TEST (MainComponentCloseRoad, theDefaultRoutingFollowsTheDeviceAndTheMode)
{
    struct Case
    {
        const char* name;
        int inputs, outputs; // 0 inputs: no device open
        const char* mode;
        // Count of channels expected to be armed, so also the index of the first unarmed one; -1
        // skips the channel checks, as in the mixer row.
        int channelsRouted;
        RoutingMode routed;
    };

    const Case cases[] = {
        { "desk, 64 in 2 out", 64, 2, "desk", 64, RoutingMode::oneToOne },
        { "desk, 192 inputs count as 128", 192, 2, "desk", 128, RoutingMode::oneToOne },
        { "desk, no device: the engine's 12 and 2", 0, 0, "desk", 12, RoutingMode::oneToOne },
        { "mixing here", 16, 2, "mixer", -1, RoutingMode::mixed },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::MainComponentKit kit;
        kit.settings->setValue ("routing.mode", c.mode);
        auto component = kit.make();

        // Only two inputs are opened (0b11) however many the device names, yet 64 channels are
        // expected to be armed: the count follows the inputs offered, not those open.
        if (c.inputs > 0)
            ASSERT_NE (test::openFakeDevice (kit.engine.deviceManager, test::FakeAudioDeviceType::numberedNames (c.inputs),
                                             test::FakeAudioDeviceType::numberedNames (c.outputs), 0b11, 0b11),
                       nullptr);

        EXPECT_EQ (component->routing().isDeskRoutingMode(), juce::String (c.mode) == "desk");
        component->devices().resetRoutingForDevice();

        EXPECT_EQ (kit.engine.getRoutingMode(), c.routed);

        if (c.channelsRouted > 0)
        {
            // Every counted input gets a channel armed for the desk, no more.
            EXPECT_TRUE (kit.engine.channels[c.channelsRouted - 1]->armed.load());

            // With 12 routed, channel 11 is armed and channel 12 is not. At 128 there is no next
            // channel to look at.
            if (c.channelsRouted < 128)
                EXPECT_FALSE (kit.engine.channels[c.channelsRouted]->armed.load());

            // Outputs count from 0, so channel 1 returns on output 1, the second and last one, and
            // channel 2 gets -1 for none.
            EXPECT_EQ (kit.engine.channels[1]->directOut.load(), 1);
            EXPECT_EQ (kit.engine.channels[2]->directOut.load(), -1); // only two outputs to return to
        }

        EXPECT_TRUE (kit.dialogs->shown.empty());
    }
}

// Follows the dialog from opening to its end through a SafePointer, which turns null once the
// window is deleted.
TEST (MainComponentCloseRoad, theQuickSetupDialogIsCountedAndItsDoneEndsItOnlyWhileItLives)
{
    test::ScopedUsageCounts usage;
    test::MainComponentKit kit;
    auto component = kit.make();
    component->addToDesktop (0);
    component->setVisible (true);

    component->home().showQuickSetup();
    EXPECT_EQ (usage.count ("page_quick_setup"), 1);

    juce::Component::SafePointer<juce::DialogWindow> dialog (component->home().getQuickSetupDialog());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Quick setup");
    EXPECT_TRUE (dialog->isCurrentlyModal());
    EXPECT_FALSE (dialog->isResizable());
    EXPECT_TRUE (dialog->isUsingNativeTitleBar());

    auto* wizard = dynamic_cast<QuickSetupWizard*> (dialog->getContentComponent());
    ASSERT_NE (wizard, nullptr);
    // Copied out of the wizard, because the wizard goes with its dialog and the callback is called
    // again after that.
    auto done = wizard->onClose;
    ASSERT_NE (done, nullptr);

    // Done ends the dialog and marks the set-up done.
    done();
    // The dialog ends through the message loop, so the pointer is checked only after messages have
    // run.
    test::pumpFor (100);
    EXPECT_EQ (dialog, nullptr);
    EXPECT_EQ (component->home().getQuickSetupDialog(), nullptr);
    EXPECT_TRUE (kit.settings->getBoolValue ("setupDone", false));

    // A second done after the dialog went does nothing.
    kit.settings->removeValue ("setupDone");
    // The key was just removed, so reading true below shows that this call writes it again even
    // though the dialog is gone. No modal component may be left behind either.
    done();
    test::pumpFor (50);
    EXPECT_TRUE (kit.settings->getBoolValue ("setupDone", false));
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}
} // namespace
} // namespace tarvik
