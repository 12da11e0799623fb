// The user keys' window commands on a demo-prepared engine: each kind's
// action or notice, the update question against a list that changes while it
// is asked, the mix key's light, markers, the windows and the selection, MIDI
// out through a recording sender, the volunteer lock, and the key editor's
// dialog with its MIDI learning.
#include "engine/AudioEngine.h"
#include "engine/scenes/SceneManager.h"
#include "engine/userkeys/UserKeys.h"
#include "mainwindow/UserKeyMidiOut.h"
#include "mainwindow/kit/MainComponentKit.h"
#include "mainwindow/kit/UsageCounts.h"
#include "support/TestPlugins.h"
#include "ui/Skins.h"
#include "views/ViewTestHelpers.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace tarvik
{
namespace
{
/** A presenter that keeps each question's answer callback for the test to give later. */
class HeldDialogs final : public DialogPresenter
{
public:
    // The callback is dropped, so code that waits for the message to be closed is not continued.
    void showMessage (const juce::String& title, const juce::String&, std::function<void()>) override { titles.add (title); }

    // Holds one question at a time: a second one asked before answer() replaces the callback of
    // the first.
    void askQuestion (const juce::String& title, const juce::String& text, const juce::String& first,
                      const juce::String& second, std::function<void (int)> onResult) override
    {
        titles.add (title);
        lastText = text;
        buttons = { first, second };
        pending = std::move (onResult);
    }

    void askText (const juce::String& title, const juce::String&, const juce::String&, const juce::String&,
                  const juce::String&, std::function<void (int, const juce::String&)>) override
    {
        titles.add (title);
    }

    // Gives the held question its result, 1 for the first button and 0 for the second. A call with
    // no question waiting fails the test.
    void answer (int result)
    {
        // The callback is taken out before it runs, so a question that it asks in turn is kept and
        // not wiped. A moved-from std::function has no defined content, hence the explicit null.
        auto callback = std::move (pending);
        pending = nullptr;
        ASSERT_NE (callback, nullptr);
        callback (result);
    }

    juce::StringArray titles, buttons;
    juce::String lastText;
    std::function<void (int)> pending;
};

/** MIDI outputs that record what is sent, by the identifier they were opened on. */
struct RecordingPorts final : public MidiOutPorts
{
    // Keeps a reference to the ports that opened it and writes into their list, so those ports
    // must outlive it.
    struct Port final : public MidiOutPort
    {
        Port (RecordingPorts& owner, juce::String id) : owner (owner), id (std::move (id)) {}
        // Stored with the identifier and not the name, so a test can tell apart two devices that
        // are called the same.
        void sendNow (const juce::MidiMessage& message) override { owner.sent.push_back ({ id, message }); }
        RecordingPorts& owner;
        juce::String id;
    };

    // Returns the list as it stands at the moment of the call. The tests plug a device in or out
    // by editing devices.
    juce::Array<juce::MidiDeviceInfo> listDevices() override { return devices; }

    std::unique_ptr<MidiOutPort> open (const juce::MidiDeviceInfo& device) override
    {
        // Counted so that a test can see whether an output was opened again or kept.
        ++opens;
        return std::make_unique<Port> (*this, device.identifier);
    }

    juce::Array<juce::MidiDeviceInfo> devices;
    std::vector<std::pair<juce::String, juce::MidiMessage>> sent;
    int opens = 0;
};

/** Hands the message to the window from a thread of its own, as a MIDI
    device does, and runs what it posted. */
void sendFromMidiThread (MainComponent& component, const juce::MidiMessage& message)
{
    // join() blocks the calling thread, which is the message thread in these tests. The handler
    // may therefore post work to that thread but must not wait for it, or both would stand still.
    std::thread midi ([&] { component.showControl().handleIncomingMidiMessage (nullptr, message); });
    midi.join();
    // This message is posted after those of the handler and the queue runs in order, so once the
    // flag is set the handler's messages have run too. The flag is shared because the posted call
    // could still run after a timeout has ended this function.
    auto done = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([done] { *done = true; });
    EXPECT_TRUE (test::pumpUntil ([done] { return done->load(); }));
}

// A window whose openers, dialogs and MIDI outputs only record, on an engine with the scenes
// Intro, Song and Sermon at the indices 0, 1 and 2.
class UserKeyCommandsTest : public testing::Test
{
protected:
    UserKeyCommandsTest()
    {
        make();

        for (auto* name : { "Intro", "Song", "Sermon" })
            scenes().store (name);
    }

    /** The component on the kit, its openers, questions and MIDI outputs recorded. */
    void make()
    {
        // The old component has to go before the new one is made. Its destructor clears the
        // callbacks on the shared engine, and with a plain assignment it would run last and clear
        // those that the new component had just set.
        component.reset();
        component = kit.make();
        component->setSize (MainComponent::defaultWidth, MainComponent::defaultHeight);
        // Reports every key as up, so a keyStateChanged() call is taken as the release of the
        // F-key.
        component->showControl().setKeyStateQuery ([] (int) { return false; });

        UserKeyCommands::UserKeyOpeners openers;
        // Each opener notes a short text in place of opening a window; slot 0 of channel 2 gives
        // "plugin 2/0".
        openers.pluginEditor = [this] (int target, int slot) {
            opened.add ("plugin " + juce::String (target) + "/" + juce::String (slot));
        };
        openers.audioIOPage = [this] (int tab) { opened.add ("audio I/O " + juce::String (tab)); };
        openers.routingWindow = [this] { opened.add ("routing"); };
        openers.pluginManager = [this] { opened.add ("plug-in manager"); };
        openers.audioSettings = [this] { opened.add ("audio settings"); };
        component->userKeyCommands().setUserKeyOpeners (std::move (openers));

        auto held = std::make_unique<HeldDialogs>();
        // The component takes over the presenter, and further down the ports, so these plain
        // pointers are good only until the component is deleted or make() runs again.
        dialogs = held.get();
        component->getDialogs().setPresenter (std::move (held));

        auto recordingPorts = std::make_unique<RecordingPorts>();
        ports = recordingPorts.get();
        component->userKeyCommands().setMidiOutPorts (std::move (recordingPorts));
    }

    // The component goes first, then the recorder is stopped and its jobs are waited for, since a
    // take writes into the kit's folder. The flag that some tests set by hand is cleared last.
    ~UserKeyCommandsTest() override
    {
        component.reset();
        kit.engine.recorder.stop();
        kit.engine.recorder.waitForJobs();
        kit.engine.running = false;
    }

    SceneManager& scenes() { return *kit.engine.sceneManager; }
    UserKey& key (int k) { return kit.engine.userKeys.keys[k]; }

    // Sets only the kind and the target. Other fields keep what an earlier step gave them, and the
    // returned reference lets the caller fill them in.
    UserKey& setKey (int k, UserKey::Kind kind, int target = -1)
    {
        key (k).kind = kind;
        key (k).target = target;
        return key (k);
    }

    void press (int k) { kit.engine.userKeys.press (kit.engine, k, juce::Time::getMillisecondCounterHiRes()); }
    void release (int k) { kit.engine.userKeys.release (kit.engine, k); }
    bool lit (int k) { return kit.engine.userKeys.isOn (kit.engine, k); }

    RouteBanner& banner() { return component->views().banner; }
    // A hidden banner counts as no notice, whatever headline it still holds from before.
    juce::String notice() const { return component->views().banner.isVisible() ? component->views().banner.getHeadline() : juce::String(); }

    // Closes the banner once it is checked, so the next check cannot pass on a notice left over
    // from an earlier press.
    void expectNotice (int tone, const juce::String& headline, const juce::String& detail)
    {
        EXPECT_TRUE (banner().isVisible());
        EXPECT_EQ (banner().getTone(), tone);
        EXPECT_EQ (banner().getHeadline(), headline);
        EXPECT_EQ (banner().getDetail(), detail);
        EXPECT_TRUE (banner().getOfferedActions().isEmpty());
        banner().close();
    }

    // The text is a copy, so it still shows the old mix after the scene has been updated.
    juce::String mixOf (int index) { return scenes().getScene (index)->mix.toXmlString(); }

    test::MainComponentKit kit;
    std::unique_ptr<MainComponent> component;
    HeldDialogs* dialogs = nullptr;
    RecordingPorts* ports = nullptr;
    juce::StringArray opened;
};

//==============================================================================
TEST_F (UserKeyCommandsTest, aRecallKeyRecallsItsSceneAndOneWhoseSceneIsGoneOrNeverSetSaysSo)
{
    // Target 2 is Sermon, the last of the three, so once it is removed index 2 lies past the end
    // of the list.
    setKey (0, UserKey::Kind::sceneRecall, 2);
    press (0);
    EXPECT_EQ (scenes().getCurrentIndex(), 2);
    EXPECT_FALSE (banner().isVisible());

    scenes().removeScene (2);

    for (const auto target : { 2, -1 })
    {
        SCOPED_TRACE (target);
        setKey (0, UserKey::Kind::sceneRecall, target);
        // Puts the current scene at 0 before the press, so that staying there shows that nothing
        // was recalled.
        scenes().recall (0);
        press (0);
        EXPECT_EQ (scenes().getCurrentIndex(), 0);
        expectNotice (RouteBanner::problem, "That scene isn't there any more", "Right-click the key to choose another.");
    }
}

TEST_F (UserKeyCommandsTest, theUpdateKeyAsksFirstAndUpdatesThePressedSceneWhereverItIsByTheAnswer)
{
    setKey (1, UserKey::Kind::sceneUpdate);
    scenes().clear();
    press (1);
    expectNotice (RouteBanner::problem, "No scene to update", "Recall or add a scene first.");
    // With no scene to update the refusal comes at once, and no question is asked.
    EXPECT_TRUE (dialogs->titles.isEmpty());

    for (auto* name : { "Intro", "Song", "Sermon" })
        scenes().store (name);

    // The key has no target of its own. It takes the scene that is current at the press, here
    // Song.
    scenes().recall (1);
    auto* channel = kit.engine.channels.getUnchecked (0);

    // Cancel changes nothing.
    channel->faderDb = -12.0f;
    // Read from the stored scene, which does not contain the new fader level. An update would
    // therefore change this text.
    const auto songBefore = mixOf (1);
    press (1);
    EXPECT_EQ (dialogs->titles.joinIntoString ("|"), "Update \"Song\"?");
    EXPECT_EQ (dialogs->lastText, "It takes what you have now (faders, mutes, sends ...).");
    EXPECT_EQ (dialogs->buttons, juce::StringArray ({ "Update", "Cancel" }));
    dialogs->answer (0);
    EXPECT_EQ (mixOf (1), songBefore);

    // Song moves to the end before "Update": Song is updated there, the scene
    // now at its old index is left alone.
    press (1);
    // The order is now Intro, Sermon, Song, so an update by the remembered index 1 would overwrite
    // Sermon.
    scenes().moveScene (1, 2);
    const auto sermonBefore = mixOf (1);
    dialogs->answer (1);
    EXPECT_EQ (scenes().getScene (2)->name, "Song");
    EXPECT_NE (mixOf (2), songBefore) << "the fader's new place is in Song";
    EXPECT_EQ (mixOf (1), sermonBefore);
    EXPECT_FALSE (banner().isVisible());

    // Deleted before "Update": refused, nothing overwritten.
    scenes().recall (2);
    // Set after the recall, which moves the faders itself. The level differs from the -12 dB
    // stored in Song, so a stray update would be visible in either remaining scene.
    channel->faderDb = -30.0f;
    press (1);
    scenes().removeScene (2);
    // Both scenes that are left are noted after the removal, because Song's old index 2 no longer
    // exists and an update could only have landed on one of these.
    const auto introBefore = mixOf (0), sermonNow = mixOf (1);
    dialogs->answer (1);
    EXPECT_EQ (mixOf (0), introBefore);
    EXPECT_EQ (mixOf (1), sermonNow);
    expectNotice (RouteBanner::problem, "That scene isn't there any more", "It was deleted before the update; nothing changed.");

    // An answer after the window went does nothing.
    scenes().recall (0);
    press (1);
    auto late = std::move (dialogs->pending); // the presenter goes with the window
    ASSERT_NE (late, nullptr);
    component.reset();
    late (1);
    EXPECT_EQ (mixOf (0), introBefore);
}

TEST_F (UserKeyCommandsTest, aMixKeyShowsItsBusThenMainLitOnlyMeanwhileAndAMixThatWentSaysSo)
{
    const auto monitors = kit.engine.mixer().addBus ("Monitors", false, false);
    // A negative index would mean that no bus was added.
    ASSERT_GE (monitors, 0);
    setKey (2, UserKey::Kind::mixOnFaders, monitors);
    EXPECT_FALSE (lit (2));

    // The key works as a switch: the first press puts the bus on the faders and the second brings
    // back the main mix, -1.
    press (2);
    EXPECT_EQ (component->mixer().getMixTarget(), monitors);
    EXPECT_TRUE (lit (2));
    press (2);
    EXPECT_EQ (component->mixer().getMixTarget(), -1);
    EXPECT_FALSE (lit (2));

    struct Case
    {
        const char* what;
        std::function<void()> make;
    };
    // The cases build on each other and have to run in this order: the bus becomes a group, the
    // same bus is then removed, and at last the key loses its target.
    const Case cases[] = {
        { "made a group", [&] { kit.engine.mixer().setBusIsGroup (monitors, true); } },
        { "removed", [&] { kit.engine.mixer().removeBus (monitors); } },
        { "never chosen", [&] { key (2).target = -1; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.make();
        press (2);
        // A refused press leaves the main mix on the faders and does not point them at a bus that
        // cannot be shown.
        EXPECT_EQ (component->mixer().getMixTarget(), -1);
        EXPECT_FALSE (lit (2));
        expectNotice (RouteBanner::problem, "That mix isn't there any more", "Right-click the key to choose another.");
    }
}

TEST_F (UserKeyCommandsTest, aMarkerKeyNamesTheNextMarkerDuringATakeAndOnlySaysNotRecordingWithoutOne)
{
    setKey (3, UserKey::Kind::marker);
    press (3);
    expectNotice (RouteBanner::neutral, "Not recording", "A marker goes into a recording.");

    kit.engine.running = true; // the demo set-up plays no device; a take only needs the flag
    juce::String error;
    ASSERT_TRUE (
        kit.engine.recording().startRecording (kit.folder.file ("take").getFullPathName(), false, "Take", error))
        << error;
    // Two markers are there before the press, so the one the key adds is the third and is named
    // Marker 3.
    kit.engine.recorder.addMarker ("Marker 1");
    kit.engine.recorder.addMarker ("Marker 2");

    press (3);
    ASSERT_EQ (kit.engine.recorder.getMarkers().size(), 3u);
    EXPECT_EQ (juce::String (kit.engine.recorder.getMarkers().back().name), "Marker 3");
    expectNotice (RouteBanner::neutral, "Marker 3 added", {});

    setKey (4, UserKey::Kind::record);
    // The key was never pressed, so its light follows the recorder and not the key's own history.
    EXPECT_TRUE (lit (4)) << "the record key is lit while recording";
    EXPECT_FALSE (lit (3));
}

TEST_F (UserKeyCommandsTest, windowKeysOpenTheirWindowAndSelectKeysStepOneStripWithoutExtending)
{
    // The target picks the window, and 0 opens audio I/O on its tab 0. The 7 matches no window of
    // its own and ends at the audio settings, just as 3 does.
    const std::pair<int, const char*> windows[] = {
        { 0, "audio I/O 0" }, { 1, "routing" }, { 2, "plug-in manager" }, { 3, "audio settings" }, { 7, "audio settings" }
    };

    for (const auto& [target, expected] : windows)
    {
        SCOPED_TRACE (target);
        opened.clear();
        setKey (5, UserKey::Kind::openWindow, target);
        press (5);
        EXPECT_EQ (opened, juce::StringArray (expected));
    }

    // Starts at channel 3. One step of +1 gives 4, and two steps of -1 from there give 2.
    component->mixer().selectChannel (3, 0);
    setKey (6, UserKey::Kind::select, 1);
    press (6);
    EXPECT_EQ (component->selection().getSelectionCursor(), 4);
    setKey (6, UserKey::Kind::select, -1);
    press (6);
    press (6);
    EXPECT_EQ (component->selection().getSelectionCursor(), 2);
    // Each step replaces the selection, so one channel is selected after three presses and not a
    // range.
    EXPECT_EQ (component->selection().getChannelSelection().size(), 1) << "never extends";
    EXPECT_TRUE (component->mixer().isChannelSelected (2));
}

TEST_F (UserKeyCommandsTest, aPluginKeyOpensItsPluginWhereverItIsAndOneWithoutItSaysSo)
{
    setKey (0, UserKey::Kind::openPlugin).pluginUid = "no-such-slot";
    press (0);
    expectNotice (RouteBanner::problem, "That plug-in isn't in this session", "Right-click the key to choose another.");
    EXPECT_TRUE (opened.isEmpty());

    const auto type = test::scanTestPlugin ("OrvelTestSidechain");
    ASSERT_TRUE (type.has_value());
    // Without the sandbox the plug-in is loaded in this process, so the test needs no child
    // process.
    kit.engine.sandboxThirdParty = false;
    kit.engine.knownPlugins.addType (*type);
    juce::String error;
    ASSERT_TRUE (kit.engine.chains().insertPlugin (2, *type, -1, error)) << error;
    // The key holds the slot's uid and no position. Channel 2 and slot 0 in the opener's text are
    // looked up at the press.
    key (0).pluginUid = kit.engine.mixer().getChain (2)->getSlot (0)->uid;
    press (0);
    EXPECT_EQ (opened, juce::StringArray ("plugin 2/0"));
}

TEST_F (UserKeyCommandsTest, aReleaseDoesNothingForAnyWindowKind)
{
    const auto monitors = kit.engine.mixer().addBus ("Monitors", false, false);
    // With the flag set a take could start, so the check for no recording at the end has something
    // to catch.
    kit.engine.running = true;
    scenes().recall (1);
    const auto before = scenes().writeTo().toXmlString();

    // Relies on the order of the enum: the loop covers openPlugin and whatever kinds come after
    // it, including one added at the end later.
    for (int kind = (int) UserKey::Kind::openPlugin; kind < UserKey::numKinds; ++kind)
    {
        SCOPED_TRACE (kind);
        // The target is one that a press could use, the bus for the mix key and 1 for the others,
        // so a release that acted by mistake would leave a trace.
        auto& k = setKey (0, (UserKey::Kind) kind, kind == (int) UserKey::Kind::mixOnFaders ? monitors : 1);
        k.outDevice = "Pedal";
        release (0);
    }

    EXPECT_TRUE (opened.isEmpty());
    EXPECT_TRUE (dialogs->titles.isEmpty());
    EXPECT_FALSE (banner().isVisible());
    EXPECT_EQ (scenes().getCurrentIndex(), 1);
    // The scenes are compared as one text, which catches a changed mix, name or order alike.
    EXPECT_EQ (scenes().writeTo().toXmlString(), before);
    EXPECT_EQ (component->mixer().getMixTarget(), -1);
    EXPECT_FALSE (kit.engine.recorder.isRecording());
    EXPECT_TRUE (ports->sent.empty());
}

//==============================================================================
TEST (UserKeyMidiMessages, areClampedIntoRangeAndANoteIsFollowedByItsNoteOff)
{
    struct Case
    {
        int type, channel, number, value;
        std::vector<juce::MidiMessage> expected;
    };
    // Type 0 is a note, 1 a controller, and both 2 and 9 give a program change, which has no use
    // for the value. Channels are held in 1 to 16, so 0 becomes 1 and 17 becomes 16. Numbers and
    // values are held in 0 to 127, so 200 becomes 127 and -5 becomes 0. A note's value starts at
    // 1, because a note-on with velocity 0 counts as a note-off in MIDI.
    const Case cases[] = {
        { 0, 3, 60, 0, { juce::MidiMessage::noteOn (3, 60, (juce::uint8) 1), juce::MidiMessage::noteOff (3, 60, (juce::uint8) 0) } },
        { 0, 0, 200, 300, { juce::MidiMessage::noteOn (1, 127, (juce::uint8) 127), juce::MidiMessage::noteOff (1, 127, (juce::uint8) 0) } },
        { 1, 17, 7, -5, { juce::MidiMessage::controllerEvent (16, 7, 0) } },
        { 1, -3, 200, 64, { juce::MidiMessage::controllerEvent (1, 127, 64) } },
        { 2, 10, 5, 99, { juce::MidiMessage::programChange (10, 5) } },
        { 9, 10, 200, 99, { juce::MidiMessage::programChange (10, 127) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " ch " + juce::String (c.channel) + " n " + juce::String (c.number));
        UserKey key;
        key.outType = c.type;
        key.outChannel = c.channel;
        key.outNumber = c.number;
        key.outValue = c.value;
        const auto messages = userKeyMidiMessages (key);
        // Has to stop the test on a mismatch, since the loop reads both lists by the same index.
        ASSERT_EQ (messages.size(), c.expected.size());

        // The messages are compared by their descriptions, which name the type, the numbers and
        // the channel and are readable when a check fails.
        for (size_t i = 0; i < messages.size(); ++i)
            EXPECT_EQ (messages[i].getDescription(), c.expected[i].getDescription());
    }
}

TEST_F (UserKeyCommandsTest, aMidiOutKeyFindsItsDeviceWhenItComesAndLetsGoOfAnUnpluggedOne)
{
    auto& k = setKey (7, UserKey::Kind::midiOut);
    k.outType = 0;
    k.outChannel = 2;
    k.outNumber = 64;
    k.outValue = 0;

    press (7);
    expectNotice (RouteBanner::problem, "MIDI out: no device chosen", "Right-click the key to choose one.");

    k.outDevice = "Pedal";
    // A device is connected now, but under another name. The key must not fall back on it.
    ports->devices.add ({ "Other", "other-1" });
    press (7);
    expectNotice (RouteBanner::problem, "MIDI out: Pedal isn't connected", "Right-click the key to choose one.");
    EXPECT_TRUE (ports->sent.empty());

    // Plugged in: sent at the next press, on the first listed device of that name.
    ports->devices.add ({ "Pedal", "pedal-1" });
    // Two devices share the name, and the one listed first is used, as the identifier of the sent
    // messages shows.
    ports->devices.add ({ "Pedal", "pedal-2" });
    press (7);
    EXPECT_FALSE (banner().isVisible());
    // One press sends both messages, the note-on and its note-off, and does not wait for the
    // release.
    ASSERT_EQ (ports->sent.size(), 2u);
    EXPECT_EQ (ports->sent[0].first, "pedal-1");
    EXPECT_TRUE (ports->sent[0].second.isNoteOn());
    // The key's value is 0 and goes out as 1, since the note would otherwise read as a note-off.
    EXPECT_EQ (ports->sent[0].second.getVelocity(), 1);
    EXPECT_EQ (ports->sent[0].second.getChannel(), 2);
    EXPECT_TRUE (ports->sent[1].second.isNoteOff());
    EXPECT_EQ (ports->sent[1].second.getNoteNumber(), 64);

    // The open output is kept.
    press (7);
    // The second press found the output still open: one opening so far, and two messages from each
    // of the two presses.
    EXPECT_EQ (ports->opens, 1);
    EXPECT_EQ (ports->sent.size(), 4u);

    // Unplugged: the notice, nothing sent into the old port.
    ports->devices.clear();
    ports->sent.clear();
    // The key's output was open until now, so the device list has to be looked at on every press
    // for this to be noticed.
    press (7);
    expectNotice (RouteBanner::problem, "MIDI out: Pedal isn't connected", "Right-click the key to choose one.");
    EXPECT_TRUE (ports->sent.empty());

    // Back on another port: sent there.
    ports->devices.add ({ "Pedal", "pedal-9" });
    press (7);
    EXPECT_FALSE (banner().isVisible());
    ASSERT_EQ (ports->sent.size(), 2u);
    // The name is the same but the identifier is new, so the output was opened afresh and the old
    // one was not reused.
    EXPECT_EQ (ports->sent[0].first, "pedal-9");
}

//==============================================================================
/** The same fixture with volunteer mode locked. */
class LockedUserKeysTest : public UserKeyCommandsTest
{
protected:
    // The base class has already made an unlocked component. The lock is stored first and make()
    // then builds a second one that starts with it. The three scenes are in the engine and stay.
    LockedUserKeysTest()
    {
        kit.seedVolunteerLock();
        make();
    }
};

// Every kind of user key pressed while locked, from the bar, its F-key and
// MIDI: mute, GO, Back and scene recall act; every other kind is refused with
// the notice and changes nothing of the mix, the selection, the mix on the
// faders, the recorder, the windows or MIDI out, also when it is let go.
TEST_F (LockedUserKeysTest, everyKindOfKeyIsRefusedFromTheBarAnFKeyAndMidiButMuteAndTheScenes)
{
    ASSERT_TRUE (component->volunteer().isVolunteerLocked());
    // The device is there, so a MIDI out key that was not refused would really send.
    ports->devices.add ({ "Pedal", "pedal-9" });
    auto& bar = component->views().userKeysBar;
    // The clicks below aim at the middle of this area and would miss the key if it were empty.
    ASSERT_FALSE (bar.keyBounds (0).isEmpty());

    // Each way is called with true for the press and with false for the release, so the three can
    // run through the same loop.
    const std::pair<const char*, std::function<void (bool down)>> ways[] = {
        { "bar", [&] (bool down) {
              if (down) bar.mouseDown (test::mouseAt (bar, bar.keyBounds (0).getCentre().toFloat(), test::leftButton));
              else bar.mouseUp (test::mouseAt (bar, bar.keyBounds (0).getCentre().toFloat(), test::leftButton)); } },
        { "F1", [&] (bool down) {
              // The F-key's release carries no key of its own. The component asks the key state
              // query from make(), which says that nothing is down.
              if (down) component->showControl().keyPressed (juce::KeyPress (juce::KeyPress::F1Key), component.get());
              else component->showControl().keyStateChanged (false, component.get()); } },
        { "MIDI", [&] (bool down) {
              // The last hit is put far into the past before each message, so the time since the
              // previous round's note plays no part.
              key (0).lastHitMs = -1.0e9;
              sendFromMidiThread (*component, down ? juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)
                                                   : juce::MidiMessage::noteOff (1, 60)); } },
    };

    struct Case
    {
        UserKey::Kind kind;
        int target;
        int sceneAfter; // the current scene after the press, -2: refused
    };

    // Each press starts at scene 1. GO therefore ends at 2, Back at 0 and the recall at its target
    // 2, while mute stays at 1. The window key has a row for each of its four targets.
    const Case cases[] = {
        { UserKey::Kind::plugins, -1, -2 },     { UserKey::Kind::tap, -1, -2 },
        { UserKey::Kind::channelFx, -1, -2 },   { UserKey::Kind::masterFx, -1, -2 },
        { UserKey::Kind::setTempo, -1, -2 },    { UserKey::Kind::mute, -1, 1 },
        { UserKey::Kind::solo, -1, -2 },        { UserKey::Kind::arm, -1, -2 },
        { UserKey::Kind::recallSafe, -1, -2 },  { UserKey::Kind::mainOnOff, -1, -2 },
        { UserKey::Kind::openPlugin, -1, -2 },  { UserKey::Kind::sceneGo, -1, 2 },
        { UserKey::Kind::sceneBack, -1, 0 },    { UserKey::Kind::sceneRecall, 2, 2 },
        { UserKey::Kind::sceneUpdate, -1, -2 }, { UserKey::Kind::mixOnFaders, 0, -2 },
        { UserKey::Kind::record, -1, -2 },      { UserKey::Kind::marker, -1, -2 },
        { UserKey::Kind::openWindow, 0, -2 },   { UserKey::Kind::openWindow, 1, -2 },
        { UserKey::Kind::openWindow, 2, -2 },   { UserKey::Kind::openWindow, 3, -2 },
        { UserKey::Kind::select, 1, -2 },       { UserKey::Kind::midiOut, -1, -2 },
    };

    std::set<UserKey::Kind> kinds;
    for (const auto& c : cases)
        kinds.insert (c.kind);
    // The set drops repeated kinds: the 24 rows hold 21 kinds, as openWindow is there four times.
    // A kind added to the enum without a row makes this fail.
    ASSERT_EQ (kinds.size(), (size_t) UserKey::numKinds) << "every kind is in the table";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (userKeyKindId (c.kind) + " " + juce::String (c.target));
        // Key 0 is filled in for every kind and every way at once, so a press cannot stay without
        // effect just because a field was left empty.
        auto& k = setKey (0, c.kind, c.target);
        k.name = "Key";
        k.hold = c.kind != UserKey::Kind::mute; // a held switch lets go on release: that is refused too
        k.channels = { 0 };
        k.pluginUid = "anything";
        k.fixedBpm = 90.0;
        k.outDevice = "Pedal";
        // These triggers match the ways above: F1, and note 60 on MIDI channel 1.
        k.fKey = 1;
        k.midi = UserKey::noteTrigger;
        k.midiChannel = 1;
        k.midiNumber = 60;

        for (const auto& [way, pressIt] : ways)
        {
            SCOPED_TRACE (way);
            // An earlier way may have moved the scene, so each one starts again from scene 1. The
            // recall comes before the mute and solo settings because it could overwrite them.
            scenes().recall (1);
            kit.engine.channels.getUnchecked (0)->mute = false;
            kit.engine.channels.getUnchecked (0)->solo = true; // a held solo key's release would clear it
            // Taken after the set-up and before the press, so any difference in the whole session
            // comes from the key.
            const auto mix = kit.engine.session().createSessionTree().toXmlString();
            const auto selection = component->selection().getChannelSelection();
            const auto bpm = k.bpm;
            // Removes the notice of the round before, so the one checked below belongs to this
            // press.
            banner().close();

            pressIt (true);
            // The checks come only after the release, so they cover the press and the letting go
            // together.
            pressIt (false);

            if (c.sceneAfter == -2)
            {
                EXPECT_EQ (notice(), "Volunteer mode is on");
                EXPECT_EQ (banner().getDetail(), "Unlock it with the engineer PIN to use this key.");
                EXPECT_EQ (kit.engine.session().createSessionTree().toXmlString(), mix) << "the mix changed";
                EXPECT_EQ (scenes().getCurrentIndex(), 1);
                EXPECT_EQ (component->selection().getChannelSelection(), selection);
                EXPECT_EQ (component->mixer().getMixTarget(), -1);
                EXPECT_FALSE (kit.engine.recorder.isRecording());
                // The tempo is kept in the key itself, so it is compared on its own, next to the
                // session.
                EXPECT_EQ (k.bpm, bpm);
                EXPECT_FALSE (k.off);
            }
            else
            {
                EXPECT_EQ (notice(), "");
                EXPECT_EQ (scenes().getCurrentIndex(), c.sceneAfter);
                // Mute was not set to hold, so it stays on after the release. For the scene keys
                // the channel must still be unmuted.
                EXPECT_EQ (kit.engine.channels.getUnchecked (0)->mute.load(), c.kind == UserKey::Kind::mute);
            }
        }
    }

    // These lists gather over every case and way, so one look at the end covers them all.
    EXPECT_TRUE (opened.isEmpty()) << opened.joinIntoString (", ");
    EXPECT_TRUE (dialogs->titles.isEmpty()) << dialogs->titles.joinIntoString (", ");
    EXPECT_TRUE (ports->sent.empty());
}

//==============================================================================
/** The key editor's dialog on the desktop, with the main component shown. */
class UserKeyEditorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first, because the steps after it put a real window on the desktop.
        ORVEL_REQUIRE_DISPLAY();
        component = kit.make();
        component->setSize (1200, 800);
        component->addToDesktop (0);
        component->setVisible (true);
    }

    void TearDown() override
    {
        component.reset();
        // The dialog may take a while to close after its window has gone. Waiting here keeps the
        // next test from finding it by its title.
        test::pumpUntil ([] { return findEditorDialog ({}) == nullptr; }, 3000);
    }

    /** The dialog titled so (any "User Key" dialog for an empty title), or null. */
    static juce::DialogWindow* findEditorDialog (const juce::String& title)
    {
        // Dialogs are desktop windows of their own and not children of the component, so they are
        // searched for among the desktop's components.
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
                if (title.isEmpty() ? dialog->getName().startsWith ("User Key ") : dialog->getName() == title)
                    return dialog;

        return nullptr;
    }

    void sendNote (int note) { sendFromMidiThread (*component, juce::MidiMessage::noteOn (1, note, (juce::uint8) 100)); }

    // Looks at all the keys and not just the edited one, so a note learned by the wrong key is
    // found as well.
    bool anyKeyLearned()
    {
        for (auto& k : kit.engine.userKeys.keys)
            if (k.midi != UserKey::noTrigger)
                return true;

        return false;
    }

    test::MainComponentKit kit;
    std::unique_ptr<MainComponent> component;
};

TEST_F (UserKeyEditorTest, opensAsUserKeyNOneAtATimeInTheSkinsBackgroundWithinItsLimits)
{
    // Has to exist before the dialog opens, so that the opening is counted.
    test::ScopedUsageCounts usage;
    component->views().userKeysBar.onSetUp (0);
    // The index counts from 0 and the title from 1. The SafePointer turns null when the dialog is
    // deleted, which the end of the test waits for.
    juce::Component::SafePointer<juce::DialogWindow> first (findEditorDialog ("User Key 1"));
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (usage.count ("user_key_setup"), 1);
    ASSERT_NE (component->userKeyCommands().getUserKeyEditor(), nullptr);
    EXPECT_EQ (component->userKeyCommands().getUserKeyEditor()->getKeyIndex(), 0);
    // The editor is the dialog's content itself, so it can be reached through the window's
    // commands and through the dialog alike.
    EXPECT_EQ (first->getContentComponent(), component->userKeyCommands().getUserKeyEditor());
    EXPECT_TRUE (first->isUsingNativeTitleBar());
    EXPECT_TRUE (first->isResizable());
    EXPECT_EQ (first->getBackgroundColour(), juce::Colour (orvelui::skinColour (0xff171614)));
    auto* constrainer = first->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 520);
    EXPECT_EQ (constrainer->getMinimumHeight(), 560);
    EXPECT_EQ (constrainer->getMaximumWidth(), 900);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1200);
    EXPECT_LE (first->getWidth(), 900);
    // The dialog opens centred over the main window, with two pixels allowed for rounding.
    EXPECT_LE (std::abs (first->getScreenBounds().getCentreX() - component->getScreenBounds().getCentreX()), 2);

    // Key 3's editor closes key 1's dialog.
    component->views().userKeysBar.onSetUp (2);
    // The old dialog does not have to be gone when onSetUp() returns, so messages are pumped until
    // it is.
    EXPECT_TRUE (test::pumpUntil ([&] { return first == nullptr; })) << "the first dialog closes";
    ASSERT_NE (findEditorDialog ("User Key 3"), nullptr);
    EXPECT_EQ (component->userKeyCommands().getUserKeyEditor()->getKeyIndex(), 2);
}

