#pragma once

#include "mainwindow/VolunteerLock.h"
#include "show/SceneListPanel.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <map>
#include <optional>

namespace tarvik
{

class AudioEngine;
class DialogPresenter;
class OpenWindows;
class SceneBar;
class UserKeyCommands;

/** MIDI and keyboard show control: GO and Back from a pedal, pad or the
    keyboard, the user keys on MIDI and F1..F8 (handed to the user key
    commands), learning the GO and Back triggers, the window's key listener,
    and the running order: the scene bar's list in its call-out (kept by the
    window's OpenWindows) and keeping the bar and an open list in step with
    the scene manager.

    Owns the stored triggers ("midiGo", "midiBack") and their learning, the
    held F-keys and scene keys, the key listener's place and the open list.
    Calls the engine's scene manager, the settings, the scene bar, the user
    key commands and, through its Host, the rest of the window. Owned by the
    main component; the engine, the settings, the views, the user key
    commands and the window's OpenWindows outlive it. Message thread only,
    except handleIncomingMidiMessage (the MIDI thread, which only posts). */
class ShowControl final : public juce::KeyListener,
                          public juce::MidiInputCallback
{
public:
    /** What show control asks of the window. */
    struct Host
    {
        virtual ~Host() = default;
        /** The volunteer lock's check (true: refused, its notice shown). */
        virtual bool refuseWhileLocked (std::optional<volunteer::Allowed> request) = 0;
        /** Left, Right (Shift extends) and Ctrl+A; true when the key was one of them. */
        virtual bool handleSelectionKey (const juce::KeyPress& key) = 0;
        /** The close button's road; true when the close was taken. */
        virtual bool requestHomeScreen() = 0;
        /** The window's millisecond clock (tests put in their own). */
        virtual double now() = 0;
        /** Every box and question. */
        virtual DialogPresenter& dialogs() = 0;
    };

    /** Reads the stored triggers; window is where the running order's
        call-out belongs. */
    ShowControl (AudioEngine& engine, juce::PropertySet& settings, OpenWindows& openWindows, SceneBar& sceneBar,
                 UserKeyCommands& userKeys, juce::Component& window, Host& host);
    /** Takes the MIDI callback and the key listener out again. */
    ~ShowControl() override;

    /** Switches every MIDI input on, with this as the callback of each. */
    void enableAllMidiInputs();
    /** Puts the key listener on the window's top-level component, so keys
        reach the show controls whichever child has the focus. */
    void attachKeyListener (juce::Component* top);

    /** A GO or Back trigger key ("note:10:36"), or the one being learned. */
    void handleMidiTrigger (const juce::String& key);
    /** The trigger button's text: "press it now...", "not set", "note C1 (ch 10)"... */
    juce::String describeMidiTrigger (bool forGo) const;
    /** The stored trigger key of GO (true) or Back (false). */
    const juce::String& getMidiTriggerKey (bool forGo) const noexcept { return forGo ? midiGoKey : midiBackKey; }
    int getTriggerLearning() const noexcept { return triggerLearning; }
    /** Ends trigger learning (the running order closed). */
    void cancelTriggerLearning();
    /** Lets go of every held F-key and scene key: the window lost the keyboard. */
    void releaseHeldKeys();
    /** Whether a key is down now; the program asks the system (tests put in their own). */
    void setKeyStateQuery (std::function<bool (int keyCode)> query);

    /** The running order's list in a call-out under the scene bar. */
    void showSceneList();
    /** The scene bar and an open list show the scene manager's state now. */
    void refreshSceneControls();
    /** The open running-order list, null when its call-out is closed. */
    SceneListPanel* getSceneListPanel() const noexcept { return sceneListPanel.getComponent(); }

    // juce::KeyListener
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* origin) override;

    // juce::MidiInputCallback (MIDI thread): posts the message on, nothing else.
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

private:
    AudioEngine& engine;
    juce::PropertySet& settings;
    OpenWindows& openWindows;
    SceneBar& sceneBar;
    UserKeyCommands& userKeys;
    juce::Component& window;
    Host& host;

    std::atomic<int> triggerLearning { 0 }; // 1: the next trigger is GO's, 2: Back's
    juce::String midiGoKey, midiBackKey;
    juce::String lastTriggerKey;
    double lastTriggerMs = -1.0e9;
    std::map<int, bool> controllerHigh; // per channel * 128 + number: at 64 or more
    bool heldFKeys[8] {};
    juce::Array<int> heldSceneKeys; // Space, Page Down, Page Up until released
    std::function<bool (int keyCode)> keyIsDown;
    juce::Component::SafePointer<juce::Component> keyListenerTarget;
    juce::Component::SafePointer<SceneListPanel> sceneListPanel;
    /** Made on the message thread at construction; the MIDI thread only copies it. */
    juce::WeakReference<ShowControl> midiSelf;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ShowControl)
    JUCE_DECLARE_NON_COPYABLE (ShowControl)
};

} // namespace tarvik
