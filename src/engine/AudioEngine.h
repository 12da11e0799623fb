#pragma once

#include "engine/chains/KeySources.h"
#include "engine/chains/KeyTaps.h"
#include "engine/mixer/ChannelSnapshot.h"
#include "engine/mixer/EngineBus.h"
#include "engine/mixer/EngineChannel.h"
#include "engine/scenes/SceneManager.h"
#include "engine/userkeys/UserKeys.h"
#include "recording/SessionRecorder.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

namespace tarvik
{

enum class RoutingMode; // routing/RoutingState.h

namespace sandbox
{
class SandboxScanner;
}

/** The whole mixer: the audio device manager, the plug-in formats and the
    known-plug-in list, Main L/R, the 8 buses, the 128 channels and the
    session recorder. It is the device's audio callback and the side-chain
    tap provider of its chains.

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
    // Device callback.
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

    /** The 1-based device channel number of the activeIndex-th active input
        (output); activeIndex + 1 without a device or with fewer actives. */
    int getPhysicalInputNumber (int activeIndex) const;
    int getPhysicalOutputNumber (int activeIndex) const;

    /** "Input N" per active input, with the device's own channel name after
        three spaces when it says more; likewise "Output N". */
    juce::StringArray getInputLabels() const;
    juce::StringArray getOutputLabels() const;

    /** "None" below 0, "Output N" or, for stereo, "Outputs N-M". */
    juce::String getOutputLabel (int output, bool stereo) const;

    /** The current device's name, or "No audio device". */
    juce::String getDeviceName() const;

    //==============================================================================
    // Targets (message thread).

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
    // Channel count, pairs and output width (message thread).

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

    //==============================================================================
    // Buses (message thread; each posts the change message).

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
    // Input and output ownership (message thread).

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
    // Recording (message thread).

    /** Starts a take in takeFolder through the recorder. False with a
        sentence in error when no device runs ("No audio interface is
        running.", the recorder not asked) or when the recorder refuses. */
    bool startRecording (const juce::String& takeFolder, bool multitrack, const juce::String& takeName,
                         juce::String& error);

    /** The tracks of a take: Main L and R always; when multitrack, the inputs
        of every armed channel in use, each device input once (by the lowest
        channel that listens to it), the halves of a whole pair marked "L"
        and "R". */
    std::vector<RecordTrackSpec> makeRecordTracks (bool multitrack) const;

    //==============================================================================
    // Latency and vocal focus.

    /** Delays every channel to the longest channel chain latency. Message thread. */
    void updateLatencyCompensation();

    /** effectiveRole of every channel from its focus or, on Auto, its name. */
    void refreshChannelRoles();

    /** Moves the two focus dips for one sub-block of n samples. Audio thread. */
    void updateVocalFocus (int numSamples) noexcept;

    //==============================================================================
    // Plug-in loading and chain editing (message thread).

    /** The error of a description that matches no entry of the known-plug-in
        list: only scanned plug-ins are ever loaded. */
    static constexpr const char* notInstalledMessage = "Not installed on this computer.";

    /** True when a manufacturer names the maker ("Orvel Audio" or "Verrin",
        ignoring case). */
    static bool isMakersOwn (const juce::String& manufacturer);

    /** The entry of knownPlugins that a description stands for (same format
        and plug-in id), or nothing. The entry, not the description, gives
        the library path and the manufacturer. */
    std::optional<juce::PluginDescription> findKnownPlugin (const juce::PluginDescription& description) const;

    /** A new slot (fresh uid, not prepared) holding an instance of the known
        plug-in the description stands for: in the process for the maker's
        own plug-ins or with sandboxing off, else in a sandbox child. Null
        with a sentence in error on failure. Message thread; any thread but
        the audio thread for a description wouldSandbox says is sandboxed
        (only the known list and a child are used then). */
    std::unique_ptr<PluginSlot> instantiatePlugin (const juce::PluginDescription& description, juce::String& error,
                                                   int channelMode);

    /** Whether instantiatePlugin would use a sandbox child for it. */
    bool wouldSandbox (const juce::PluginDescription& description) const;

    /** Inserts a new instance at position (0..count, else appended). False
        (error untouched) for a target that does not exist; false with a
        sentence when the chain is full or the plug-in does not load. */
    bool insertPlugin (int target, const juce::PluginDescription& description, int position, juce::String& error);