TEST_F (UserKeyEditorTest, learningTogglesAndEndsHoweverTheEditorGoes)
{
    component->userKeyCommands().showUserKeyEditor (1);
    auto* editor = component->userKeyCommands().getUserKeyEditor();
    ASSERT_NE (editor, nullptr);
    auto& learn = editor->getControls().learn;
    ASSERT_TRUE (test::clickAndWait (learn));
    // Gives the index of the key that is learning, here 1 for User Key 2, or -1 when none is.
    EXPECT_EQ (component->userKeyCommands().getUserKeyMidiLearn(), 1);
    EXPECT_TRUE (editor->isLearning());
    ASSERT_TRUE (test::clickAndWait (learn));
    EXPECT_EQ (component->userKeyCommands().getUserKeyMidiLearn(), -1) << "Learn twice stops";
    EXPECT_FALSE (editor->isLearning());

    const std::pair<const char*, std::function<void (juce::DialogWindow&, UserKeyEditor&)>> ways[] = {
        { "Done", [] (juce::DialogWindow&, UserKeyEditor& e) { test::clickAndWait (e.getControls().done); } },
        { "Escape", [] (juce::DialogWindow& d, UserKeyEditor&) {
              // Escape is delivered to the component that has the focus, so the dialog must hold
              // it first. A failed assertion leaves only this lambda, and the check that the
              // dialog closes then fails too.
              ASSERT_TRUE (test::grabFocusUntilHeld (d, true));
              d.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)); } },
        { "title-bar button", [] (juce::DialogWindow& d, UserKeyEditor&) { d.closeButtonPressed(); } },
    };

    for (const auto& [way, close] : ways)
    {
        SCOPED_TRACE (way);
        // The round before closed the dialog, so each way starts with a new one and takes its
        // editor afresh.
        component->userKeyCommands().showUserKeyEditor (1);
        juce::Component::SafePointer<juce::DialogWindow> dialog (findEditorDialog ("User Key 2"));
        ASSERT_NE (dialog, nullptr);
        ASSERT_TRUE (test::clickAndWait (component->userKeyCommands().getUserKeyEditor()->getControls().learn));
        // Learning has to be on at the moment of closing, or the -1 afterwards would be true
        // anyway.
        ASSERT_EQ (component->userKeyCommands().getUserKeyMidiLearn(), 1);

        close (*dialog, *component->userKeyCommands().getUserKeyEditor());
        EXPECT_TRUE (test::pumpUntil ([&] { return dialog == nullptr; })) << "the dialog closes";
        EXPECT_EQ (component->userKeyCommands().getUserKeyMidiLearn(), -1);
        // The note shows what the index alone cannot: no key takes a trigger once the editor is
        // gone.
        sendNote (60);
        EXPECT_FALSE (anyKeyLearned()) << "a message afterwards is learned by no key";
    }

    // Learning in an editor that another key's editor replaced ends too.
    component->userKeyCommands().showUserKeyEditor (1);
    ASSERT_TRUE (test::clickAndWait (component->userKeyCommands().getUserKeyEditor()->getControls().learn));
    component->userKeyCommands().showUserKeyEditor (4);
    // Checked without pumping, so opening the editor of another key has to end the learning at
    // once and not when the old dialog closes.
    EXPECT_EQ (component->userKeyCommands().getUserKeyMidiLearn(), -1);
    sendNote (61);
    EXPECT_FALSE (anyKeyLearned());

    // While it learns, the next note is the key's trigger.
    ASSERT_TRUE (test::clickAndWait (component->userKeyCommands().getUserKeyEditor()->getControls().learn));
    // The notes 60, 61 and 62 differ on purpose: finding 62 shows that the trigger came from this
    // message and from neither of the earlier ones.
    sendNote (62);
    EXPECT_EQ (kit.engine.userKeys.keys[4].midi, (int) UserKey::noteTrigger);
    EXPECT_EQ (kit.engine.userKeys.keys[4].midiNumber, 62);
    // One note is enough, and learning ends by itself, so a second note would not replace the
    // first.
    EXPECT_EQ (component->userKeyCommands().getUserKeyMidiLearn(), -1);
}

