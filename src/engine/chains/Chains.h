#pragma once

#include "engine/chains/ChildPrepares.h"
#include "engine/chains/KeySources.h"
#include "engine/chains/PluginChain.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

namespace tarvik
{

class AudioEngine;

namespace sandbox
{
class SandboxScanner;
}

/** The plug-in chains of every target as one: loading plug-ins (in the
    process or in a sandbox child), editing the chains, the plug-ins'
    health and latency, and side-chain keying.

    Owned by AudioEngine (engine.chains()); the chains themselves are the
    mixer's records'. Message thread, except where a function says
    otherwise; edits post the engine's change message. */
class Chains
{
public:
    explicit Chains (AudioEngine& owner);

    //==============================================================================
    // Plug-in loading and chain editing.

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
        gone or the replaced slot is gone. A slot not prepared as the chain
        now is (a device started meanwhile) is prepared again on the host's
        side and its child told on the ChildPrepares pool. Message thread. */
    bool placeSlot (int target, int position, const juce::String& replacedUid, std::unique_ptr<PluginSlot> slot,
                    juce::String& error);

    /** Takes the slot out and destroys it (a sandbox child ends with it). */
    void removePlugin (int target, int slot);

    /** Moves a slot within a chain (position counts the slots before the move)
        or into another existing chain with room; false when it cannot. The
        slot is in its new place on return; a sandboxed one's child is
        prepared for it off the message thread (see ChildPrepares). */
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

    /** Who hears, on the scanning thread, that a scan of knownPlugins could
        not start a sandbox child: one sentence, at most once per scan. An
        empty function stops the news. Set it while no scan runs. Message
        thread. */
    void setScanUnavailableHandler (std::function<void (const juce::String& message)> handler);

    /** Hands the slot (null: nothing) to the engine's onSlotDestroying just
        before a path destroys it; chainGoing does so for each of a chain's
        slots. Message thread. */
    void slotGoing (PluginSlot* slot);
    void chainGoing (PluginChain& chain);

    //==============================================================================
    // Latency and plug-in health.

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
    // Side-chain keying.

    /** 100 for Main (bus < 0); a group's own index; another bus's index, plus
        200 when forKey or when one of its slots has key sources. A source can
        key a target when its rank (forKey false) is below the target's. */
    int busProcessingRank (int bus, bool forKey);

    /** Stores up to four non-zero codes on the slot, then resolves. The
        codes are the slot's on return; a sandboxed slot's child hears of a
        side-chain bus switched on or off off the message thread. */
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
        alignment delays, side-chain buses on and off, the source flags. A
        sandboxed slot whose bus is switched is passed by in the audio until
        its child has switched too (see ChildPrepares). */
    void resolveKeySources();

    /** Tells the sandbox children their part of a prepare on the
        ChildPrepares pool (the engine's prepare as a device starts on the
        window's thread). Message thread. */
    void prepareChildren (PluginChain::ChildParts parts);

    /** Sandbox children still being told of a side-chain switch, a move or
        a device start. */
    int getNumChildPreparesPending() const noexcept { return childPrepares.getNumPending(); }

private:
    friend class Mixer; // its latency update notes the automatic bypasses it saw

    std::unique_ptr<PluginSlot> remakeSlot (const PluginSlot& old, const juce::MemoryBlock& state, int mode,
                                            juce::String& error);
    juce::String chainFullMessage (int target) const;
    /** A child has been told (ChildPrepares' done): its latency, the key
        delays that follow from it, a change message. */
    void childPrepared (const juce::String& uid);

    AudioEngine& engine;
    sandbox::SandboxScanner* scanner = nullptr; // owned by the engine's knownPlugins, which keeps it for its life
    int autoBypassedSeen = 0; // the count at the last latency update
    ChildPrepares childPrepares { [this] (const juce::String& uid) { childPrepared (uid); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Chains)
};

} // namespace tarvik
