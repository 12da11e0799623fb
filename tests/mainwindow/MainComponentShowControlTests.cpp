// The window's MIDI and keyboard show control: trigger keys built from
// messages sent on another thread, learning and naming them, GO and Back
// once per press, user keys on MIDI and F-keys, and the key map.
#include "engine/scenes/SceneManager.h"
#include "engine/userkeys/UserKeys.h"
#include "mainwindow/kit/MainComponentKit.h"
#include "mainwindow/kit/UsageCounts.h"
#include "views/ViewTestHelpers.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace tarvik
{
namespace
{
class ShowControlTest : public testing::Test
{
protected:
    ShowControlTest()
    {
        component = kit.make();
        component->showControl().setKeyStateQuery ([this] (int code) { return down.count (code) > 0; });
        // The repeat guard's time is the test's, so a slow run (a sanitizer)
        // never turns a bounce into a second press.
        component->setClock ([this] { return nowMs; });

        // The running order's call-out closes itself (and learning with it)
        // 200 ms after it opened while no window of the program has the
        // focus: the window is shown and focused, as in the program, so that
        // a slow run never loses the list it is learning on.
        component->setSize (1440, 900);
        component->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        component->setVisible (true);
        component->toFront (true);
        test::pumpUntil ([] { return juce::Process::isForegroundProcess(); });

        for (auto* name : { "Intro", "Song", "Sermon", "Outro", "Close", "Extra" })
            scenes().store (name);

        scenes().recall (0);
    }

    ~ShowControlTest() override
    {
        if (auto* panel = component->showControl().getSceneListPanel())
            if (auto* box = dynamic_cast<juce::CallOutBox*> (panel->getParentComponent()))
                box->dismiss();

        test::pumpUntil ([this] { return component->showControl().getSceneListPanel() == nullptr; });
    }

    SceneManager& scenes() { return *kit.engine.sceneManager; }
    UserKeys& keys() { return kit.engine.userKeys; }

    /** Sends the messages from a thread of their own, as a MIDI device does, and runs what they posted. */
    void send (std::initializer_list<juce::MidiMessage> messages)
    {
        std::vector<juce::MidiMessage> copies (messages);
        std::thread midi ([&] {
            for (const auto& m : copies)
                component->showControl().handleIncomingMidiMessage (nullptr, m);
        });
        midi.join();

        // Posts run in order: once this one ran, every message's has.
        auto done = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });
        EXPECT_TRUE (test::pumpUntil ([done] { return done->load(); }));
    }

    /** Learns the GO (true) or Back trigger from the messages; returns the stored key. */
    juce::String learn (bool forGo, std::initializer_list<juce::MidiMessage> messages)
    {
        auto* panel = openPanel();
        EXPECT_NE (panel, nullptr);
        if (panel != nullptr)
            EXPECT_TRUE (test::clickAndWait (forGo ? panel->getGoTriggerButton() : panel->getBackTriggerButton()));
        EXPECT_EQ (component->showControl().getTriggerLearning(), forGo ? 1 : 2);
        send (messages);
        return component->showControl().getMidiTriggerKey (forGo);
    }

    SceneListPanel* openPanel()
    {
        if (component->showControl().getSceneListPanel() == nullptr)
        {
            auto& bar = component->views().sceneBar;
            bar.mouseUp (test::mouseAt (bar, bar.getTextArea().getCentre().toFloat(), {}));
            test::pumpUntil ([this] { return component->showControl().getSceneListPanel() != nullptr; });
        }

        return component->showControl().getSceneListPanel();
    }

    bool press (const juce::KeyPress& key) { return component->showControl().keyPressed (key, component.get()); }
    int current() { return scenes().getCurrentIndex(); }

    test::ScopedUsageCounts usage;
    test::MainComponentKit kit;
    std::unique_ptr<MainComponent> component;
    std::set<int> down;
    double nowMs = 1000000.0;
};

