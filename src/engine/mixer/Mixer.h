#pragma once

#include "engine/mixer/ChannelSnapshot.h"
#include "engine/mixer/EngineBus.h"
#include "engine/mixer/EngineChannel.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace tarvik
{

class AudioEngine;

/** The mixer: Main L/R, the 8 bus records and the 128 channel records, the
    channel layout (how many are in use, pairs, direct-out widths), the
    buses, which channel owns each device input and output, latency
    compensation, the channels' vocal-focus roles, and the channel edits.

    Owned by AudioEngine (engine.mixer()), which runs the records on the
    audio thread. Every operation here runs on the message thread, posts
    the engine's change message where it says so, and reaches the other
    rooms (key sources, plug-ins, scenes, user keys) through the engine. */
class Mixer
{
public:
    explicit Mixer (AudioEngine& owner);

    //==============================================================================
    // Targets.

    /** The chain of a channel, bus or Main id; null for any other id. Does
        not look at whether the target is in use. */
    PluginChain* getChain (int target);

    /** A channel id below 128, a bus in use, or Main. */
    bool targetExists (int target) const;

    /** The channel's or bus's name, "Main L/R", or empty. */
    juce::String getTargetName (int target) const;

    /** Indices 0..7 of the buses in use, ascending. */
    juce::Array<int> getActiveBuses() const;

    /** The index is 0..7 and that bus is in use and a group. */
    bool isGroupBus (int bus) const;

    /** The first slot whose uid is uid, searching the channels in use, the
        buses in use, then Main; null for an empty uid or none found. Its
        chain's TargetId and its position go to target and slot when given;
        they are left alone when nothing is found. */
    PluginSlot* findSlotByUid (const juce::String& uid, int* target, int* slot);

    /** Channels in use that are not hidden and are armed. */
    int countArmedChannels() const;

    /** The channel's input, or its own index when the input is negative. */
    int channelInputIndex (int channel) const;

    //==============================================================================
    // Channel count, pairs and output width.

    /** Requests n channels (clamped to 0..128; 0 follows the interface's
        inputs), sets the channels in use, recomputes latency compensation
        and posts the change message. */
    void setChannelCount (int n);

    /** Pairs the channel with the next one, which becomes hidden, or splits
        the pair. True when done or already so; false for an index outside
        0..127, and false with a sentence in error for the last channel, a
        hidden one or a stereo neighbour. */
    bool setChannelStereo (int channel, bool stereo, juce::String& error);

    /** Sets the direct out's width (clamped to 0..2: follow the channel,
        mono, stereo); a two-sided direct out moves to its pair's even output,
        or off when the pair does not exist. Nothing outside 0..127. */
    void setOutputWidth (int channel, int width);

    /** What restarts a sandboxed plug-in (channel, slot index) whose channel
        a pairing, a split, a width change or a channel move gave another
        layout: the window hands it to its slot jobs, so it does not wait on
        the fresh child's start. Without one (null) the slot restarts here
        and waits on its child, as the engine's own tests drive it. */
    using SandboxRestarter = std::function<void (int channel, int slot)>;
    void setSandboxRestarter (SandboxRestarter restarter) { sandboxRestarter = std::move (restarter); }

    //==============================================================================
    // Buses (each posts the change message).

    /** Brings the lowest bus not in use into use, reset to a silent mix on no
        outputs with the given name and flags. Its index, or -1 (nothing
        changes) when all eight are in use. */
    int addBus (const juce::String& name, bool stereo, bool preFader);

    /** Takes a bus out of use: its chain emptied, no longer a key source,
        every send to it off and its group's channels back on Main. Nothing
        outside 0..7. */
    void removeBus (int bus);

    /** Makes a bus a group (always stereo) or a mix again, which un-assigns
        its channels. Nothing outside 0..7. */
    void setBusIsGroup (int bus, bool group);

    //==============================================================================
    // Input and output ownership.

    /** One entry per device input: the name of the channel in use that
        listens to it (the lowest such channel), or empty. */
    juce::StringArray getInputOwners() const;

    /** One entry per device output (16 without outputs): the name of the
        channel whose direct out uses it, or empty. */
    juce::StringArray getOutputOwners() const;

    /** True when first (and first + 1 when stereo) are device inputs
        (outputs) that no channel owns. */
    bool areInputsFree (int first, bool stereo) const;
    bool areOutputsFree (int first, bool stereo) const;

    /** Lets the channels win: every input and output of Main L/R and of the
        buses in use that a channel owns is released. One line per released
        input or output set, Main first; empty when nothing gave way. */
    juce::StringArray findBusIoConflicts();

    //==============================================================================
    // Latency compensation and vocal-focus roles.

    /** Delays every channel to the longest channel chain latency. Message thread. */
    void updateLatencyCompensation();

    /** effectiveRole of every channel from its focus or, on Auto, its name. */
    void refreshChannelRoles();

    //==============================================================================
    // Channel edits.
    // Inserting, deleting and duplicating channels (message thread;
    // MixerChannelEdit.cpp). Channels after the edit point move with
    // their settings and live plug-ins, a running scene fade completes
    // first, and every stored channel index (key sources, user keys, scenes)
    // follows the move.

    /** Inserts one channel, or a stereo pair, at position (clamped to the
        channels in use; never between the two sides of a pair) and sets it
        up on a free input. Returns the first new channel, or -1 with a
        sentence in error when there is no room. */
    int insertChannels (int position, bool stereo, juce::String& error);

    /** Removes the listed channels in use (a pair always as a whole, either
        side naming it); others are ignored. When the rest would leave no
        channel nothing is removed and the result is false with a sentence
        in error. The list is emptied on return. */
    bool deleteChannels (juce::Array<int>& indices, juce::String& error);

    /** Copies a channel in use, with its plug-ins (new uids) and output
        width, into a new channel right after it (after its partner for a
        pair) named name + " 2". Returns the new index; -1 for a channel not
        in use, or -1 with the insert's sentence. A plug-in that does not
        load in the copy stays there as an offline slot and its problem goes
        to error, one line each, while the result is still the new index.
        With holdBack the other makers' plug-ins are not made here (no
        sandbox child starts): they stay offline in the copy with
        session::heldBackMessage, their state, bypass and keys, for the slot
        jobs to load. */
    int duplicateChannel (int channel, juce::String& error, bool holdBack = false);

    /** Channel index (0..127) back to its defaults, its chain emptied. */
    void resetChannel (int index);

    //==============================================================================
    // The records. The message thread writes their settings, the audio thread
    // runs them (AudioEngineProcess.cpp); the views read their atomics.
    std::atomic<bool> latencyCompensation { true };
    EngineBus main { true };
    juce::OwnedArray<EngineBus> buses;
    juce::OwnedArray<EngineChannel> channels;

    std::atomic<int> channelsInUse { 0 };
    std::atomic<int> numOutputs { 2 };
    std::atomic<int> numInputs { 0 };
    std::atomic<int> channelCount { 0 };
    std::atomic<int> compensatedLatency { 0 };

private:
    void alignDirectOut (EngineChannel& channel);
    void restartSandboxedSlots (int channel);

    // The steps of the channel edits (MixerChannelEdit.cpp).
    ChannelSnapshot takeChannelSnapshot (int channel);
    void restoreChannelSnapshot (int channel, ChannelSnapshot& snapshot);
    void pairForMove (int channel);
    void remapChannelIndexes (const ChannelRemap& remap);
    int findFreeInput (bool stereo) const;
    bool directOutFitsNewChannel (int first, bool stereo) const;
    void setUpNewChannel (int channel, bool stereo, bool oneToOne);
    void removeChannelAt (int index);
    void channelLayoutChanged();

    AudioEngine& engine;
    SandboxRestarter sandboxRestarter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mixer)
};

/** The vocal-focus role guessed from a channel name: 1 Lead, 2 Voice,
    3 Instrument or 4 Other. */
int classifyChannelRole (const juce::String& name);

} // namespace tarvik
