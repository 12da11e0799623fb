#pragma once

#include "engine/chains/PluginChain.h"
#include "engine/mixer/GainRamp.h"
#include "engine/mixer/MixContext.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

namespace tarvik
{

class AudioEngine;

/** The vocal-focus role of a channel. A channel that never dips stays at
    its level whoever speaks or sings. */
enum ChannelRole
{
    roleAuto = 0,
    roleLead = 1,
    roleVoice = 2,
    roleInstrument = 3,
    roleOther = 4,
    roleNeverDips = 5
};

/** One of the engine's 128 input channels: its settings, insert chain,
    latency line, ramps and meters.

    Owned by AudioEngine. The message thread writes the atomics and the plain
    message-thread fields (name, colour, focus); the audio thread runs
    process() and raises the meters, which the views read and reset. */
struct EngineChannel
{
    explicit EngineChannel (int index);

    /** The slot of this channel's chain, or null. Message thread only. */
    PluginSlot* getSlot (int slotIndex) const { return chain.getSlot (slotIndex); }

    /** Sizes the work buffer, clears the latency lines, sets the ramps at
        once and prepares the chain (see PluginChain::prepare for
        childParts). Message thread or device start. */
    void prepare (double rate, int block, PluginChain::ChildParts* childParts = nullptr);

    /** Runs the strip for one sub-block: trim, chain, latency, meters, fader,
        pan, Main feed with vocal focus, sends and direct out. left or right
        may be null (silence). Audio thread only. */
    void process (const float* left, const float* right, int numSamples, const MixContext& context) noexcept;

    /** process in two halves around the chain, for the engine to run many
        channels' sandboxed plug-ins side by side: beginProcess takes the
        input, trims it and begins the chain (true while the chain waits for
        a sandboxed slot: call chain.resumeProcess until it returns false);
        finishProcess runs the rest. Both once per sub-block, in this order.
        Audio thread only. */
    bool beginProcess (const float* left, const float* right, int numSamples, const MixContext& context) noexcept;
    void finishProcess (const MixContext& context) noexcept;

    /** Session: the Channel element of channel index (with fxOff and the
        Insert children when withInserts); readFrom reads its attributes
        into the channel, except stereo, width and inserts, mending values
        out of range. An index outside 0..127 gives an invalid tree or does
        nothing. Message thread (SessionWriter.cpp, SessionReader.cpp). */
    static juce::ValueTree toTree (AudioEngine& engine, int index, bool withInserts);
    static void readFrom (AudioEngine& engine, int index, const juce::ValueTree& element);

    // Message thread only.
    juce::String name;
    juce::uint32 colour;
    int focus = roleAuto;

    std::atomic<float> trimDb { 0.0f };
    std::atomic<float> faderDb { 0.0f };
    std::atomic<float> pan { 0.0f };
    std::atomic<bool> mute { false };
    std::atomic<bool> solo { false };
    std::atomic<bool> recallSafe { false };
    std::atomic<int> group { -1 };
    std::atomic<int> effectiveRole { roleOther };
    std::atomic<float> focusDipDb { 0.0f };   // audio thread, for display
    std::atomic<float> mainLevel { 0.0f };    // audio thread, read by vocal focus
    std::atomic<bool> armed { false };
    std::atomic<bool> stereo { false };
    std::atomic<bool> hidden { false };
    std::atomic<int> input { -1 };
    std::atomic<bool> noInput { false };
    std::atomic<bool> toMain { true };
    std::atomic<int> directOut { -1 };
    std::atomic<bool> directOutPre { false };
    std::atomic<int> outWidth { 0 };
    std::atomic<int> deskChannel { 0 };
    std::atomic<float> sends[engine::numBuses];
    std::atomic<bool> keyed { false };
    int keyHold = 0;                           // audio thread

    const int index;
    PluginChain chain { 1 };

    juce::AudioBuffer<float> workBuffer { 2, 512 };
    std::vector<float> delayLeft, delayRight;
    int delayWritePosition = 0;
    int rightLineZeros = 0;                    // zeros written in a row into the right line (audio thread)
    std::atomic<int> delaySamples { 0 };

    GainRamp trimRamp, mainLeftRamp, mainRightRamp, directRamp;
    GainRamp sendRamps[engine::numBuses * 2]; // left (or mono) and right per bus

    double sampleRate = 48000.0;
    int blockSize = 512;

    std::atomic<float> peakLeft { 0.0f };
    std::atomic<float> peakRight { 0.0f };
    std::atomic<float> peak { 0.0f };

private:
    /** dbToGain of a level, remembered until the level changes (audio thread). */
    struct CachedGain
    {
        float dB = 0.0f, gain = 1.0f;

        float of (float newDb) noexcept;
    };

    void runLatencyLine (bool twoSided, int n) noexcept;
    void feedMain (const float* right, float focusedGain, float leftGain, float rightGain, float level,
                   float faderGain, int n, const MixContext& context) noexcept;
    void feedSends (const float* right, bool twoSided, float faderGain, float leftGain, float rightGain, int n,
                    const MixContext& context) noexcept;
    void feedDirectOut (const float* right, bool twoSided, bool outStereo, float faderGain, int n,
                        const MixContext& context) noexcept;

    CachedGain faderGainCache, sendGainCache[engine::numBuses];

    // The sub-block between beginProcess and finishProcess (audio thread).
    int pendingSamples = 0;
    bool pendingStereo = false, pendingOutStereo = false;

    JUCE_DECLARE_NON_COPYABLE (EngineChannel)
};

} // namespace tarvik