    /** Puts a slot made elsewhere (PluginSlotJobs) into a chain: in place of
        the slot whose uid is replacedUid, wherever that now is, or, with an
        empty replacedUid, into target's chain at position (else appended).
        False with a sentence, the slot destroyed, when the chain is full or
        gone or the replaced slot is gone. Message thread. */
    bool placeSlot (int target, int position, const juce::String& replacedUid, std::unique_ptr<PluginSlot> slot,
                    juce::String& error);

    /** Takes the slot out and destroys it (a sandbox child ends with it). */
    void removePlugin (int target, int slot);

    /** Moves a slot within a chain (position counts the slots before the move)
        or into another existing chain with room; false when it cannot. */
    bool movePlugin (int fromTarget, int fromSlot, int toTarget, int position);

    /** Inserts a new instance of the slot's plug-in with its current state
        and bypass (no key sources, a new uid); false with a sentence on failure. */
    bool copyPlugin (int fromTarget, int fromSlot, int toTarget, int position, juce::String& error);

    /** Makes the slot's plug-in again (after a crash: from the last state the
        sandbox held), keeping bypass, key sources and uid. The old slot stays
        as it was when the new instance cannot be made. */
    bool restartPlugin (int target, int slot, juce::String& error);

    /** Loads an offline slot with its stored state; on failure the slot stays
        offline with the error as its message. True at once for a live slot. */
    bool tryLoadPlugin (int target, int slot, juce::String& error);

    /** Called with each slot just before any engine path destroys it (removing
        or restarting a plug-in, loading an offline one, emptying a chain for a
        session, a reset, a deleted channel or a removed bus), while its plug-in
        still lives: whoever shows that plug-in (an editor window) lets go of it
        here. Installed by the main window, which clears it before it goes.
        Message thread. */
    std::function<void (PluginSlot&)> onSlotDestroying;

    /** Who hears, on the scanning thread, that a scan of knownPlugins could
        not start a sandbox child: one sentence, at most once per scan. An
        empty function stops the news. Set it while no scan runs. Message
        thread. */
    void setScanUnavailableHandler (std::function<void (const juce::String& message)> handler);

    //==============================================================================
    // Latency and plug-in health (message thread).

    /** Latency of the running slots before slotIndex in the target's chain;
        for a bus or Main plus the compensated latency when compensation is on. */
    int getLatencyBefore (int target, int slotIndex);

    /** Compensated latency (when on) plus the device's input and output
        latency, in milliseconds; 0 without a sample rate. */
    double getLatencyMs() const;

    /** Bypasses sandboxed plug-ins whose child failed or hung and ends those
        children; recomputes latency compensation when the number of
        automatically bypassed slots changed since the last look (the audio
        thread bypasses plug-ins too, and a latent one going must not leave
        the channels out of time). */
    void checkSandboxedPlugins();

    /** Slots automatically bypassed, over every chain. */
    int countAutoBypassed();

    /** Turns on again every automatically bypassed slot whose sandbox did
        not crash or hang; then latency compensation and a change message. */
    void clearAutoBypass();

    //==============================================================================
    // Side-chain keying (message thread).

    /** 100 for Main (bus < 0); a group's own index; another bus's index, plus
        200 when forKey or when one of its slots has key sources. A source can
        key a target when its rank (forKey false) is below the target's. */
    int busProcessingRank (int bus, bool forKey);

    /** Stores up to four non-zero codes on the slot, then resolves. */
    void setKeySources (int target, int slot, const std::vector<int>& codes);

    /** The slot's codes (empty when there is no slot). */
    std::vector<int> getKeySources (int target, int slot);

    /** The slot holds a plug-in with a side-chain bus. */
    bool slotAcceptsKey (int target, int slot);

    /** Removes every key with that source from every slot; no resolve. */
    void forgetKeySource (int sourceCode);

    /** Every slot of an existing target that a source keys. */
    std::vector<KeyUser> getKeyUsers (int sourceCode);

    /** The picker's entries for a target: channels, buses, Main, inputs. */
    std::vector<KeySourceChoice> getKeySourceChoices (int target);

    /** Turns the users' codes into what the audio thread plays: validity,
        alignment delays, side-chain buses on and off, the source flags. */
    void resolveKeySources();

    //==============================================================================
    // Session (message thread; AudioEngineSession.cpp, SessionWriter.cpp).

    /** The whole session: root TarvikSession, Main, the buses in use, the
        128 channels with their inserts, the Scenes and UserKeys sections. */
    juce::ValueTree createSessionTree();