TEST_F (UserKeyEditorTest, itsCallbacksDoNothingOnceTheWindowWent)
{
    component->userKeyCommands().showUserKeyEditor (0);
    auto* editor = component->userKeyCommands().getUserKeyEditor();
    ASSERT_NE (editor, nullptr);
    // Learning is on when the window goes, so its removal is tested in the middle of that state.
    ASSERT_TRUE (test::clickAndWait (editor->getControls().learn));
    // The editor goes with the window and takes its members along, so the callbacks are copied
    // while it still exists.
    const auto onChange = editor->onChange;
    const auto onLearn = editor->onLearn;
    const auto isLearning = editor->isLearning;
    const auto onDone = editor->onDone;
    ASSERT_TRUE (onChange != nullptr && onLearn != nullptr && isLearning != nullptr && onDone != nullptr);

    component.reset();
    EXPECT_TRUE (test::pumpUntil ([] { return findEditorDialog ({}) == nullptr; })) << "the dialog goes with the window";

    // The sanitizer build sees any use of the gone window.
    onChange();
    onLearn (0);
    // With the window gone the answer has to be false, although learning was on when it went.
    EXPECT_FALSE (isLearning());
    onDone();
    // Gives anything that these calls may have posted the chance to run while the test can still
    // notice it.
    test::pumpFor (100);
}

} // namespace
} // namespace tarvik
