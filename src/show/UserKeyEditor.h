#pragma once

#include "engine/userkeys/UserKey.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace tarvik
{

class AudioEngine;

/** The eight colours a key can take on the bar; the first is none (alpha 0). */
constexpr std::array<juce::uint32, 8> userKeyColours { 0x00000000, 0xffddb66e, 0xff52d3a3, 0xff8a9bd6,
                                                       0xfff05a52, 0xffe7a33e, 0xffc77dd8, 0xffa9a296 };

/** What a kind does, for the editor's help line; empty outside the kinds. */
juce::String userKeyKindHelp (UserKey::Kind kind);

/** The set-up page of one user key: what it does, what it acts on, how it
    behaves, how it looks on the bar and what fires it. There is no OK or
    Cancel: every control writes straight into the key's record in the
    engine's user keys, and "Done" only asks for the window to close.

    Its parts are nested components, each in a header of its own: the
    plug-in and delay list (show/UserKeyList.h), the kind chooser
    (show/UserKeyKinds.h) and the channel list (show/UserKeyChannels.h).

    Owned by the dialog window that shows it; the engine outlives it. A
    200 ms timer keeps the controls in step with the key, which the bar, the
    keyboard, MIDI or the phone may change meanwhile. Message thread only. */
class UserKeyEditor : public juce::Component,
                      private juce::Timer
{
public:
    class List;
    class Kinds;
    class Channels;

    /** How a popup menu is shown: the menu, where, and what to call with the
        chosen item id (0 when it was dismissed). */
    using MenuShower = std::function<void (juce::PopupMenu, juce::PopupMenu::Options, std::function<void (int)>)>;

    static constexpr int defaultWidth = 1000, defaultHeight = 780;

    /** The editor of key (clamped to 0..7): every control filled from the
        key, the list loaded with the groups of ticked plug-ins opened, the
        menus built, 1000 by 780, refreshed every 200 ms. */
    UserKeyEditor (AudioEngine& engine, int key);
    ~UserKeyEditor() override;

    //==============================================================================
    /** After an edit the rest of the window shows (name, colour, kind,
        behaviour, targets, tempo, trigger). */
    std::function<void()> onChange;

    /** "Done" was clicked. */
    std::function<void()> onDone;

    /** "Learn" was clicked, with the key index. */
    std::function<void (int key)> onLearn;

    /** Whether MIDI learn runs for this key; asked at each refresh. */
    std::function<bool()> isLearning;

    /** Shows the editor's menus; asynchronous at the anchor by default.
        Tests put in one that answers at once. */
    MenuShower showMenu;

    //==============================================================================
    /** Shows, hides and updates the controls from the key (every 200 ms and
        after edits). */
    void showKind();

    /** The kind chooser's pick: a new kind for the key, its plug-ins on
        first, an automatic name following the kind. The same kind does nothing. */
    void setKind (UserKey::Kind kind);

    /** Fills the target box for the key's kind (mending a target that names
        nothing there) and the MIDI-out fields. */
    void rebuildMenus();

    /** Gives this key function key Fn (1..8; 0 none), taking it from any other key. */
    void chooseFKey (int fKey);

    /** The key becomes a fresh default key, its plug-ins switched on first. */
    void emptyKey();

    /** The "Pick every..." handler: a menu of the session's plug-in names,
        each once with its count; a choice ticks every plug-in of that name. */
    void pickEvery();

    //==============================================================================
    /** The editor's own controls, for the window and for tests. */
    struct Controls
    {
        juce::Label title;
        juce::TextEditor name;
        juce::TextButton done { "Done" };
        juce::Viewport kindViewport;
        juce::Label help;
        juce::TextButton behaviour[2];
        juce::TextEditor tempo;
        juce::TextEditor search;
        juce::TextButton pickEvery { "Pick every..." }, clearList { "Clear" }, openAll { "Open all" };
        juce::Viewport listViewport;
        juce::Label note;
        juce::Viewport channelViewport;
        juce::ComboBox target;
        juce::ComboBox device, message;
        juce::TextEditor outChannel, outNumber, outValue;
        juce::TextButton emptyKey { "Empty this key" };
        juce::Label triggerStatus;
        juce::TextButton learn { "Learn" }, clearTrigger { "Clear" };
        juce::ComboBox fKey, repeat, velocity;
        juce::ToggleButton selfSwitching { "Button that switches itself" };
        juce::Label selfSwitchingHelp;
    };

    int getKeyIndex() const noexcept { return keyIndex; }
    Controls& getControls() noexcept { return controls; }
    List& getList() noexcept { return *list; }
    Kinds& getKinds() noexcept { return *kinds; }
    Channels& getChannels() noexcept { return *channels; }
    juce::TextButton& getPickEveryButton() noexcept { return controls.pickEvery; }

    /** Where swatch index (0..7) is drawn, 24 by 24. */
    juce::Rectangle<int> getSwatchBounds (int index) const;

    /** Shows a menu asynchronously at the area given in its options and
        answers through the callback. */
    static void showMenuAsync (juce::PopupMenu menu, juce::PopupMenu::Options options, std::function<void (int)> callback);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    void timerCallback() override;

    UserKey& key() const;
    void buildControls();
    void wireControls();
    void edited();
    void afterReset();
    void setNoteMessage (const juce::String& text);
    void showTempo();
    void fillTriggerBoxes();

    void paintSwatches (juce::Graphics& g) const;
    void paintHeadings (juce::Graphics& g) const;

    AudioEngine& engine;
    const int keyIndex;
    std::unique_ptr<List> list;
    std::unique_ptr<Kinds> kinds;
    std::unique_ptr<Channels> channels;
    Controls controls;

    // Where resized put the painted parts.
    juce::Rectangle<int> swatches[userKeyColours.size()];
    juce::Rectangle<int> contentArea, triggerArea, listHeading, tempoHeading, channelHeading, targetHeading,
        deviceHeading, messageHeading;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserKeyEditor)
};

} // namespace tarvik
