#pragma once

#include "engine/mixer/EngineChannel.h"

namespace tarvik
{

/** One of the 8 buses, or Main L/R: its settings, chain, mix and tap
    buffers, gain ramp and meters.

    Owned by AudioEngine. The message thread writes the atomics and the name;
    the audio thread mixes into the buffers and runs process(). */
struct EngineBus
{
    explicit EngineBus (bool isMain);

    /** Sizes the buffers, sets the ramp at once and prepares the chain (see
        PluginChain::prepare for childParts). */
    void prepare (double rate, int block, PluginChain::ChildParts* childParts = nullptr);

    /** Runs the bus for one sub-block: tap, chain, fader, meters, group feed
        into Main (when mainLeft is given) and device outputs at
        outputOffset. Audio thread only. */
    void process (int numSamples, float* const* outputs, int numOutputs, int outputOffset,
                  float* mainLeft, float* mainRight, KeyTaps* taps, int ownCode, int counter) noexcept;

    /** process in two halves around the chain, as EngineChannel's:
        beginProcess runs the tap and begins the chain (true while the chain
        waits for a sandboxed slot: call chain.resumeProcess until it returns
        false); finishProcess runs the rest. Audio thread only. */
    bool beginProcess (int numSamples, KeyTaps* taps, int ownCode, int counter) noexcept;
    void finishProcess (float* const* outputs, int numOutputs, int outputOffset, float* mainLeft, float* mainRight) noexcept;

    /** Replaces or clears the mix by the bus's input (-2 sends, -1 nothing,
        n device input n and, for a stereo bus or Main, n + 1). Audio thread. */
    void applyInput (const float* const* inputs, int numInputs, int offset, int numSamples) noexcept;

    /** Session: sets the bus attributes on owner, then the chain's fxOff and
        Insert children. readFrom reads the attributes (not the inserts),
        mending values out of range. Message thread (SessionWriter.cpp,
        SessionReader.cpp). */
    void writeTo (juce::ValueTree& owner);
    void readFrom (const juce::ValueTree& element);

    const bool isMain;
    juce::String name;                         // message thread only

    std::atomic<bool> inUse;
    std::atomic<bool> stereo { true };
    std::atomic<bool> preFader { true };
    std::atomic<float> faderDb { 0.0f };
    std::atomic<bool> mute { false };
    std::atomic<int> outLeft { 0 };
    std::atomic<int> outRight { 1 };
    std::atomic<int> input { -2 };
    std::atomic<bool> group { false };
    std::atomic<bool> keySource { false };
    std::atomic<bool> lateMix { false };
    int tapStamp = 0;                          // audio thread
    int keyHold = 0;                           // audio thread

    PluginChain chain { 2 };
    juce::AudioBuffer<float> mixBuffer { 2, 512 };
    juce::AudioBuffer<float> tapBuffer { 2, 512 };
    double sampleRate = 48000.0;
    GainRamp gainRamp;

    std::atomic<float> peakLeft { 0.0f };
    std::atomic<float> peakRight { 0.0f };
    int blockSize = 512;

private:
    int pendingSamples = 0; // the sub-block between beginProcess and finishProcess (audio thread)

    JUCE_DECLARE_NON_COPYABLE (EngineBus)
};

} // namespace tarvik
