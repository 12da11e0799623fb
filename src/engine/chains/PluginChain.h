#pragma once

#include "engine/chains/PluginSlot.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <utility>
#include <vector>

namespace tarvik
{

class KeyTaps;

/** The clock a chain measures plug-in load with: JUCE's high-resolution
    clock unless a test puts in one of its own. */
struct LoadClock
{
    juce::int64 (*ticks)() = &juce::Time::getHighResolutionTicks;
    juce::int64 (*ticksPerSecond)() = &juce::Time::getHighResolutionTicksPerSecond;
};

/** An ordered list of at most 10 plug-in slots, embedded in every channel,
    bus and Main, with the buffers the audio thread runs them in.

    Owned by its channel or bus. Every edit of the slot list runs on the
    message thread under the chain lock; the audio thread only try-enters
    that lock (process) and passes the chain through when it is busy, so it
    never waits. The message thread reads the list without the lock (it is
    the only writer), so reading never costs the audio thread a block. Plug-ins are prepared before they enter the list and released
    and destroyed after they leave it, outside the lock. */
class PluginChain
{
public:
    /** mode 1 mono, 2 stereo (0 or less gives 1, above 2 gives 2). */
    explicit PluginChain (int mode);
    ~PluginChain();

    /** What is left of a prepare for the sandbox children, each call with
        its slot's uid, to run on another thread. */
    using ChildParts = std::vector<std::pair<juce::String, PluginSlot::ChildPrepare>>;

    /** Sizes the buffers and prepares every slot; a rate of 0 or less gives
        48000, a block below 1 gives 1. With childParts a sandboxed slot is
        prepared on the host's side only (passed by in the audio until its
        call, added to childParts, has told its child), so the prepare waits
        on no child. Message thread or device start. */
    void prepare (double rate, int block, ChildParts* childParts = nullptr);

    /** releaseResources on every plug-in; the chain is unprepared. */
    void release();

    /** Changes the mode (clamped to 1..2) and, when prepared, prepares every
        slot again under the lock. */
    void setChannelMode (int mode);

    /** Inserts at position (0..count), anything else appends; a full chain
        refuses the slot and destroys it. A prepared chain prepares the slot
        first, outside the lock. */
    void insertSlot (std::unique_ptr<PluginSlot> slot, int position);

    /** insertSlot without waiting on a sandbox child: a sandboxed slot goes
        in prepared on the host's side, passed by in the audio until the call
        returned has told its child (null when nothing is left to tell, or
        the slot was refused). Message thread. */
    PluginSlot::ChildPrepare insertSlotWithoutWaiting (std::unique_ptr<PluginSlot> slot, int position);

    /** Prepares a slot about to go in (insertSlot, replaceSlot) as the
        chain is, without waiting on a sandbox child: the call returned tells
        the child (null when nothing is left to tell, as for a slot already
        prepared so). Message thread. */
    PluginSlot::ChildPrepare prepareEntering (PluginSlot& slot) { return prepareLikeChain (slot, false); }

    /** Puts slot at index and returns the old one (released); with an
        invalid index nothing changes and slot is handed back. */
    std::unique_ptr<PluginSlot> replaceSlot (int index, std::unique_ptr<PluginSlot> slot);

    /** Takes the slot out (later slots move up) and returns it released;
        null for an invalid index. */
    std::unique_ptr<PluginSlot> removeSlot (int index);

    /** Moves slot from to position to, clamped to 0..count-1; nothing for an
        invalid from or when to equals from. */
    void moveSlot (int from, int to);

    /** Releases and destroys every slot. */
    void clear();

    /** The slot at index or null; the count; whether fewer than 10 are held.
        Message thread only: each reads without the lock. */
    PluginSlot* getSlot (int index) const;
    int getNumSlots() const;
    bool hasRoom() const;

    /** Sum of the latencies of the slots that run (none when fxOff).
        Message thread only, without the lock. */
    int getLatency() const;

    /** Runs every slot over the channels (1 or 2 by the mode) unless fxOff;
        when the message thread holds the lock the chain is passed through
        for this block. Audio thread only; never allocates, locks or waits. */
    void process (float* const* channels, int numSamples, KeyTaps* taps, int ownCode) noexcept;

    /** process in two halves, for a caller that runs many chains side by
        side: beginProcess runs the slots up to the first sandboxed one that
        takes a chunk and hands the chunk to its child; resumeProcess takes
        that child's answer and runs on to the next one. Each returns true
        while a sandboxed slot's answer is pending (call resumeProcess again),
        false once the chain is done for this block. The channels must stay
        in place until then; the chain holds its lock in between, so edits
        wait for the block's end. Audio thread only; never allocates, locks
        or waits beyond a sandboxed slot's deadline. */
    bool beginProcess (float* const* channels, int numSamples, KeyTaps* taps, int ownCode) noexcept;
    bool resumeProcess() noexcept;

