#pragma once

#include "platform/NamedEvent.h"
#include "platform/SharedMemoryFile.h"
#include "plugins/PluginControls.h"
#include "plugins/SandboxMessages.h"
#include "plugins/SandboxProcess.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

namespace tarvik::sandbox
{

struct SandboxAudioHeader;

/** A plug-in that runs in a sandbox child, standing in the engine's chains
    as an ordinary plug-in instance. It owns the child process, the audio
    event and the shared block. Audio passes through the block: the audio
    thread copies each chunk in, signals the child and spins with yields for
    at most max (half the chunk, 0.5 ms); a child late 8 chunks in a row is
    hung, a child that is gone has failed, and both pass audio through
    untouched. Everything else is a request with a time-out.
    The child reports a change of the plug-in's latency unasked; the new
    latency is set (and the processor's listeners told) on the message thread.
    Owned by a chain slot; as it goes its child is ended on the sandbox
    closer's thread (SandboxCloser.h), so destroying it never waits on the
    child. processBlock runs on the audio thread only; every
    other call on any thread but the audio thread (in practice the message
    thread), blocking for at most its request's time-out. */
class SandboxedPlugin final : public juce::AudioPluginInstance,
                              private juce::AsyncUpdater
{
public:
    ~SandboxedPlugin() override;

    /** Starts a child, makes the event and the block and loads the plug-in
        there. wantedOutputs 1 asks for mono, else stereo. Returns null with a
        whole sentence in error when any step fails. */
    static std::unique_ptr<SandboxedPlugin> create (const juce::PluginDescription& description, double sampleRate,
                                                    int blockSize, int wantedOutputs, juce::String& error);

    // juce::AudioProcessor
    const juce::String getName() const override { return description.name; }
    void prepareToPlay (double rate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& data) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void processorLayoutsChanged() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void fillInPluginDescription (juce::PluginDescription& result) const override { result = description; }

    /** The two halves of one chunk's trip, so that a caller can hand many
        children their chunks before it waits for any of them. beginChunk
        (at most 4096 samples) copies the chunk into the block and signals
        the child, or, while the child still works on a late chunk, leaves
        that for finishChunk; it returns false (and nothing is pending) when
        the child failed, hung or is gone, and the buffer passes through.
        finishChunk waits until the chunk's deadline, max (half the chunk,
        0.5 ms) after beginChunk, and copies the result back; a late chunk
        passes through untouched and counts as a miss. The buffer must hold
        the same samples and channel pointers for both calls. Audio thread
        only; never allocates, locks or waits beyond the deadline. */
    bool beginChunk (juce::AudioBuffer<float>& buffer) noexcept;
    void finishChunk (juce::AudioBuffer<float>& buffer) noexcept;

    /** The plug-in's controls as its child lists them; empty on any failure,
        including no answer within timeoutMs. */
    std::vector<PluginControl> getControls (int timeoutMs = requestTimeoutMs);

    /** Sets a control in the child; false (text unchanged) on any failure,
        including no answer within timeoutMs. */
    bool setControl (int index, float value, juce::String& text, int timeoutMs = requestTimeoutMs);
    bool setControlTo (int index, double target, bool milliseconds, juce::String& text);

    /** The control list and a control set as calls that hold the child's
        connection, not this object, as makeStateFetch does: they may run on
        another thread while this plug-in goes (the child then ends and they
        fail at once). Same answers as getControls and setControl; a child
        that answers that the plug-in hangs marks it hung. Null when no
        request can be made now. Any thread but the audio thread. */
    using ControlsFetch = std::function<std::vector<PluginControl> (int timeoutMs)>;
    using ControlSet = std::function<bool (int index, float value, juce::String& text, int timeoutMs)>;
    ControlsFetch makeControlsFetch() const;
    ControlSet makeControlSet() const;

    /** setControlTo in the same form: a control set to what its display
        shows (a time in ms or a tempo), holding the child's connection. */
    using ControlSetTo = std::function<bool (int index, double target, bool milliseconds, juce::String& text, int timeoutMs)>;
    ControlSetTo makeControlSetTo() const;

    /** Asks the child to show the plug-in's editor in a window of its own. */
    void showEditor (const juce::String& title);
    /** Asks the child to hide that window, when it was ever shown (the next
        showEditor shows it again). Message thread. */
    void hideEditor();

    /** The child's part of a prepare left for another thread: it tells the
        child the side-chain channels and the rate and block size that the
        host's side noted, each request bounded by its time-out, and returns
        whether the child answered (a child that answers that the plug-in
        hangs marks it hung). It holds the child's connection, not this
        object, as makeStateFetch does. Calls for one plug-in run one at a
        time and each tells the newest values. Any thread but the audio thread. */
    using ChildPrepare = std::function<bool()>;

    /** Runs prepare (the host's side of a prepare: the layout calls and
        prepareToPlay, which then only note what the child is to be told)
        without a request, and returns the call that tells the child; until
        that call has run, or is dropped unrun, isPreparing is true. Null,
        with nothing held, when no request can be made now. Message thread. */
    ChildPrepare prepareWithoutWaiting (const std::function<void()>& prepare);

    /** True while a call prepareWithoutWaiting returned has not run: the
        engine passes the plug-in by meanwhile, as if bypassed, and
        processBlock leaves the audio as it is. Any thread. */
    bool isPreparing() const noexcept { return shared->preparesOwed.load() > 0; }

    /** Sets the latency the child gave the last of those calls, when one
        gave any since the last look. Message thread. */
    void takeChildLatency();

    /** The state last received from the child, which outlives a crash. */
    juce::MemoryBlock getCachedState() const;

    /** Asks the child for the plug-in's state; true with the state, false
        when the child did not give it within the request's time-out (gone,
        hung, slow). What it gets becomes the cached state.
        Any thread but the audio thread. */
    using StateFetch = std::function<bool (juce::MemoryBlock& state)>;

    /** A fetch of the state that holds the child's connection, not this
        object: it may run on another thread while this plug-in goes (the
        child then ends and the fetch returns false at once), so a caller can
        read many children's states side by side off the message thread.
        Null when no request can be made now. Any thread but the audio thread. */
    StateFetch makeStateFetch() const;

    /** True when the last getStateInformation could not get the state from
        the child and handed out the cached one (which may be older, or empty
        when none was ever received). */
    bool stateMayBeStale() const noexcept { return stateStale.load(); }

    /** True once marked failed or when the child no longer runs. Any thread. */
    bool hasFailed() const noexcept;

    /** True after 8 late chunks in a row, or once the child answered that
        the plug-in hangs in its processing. Any thread. */
    bool isHung() const noexcept { return hung.load() || shared->saidHung.load(); }

    /** Ends the child when it runs (it no longer runs on return; the closing
        itself is the sandbox closer's); the engine calls this after bypassing. */
    void closeChild();

    /** The side-chain channels the plug-in accepts (0, 1 or 2) and the count
        last told to the child. */
    int getSideChannels() const noexcept { return side; }
    int getCurrentSideChannels() const noexcept { return currentSide; }

    /** Chunks the child was late with, in a row. Audio thread writes. */
    int getMisses() const noexcept { return misses.load (std::memory_order_relaxed); }

    /** The child's process id (0 when not known), for tests that end it. */
    int getProcessIdForTests() const noexcept { return process != nullptr ? process->getProcessId() : 0; }

    static constexpr int missesToHang = 8;

private:
    SandboxedPlugin (const juce::PluginDescription&, int inputs, int outputs, int side, bool sideOn);

    static BusesProperties sandboxBusesProperties (int inputs, int outputs, int side, bool sideOn);
    bool canRequest() const noexcept;
    bool sendChunk (const juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept;
    void countMiss() noexcept;
    bool waitUntilDone (const SandboxAudioHeader& shared, std::int64_t deadlineNs) const noexcept;
    void takeLatencyFrom (const juce::ValueTree& reply);
    void takeNotice (const juce::ValueTree& notice);
    void handleAsyncUpdate() override;
    void markFailedOrHung (const juce::ValueTree& reply);

    juce::PluginDescription description;
    int inputs = 1, outputs = 1, side = 0, currentSide = 0;
    // Shared with the state fetches under way on other threads.
    struct Shared
    {
        juce::CriticalSection stateLock;
        juce::MemoryBlock lastState;
        std::atomic<bool> saidHung { false }; // a fetch heard the child say the plug-in hangs

        // What the child is to be told by the calls prepareWithoutWaiting
        // gives, and what they heard back. prepareOrder is held for each
        // request that prepares the child, so that they reach it in turn.
        juce::CriticalSection prepareOrder;
        int toldSide = 0;                     // under prepareOrder: the side count the child has
        std::atomic<int> wantedSide { 0 };
        std::atomic<double> wantedRate { 48000.0 };
        std::atomic<int> wantedBlock { 512 };
        std::atomic<int> preparesOwed { 0 };  // calls not yet run
        std::atomic<int> childLatency { -1 }; // from the last call's answer, not yet taken
    };

    static juce::ValueTree prepareRequest (double rate, int block);
    static juce::ValueTree sideChainRequest (int channels);

    std::shared_ptr<SandboxProcess> process;
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::unique_ptr<platform::NamedEvent> audioSignal;
    std::unique_ptr<platform::SharedMemoryFile> audioMapping;
    void* header = nullptr;
    std::uint32_t sequence = 0;
    std::int64_t chunkDeadlineNs = 0; // audio thread: the pending chunk's deadline
    bool chunkSent = false;           // audio thread: the pending chunk is in the block
    std::atomic<int> misses { 0 };
    double sampleRate = 48000.0;
    std::atomic<bool> failed { false };
    std::atomic<bool> hung { false };
    std::atomic<bool> stateStale { false };
    std::atomic<int> reportedLatency { -1 }; // from the child's last notice, not yet set
    bool editorShown = false; // message thread: showEditor was asked once
    bool requestsHeld = false; // message thread: within prepareWithoutWaiting

    JUCE_DECLARE_NON_COPYABLE (SandboxedPlugin)
};

} // namespace tarvik::sandbox