TEST_F (ShowControlTest, triggerKeysAreLearnedFromTheMessagesThatBuildThemAndNamedForTheButtons)
{
    struct Case
    {
        const char* what;
        std::vector<juce::MidiMessage> messages;
        const char* key;
        const char* text;
    };

    const Case cases[] = {
        { "note-on velocity 0", { juce::MidiMessage::noteOn (1, 36, (juce::uint8) 0) }, "", "press it now..." },
        { "CC 63", { juce::MidiMessage::controllerEvent (1, 64, 63) }, "", "press it now..." },
        { "CC 64 at 127 then 0", { juce::MidiMessage::controllerEvent (1, 64, 127), juce::MidiMessage::controllerEvent (1, 64, 0) }, "cc:1:64", "CC 64 (ch 1)" },
        { "note 36 on channel 10", { juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100) }, "note:10:36", "note C1 (ch 10)" },
        { "program 0", { juce::MidiMessage::programChange (1, 0) }, "pc:1:0", "program 1 (ch 1)" },
    };

    for (const auto& c : cases)
    {
        kit.settings->setValue ("midiGo", juce::String());
        auto* panel = openPanel();
        ASSERT_NE (panel, nullptr);
        ASSERT_TRUE (test::clickAndWait (panel->getGoTriggerButton()));

        for (const auto& m : c.messages)
            send ({ m });

        EXPECT_EQ (component->showControl().getMidiTriggerKey (true), juce::String (c.key)) << c.what;
        EXPECT_EQ (component->showControl().describeMidiTrigger (true), juce::String (c.text)) << c.what;
        EXPECT_EQ (kit.settings->getValue ("midiGo"), juce::String (c.key)) << c.what;
        EXPECT_EQ (current(), 0) << c.what << ": learning fires nothing";
        component->showControl().cancelTriggerLearning();
        EXPECT_EQ (panel->getGoTriggerButton().getButtonText().contains ("press it now"), false) << c.what;
    }

    // Keys that are not three parts name nothing.
    kit.settings->setValue ("midiBack", "note:1");
    EXPECT_EQ (kit.make()->showControl().describeMidiTrigger (false), "not set");
}

TEST_F (ShowControlTest, aControllerFiresGoOnlyWhenItRisesPast64AndNotAgainWithin250Ms)
{
    ASSERT_EQ (learn (true, { juce::MidiMessage::controllerEvent (1, 4, 127) }), "cc:1:4");
    EXPECT_EQ (current(), 0);
    send ({ juce::MidiMessage::controllerEvent (1, 4, 0) });
    EXPECT_EQ (current(), 0);

    // An expression pedal swept from 60 to 127: one GO.
    for (int v = 60; v <= 127; ++v)
        send ({ juce::MidiMessage::controllerEvent (1, 4, v) });
    EXPECT_EQ (current(), 1);
    EXPECT_EQ (usage.count ("midi_control"), 1);

    // A switch pressed, bouncing 100 ms later: one GO.
    send ({ juce::MidiMessage::controllerEvent (1, 4, 0) });
    nowMs += 300;
    send ({ juce::MidiMessage::controllerEvent (1, 4, 127), juce::MidiMessage::controllerEvent (1, 4, 0) });
    nowMs += 100;
    send ({ juce::MidiMessage::controllerEvent (1, 4, 127) });
    EXPECT_EQ (current(), 2);

    // A second press 300 ms after: GO again.
    send ({ juce::MidiMessage::controllerEvent (1, 4, 0) });
    nowMs += 300;
    send ({ juce::MidiMessage::controllerEvent (1, 4, 127) });
    EXPECT_EQ (current(), 3);

    // Back on a note; a key stored for both fires GO.
    ASSERT_EQ (learn (false, { juce::MidiMessage::noteOn (2, 40, (juce::uint8) 90) }), "note:2:40");
    send ({ juce::MidiMessage::noteOn (2, 40, (juce::uint8) 90) });
    EXPECT_EQ (current(), 2);
}