    /** Runs one slot with its channel mapping and automatic bypass. Audio
        thread only, with the chain lock held. */
    void processSlot (PluginSlot& slot, float* const* channels, int numSamples, KeyTaps* taps, int ownCode) noexcept;

    /** Switches a slot's side-chain bus on or off (a slot with a plug-in
        that has one); a prepared chain prepares the slot again, which
        enables or restores the bus and sets sideChainChannels. For a
        sandboxed slot the child's part is returned, to run off the message
        thread (the slot is passed by in the audio until it has run); null
        when nothing waits. Message thread. */
    PluginSlot::ChildPrepare setSideChainActive (int slot, bool on);

    /** Gives the slot its key delay memory (4 sources x 2 sides x 16384
        zeros) when it has none; the pointer changes under the lock. */
    void giveKeyDelayMemory (PluginSlot& slot);

    /** Mixes the slot's key sources into keyLeft (and keyRight for a stereo
        side-chain bus, else null) for n samples, with 10 ms ramps and the
        alignment delays. Audio thread, with the chain lock held. */
    void mixKeyInput (PluginSlot& slot, float* keyLeft, float* keyRight, int n, float* const* channels,
                      KeyTaps* taps, int ownCode) noexcept;

    /** Session: sets fxOff on owner and appends one Insert child per slot:
        a live plug-in with its current state, an offline one as it was
        stored. Reads the slot list without the lock.
        Message thread (SessionWriter.cpp). */
    void writeTo (juce::ValueTree& owner);

    /** Called, on whatever thread the plug-in tells it, when the latency of a
        plug-in in the chain changes (JUCE's latencyChanged); the callee hops
        to the message thread itself. Set once, before slots are added. */
    void setLatencyChangeCallback (std::function<void()> callback) { latencyWatch.onChange = std::move (callback); }

    /** Puts in another clock for load measurement; call before audio runs. */
    void setLoadClock (LoadClock clock) noexcept { loadClock = clock; }

    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }
    bool isPrepared() const;

    std::atomic<bool> fxOff { false };
    std::atomic<int> channelMode;

private:
    /** Prepares a new slot for this chain's rate, block size and mode when
        the chain is prepared. Takes the lock only to read them. With wait
        false a sandboxed slot's child is left to the call returned. */
    PluginSlot::ChildPrepare prepareLikeChain (PluginSlot& slot, bool wait);
    /** The list edit of insertSlot; false when the chain was full (the slot
        is then destroyed). */
    bool enterSlot (std::unique_ptr<PluginSlot> slot, int position);
    static int clampMode (int mode) noexcept { return mode <= 1 ? 1 : 2; }
    bool sandboxCheckBypasses (PluginSlot& slot, float* const* channels, int numSamples) noexcept;
    bool runSlot (PluginSlot& slot, float* const* channels, int numSamples, KeyTaps* taps, int ownCode, bool mayDefer) noexcept;
    void finishSlot (PluginSlot& slot, float* const* channels, int n, int mode, juce::int64 spentTicks) noexcept;
    bool runOn() noexcept;
    void fillWorkChannels (const float* const* channels, int mode, int mainIns, int need, int n) noexcept;
    void mapOutputBack (float* const* channels, int mode, int mainOuts, int n) noexcept;

    /** Hears the chain's plug-ins tell of a new latency. */
    struct LatencyWatch final : juce::AudioProcessorListener
    {
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged && onChange)
                onChange();
        }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        std::function<void()> onChange;
    };

    void watchLatency (PluginSlot* slot, bool on);

    LatencyWatch latencyWatch;
    mutable juce::CriticalSection lock;
    std::vector<std::unique_ptr<PluginSlot>> slots;
    juce::AudioBuffer<float> workBuffer { engine::chainWorkChannels, 512 };
    juce::AudioBuffer<float> dryBuffer { 2, 512 };
    juce::MidiBuffer midiBuffer;
    double sampleRate = 48000.0;
    int blockSize = 512;
    bool prepared = false;
    LoadClock loadClock;

    // The block in progress between beginProcess and its last resumeProcess;
    // audio thread only.
    struct Run
    {
        float* const* channels = nullptr;
        int numSamples = 0;
        KeyTaps* taps = nullptr;
        int ownCode = 0;
        size_t next = 0;                 // the slot to run after the pending one
        PluginSlot* pending = nullptr;   // the sandboxed slot whose answer is awaited
        int need = 0, mode = 1;
        juce::int64 spentTicks = 0;      // audio-thread time of the pending slot so far
    } run;

    JUCE_DECLARE_NON_COPYABLE (PluginChain)
};

} // namespace tarvik
