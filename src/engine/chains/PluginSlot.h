#pragma once

#include "engine/chains/TargetId.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace tarvik
{

namespace sandbox
{
class SandboxedPlugin;
}

/** Why the engine bypassed a plug-in by itself. */
enum AutoBypassReason
{
    autoBypassNone = 0,
    autoBypassTooSlow = 1,        // above 80 % of the block time in 24 blocks in a row
    autoBypassInvalidAudio = 2,   // a non-finite sample or one beyond +-1000
    autoBypassTooManyChannels = 3,// more channels than the chain's 16 work channels
    autoBypassSandboxFailed = 4,
    autoBypassSandboxHung = 5
};

/** One insert of a plug-in chain: the plug-in (or, offline, only what is
    needed to load it again) and the engine's health and key fields.

    Owned by its PluginChain. The message thread edits the plain fields and
    the user's flags; the audio thread reads the atomics, writes the health
    and key-playing fields, and touches a slot only while it holds its
    chain's lock, so a slot is never deleted under it. */
struct PluginSlot
{
    PluginSlot();
    ~PluginSlot();

    /** Prepares the plug-in for the rate, block size and chain mode (1 mono,
        2 stereo): main bus layout, side-chain bus saved or enabled, then
        prepareToPlay. Does nothing for an offline slot. Message thread (or
        the device start, while the callback is held off). */
    void prepare (double rate, int block, int mode);

    /** What is left of a prepare for a sandbox child, to run on another
        thread: it tells the child and returns whether it answered. */
    using ChildPrepare = std::function<bool()>;

    /** prepare without waiting on a sandbox child: a sandboxed plug-in is
        prepared on the host's side here and passed by in the audio until the
        call returned has told its child (see SandboxedPlugin::prepareWithoutWaiting).
        A plug-in in the process (or offline) is prepared in full and nothing
        is returned. Message thread. */
    ChildPrepare prepareWithoutWaiting (double rate, int block, int mode);

    /** True when the last prepare was for this rate, block size and mode and
        nothing released the plug-in since (a slot prepared off the message
        thread goes into its chain without a second round to its child). */
    bool isPreparedAs (double rate, int block, int mode) const noexcept
    {
        return preparedBlock > 0 && preparedRate == rate && preparedBlock == block && preparedMode == mode;
    }

    /** Forgets the last prepare (the plug-in was released). */
    void forgetPrepare() noexcept { preparedBlock = 0; }

    /** True when bypassed because its sandbox failed or hung (reason 4 or 5). */
    bool isCrashedOrHung() const noexcept;

    /** Bypasses the slot for a reason: the reason is stored first and then
        the flag, so a reader that sees the flag also sees its reason. */
    void setAutoBypass (int reason) noexcept;

    /** Hands an in-process plug-in that the audio thread does not run now
        (bypassed, or not run in the last 100 ms: a chain switched off, no
        device) the control changes its host still holds, so that a state read
        next holds them; the audio thread keeps off the slot meanwhile. Does
        nothing for a running, sandboxed (its child does this) or offline
        slot. Message thread, before reading the state. */
    void deliverPendingControls();

    /** Keeps the message thread's one-sample call and the audio thread's
        processing apart. tryUseForAudio is false while the message thread has
        the slot (the block passes the slot by). Audio thread. */
    bool tryUseForAudio() noexcept;
    void endAudioUse() noexcept;

    /** A new slot id: 12 lower-case hex characters from a new juce::Uuid. */
    static juce::String makeUid();

    std::unique_ptr<juce::AudioPluginInstance> processor; // null while offline
    sandbox::SandboxedPlugin* sandboxed = nullptr;        // same object as processor when sandboxed; not owning
    juce::PluginDescription description;
    juce::MemoryBlock state;     // stored plug-in state, used offline and when reloading
    juce::String message;        // why the slot is offline
    juce::String uid;
    juce::ValueTree savedDescription; // offline: the description element as the session held it, written back unchanged

    std::atomic<bool> bypassed { false };
    std::atomic<bool> autoBypassed { false };
    std::atomic<int> autoBypassReason { autoBypassNone };
    std::atomic<float> load { 0.0f };          // smoothed share of the block time
    std::atomic<int> overloadBlocks { 0 };     // audio thread; cleared by clearAutoBypass
    std::atomic<std::int64_t> lastRunNs { 0 }; // audio thread: when an in-process plug-in last ran
    std::atomic<int> user { 0 };               // 0 nobody, 1 the audio thread, 2 the message thread

    std::vector<int> keys;                     // the user's KeySourceCodes, at most 4
    bool hasSideChain = false;
    bool sideChainOn = false;
    int sideChainChannels = 0;                 // 0, 1 or 2; set while preparing under the chain lock
    juce::AudioChannelSet savedSideChainLayout;
    bool layoutSaved = false;
    double keyLostTime = 0.0;

    std::atomic<int> keyCodes[engine::maxKeySources] {};
    std::atomic<int> keyDelays[engine::maxKeySources] {};
    static constexpr int keyDelayLength = 16384;
    std::unique_ptr<float[]> keyDelayMemory;   // 4 sources x 2 sides x 16384, allocated once
    int keyWritePosition = 0;
    int keyPlaying[engine::maxKeySources] {};
    float keyGains[engine::maxKeySources] {};

    juce::String trackInfo;                    // "name|colour" last sent to the plug-in; message thread only

private:
    double preparedRate = 0.0;
    int preparedBlock = 0, preparedMode = 0;

    bool tryLayout (const juce::AudioProcessor::BusesLayout& layout);
    bool tryMainLayout (const juce::AudioChannelSet& set);
    bool trySideChainLayout (const juce::AudioChannelSet& set);

    JUCE_DECLARE_NON_COPYABLE (PluginSlot)
};

} // namespace tarvik