    /** Replaces the session by the tree. A tree that is no session changes
        nothing and gives the one problem session::notASessionMessage; else
        every value is read with the damaged ones mended, and each plug-in
        that stays offline adds a line. Safe mode keeps other makers'
        plug-ins offline. An empty list means everything loaded. */
    juce::StringArray loadSessionTree (const juce::ValueTree& tree, bool safeMode);

    /** An empty session: no scenes, default keys, automatic channel count,
        Main back to its outputs, no buses, every channel reset. */
    void resetSession();

    /** Channel index (0..127) back to its defaults, its chain emptied. */
    void resetChannel (int index);

    //==============================================================================
    // Inserting, deleting and duplicating channels (message thread;
    // AudioEngineChannelEdit.cpp). Channels after the edit point move with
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
        to error, one line each, while the result is still the new index. */
    int duplicateChannel (int channel, juce::String& error);

    /** How the session is routed: 1 to 1, mixed in the system, or custom
        (AudioEngineRoutingMode.cpp). */
    RoutingMode getRoutingMode() const;

    //==============================================================================
    /** Runs one device block. Audio thread only; never allocates, locks or waits. */
    void processBlock (const float* const* inputs, int numInputChannels,
                       float* const* outputs, int numOutputChannels, int numSamples) noexcept;

    //==============================================================================
    std::atomic<bool> sandboxThirdParty { true };
    std::atomic<bool> latencyCompensation { true };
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
    EngineBus main { true };
    juce::OwnedArray<EngineBus> buses;
    juce::OwnedArray<EngineChannel> channels;
    UserKeys userKeys;

    std::atomic<int> channelsInUse { 0 };
    std::atomic<int> numOutputs { 2 };
    std::atomic<int> numInputs { 0 };
    std::atomic<int> channelCount { 0 };
    std::atomic<int> compensatedLatency { 0 };

private:
    void processChannels (const float* const* inputs, int numInputChannels, int offset, int n, bool anySolo) noexcept;
    void fillInputTaps (const float* const* inputs, int numInputChannels, int offset, int n) noexcept;
    void processBuses (const float* const* inputs, int numInputChannels, float* const* outputs,
                       int numOutputChannels, int offset, int n) noexcept;
    void handToRecorder (const float* const* inputs, int numInputChannels, int offset, int n) noexcept;
    int physicalNumber (bool isInput, int activeIndex) const;
    juce::StringArray channelLabels (bool isInput) const;
    std::unique_ptr<PluginSlot> remakeSlot (const PluginSlot& old, const juce::MemoryBlock& state, int mode,
                                            juce::String& error);
    juce::String chainFullMessage (int target) const;
    void alignDirectOut (EngineChannel& channel);
    void slotGoing (PluginSlot* slot);
    void chainGoing (PluginChain& chain);
    void restartSandboxedSlots (int channel);

    int autoBypassedSeen = 0; // the count at the last latency update (message thread)

    juce::AudioBuffer<float> outputBuffer { engine::numChannels, 512 };
    float* outputPointers[engine::numChannels] {};
    juce::AudioBuffer<float> tapBuffer { engine::numChannels * 2, 512 };
    MixContext mixContext;

    // The current device block, for getTap.
    const float* const* blockInputs = nullptr;
    int blockInputCount = 0;
    int blockOffset = 0;
    int subBlockCounter = 0;

public:
    SessionRecorder recorder;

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
    sandbox::SandboxScanner* scanner = nullptr; // owned by knownPlugins, which keeps it for its life

public:
    std::unique_ptr<SceneManager> sceneManager; // built with the channels, deleted first

private:
    // The steps of the channel edits (AudioEngineChannelEdit.cpp).
    ChannelSnapshot takeChannelSnapshot (int channel);
    void restoreChannelSnapshot (int channel, ChannelSnapshot& snapshot);
    void pairForMove (int channel);
    void remapChannelIndexes (const ChannelRemap& remap);
    int findFreeInput (bool stereo) const;
    bool directOutFitsNewChannel (int first, bool stereo) const;
    void setUpNewChannel (int channel, bool stereo, bool oneToOne);
    void removeChannelAt (int index);
    void channelLayoutChanged();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioEngine)
};

/** The vocal-focus role guessed from a channel name: 1 Lead, 2 Voice,
    3 Instrument or 4 Other. */
int classifyChannelRole (const juce::String& name);

} // namespace tarvik
