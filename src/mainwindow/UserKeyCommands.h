#pragma once

#include "mainwindow/UserKeyMidiOut.h"
#include "mainwindow/VolunteerLock.h"
#include "show/UserKeyEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <optional>

namespace tarvik
{

class AudioEngine;
class DialogPresenter;
class OpenWindows;
class RouteBanner;
class UserKeysBar;

/** The user keys' window commands: the kinds that act on the window itself
    (plug-in windows, scenes, the mix on the faders, recording, markers,
    windows, the selection and MIDI out), their lit state, the presses and
    releases from the bar, the F-keys and MIDI, a key's MIDI press and its
    learning, the refresh after a key changed, and the dialog in which one
    key is set up ("User Key n", kept by the window's OpenWindows).

    Owns the open key editor and the key learning MIDI, the MIDI outputs of
    the MIDI-out keys and the openers tests put in. Calls the engine's user
    keys, the banner, the bar and, through its Host, the rest of the window.
    Owned by the main component; the engine, the views and the window's
    OpenWindows outlive it. Message thread only, except isLearningMidi (any
    thread). */
class UserKeyCommands
{
public:
    /** What the commands ask of the window. */
    struct Host
    {
        virtual ~Host() = default;
        /** The volunteer lock's check (true: refused, its notice shown). */
        virtual bool refuseWhileLocked (std::optional<volunteer::Allowed> request) = 0;
        /** Every box and question. */
        virtual DialogPresenter& dialogs() = 0;
        virtual void openPluginEditor (int target, int slot) = 0;
        virtual void showAudioIOPage (int tab) = 0;
        virtual void showRoutingWindow() = 0;
        virtual void showPluginManager() = 0;
        virtual void showAudioSettings() = 0;
        virtual int getMixTarget() = 0;
        virtual void setMixTarget (int target) = 0;
        /** The record and marker keys; false for keys of other kinds. */
        virtual bool performRecordingKey (int key, bool pressed) = 0;
        virtual bool isTakeRunning() = 0;
        virtual void moveChannelSelection (int step, bool extend) = 0;
        /** The strips and the master panel show a key edit's plug-ins and sends. */
        virtual void refreshAfterKeyEdit() = 0;
        /** Every MIDI input on, each message reaching the show controls. */
        virtual void enableAllMidiInputs() = 0;
    };

    /** window is what the key editor's dialog centres around. */
    UserKeyCommands (AudioEngine& engine, RouteBanner& banner, OpenWindows& openWindows, UserKeysBar& bar,
                     juce::Component& window, Host& host);
    /** Closes the key editor and clears the engine's user key callbacks. */
    ~UserKeyCommands();

    /** Wires the bar's set-up, press and release, and the engine's key
        actions, lit state and changes to these commands. */
    void connect();

    /** A user key pressed or let go from the bar, its F-key or MIDI: while
        locked, only the kinds of the volunteer's list go to the engine, and
        the release of a refused press is dropped too. */
    void pressUserKey (int key, double timeMs);
    void pressUserKey (int key) { pressUserKey (key, juce::Time::getMillisecondCounterHiRes()); }
    void releaseUserKey (int key);
    /** The engine's key action of a kind that acts on the window. */
    void performUserKeyAction (int key, bool pressed);
    bool isUserKeyLit (int key);
    void refreshUserKeyViews();

    /** A user key's MIDI press or release, or its learning. */
    void handleUserKeyMidi (const juce::MidiMessage& message);
    /** The user key that learns MIDI next (-1 none); only the key's open
        editor sets it (showUserKeyEditor). */
    int getUserKeyMidiLearn() const noexcept { return userKeyMidiLearn; }
    /** Whether a key learns MIDI now; any thread (the MIDI input's). */
    bool isLearningMidi() const noexcept { return userKeyMidiLearn >= 0; }

    /** Opens the set-up dialog "User Key n" of the key (clamped to 0..7),
        closing the dialog of the one open before; one editor at a time. */
    void showUserKeyEditor (int key);
    /** The open key editor, or null. */
    UserKeyEditor* getUserKeyEditor() const noexcept { return userKeyEditor.getComponent(); }
    /** Ends MIDI learning unless the open editor is of the learning key and showing. */
    void checkUserKeyLearning();
    void closeUserKeyEditor();

    /** The answer to the update question of a scene key: with result 1,
        while the commands exist, updates the scene with that serial wherever
        it is in the list now; a scene deleted meanwhile is refused with a notice. */
    static void finishSceneUpdate (juce::WeakReference<UserKeyCommands> self, int result, juce::uint64 sceneSerial);

    /** The windows the user keys open. Tests record them in place of the
        real windows; an empty member is the window's own command. */
    struct UserKeyOpeners
    {
        std::function<void (int target, int slot)> pluginEditor;
        std::function<void (int tab)> audioIOPage;
        std::function<void()> routingWindow, pluginManager, audioSettings;
    };
    void setUserKeyOpeners (UserKeyOpeners openers) { userKeyOpeners = std::move (openers); }
    /** Where MIDI-out keys find their outputs; null: the system's devices.
        Every output opened so far closes. */
    void setMidiOutPorts (std::unique_ptr<MidiOutPorts> ports) { midiOutputs.setPorts (std::move (ports)); }

private:
    /** Shows a user key's notice in the banner without actions. */
    void showUserKeyNotice (int tone, const juce::String& headline, const juce::String& detail, int seconds);

    /** Ends learning when the open editor goes, however its dialog closed. */
    struct EditorWatch final : public juce::ComponentListener
    {
        ~EditorWatch() override { watch (nullptr); }
        void watch (juce::Component* editor)
        {
            if (auto* old = watched.getComponent())
                old->removeComponentListener (this);
            watched = editor;
            if (editor != nullptr)
                editor->addComponentListener (this);
        }
        void componentBeingDeleted (juce::Component& editor) override
        {
            if (onGone != nullptr)
                onGone (editor);
        }
        std::function<void (juce::Component&)> onGone;
        juce::Component::SafePointer<juce::Component> watched;
    };

    AudioEngine& engine;
    RouteBanner& banner;
    OpenWindows& openWindows;
    UserKeysBar& userKeysBar;
    juce::Component& window;
    Host& host;

    std::atomic<int> userKeyMidiLearn { -1 }; // the user key learning MIDI, -1 none
    juce::Component::SafePointer<UserKeyEditor> userKeyEditor;
    EditorWatch userKeyEditorWatch;
    UserKeyMidiOut midiOutputs;
    UserKeyOpeners userKeyOpeners;
    bool refusedKeyPresses[8] {}; // user key presses refused while locked: their release goes nowhere
    bool userKeyRefreshPosted = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UserKeyCommands)
    JUCE_DECLARE_NON_COPYABLE (UserKeyCommands)
};

} // namespace tarvik
