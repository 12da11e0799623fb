#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tarvik
{

/** One delay or tempo parameter that a tap or tempo key drives. A plain
    value, owned by its UserKey. */
struct TempoTarget
{
    juce::String uid;        // unique id of the plug-in slot
    int param = -1;          // parameter index in that plug-in, -1 none
    juce::String paramName;  // the parameter's name, for display
    bool ms = true;          // true: a time in milliseconds; false: a tempo in BPM
    double note = 1.0;       // delay length in beats: a time gets 60000 / BPM x note ms
};

/** One of the eight user keys: what it does, what fires it and its state.
    A plain record owned by UserKeys; the key bar, the key editor and the
    main window edit it directly on the message thread. Nothing here is read
    by the audio thread. */
struct UserKey
{
    /** What a key does; the session stores the text id (userKeyKindId).
        Kinds 0..9 act on the engine, 10..20 are handed to the main window. */
    enum class Kind : int
    {
        plugins = 0,
        tap,
        channelFx,
        masterFx,
        setTempo,
        mute,
        solo,
        arm,
        recallSafe,
        mainOnOff,
        openPlugin,
        sceneGo,
        sceneBack,
        sceneRecall,
        sceneUpdate,
        mixOnFaders,
        record,
        marker,
        openWindow,
        select,
        midiOut
    };

    static constexpr int numKinds = 21;

    /** MIDI trigger types of `midi`. */
    enum Trigger
    {
        noTrigger = 0,
        noteTrigger = 1,
        controllerTrigger = 2,
        programTrigger = 3
    };

    /** True for kinds 10..20, which the main window carries out. */
    static bool isWindowAction (Kind kind) noexcept { return (int) kind >= (int) Kind::openPlugin && (int) kind < numKinds; }

    /** A key of kind plugins with no name, plug-ins, tempo targets, function
        key or MIDI trigger; such keys are not written to the session. */
    bool isEmpty() const;

    /** The MIDI trigger for display: "C3" for note 60, "CC 64", "PC 1" for
        program 0, with " ch N" appended off channel 1. Empty without a
        trigger or for a number outside 0..127. */
    juce::String midiTriggerText() const;

    juce::String name;
    Kind kind = Kind::plugins;
    bool hold = false;                      // "Only while held"
    juce::StringArray plugins;              // slot uids that kind plugins switches
    std::vector<TempoTarget> tempoTargets;  // parameters that tap and setTempo set
    juce::Array<int> channels;              // 0-based channel indexes
    int target = -1;                        // bus, scene, window or direction, by kind
    juce::String pluginUid;                 // the plug-in that openPlugin opens
    double fixedBpm = 120.0;                // the tempo setTempo sets
    juce::uint32 colour = 0;                // ARGB; alpha 0 means none
    int fKey = 0;                           // Fn key 1..8 that fires it, 0 none
    juce::String outDevice;                 // midiOut device name
    int outType = 2;                        // midiOut: 0 note, 1 controller, 2 program change
    int outChannel = 1;
    int outNumber = 0;
    int outValue = 127;
    int ignoreRepeatMs = 80;                // MIDI hits this soon after an accepted one are ignored
    int minVelocity = 1;                    // softer notes are ignored
    bool selfSwitching = false;             // every message of the controller is a press
    double lastHitMs = -1.0e9;              // not stored
    double lastCcOnMs = -1.0e9;             // not stored
    int midi = noTrigger;                   // Trigger
    int midiChannel = 1;
    int midiNumber = 0;
    bool off = false;                       // kind plugins: its plug-ins are off (lit)
    double bpm = 120.0;                     // the last tempo set, 40..240
    std::vector<double> tapTimes;           // recent taps in ms, not stored
};

/** The kind whose id equals id exactly (case matters); plugins when none does. */
UserKey::Kind userKeyKindFromId (const juce::String& id);

/** The kind's id; "plugins" for a value outside the table. */
juce::String userKeyKindId (UserKey::Kind kind);

/** The kind's label for the key bar and editor; empty outside the table. */
juce::String userKeyKindLabel (UserKey::Kind kind);

} // namespace tarvik
