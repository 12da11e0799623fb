#pragma once

#include "engine/userkeys/UserKey.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

namespace tarvik
{

class AudioEngine;
class TempoSets;

/** The eight user keys of the engine, their three callbacks and the
    session's UserKeys section.

    A member of AudioEngine (`userKeys`), built with it. Message thread only:
    the key bar, the key editor and the main window edit the records directly
    and call these operations; the audio thread never reads them. The main
    window installs the callbacks when it is built and removes them when it
    goes. */
class UserKeys
{
public:
    static constexpr int numKeys = 8;

    UserKeys();
    ~UserKeys();

    /** Every key becomes a new default key, then onChange. */
    void reset();

    /** The UserKeys section: one Key per key that is not empty, in index
        order, each with one Delay per tempo target. */
    juce::ValueTree writeTo() const;

    /** Replaces all eight keys from a section (an invalid tree leaves eight
        default keys), then onChange. Never fails: items that cannot be read
        are skipped. */
    void readFrom (const juce::ValueTree& section);

    //==============================================================================
    // Actions. A key index is clamped to 0..7.

    /** The key goes down; timeMs is the caller's high-resolution millisecond
        counter reading (used by tap). */
    void press (AudioEngine& engine, int key, double timeMs);

    /** The key goes up: kinds 10..20 are handed on, held switches let go. */
    void release (AudioEngine& engine, int key);

    /** Stores on into the engine switch of kinds channelFx, masterFx, mute,
        solo, arm, recallSafe and mainOnOff, then onChange. Channels outside
        the channels in use and a masterFx target above 7 are passed over. */
    void setSwitch (AudioEngine& engine, int key, bool on);

    /** Bypasses (or un-bypasses) the key's plug-ins that exist and stores
        off, then onChange. The plug-ins stay loaded. */
    void setPluginsOff (AudioEngine& engine, int key, bool off);

    /** Whether the key shows as lit. */
    bool isOn (AudioEngine& engine, int key) const;

    /** Stores bpm clamped to 40..240 and sets every tempo target that exists
        to it; returns how many parameters took the value (0 tells the caller
        that nothing followed). A sandboxed plug-in's parameter is set by its
        child off the message thread (see TempoSets) and counts once the set
        is handed to a child that runs: the call never waits on a child. */
    int setTempo (AudioEngine& engine, int key, double bpm);

    /** Sets handed to sandbox children whose request has not ended. */
    int getNumTempoSetsPending() const noexcept;

    /** Makes a note-on, a controller above 0 or a program change the key's
        MIDI trigger; false, changing nothing, for any other message. */
    bool learnMidi (int key, const juce::MidiMessage& message);

    /** The key that a message fires, with pressed telling a press from a
        release, or -1 (no key, a double hit, a note too soft). A negative
        timeMs means now. */
    int matchMidi (const juce::MidiMessage& message, bool& pressed, double timeMs);

    /** Recomputes the off state of plug-in keys from their slots' bypass;
        onChange once when any changed. */
    void refreshPluginKeys (AudioEngine& engine);

    /** How many of the key's plug-ins (tap and setTempo: tempo targets)
        exist in the session. */
    int countFoundTargets (AudioEngine& engine, int key) const;

    /** Rewrites every key's channels through remap after channels were
        inserted or deleted: negative results drop, duplicates go. No onChange. */
    void remapChannels (const std::function<int (int)>& remap);

    //==============================================================================
    /** Whether a key of kind 10..20 shows as lit; empty means never. */
    std::function<bool (int key)> isActionOn;

    /** Performs kinds 10..20 on press (down true) and release (down false). */
    std::function<void (int key, bool down)> onAction;

    /** Called after any change of a key's record or state by these operations. */
    std::function<void()> onChange;

    UserKey keys[numKeys];

private:
    void changed() const;
    void tap (AudioEngine& engine, int key, double timeMs);
    static int clampKey (int key) noexcept { return juce::jlimit (0, numKeys - 1, key); }
    static void readKey (UserKey& key, const juce::ValueTree& element);

    std::unique_ptr<TempoSets> tempoSets; // made at the first set to a sandboxed plug-in

    JUCE_DECLARE_NON_COPYABLE (UserKeys)
};

/** The channel list of a session's `channels` text: items split at ","; an
    item that is not a whole decimal number (empty, "x", "3a", too long) is
    skipped, so a damaged item never names channel 0; so are items that name
    no channel (below 0, above 127) and repeats: at most 128 entries. */
juce::Array<int> parseUserKeyChannels (const juce::String& text);

/** Keeps the first entry of each channel 0..127 in order and drops repeats
    and entries that name no channel. Linear in the list. */
void keepChannelsOnce (juce::Array<int>& channels);

/** The parameter of a plug-in that a tap or tempo key should drive, -1 when
    no control scores: a "Tempo" reading in BPM before a "Delay Time" in ms;
    switches, note divisions ("1/8") and mix, level, feedback or width
    controls never. Fills its name and whether it is a time in ms. */
int findTempoParameter (juce::AudioProcessor& processor, juce::String& name, bool& isMs);

} // namespace tarvik