TEST_F (ShowControlTest, oneMessagePressesAUserKeyAndFiresGoAndAUserKeyLearningBuildsNoTrigger)
{
    ASSERT_EQ (learn (true, { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) }), "note:1:60");
    auto& key = keys().keys[0];
    key.kind = UserKey::Kind::sceneBack;
    key.midi = UserKey::noteTrigger;
    key.midiChannel = 1;
    key.midiNumber = 60;
    juce::StringArray actions;
    keys().onAction = [&] (int k, bool d) { actions.add (juce::String (k) + (d ? " down" : " up")); };

    send ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });
    EXPECT_EQ (actions, juce::StringArray ({ "0 down" }));
    EXPECT_EQ (current(), 1);
    EXPECT_EQ (usage.count ("user_key"), 1);

    // A key whose only setting is its trigger is not set up: ignored.
    keys().keys[1].midi = UserKey::noteTrigger;
    keys().keys[1].midiNumber = 61;
    send ({ juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100) });
    EXPECT_EQ (usage.count ("user_key"), 1);

    // A user key learning in its editor takes the message; GO neither fires nor learns.
    ORVEL_REQUIRE_DISPLAY(); // the key editor is a real dialog
    component->userKeyCommands().showUserKeyEditor (2);
    ASSERT_NE (component->userKeyCommands().getUserKeyEditor(), nullptr);
    ASSERT_TRUE (test::clickAndWait (component->userKeyCommands().getUserKeyEditor()->getControls().learn));
    ASSERT_EQ (component->userKeyCommands().getUserKeyMidiLearn(), 2);
    auto* panel = openPanel();
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (test::clickAndWait (panel->getBackTriggerButton()));
    send ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });
    EXPECT_EQ (keys().keys[2].midi, (int) UserKey::noteTrigger);
    EXPECT_EQ (component->userKeyCommands().getUserKeyMidiLearn(), -1);
    EXPECT_EQ (current(), 1);
    EXPECT_EQ (component->showControl().getMidiTriggerKey (false), "") << "Back learned nothing";

    // Closing the list ends the trigger learning.
    panel = openPanel();
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (test::clickAndWait (panel->getBackTriggerButton()));
    EXPECT_EQ (component->showControl().getTriggerLearning(), 2);
    EXPECT_EQ (component->showControl().describeMidiTrigger (false), "press it now...");
    if (auto* box = dynamic_cast<juce::CallOutBox*> (panel->getParentComponent()))
        box->dismiss();
    EXPECT_TRUE (test::pumpUntil ([this] { return component->showControl().getSceneListPanel() == nullptr; }));
    EXPECT_EQ (component->showControl().getTriggerLearning(), 0);
    send ({ juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100) });
    EXPECT_EQ (component->showControl().getMidiTriggerKey (false), "") << "a pedal after the list closed is not swallowed";
    keys().onAction = nullptr;
}

TEST_F (ShowControlTest, theKeyMapFiresEachKeyOncePerPressAndReleasesHeldFKeys)
{
    juce::StringArray actions;
    keys().onAction = [&] (int k, bool d) { actions.add (juce::String (k) + (d ? " down" : " up")); };
    keys().keys[1].kind = UserKey::Kind::marker;
    keys().keys[1].fKey = 3;
    keys().keys[4].kind = UserKey::Kind::marker;
    keys().keys[4].fKey = 3;

    const juce::KeyPress f3 (juce::KeyPress::F3Key);
    down.insert (juce::KeyPress::F3Key);
    EXPECT_TRUE (press (f3));
    EXPECT_TRUE (press (f3)); // repeats
    EXPECT_TRUE (press (f3));
    EXPECT_EQ (actions, juce::StringArray ({ "1 down" }));
    EXPECT_FALSE (component->showControl().keyStateChanged (true, component.get()));
    down.clear();
    EXPECT_TRUE (component->showControl().keyStateChanged (false, component.get()));
    EXPECT_EQ (actions, juce::StringArray ({ "1 down", "1 up", "4 up" }));
    EXPECT_FALSE (press (juce::KeyPress (juce::KeyPress::F6Key))) << "no key on F6";

    // The window losing the keyboard lets go too.
    down.insert (juce::KeyPress::F3Key);
    press (f3);
    component->showControl().releaseHeldKeys();
    EXPECT_EQ (actions.size(), 6);
    EXPECT_EQ (actions[5], "4 up");

    // Space held fires GO once; Shift+Space nothing; Page Down with Shift GO; Page Up Back.
    const juce::KeyPress space (juce::KeyPress::spaceKey);
    down.insert (juce::KeyPress::spaceKey);
    press (space);
    press (space);
    EXPECT_EQ (current(), 1);
    down.erase (juce::KeyPress::spaceKey);
    component->showControl().keyStateChanged (false, component.get());
    press (space);
    EXPECT_EQ (current(), 2);
    EXPECT_FALSE (press (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0)));
    down.insert (juce::KeyPress::pageDownKey);
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::pageDownKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (current(), 3);
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::pageUpKey)));
    EXPECT_EQ (current(), 2);
    EXPECT_FALSE (press (juce::KeyPress ('q')));
    keys().onAction = nullptr;
}
} // namespace
} // namespace tarvik
