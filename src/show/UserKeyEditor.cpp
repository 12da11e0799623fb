/*
 * Edits one user key directly in the engine's record, so there is no separate apply step. The
 * constructor creates the list, kind and channel parts, places them in viewports and attaches
 * handlers that write the key. Many handlers end in edited(), which runs showKind() and then
 * onChange; a new kind or an emptied key goes through afterReset(), which also reloads the parts
 * and menus. showKind() derives visibility and captions from the key and is repeated by a timer,
 * so it must stay free of edits. Plug-ins the key has switched off are switched on again before
 * its kind or contents are replaced.
 */
#include "show/UserKeyEditor.h"

#include "engine/AudioEngine.h"
#include "show/UserKeyChannels.h"
#include "show/UserKeyDrawing.h"
#include "show/UserKeyKinds.h"
#include "show/UserKeyList.h"
#include "show/UserKeySections.h"
#include "ui/Skins.h"
#include "ui/Typefaces.h"

#include <map>

namespace tarvik
{

using Kind = UserKey::Kind;
using orvelui::shown;
using orvelui::skinFont;

namespace
{
constexpr int timerMs = 200;
// Counted in characters; it limits typed names as well as the automatic ones made from a kind's
// label.
constexpr int maxNameLength = 24;
constexpr int repeatChoices[] { 40, 80, 150, 250 };
constexpr int velocityChoices[] { 10, 20, 40, 60, 90 };
constexpr int fallbackRepeatId = 81; // 80 ms

/** A list warning the note label keeps across refreshes. */
bool isWarning (const juce::String& text)
{
    // The match is on the wording, so rephrasing a list message can change whether showKind()
    // keeps it or replaces it with a hint.
    return text.startsWith ("No ") || text.containsIgnoreCase ("isn't running");
}

/** 120.0 as "120", 92.5 as "92.5". */
juce::String tempoText (double bpm)
{
    // One decimal is always written first, so the zeros trimmed are those after the point: 100.0
    // becomes "100." and then "100", not "1".
    return juce::String (bpm, 1).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}
} // namespace

UserKeyEditor::UserKeyEditor (AudioEngine& e, int k)
    : showMenu (showMenuAsync), engine (e), keyIndex (juce::jlimit (0, UserKeys::numKeys - 1, k))
{
    // A reference into the engine's array, passed on to the parts. The channel part keeps it, so
    // the record must stay in place for as long as the editor lives.
    auto& record = key();
    list = std::make_unique<List> (engine, keyIndex);
    kinds = std::make_unique<Kinds> (record);
    channels = std::make_unique<Channels> (engine, record);
    // Looks up the editor's showMenu when a menu opens, so a replacement set after construction
    // also serves the list's menus.
    list->showMenu = [this] (juce::PopupMenu m, juce::PopupMenu::Options o, std::function<void (int)> cb) {
        showMenu (std::move (m), o, std::move (cb));
    };

    // The parts must exist by now: buildControls() gives their pointers to the viewports and
    // wireControls() sets callbacks on them.
    buildControls();
    wireControls();

    kinds->setSize (kinds->getWidth(), Kinds::preferredHeight());
    list->reload (true);
    channels->refresh();
    rebuildMenus();
    showKind();
    setSize (defaultWidth, defaultHeight);
    startTimer (timerMs);
}

UserKeyEditor::~UserKeyEditor()
{
    // No tick may run showKind() once the parts start to go.
    stopTimer();
    // The viewports must let go of the parts before those are deleted.
    controls.kindViewport.setViewedComponent (nullptr, false);
    controls.listViewport.setViewedComponent (nullptr, false);
    controls.channelViewport.setViewedComponent (nullptr, false);
}

// Returns the live record, so writing through the reference changes the engine's key at once. The
// constructor has clamped keyIndex, which keeps the access in range.
UserKey& UserKeyEditor::key() const
{
    return engine.userKeys.keys[keyIndex];
}

void UserKeyEditor::showMenuAsync (juce::PopupMenu menu, juce::PopupMenu::Options options, std::function<void (int)> callback)
{
    // Returns before a choice is made; the callback runs later, with 0 if the menu is dismissed.
    // Whatever the callback captures must allow for that delay.
    menu.showMenuAsync (options, [callback] (int result) {
        if (callback)
            callback (result);
    });
}

//==============================================================================
void UserKeyEditor::buildControls()
{
    auto& c = controls;
    const auto& k = key();

    c.title.setText ("User Key " + juce::String (keyIndex + 1), juce::dontSendNotification);
    c.title.setFont (skinFont (2, 16.0f));
    c.title.setColour (juce::Label::textColourId, shown (keycolours::text));

    c.name.setText (k.name, juce::dontSendNotification);
    c.name.setTextToShowWhenEmpty ("Name it (Tune, Choir mute, Next song ...)", shown (keycolours::dim));

    c.behaviour[0].setButtonText ("Each press: off, then on");
    c.behaviour[1].setButtonText ("Only while held");

    // Restricts the characters, not the value; the range is applied when the text is read in
    // wireControls().
    c.tempo.setInputRestrictions (6, "0123456789.");
    showTempo();

    c.search.setTextToShowWhenEmpty ("Find a channel or plug-in", shown (keycolours::dim));

    c.help.setFont (skinFont (0, 12.5f));
    c.help.setJustificationType (juce::Justification::topLeft);
    c.help.setColour (juce::Label::textColourId, shown (keycolours::mid));

    c.note.setFont (skinFont (0, 11.5f));
    c.note.setJustificationType (juce::Justification::topLeft);

    c.message.addItemList ({ "Note", "Controller (CC)", "Program change" }, 1);

    for (auto* field : { &c.outChannel, &c.outNumber, &c.outValue })
        field->setInputRestrictions (3, "0123456789");

    c.triggerStatus.setFont (skinFont (0, 12.0f));
    c.triggerStatus.setColour (juce::Label::backgroundColourId, shown (keycolours::well));

    c.selfSwitchingHelp.setText ("For a button that sends on, then off, on alternate presses (found by itself when you use it).",
                                 juce::dontSendNotification);
    c.selfSwitchingHelp.setFont (skinFont (0, 11.0f));
    c.selfSwitchingHelp.setColour (juce::Label::textColourId, shown (keycolours::dim));

    fillTriggerBoxes();

    // The false leaves ownership with the editor's unique pointers, which is why the destructor
    // has to detach each part.
    c.kindViewport.setViewedComponent (kinds.get(), false);
    c.kindViewport.setScrollBarsShown (true, false);
    c.listViewport.setViewedComponent (list.get(), false);
    c.listViewport.setScrollBarsShown (true, false);
    c.channelViewport.setViewedComponent (channels.get(), false);
    c.channelViewport.setScrollBarsShown (true, false);

    for (auto* child : std::initializer_list<juce::Component*> {
             &c.title, &c.name, &c.done, &c.kindViewport, &c.help, &c.behaviour[0], &c.behaviour[1], &c.tempo,
             &c.search, &c.pickEvery, &c.clearList, &c.openAll, &c.listViewport, &c.note, &c.channelViewport,
             &c.target, &c.device, &c.message, &c.outChannel, &c.outNumber, &c.outValue, &c.emptyKey,
             &c.triggerStatus, &c.learn, &c.clearTrigger, &c.fKey, &c.repeat, &c.velocity, &c.selfSwitching,
             &c.selfSwitchingHelp })
        addAndMakeVisible (child);
}

void UserKeyEditor::fillTriggerBoxes()
{
    auto& c = controls;
    const auto& k = key();

    c.fKey.addItem ("No computer key", 1);

    for (int n = 1; n <= 8; ++n)
        c.fKey.addItem ("Keyboard: F" + juce::String (n), n + 1);

    // Combo box ids start at 1, since 0 means nothing is selected, so ids are the F number plus
    // one: fKey 3 selects id 4, "Keyboard: F3", and fKey 0 selects "No computer key".
    c.fKey.setSelectedId (juce::jlimit (0, 8, k.fKey) + 1, juce::dontSendNotification);

    c.repeat.addItem ("Every hit counts", 1);

    // The id is the time plus one, which leaves id 1 for 0 ms. The onChange handler takes the one
    // off again: id 151 stores 150.
    for (auto ms : repeatChoices)
        c.repeat.addItem ("Ignore double hits within " + juce::String (ms) + " ms", ms + 1);

    // A stored time the box does not offer shows as 80 ms and stays stored until a pick.
    const auto repeatId = k.ignoreRepeatMs + 1;
    c.repeat.setSelectedId (c.repeat.indexOfItemId (repeatId) >= 0 ? repeatId : fallbackRepeatId, juce::dontSendNotification);

    c.velocity.addItem ("Any hit counts", 1);

    // Here the id is the velocity itself, without an offset, so "Any hit counts" stands for a
    // minimum of 1.
    for (auto v : velocityChoices)
        c.velocity.addItem ("Lightest hit: velocity " + juce::String (v), v);

    // A stored velocity that is not among the choices shows as "Any hit counts"; the key keeps its
    // value until something is picked.
    c.velocity.setSelectedId (c.velocity.indexOfItemId (k.minVelocity) >= 0 ? k.minVelocity : 1, juce::dontSendNotification);
}

void UserKeyEditor::wireControls()
{
    auto& c = controls;

    c.name.onTextChange = [this] {
        // The key gets the first 24 characters, while the box goes on showing what was typed.
        key().name = controls.name.getText().substring (0, maxNameLength);
        edited();
    };

    for (int i = 0; i < 2; ++i)
        c.behaviour[i].onClick = [this, i] {
            key().hold = i == 1;
            edited();
        };

    c.tempo.onTextChange = [this] {
        // Runs at each keystroke without rewriting the box: typing 120 stores 40 after "1" and
        // after "12", then 120. An empty box reads as 0 and stores 40.
        key().fixedBpm = juce::jlimit (40.0, 240.0, controls.tempo.getText().getDoubleValue());
        edited();
    };

    c.target.onChange = [this] {
        const auto id = controls.target.getSelectedId();
        auto& k = key();

        if (id == 0)
            return;

        if (k.kind == Kind::openPlugin)
        {
            // "No plug-ins yet" names none.
            if (id == 999999)
                return;

            const auto text = controls.target.getText();
            // The uid is what follows the last '#', so a plug-in name may contain one itself:
            // "Verb #2 #ab12" gives "ab12". The item texts must keep ending in '#' and the uid.
            k.pluginUid = text.substring (text.lastIndexOfChar ('#') + 1);
        }
        else
        {
            // "No scenes yet" and "No mixes yet (+ Add bus)" name no target.
            if ((k.kind == Kind::sceneRecall || k.kind == Kind::mixOnFaders) && id < 1000)
                return;

            // Item ids are the target plus 1000, so id 1000 is target 0 and id 1003 is target 3.
            k.target = id - 1000;
        }

        edited();
    };

    c.device.onChange = [this] {
        // "No MIDI outputs connected" is not a device.
        if (controls.device.getSelectedId() == 0 || controls.device.getSelectedId() == 99)
            return;

        // The device is stored by its name, not by its place in the box, which depends on the
        // items listed at the time.
        key().outDevice = controls.device.getText();
        edited();
    };

    c.message.onChange = [this] {
        if (controls.message.getSelectedItemIndex() >= 0)
        {
            // The stored type is the item's position: 0 note, 1 controller, 2 program change.
            // Reordering the list in buildControls() would change what a choice stores.
            key().outType = controls.message.getSelectedItemIndex();
            edited();
        }
    };

    // Text without a number reads as 0, so an emptied box stores channel 1, or 0 for number and
    // value; 200 as a number stores 127.
    c.outChannel.onTextChange = [this] { key().outChannel = juce::jlimit (1, 16, controls.outChannel.getText().getIntValue()); };
    c.outNumber.onTextChange = [this] { key().outNumber = juce::jlimit (0, 127, controls.outNumber.getText().getIntValue()); };
    c.outValue.onTextChange = [this] { key().outValue = juce::jlimit (0, 127, controls.outValue.getText().getIntValue()); };

    c.learn.onClick = [this] {
        if (onLearn)
            onLearn (keyIndex);

        // Shows "Listening..." at once if learning has begun, rather than at the next timer tick.
        showKind();
    };

    c.clearTrigger.onClick = [this] {
        key().midi = UserKey::noTrigger;
        edited();
    };

    c.fKey.onChange = [this] {
        if (controls.fKey.getSelectedId() > 0)
            chooseFKey (controls.fKey.getSelectedId() - 1);
    };

    c.repeat.onChange = [this] {
        if (controls.repeat.getSelectedId() > 0)
            key().ignoreRepeatMs = controls.repeat.getSelectedId() - 1;
    };

    c.velocity.onChange = [this] {
        if (controls.velocity.getSelectedId() > 0)
            key().minVelocity = controls.velocity.getSelectedId();
    };

    c.selfSwitching.onClick = [this] {
        key().selfSwitching = controls.selfSwitching.getToggleState();
        edited();
    };

    c.clearList.onClick = [this] {
        // Emptied while off, the plug-ins would stay bypassed with no key to switch them on.
        if (key().off)
            engine.userKeys.setPluginsOff (engine, keyIndex, false);

        key().plugins.clear();
        key().tempoTargets.clear();
        edited();
    };

    c.search.onTextChange = [this] {
        list->filter = controls.search.getText().trim();
        list->rebuildRows();
    };

    c.openAll.onClick = [this] {
        list->openOrCloseAll();
        showKind();
    };

    c.pickEvery.onClick = [this] { pickEvery(); };
    c.emptyKey.onClick = [this] { emptyKey(); };

    c.done.onClick = [this] {
        if (onDone)
            onDone();
    };

    list->onChanged = [this] { edited(); };
    list->onMessage = [this] (const juce::String& text) { setNoteMessage (text); };
    channels->onChanged = [this] { edited(); };
    // The kind goes through setKind() rather than edited(), because the old kind may need its
    // plug-ins switched on and the parts reloaded.
    kinds->onPick = [this] (Kind kind) { setKind (kind); };
}

// The display is updated before onChange, so the owner's callback finds the editor in step with
// the key.
void UserKeyEditor::edited()
{
    showKind();

    if (onChange)
        onChange();
}

void UserKeyEditor::setNoteMessage (const juce::String& text)
{
    // A text that isWarning() recognises stays until another message or afterReset() replaces it;
    // other texts last until the next showKind().
    controls.note.setText (text, juce::dontSendNotification);
    controls.note.setColour (juce::Label::textColourId, shown (keycolours::accent));
}

void UserKeyEditor::showTempo()
{
    // Kept out of showKind(), whose timer calls would otherwise rewrite the box in the middle of
    // typing.
    controls.tempo.setText (tempoText (key().fixedBpm), juce::dontSendNotification);
}

void UserKeyEditor::timerCallback()
{
    // Learning runs outside the editor, so its end and the trigger it stored are picked up here,
    // within about 200 ms.
    showKind();
}

//==============================================================================
void UserKeyEditor::showKind()
{
    using namespace keysections;
    auto& c = controls;
    const auto& k = key();
    const auto kind = k.kind;

    for (auto& button : c.behaviour)
        button.setVisible (hasBehaviour (kind));

    for (auto* part : std::initializer_list<juce::Component*> { &c.search, &c.pickEvery, &c.clearList, &c.openAll,
                                                                 &c.listViewport })
        part->setVisible (hasList (kind));

    c.note.setVisible (hasList (kind));
    c.tempo.setVisible (hasTempo (kind));
    c.channelViewport.setVisible (hasChannels (kind));
    c.target.setVisible (hasTarget (kind));

    for (auto* part : std::initializer_list<juce::Component*> { &c.device, &c.message, &c.outChannel, &c.outNumber, &c.outValue })
        part->setVisible (hasMidiOut (kind));

    // The default wording suits plug-ins; mute and solo replace both texts.
    const char* texts[2] { "Each press: off, then on", "Off only while held" };

    if (kind == Kind::mute)
        texts[0] = "Each press: mute, then unmute", texts[1] = "Muted only while held";
    else if (kind == Kind::solo)
        texts[0] = "Each press: solo, then off", texts[1] = "Soloed only while held";

    for (int i = 0; i < 2; ++i)
    {
        // Exactly one button is highlighted: the first when hold is false, the second when it is
        // true.
        const auto chosen = (i == 1) == k.hold;
        auto& button = c.behaviour[i];
        button.setButtonText (texts[i]);
        button.setColour (juce::TextButton::buttonColourId, shown (chosen ? keycolours::goldWell : keycolours::chip));
        button.setColour (juce::TextButton::textColourOffId, shown (chosen ? keycolours::goldText : keycolours::mid));
    }

    c.help.setText (userKeyKindHelp (kind), juce::dontSendNotification);
    // The caption names what a click will do, so a single closed group is enough for "Open all".
    c.openAll.setButtonText (list->hasClosedGroup() ? "Open all" : "Close all");

    const auto learning = isLearning != nullptr && isLearning();
    c.learn.setButtonText (learning ? "Listening..." : "Learn");

    if (learning)
    {
        c.triggerStatus.setText ("Press the pad, key or switch now...", juce::dontSendNotification);
        c.triggerStatus.setColour (juce::Label::textColourId, shown (keycolours::accent));
    }
    else
    {
        // The last case also catches a key without a trigger, but the text below does not use it
        // then.
        const char* what = k.midi == UserKey::noteTrigger ? "a note"
                         : k.midi == UserKey::controllerTrigger ? "a controller"
                                                                : "a program change";
        c.triggerStatus.setText (k.midi == UserKey::noTrigger ? juce::String ("No MIDI yet: click Learn, then press a pad")
                                                              : k.midiTriggerText() + "  (" + what + ")",
                                 juce::dontSendNotification);
        c.triggerStatus.setColour (juce::Label::textColourId, shown (keycolours::text));
    }

    const auto controller = k.midi == UserKey::controllerTrigger;
    // A notification here could run onClick, which calls edited() and so comes back into this
    // method.
    c.selfSwitching.setToggleState (k.selfSwitching, juce::dontSendNotification);
    c.selfSwitching.setVisible (controller);
    c.selfSwitchingHelp.setVisible (controller);
    c.repeat.setEnabled (k.midi != UserKey::noTrigger);
    // Velocity applies to notes, so the box goes away for controllers and program changes. It
    // stays while there is no trigger, which lets the limit be set before learning.
    c.velocity.setVisible (k.midi == UserKey::noteTrigger || k.midi == UserKey::noTrigger);

    if (! isWarning (c.note.getText()))
    {
        // Stays empty for the other kinds, which clears a hint left by the previous one.
        juce::String hint;

        if (kind == Kind::plugins)
            hint = "A key only switches plug-ins off and on; it never reloads them, so a tuner keeps the key it was in.";
        else if (kind == Kind::tap || kind == Kind::setTempo)
            hint = "Tick each delay; Orvel Rack finds its time (ms) or tempo (BPM) control. Click the note value to change it.";

        c.note.setText (hint, juce::dontSendNotification);
        c.note.setColour (juce::Label::textColourId, shown (keycolours::dim));
    }

    list->repaint();
    channels->repaint();
    kinds->repaint();
    repaint();
}

//==============================================================================
void UserKeyEditor::setKind (Kind kind)
{
    auto& k = key();

    if (kind == k.kind)
        return;

    // Must come before the kind changes: as another kind the key would no longer switch these
    // plug-ins, and they would stay bypassed.
    if (k.kind == Kind::plugins && k.off)
        engine.userKeys.setPluginsOff (engine, keyIndex, false);

    // Read before the kind is overwritten, because the name test below needs the old label.
    const auto oldLabel = userKeyKindLabel (k.kind);
    k.kind = kind;

    // An automatic name is the label cut to the name's length; it follows the kind.
    if (k.name.isEmpty() || k.name == oldLabel || k.name == oldLabel.substring (0, maxNameLength))
    {
        // A name the user typed, such as "Choir mute", differs from the old label and is kept.
        k.name = userKeyKindLabel (kind).substring (0, maxNameLength);
        controls.name.setText (k.name, juce::dontSendNotification);
    }

    // Upholds the one-channel rule of solo keys by keeping the first entry: channels 4, 7, 9
    // become just 4.
    if (kind == Kind::solo && k.channels.size() > 1)
        k.channels.removeRange (1, k.channels.size() - 1);

    afterReset();
}

void UserKeyEditor::afterReset()
{
    // Cleared first, because showKind() leaves a warning standing and one about the former kind
    // would remain.
    controls.note.setText ({}, juce::dontSendNotification);
    list->reload (true);
    channels->refresh();
    rebuildMenus();
    showKind();
    resized();
    showKind();

    if (onChange)
        onChange();
}

void UserKeyEditor::emptyKey()
{
    // Has to happen while the record still lists its plug-ins; the fresh record below no longer
    // knows them.
    if (key().off)
        engine.userKeys.setPluginsOff (engine, keyIndex, false);

    // Assigned in place rather than swapped for another object, since the channel part holds a
    // reference to this record.
    key() = UserKey();
    controls.name.setText ({}, juce::dontSendNotification);
    showTempo();
    controls.fKey.setSelectedId (1, juce::dontSendNotification);
    controls.repeat.setSelectedId (key().ignoreRepeatMs + 1, juce::dontSendNotification);
    controls.velocity.setSelectedId (key().minVelocity, juce::dontSendNotification);
    afterReset();
}

// Gives an F key to one user key at a time: choosing F3 here sets any other key that had F3 back
// to none. For 0 the search is skipped, as several keys may go without one.
void UserKeyEditor::chooseFKey (int fKey)
{
    fKey = juce::jlimit (0, 8, fKey);

    if (fKey > 0)
        for (int i = 0; i < UserKeys::numKeys; ++i)
            if (i != keyIndex && engine.userKeys.keys[i].fKey == fKey)
                engine.userKeys.keys[i].fKey = 0;

    key().fKey = fKey;
    // Sent without notification, because the box's onChange calls this method.
    controls.fKey.setSelectedId (fKey + 1, juce::dontSendNotification);
    edited();
}

//==============================================================================
void UserKeyEditor::pickEvery()
{
    list->reload (false);

    // std::map sorts the names in ascending text order and counts each once.
    std::map<juce::String, int> counts;

    for (const auto& entry : list->getEntries())
        ++counts[entry.name];

    juce::PopupMenu menu;
    menu.addSectionHeader ("Choose every one of");
    juce::StringArray names;

    for (const auto& [name, count] : counts)
    {
        names.add (name);
        // The name is added first, so its id is its position plus one: the first name gets id 1
        // and result 1 reads names[0]. Id 0 stays free for a dismissed menu.
        menu.addItem (names.size(), name + "  (" + juce::String (count) + ")");
    }

    juce::Component::SafePointer<UserKeyEditor> safe (this);
    // The editor may be deleted while the menu is open, hence the safe pointer. The names are
    // captured by copy because this method has returned by the time the result arrives.
    showMenu (std::move (menu), juce::PopupMenu::Options().withTargetComponent (&controls.pickEvery),
              [safe, names] (int result) {
                  if (safe == nullptr || result < 1 || result > names.size())
                      return;

                  auto& theList = *safe->list;
                  const auto chosen = names[result - 1];
                  // Read again at the time of the pick and copied, so the loop does not walk a
                  // sequence that setTicked() might alter.
                  const auto entries = theList.getEntries();

                  for (const auto& entry : entries)
                      if (entry.name == chosen)
                          theList.setTicked (entry, true);

                  // The reload and edited() follow the loop, so they run once for the whole batch.
                  theList.reload (true);
                  safe->edited();
              });
}

} // namespace tarvik
