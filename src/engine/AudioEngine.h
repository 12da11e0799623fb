#pragma once

#include "engine/DeviceLabels.h"
#include "engine/EngineRecording.h"
#include "engine/chains/Chains.h"
#include "engine/chains/KeyTaps.h"
#include "engine/mixer/Mixer.h"
#include "engine/scenes/SceneManager.h"
#include "engine/session/EngineSession.h"
#include "engine/userkeys/UserKeys.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace tarvik
{

enum class RoutingMode; // routing/RoutingState.h

/** The door to the engine: the audio device manager, the plug-in formats
    and the known-plug-in list, and the rooms it owns: the mixer (Main L/R,
    the 8 buses, the 128 channels), the chains' operations, the scenes, the
    user keys, the session and the recorder. It is the device's audio
    callback and the side-chain tap provider of its chains.

    Owned by the application object, which opens the device for it and
    deletes it at shutdown. Every edit and query runs on the message thread;
    the device thread runs only audioDeviceIOCallbackWithContext (and the
    start and stop callbacks while JUCE holds the callback off). News for the
    views travels as atomics and asynchronous change messages. */
class AudioEngine : public juce::AudioIODeviceCallback,
                    public juce::ChangeBroadcaster,
                    public KeyTaps
{
public:
    AudioEngine();
    ~AudioEngine() override;

    //==============================================================================
    // The rooms.
    Mixer& mixer() noexcept { return mixerRoom; }
    const Mixer& mixer() const noexcept { return mixerRoom; }
    Chains& chains() noexcept { return chainsRoom; }
    const Chains& chains() const noexcept { return chainsRoom; }
    EngineSession& session() noexcept { return sessionRoom; }
    EngineRecording& recording() noexcept { return recordingRoom; }
    const EngineRecording& recording() const noexcept { return recordingRoom; }
    const DeviceLabels& deviceLabels() const noexcept { return labels; }

    //==============================================================================
    // Device callback (AudioEngineProcess.cpp runs the block).
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputChannels,
                                           float* const* outputs, int numOutputChannels, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    /** Side-chain taps of the current sub-block. Audio thread only. */
    bool getTap (int sourceCode, int mode, const float*& left, const float*& right, float& gain) noexcept override;

    //==============================================================================
    // Device and preparation (message thread).

    /** Prepares every record for the rate and block (0 or less gives 48000,
        below 1 gives 1) with inputs and outputs clamped to 0..128. */
    void prepare (double rate, int block, int inputs, int outputs);

    /** Removes the engine from the device manager and closes the device. */
    void shutdownAudio();

    /** Makes the engine the device manager's audio callback, once: every
        device opened from then on, by whatever opens it, plays through the
        engine, which is prepared for it as it starts. The one place that
        adds the engine to the manager. */
    void attachToDeviceManager();

    /** Attaches the engine (attachToDeviceManager), then opens the device
        manager on the saved state (may be null), falling back to the
        default device, with every channel of the device on (at most 128
        each way). Returns the manager's error text, empty when it had none
        (which may still leave no device open). */
    juce::String openDevices (const juce::XmlElement* savedState);

    /** Enables the first 128 (or fewer) inputs and outputs of the open device;
        nothing when no device is open or they are already enabled. */
    void enableAllDeviceChannels();

    /** How the session is routed: 1 to 1, mixed in the system, or custom
        (AudioEngineRoutingMode.cpp). */
    RoutingMode getRoutingMode() const;

    /** Called with each slot just before any engine path destroys it (removing
        or restarting a plug-in, loading an offline one, emptying a chain for a
        session, a reset, a deleted channel or a removed bus), while its plug-in
        still lives: whoever shows that plug-in (an editor window) lets go of it
        here. Installed by the main window, which clears it before it goes.
        Message thread. */
    std::function<void (PluginSlot&)> onSlotDestroying;

    /** Moves the two focus dips for one sub-block of n samples. Audio thread. */
    void updateVocalFocus (int numSamples) noexcept;

    /** Runs one device block. Audio thread only; never allocates, locks or waits. */
    void processBlock (const float* const* inputs, int numInputChannels,
                       float* const* outputs, int numOutputChannels, int numSamples) noexcept;

    //==============================================================================
    std::atomic<bool> sandboxThirdParty { true };
    std::atomic<bool> focusOn { true };
    std::atomic<float> focusLeadDb { 5.0f };
    std::atomic<float> focusVoicesDb { 3.0f };
    std::atomic<float> focusThresholdDb { -40.0f };
    std::atomic<bool> outputsSilenced { false };
    /** Device blocks run so far (the device thread counts, the window reads
        it to notice a device that stopped without telling). */
    std::atomic<juce::uint32> deviceBlocks { 0 };

    // Vocal focus state: written by the audio thread, read by the views.
    std::atomic<float> leadDipGain { 1.0f };
    std::atomic<float> voiceDipGain { 1.0f };
    int leadHold = 0;
    int voiceHold = 0;
    std::atomic<float> leadDipDb { 0.0f };
    std::atomic<float> voiceDipDb { 0.0f };

    juce::AudioDeviceManager deviceManager;
    juce::AudioPluginFormatManager formatManager;
    juce::KnownPluginList knownPlugins;

    /** Hops news of a plug-in's new latency, from any thread, to the message
        thread, where latency compensation is computed again. Declared before
        the chains, which call it, so that it outlives them. */
    struct LatencyFollower final : juce::AsyncUpdater
    {
        void handleAsyncUpdate() override
        {
            if (onUpdate)
                onUpdate();
        }

        std::function<void()> onUpdate;
    };

    LatencyFollower latencyFollower;

private:
    Mixer mixerRoom { *this };
    Chains chainsRoom { *this };
    EngineSession sessionRoom { *this };
    DeviceLabels labels { deviceManager, mixerRoom };

public:
    // The mixer's records under the names their readers use (engine.mixer() owns them).
    std::atomic<bool>& latencyCompensation = mixerRoom.latencyCompensation;
    EngineBus& main = mixerRoom.main;
    juce::OwnedArray<EngineBus>& buses = mixerRoom.buses;
    juce::OwnedArray<EngineChannel>& channels = mixerRoom.channels;
    std::atomic<int>& channelsInUse = mixerRoom.channelsInUse;
    std::atomic<int>& numOutputs = mixerRoom.numOutputs;
    std::atomic<int>& numInputs = mixerRoom.numInputs;
    std::atomic<int>& channelCount = mixerRoom.channelCount;
    std::atomic<int>& compensatedLatency = mixerRoom.compensatedLatency;

    UserKeys userKeys;

private:
    void processChannels (const float* const* inputs, int numInputChannels, int offset, int n, bool anySolo) noexcept;
    void fillInputTaps (const float* const* inputs, int numInputChannels, int offset, int n) noexcept;
    void processBuses (const float* const* inputs, int numInputChannels, float* const* outputs,
                       int numOutputChannels, int offset, int n) noexcept;
    void handToRecorder (const float* const* inputs, int numInputChannels, int offset, int n) noexcept;

    juce::AudioBuffer<float> outputBuffer { engine::numChannels, 512 };
    float* outputPointers[engine::numChannels] {};
    juce::AudioBuffer<float> tapBuffer { engine::numChannels * 2, 512 };
    MixContext mixContext;

    // The current device block, for getTap.
    const float* const* blockInputs = nullptr;
    int blockInputCount = 0;
    int blockOffset = 0;
    int subBlockCounter = 0;

    EngineRecording recordingRoom { *this };

public:
    /** The recorder (engine.recording() owns it). */
    SessionRecorder& recorder = recordingRoom.recorder;

private:
    const float* recorderTaps[DiskWriter::numTaps] {};

public:
    std::atomic<double> sampleRate { 48000.0 };
    std::atomic<int> maxBlock { 512 };
    /** A device plays through the engine: set as a device starts with the
        engine as its callback, cleared as it stops. */
    std::atomic<bool> running { false };

private:
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

public:
    std::unique_ptr<SceneManager> sceneManager; // built with the channels, deleted first

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioEngine)
};

} // namespace tarvik
