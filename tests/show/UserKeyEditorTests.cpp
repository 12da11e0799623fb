/*
 * Opens the whole editor on one key of a test session, works its controls and checks both the
 * stored UserKey and what the controls then show. Most tests set up the key first and call open()
 * afterwards, because the editor reads the key while it is being built. From then on edits flow
 * from a control into the key and are reported through onChange, while showKind() and a timer
 * carry outside changes back to the controls. The key lives in the engine, so it outlasts the
 * editor and a test can reopen it in another state.
 */
#include "show/UserKeyEditor.h"

#include "UserKeyTestSession.h"
#include "engine/scenes/SceneManager.h"
#include "show/UserKeyChannels.h"
#include "show/UserKeyKinds.h"
#include "show/UserKeyList.h"
#include "views/TarvikLookAndFeel.h"
#include "views/ViewTestHelpers.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace tarvik
{
namespace
{
using Kind = UserKey::Kind;
using test::clickAt;
using test::pumpUntil;

constexpr int keyIndex = 2;

class UserKeyEditorTest : public test::UserKeySession
{
protected:
    void SetUp() override
    {
        UserKeySession::SetUp();
        lookAndFeel = std::make_unique<TarvikLookAndFeel>();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    }

    void TearDown() override
    {
        // The order matters: the editor goes while its look and feel still exists, the default is
        // cleared before the object it points to is deleted, and the session goes last.
        editor.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();
        UserKeySession::TearDown();
    }

    UserKeyEditor& open()
    {
        // Calling this again replaces the earlier editor, so references into the old one's
        // controls become invalid. The callbacks are attached after construction, so corrections
        // made to the key while the editor is built are not counted in changes.
        editor = std::make_unique<UserKeyEditor> (engine, keyIndex);
        editor->onChange = [this] { ++changes; };
        editor->showMenu = menu.shower();
        return *editor;
    }

    UserKey& key (int index = keyIndex) { return engine.userKeys.keys[index]; }
    UserKeyEditor::Controls& controls() { return editor->getControls(); }

    /** Types into a field as the user would; its change arrives from the message loop. */
    void type (juce::TextEditor& field, const juce::String& text)
    {
        field.setText (text, true);
        test::pumpFor (30);
    }

    // The notification is synchronous, so the key can be checked straight after a pick, without
    // running the message loop as type() has to.
    void pick (juce::ComboBox& box, int id) { box.setSelectedId (id, juce::sendNotificationSync); }

    std::unique_ptr<TarvikLookAndFeel> lookAndFeel;
    std::unique_ptr<UserKeyEditor> editor;
    test::CapturedMenu menu;
    int changes = 0;
};

//==============================================================================
struct NameCase
{
    const char* name;
    std::vector<Kind> kinds;
    const char* expected;
};

// WithParamInterface adds the parameter to a fixture that is not itself a TestWithParam, so these
// tests share open() and the controls with the plain ones.
class UserKeyEditorNames : public UserKeyEditorTest, public testing::WithParamInterface<NameCase> {};

TEST_P (UserKeyEditorNames, anAutomaticNameFollowsTheKindAndATypedOneStays)
{
    key().name = GetParam().name;
    open();

    for (auto kind : GetParam().kinds)
        editor->setKind (kind);

    EXPECT_EQ (key().name, GetParam().expected);
    EXPECT_EQ (controls().name.getText(), GetParam().expected);
}

// Names are cut at 24 characters, as in "Select the next / previo". The fourth case passes through
// two such cut names, which must still be recognised as automatic, or "Delay tap" would not
// replace them. The fifth stores the automatic name of a new key's kind, so it is replaced as
// well; "Vocal FX" matches no kind's name and stays.
INSTANTIATE_TEST_SUITE_P (Kinds, UserKeyEditorNames,
                          testing::Values (NameCase { "", { Kind::select }, "Select the next / previo" },
                                           NameCase { "", { Kind::channelFx }, "All plug-ins on some cha" },
                                           NameCase { "", { Kind::channelFx, Kind::mute }, "Mute channels" },
                                           NameCase { "", { Kind::select, Kind::channelFx, Kind::tap }, "Delay tap" },
                                           NameCase { "Turn plug-ins off / on", { Kind::mute }, "Mute channels" },
                                           NameCase { "Vocal FX", { Kind::mute, Kind::solo }, "Vocal FX" }));

TEST_F (UserKeyEditorTest, aKindChangeSwitchesPlugInsOnFirstAndKeepsOneSoloChannel)
{
    key().plugins = { slotAt (kick, 0).uid };
    engine.userKeys.setPluginsOff (engine, keyIndex, true);
    key().channels = { bass, kick, keys };
    open();

    editor->setKind (Kind::plugins);
    EXPECT_EQ (changes, 0) << "the same kind does nothing";
    EXPECT_TRUE (key().off);

    // Leaving the plug-ins kind has to lift the bypass, or kick's plug-in would stay off behind a
    // key that now solos. Of the three channels the first stored one survives, bass, not the one
    // with the lowest index.
    editor->setKind (Kind::solo);
    EXPECT_FALSE (key().off);
    EXPECT_FALSE (slotAt (kick, 0).bypassed.load());
    EXPECT_EQ (key().channels, juce::Array<int> { bass });
    EXPECT_EQ (changes, 1);
    EXPECT_TRUE (controls().channelViewport.isVisible());
    EXPECT_FALSE (controls().listViewport.isVisible());
}

TEST_F (UserKeyEditorTest, aKindChangeReloadsTheListWithTickedGroupsOpen)
{
    key().kind = Kind::tap;
    key().plugins = { slotAt (verbs, 1).uid };
    open();
    // The uid in plugins is ignored while the kind is tap. The switch below must therefore reload
    // the list for the new kind before the Verbs group can open.
    EXPECT_FALSE (editor->getList().isOpen (verbs)) << "a tap key ticks delays, not plug-ins";

    // Picked on the chooser itself.
    auto& kinds = editor->getKinds();
    clickAt (kinds, UserKeyEditor::Kinds::rowOf (Kind::plugins, kinds.getWidth()).getCentre().toFloat());
    EXPECT_EQ (key().kind, Kind::plugins);
    EXPECT_TRUE (editor->getList().isOpen (verbs));
    EXPECT_TRUE (controls().listViewport.isVisible());
}

//==============================================================================
TEST_F (UserKeyEditorTest, menusMendTargetsThatNameNothingAndShowPlaceholders)
{
    struct Case
    {
        Kind kind;
        int storedTarget, mendedTarget, selectedId;
    };

    // For these kinds the item id is the target plus 1000, so -1 becomes 999 and 2 becomes 1002. A
    // stored target that names nothing is rewritten in the key on opening, with a fallback that
    // depends on the kind: -1 for masterFx, 0 for openWindow and 1 for select, where 0 is no
    // direction. Valid targets, -1 included, stay as they are.
    for (const auto& c : { Case { Kind::masterFx, 5, -1, 999 }, Case { Kind::masterFx, 1, 1, 1001 },
                           Case { Kind::openWindow, 7, 0, 1000 }, Case { Kind::openWindow, 2, 2, 1002 },
                           Case { Kind::select, 0, 1, 1001 }, Case { Kind::select, -1, -1, 999 } })
    {
        key().kind = c.kind;
        key().target = c.storedTarget;
        open();
        EXPECT_EQ (key().target, c.mendedTarget) << userKeyKindId (c.kind) << " " << c.storedTarget;
        EXPECT_EQ (controls().target.getSelectedId(), c.selectedId) << userKeyKindId (c.kind) << " " << c.storedTarget;
    }

    // Still the editor of the loop's last case, select with target -1.
    EXPECT_EQ (controls().target.getText(), "Previous channel");

    key().kind = Kind::masterFx;
    key().target = -1;
    open();
    EXPECT_EQ (controls().target.getText(), "Main L/R");

    // No scenes, no plug-ins, no mixes.
    key().kind = Kind::sceneRecall;
    open();
    EXPECT_EQ (controls().target.getItemText (0), "No scenes yet");

    // From here the session is stripped step by step: the plug-in placeholder needs empty chains,
    // and the mix placeholder further down needs both buses gone.
    for (auto target : allTargetIds())
        engine.mixer().getChain (target)->clear();

    key().kind = Kind::openPlugin;
    open();
    EXPECT_EQ (controls().target.getItemText (0), "No plug-ins yet");
    EXPECT_EQ (controls().target.getItemId (0), 999999);

    engine.mixer().removeBus (0);
    engine.mixer().removeBus (1);
    key().kind = Kind::mixOnFaders;
    key().target = 3;
    open();
    ASSERT_EQ (controls().target.getNumItems(), 1);
    EXPECT_EQ (controls().target.getText(), "No mixes yet (+ Add bus)");
    // Runs the box's handler with the placeholder selected. The stored 3 has to survive, since
    // there is no mix that could replace it.
    controls().target.onChange();
    EXPECT_EQ (key().target, 3) << "a placeholder names no mix";
}

TEST_F (UserKeyEditorTest, theTargetBoxListsScenesMixesAndPlugInsAndStoresTheChoice)
{
    engine.sceneManager->store ("Intro");
    engine.sceneManager->store ("Song 2");
    key().kind = Kind::sceneRecall;
    key().target = 1;
    open();
    EXPECT_EQ (controls().target.getText(), "2  Song 2");
    // Scene ids start at 1000 for index 0, while the text counts from 1, so index 1 reads "2  Song
    // 2".
    pick (controls().target, 1000);
    EXPECT_EQ (key().target, 0);

    key().kind = Kind::mixOnFaders;
    key().target = 1;
    open();
    EXPECT_EQ (controls().target.getText(), "Verbs");

    const auto& eq = slotAt (vox, 1);
    key().kind = Kind::openPlugin;
    key().pluginUid = eq.uid;
    open();
    // The bytes c2 b7 are a middle dot in UTF-8, which juce::String has to be told through
    // CharPointer_UTF8. The uid follows after twenty spaces, which keeps the entries of two
    // equally named plug-ins on one channel distinct.
    EXPECT_EQ (controls().target.getText(),
               "Vox  " + juce::String (juce::CharPointer_UTF8 ("\xc2\xb7")) + "  EQ" + juce::String::repeatedString (" ", 20) + "#" + eq.uid);
    changes = 0;
    // Plug-in ids count from 1 through the session instead of starting at 1000, and the choice is
    // stored as a uid, not as a target index.
    pick (controls().target, 1);
    EXPECT_EQ (key().pluginUid, slotAt (kick, 0).uid);
    EXPECT_EQ (changes, 1);
}

TEST_F (UserKeyEditorTest, theMidiOutFieldsClampWhatIsTyped)
{
    key().kind = Kind::midiOut;
    open();

    // The outputs depend on the machine running the test, so both outcomes are covered; with none
    // connected, a placeholder with id 99 is selected.
    const auto outputs = juce::MidiOutput::getAvailableDevices();

    if (outputs.isEmpty())
    {
        EXPECT_EQ (controls().device.getItemText (0), "No MIDI outputs connected");
        EXPECT_EQ (controls().device.getItemId (0), 99);
        EXPECT_EQ (controls().device.getText(), "No MIDI outputs connected");
    }
    else
    {
        EXPECT_EQ (controls().device.getNumItems(), outputs.size());
    }

    type (controls().outChannel, "0");
    EXPECT_EQ (key().outChannel, 1);
    type (controls().outChannel, "12");
    EXPECT_EQ (key().outChannel, 12);
    // An empty field reads as 0 and is raised to channel 1. Typing 12 first makes this a real
    // change, as the "0" before it had already left a 1.
    type (controls().outChannel, "");
    EXPECT_EQ (key().outChannel, 1);
    type (controls().outNumber, "200");
    EXPECT_EQ (key().outNumber, 127);
    type (controls().outValue, "64");
    EXPECT_EQ (key().outValue, 64);

    // Item ids are the stored type plus one, because a ComboBox reserves id 0 for "nothing
    // selected".
    pick (controls().message, 2);
    EXPECT_EQ (key().outType, 1);
}

//==============================================================================
TEST_F (UserKeyEditorTest, theNameAndTempoFieldsStoreWhatTheyMayAndShowTheTempoShort)
{
    key().kind = Kind::setTempo;
    key().fixedBpm = 92.5;
    open();
    EXPECT_EQ (controls().tempo.getText(), "92.5");

    type (controls().name, "A name that is thirty letters!");
    EXPECT_EQ (key().name, "A name that is thirty le");

    // The tempo is held between 40 and 240: 300 comes down to 240, and an empty field, read as 0,
    // goes up to 40. The last pair shows that a fraction inside the range is kept.
    for (const auto& [text, bpm] : std::vector<std::pair<const char*, double>> { { "300", 240.0 }, { "", 40.0 }, { "92.5", 92.5 } })
    {
        type (controls().tempo, text);
        EXPECT_DOUBLE_EQ (key().fixedBpm, bpm) << "\"" << text << "\"";
    }

    key().fixedBpm = 120.0;
    open();
    EXPECT_EQ (controls().tempo.getText(), "120");
}

TEST_F (UserKeyEditorTest, anFKeyBelongsToOneKeyAtMost)
{
    key (5).fKey = 3;
    open();
    // The id is the F-key number plus one, so 4 means F3 and 1 means none. Taking F3 from key 5
    // changes two keys but is reported once.
    pick (controls().fKey, 4); // "Keyboard: F3"
    EXPECT_EQ (key().fKey, 3);
    EXPECT_EQ (key (5).fKey, 0);
    EXPECT_EQ (changes, 1);

    pick (controls().fKey, 1);
    EXPECT_EQ (key().fKey, 0);
}

TEST_F (UserKeyEditorTest, anUnofferedRepeatTimeShowsAsEightyAndStaysStoredUntilAPick)
{
    key().ignoreRepeatMs = 100;
    key().minVelocity = 15;
    open();
    // Repeat ids are the milliseconds plus one, so 81 shows 80. Neither 100 ms nor velocity 15 is
    // on offer, and the boxes fall back to an item that is. Displaying that item must not write it
    // to the key, or merely opening the editor would alter a stored setting.
    EXPECT_EQ (controls().repeat.getSelectedId(), 81);
    EXPECT_EQ (controls().velocity.getSelectedId(), 1);
    editor->showKind();
    EXPECT_EQ (key().ignoreRepeatMs, 100);
    EXPECT_EQ (key().minVelocity, 15);

    pick (controls().repeat, 151);
    EXPECT_EQ (key().ignoreRepeatMs, 150);
    pick (controls().velocity, 40);
    EXPECT_EQ (key().minVelocity, 40);
}

TEST_F (UserKeyEditorTest, clearingTheListSwitchesItsPlugInsOnBeforeEmptyingIt)
{
    key().plugins = { slotAt (kick, 0).uid, slotAt (vox, 2).uid };
    engine.userKeys.setPluginsOff (engine, keyIndex, true);
    open();

    // The bypass has to be lifted while the list still holds the uids; once it is empty, the key
    // no longer says which slots to switch on.
    clickAt (controls().clearList, { 5.0f, 5.0f });
    EXPECT_TRUE (key().plugins.isEmpty());
    EXPECT_FALSE (key().off);
    EXPECT_FALSE (slotAt (kick, 0).bypassed.load());
    EXPECT_FALSE (slotAt (vox, 2).bypassed.load());
    EXPECT_EQ (changes, 1);
}

TEST_F (UserKeyEditorTest, emptyingAMuteKeyLeavesADefaultPlugInsKeyAndReportsOnce)
{
    key().kind = Kind::mute;
    key().name = "Band mute";
    key().channels = { kick, vox };
    key().fKey = 4;
    key().colour = userKeyColours[3];
    open();
    ASSERT_TRUE (controls().channelViewport.isVisible());

    // One click resets several fields and swaps the channel list for the plug-in list, yet
    // onChange fires once, after which the key counts as empty.
    clickAt (controls().emptyKey, { 5.0f, 5.0f });
    EXPECT_EQ (key().kind, Kind::plugins);
    EXPECT_TRUE (key().name.isEmpty());
    EXPECT_TRUE (key().channels.isEmpty());
    EXPECT_EQ (key().fKey, 0);
    EXPECT_EQ (key().colour, 0u);
    EXPECT_TRUE (key().isEmpty());
    EXPECT_TRUE (controls().name.isEmpty());
    EXPECT_TRUE (controls().listViewport.isVisible());
    EXPECT_FALSE (controls().channelViewport.isVisible());
    EXPECT_EQ (changes, 1);
}

TEST_F (UserKeyEditorTest, theTriggerSectionFollowsLearningAndTheLearnedTrigger)
{
    bool learning = false;
    int learned = -1;
    open();
    // These hooks stand in for the main window. onLearn sets learning itself, so the editor
    // already finds isLearning true when it updates after the click and shows "Listening...".
    editor->isLearning = [&] { return learning; };
    editor->onLearn = [&] (int k) { learned = k; learning = true; };

    EXPECT_EQ (controls().triggerStatus.getText(), "No MIDI yet: click Learn, then press a pad");
    EXPECT_FALSE (controls().repeat.isEnabled());
    EXPECT_TRUE (controls().velocity.isVisible());
    EXPECT_FALSE (controls().selfSwitching.isVisible());

    clickAt (controls().learn, { 5.0f, 5.0f });
    EXPECT_EQ (learned, keyIndex);
    EXPECT_EQ (controls().learn.getButtonText(), "Listening...");
    EXPECT_EQ (controls().triggerStatus.getText(), "Press the pad, key or switch now...");

    // The main window learns a controller; the next refresh shows it.
    ASSERT_TRUE (engine.userKeys.learnMidi (keyIndex, juce::MidiMessage::controllerEvent (1, 64, 127)));
    learning = false;
    // Nothing tells the editor that the engine has learned a trigger, so the test runs the message
    // loop until the timer has refreshed the text, for up to 3 seconds.
    EXPECT_TRUE (pumpUntil ([&] { return controls().triggerStatus.getText() == "CC 64  (a controller)"; }, 3000))
        << controls().triggerStatus.getText();
    EXPECT_EQ (controls().learn.getButtonText(), "Learn");
    EXPECT_TRUE (controls().selfSwitching.isVisible());
    EXPECT_TRUE (controls().selfSwitchingHelp.isVisible());
    EXPECT_FALSE (controls().velocity.isVisible());
    EXPECT_TRUE (controls().repeat.isEnabled());

    // The cast selects the overload that takes a velocity from 0 to 127 instead of the float one.
    // Note 60 is shown as C3, and showKind() refreshes at once, without waiting for the timer.
    ASSERT_TRUE (engine.userKeys.learnMidi (keyIndex, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));
    editor->showKind();
    EXPECT_EQ (controls().triggerStatus.getText(), "C3  (a note)");
    EXPECT_TRUE (controls().velocity.isVisible());
    EXPECT_FALSE (controls().selfSwitching.isVisible());

    clickAt (controls().clearTrigger, { 5.0f, 5.0f });
    EXPECT_EQ (key().midi, (int) UserKey::noTrigger);
}

TEST_F (UserKeyEditorTest, aListWarningSurvivesRefreshesAndAnyOtherNoteGoesBackToTheHint)
{
    key().kind = Kind::tap;
    open();
    const juce::String hint = "Tick each delay; Orvel Rack finds its time (ms) or tempo (BPM) control. Click the note value to change it.";
    EXPECT_EQ (controls().note.getText(), hint);

    // A real warning from the list: a fake plug-in has no time control.
    editor->getList().setTicked (editor->getList().getEntries()[0], true);
    EXPECT_EQ (controls().note.getText(), "No time or tempo control found on Gate (Kick).");
    editor->showKind();
    EXPECT_EQ (controls().note.getText(), "No time or tempo control found on Gate (Kick).");

    // The test writes this straight to the label, so its wording is the one thing that can mark it
    // as a warning. "Something else" has no such wording and is replaced by the hint.
    controls().note.setText ("Echo Boy ISN'T RUNNING, so its time can't be found.", juce::dontSendNotification);
    editor->showKind();
    EXPECT_TRUE (controls().note.getText().startsWith ("Echo Boy"));

    controls().note.setText ("Something else", juce::dontSendNotification);
    EXPECT_TRUE (pumpUntil ([&] { return controls().note.getText() == hint; }, 3000)) << "the timer puts the hint back";
}

//==============================================================================
struct ShownCase
{
    Kind kind;
    bool behaviour, list, tempo, channels, target, midiOut;
};

class UserKeyEditorLooks : public UserKeyEditorTest, public testing::WithParamInterface<ShownCase> {};

TEST_P (UserKeyEditorLooks, eachKindShowsItsSectionsAndTheSwatchesKeepTheirOwnColours)
{
    const auto& c = GetParam();
    key().kind = c.kind;
    key().colour = userKeyColours[4];
    // The skin is set before the editor is built and put back to 0 at the end, because it is
    // shared state that would carry over into later tests.
    orvelui::applySkin (1, *lookAndFeel, {});
    open();

    EXPECT_EQ (controls().behaviour[0].isVisible(), c.behaviour);
    EXPECT_EQ (controls().listViewport.isVisible(), c.list);
    EXPECT_EQ (controls().search.isVisible(), c.list);
    EXPECT_EQ (controls().tempo.isVisible(), c.tempo);
    EXPECT_EQ (controls().channelViewport.isVisible(), c.channels);
    EXPECT_EQ (controls().target.isVisible(), c.target);
    EXPECT_EQ (controls().device.isVisible(), c.midiOut);
    EXPECT_TRUE (controls().emptyKey.isVisible());
    EXPECT_TRUE (controls().name.isVisible());

    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (editor->getHeight(), 780);
    // The chooser is 846 high in a viewport of 696, so its last 150 pixels are reached by
    // scrolling.
    EXPECT_EQ (controls().kindViewport.getHeight(), 696);
    EXPECT_EQ (editor->getKinds().getHeight(), 846);
    EXPECT_TRUE (controls().kindViewport.canScrollVertically());

    const auto image = test::renderComponent (*editor);
    test::keepPicture (image, "editor-" + userKeyKindId (c.kind));

    // Starts at 1 because swatch 0 stands for no colour. The comparison uses the plain palette
    // colour: swatches are not recoloured by the skin, unlike the ring checked below.
    for (int i = 1; i < (int) userKeyColours.size(); ++i)
        EXPECT_EQ (image.getPixelAt (editor->getSwatchBounds (i).getCentreX(), editor->getSwatchBounds (i).getCentreY()),
                   juce::Colour (userKeyColours[(size_t) i]))
            << "swatch " << i;

    // The ring of the key's colour, and none around the others.
    const auto ringAt = [&] (int i) { const auto s = editor->getSwatchBounds (i); return image.getPixelAt (s.getCentreX(), s.getY()); };
    // Sampled in the middle of the swatch's top edge, where the ring runs; the tolerance of 8
    // absorbs small blending differences.
    EXPECT_TRUE (orvelui::test::closeColour (ringAt (4), orvelui::shown (0xffeee9e0), 8)) << ringAt (4).toDisplayString (true);
    EXPECT_TRUE (orvelui::test::closeColour (ringAt (3), orvelui::shown (0xff171614), 8)) << ringAt (3).toDisplayString (true);

    orvelui::applySkin (0, *lookAndFeel, {});
}

INSTANTIATE_TEST_SUITE_P (OneKindOfEachGroup, UserKeyEditorLooks,
                          testing::Values (ShownCase { Kind::plugins, true, true, false, false, false, false },
                                           ShownCase { Kind::setTempo, false, true, true, false, false, false },
                                           ShownCase { Kind::sceneRecall, false, false, false, false, true, false },
                                           ShownCase { Kind::mute, true, false, false, true, false, false },
                                           ShownCase { Kind::mixOnFaders, false, false, false, false, true, false },
                                           ShownCase { Kind::marker, false, false, false, false, false, false },
                                           ShownCase { Kind::openWindow, false, false, false, false, true, false },
                                           ShownCase { Kind::midiOut, false, false, false, false, false, true }));

TEST_F (UserKeyEditorTest, aSwatchClickGivesTheKeyItsColourAndTheFirstNone)
{
    open();
    // The swatches are painted by the editor itself, so the press goes to it and not to a child
    // component. Swatch 0 stores a colour with alpha 0.
    clickAt (*editor, editor->getSwatchBounds (2).getCentre().toFloat());
    EXPECT_EQ (key().colour, userKeyColours[2]);
    clickAt (*editor, editor->getSwatchBounds (0).getCentre().toFloat());
    EXPECT_EQ (juce::Colour (key().colour).getAlpha(), 0);
    EXPECT_EQ (changes, 2);

    clickAt (controls().behaviour[1], { 5.0f, 5.0f });
    EXPECT_TRUE (key().hold);
    EXPECT_EQ (controls().behaviour[1].getButtonText(), "Off only while held");
}

} // namespace
} // namespace tarvik
