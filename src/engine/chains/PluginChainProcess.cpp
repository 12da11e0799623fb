// The audio-thread half of PluginChain: running the slots of one sub-block.
// Nothing here allocates, locks (other than try-enter) or waits.
#include "engine/chains/PluginChain.h"

#include "platform/SteadyClock.h"
#include "plugins/SandboxAudioBlock.h"
#include "plugins/SandboxedPlugin.h"

#include <cmath>

namespace tarvik
{

namespace
{
constexpr float invalidMagnitude = 1000.0f;
constexpr float overloadShare = 0.8f;
constexpr int overloadBlocksToBypass = 24;

// True when some sample is NaN, infinite or beyond +-1000. The comparison is
// written so that NaN fails it; it runs without an early exit so that the
// compiler can vectorise the loop.
bool holdsInvalidAudio (const float* samples, int n) noexcept
{
    bool bad = false;

    for (int i = 0; i < n; ++i)
        bad |= ! (std::abs (samples[i]) <= invalidMagnitude);

    return bad;
}
} // namespace

void PluginChain::process (float* const* channels, int numSamples, KeyTaps* taps, int ownCode) noexcept
{
    if (beginProcess (channels, numSamples, taps, ownCode))
        while (resumeProcess()) {}
}

bool PluginChain::beginProcess (float* const* channels, int numSamples, KeyTaps* taps, int ownCode) noexcept
{
    if (fxOff.load())
        return false;

    const auto n = juce::jmin (blockSize, numSamples);

    if (n <= 0)
        return false;

    // A busy lock means the message thread is editing: the chain passes
    // through for this block instead of the audio thread waiting. Held until
    // the chain is done with the block.
    if (! lock.tryEnter())
        return false;

    run = Run();
    run.channels = channels;
    run.numSamples = n;
    run.taps = taps;
    run.ownCode = ownCode;
    return runOn();
}

bool PluginChain::resumeProcess() noexcept
{
    if (run.pending == nullptr)
        return false;

    auto& slot = *run.pending;
    run.pending = nullptr;
    juce::AudioBuffer<float> io (workBuffer.getArrayOfWritePointers(), run.need, run.numSamples);
    const auto started = loadClock.ticks();
    slot.sandboxed->finishChunk (io);
    finishSlot (slot, run.channels, run.numSamples, run.mode, run.spentTicks + loadClock.ticks() - started);
    return runOn();
}

bool PluginChain::runOn() noexcept
{
    while (run.next < slots.size())
        if (runSlot (*slots[run.next++], run.channels, run.numSamples, run.taps, run.ownCode, true))
            return true;

    lock.exit();
    return false;
}

void PluginChain::fillWorkChannels (const float* const* channels, int mode, int mainIns, int need, int n) noexcept
{
    if (mainIns <= 1)
    {
        auto* work0 = workBuffer.getWritePointer (0);

        if (mode == 1)
        {
            juce::FloatVectorOperations::copy (work0, channels[0], n);
        }
        else
        {
            juce::FloatVectorOperations::copy (work0, channels[0], n);
            juce::FloatVectorOperations::add (work0, channels[1], n);
            juce::FloatVectorOperations::multiply (work0, 0.5f, n);
        }

        for (int ch = 1; ch < need; ++ch)
            juce::FloatVectorOperations::clear (workBuffer.getWritePointer (ch), n);

        return;
    }

    for (int ch = 0; ch < need; ++ch)
    {
        auto* work = workBuffer.getWritePointer (ch);

        if (ch >= mainIns)
            juce::FloatVectorOperations::clear (work, n);
        else
            juce::FloatVectorOperations::copy (work, channels[mode == 1 || ch == 0 ? 0 : 1], n);
    }
}

void PluginChain::mapOutputBack (float* const* channels, int mode, int mainOuts, int n) noexcept
{
    const auto* work0 = workBuffer.getReadPointer (0);

    if (mode == 2)
    {
        juce::FloatVectorOperations::copy (channels[0], work0, n);
        juce::FloatVectorOperations::copy (channels[1], mainOuts < 2 ? work0 : workBuffer.getReadPointer (1), n);
        return;
    }

    if (mainOuts < 2)
    {
        juce::FloatVectorOperations::copy (channels[0], work0, n);
        return;
    }

    juce::FloatVectorOperations::copy (channels[0], work0, n);
    juce::FloatVectorOperations::add (channels[0], workBuffer.getReadPointer (1), n);
    juce::FloatVectorOperations::multiply (channels[0], 0.5f, n);
}

// The sandbox check for a plug-in that runs in a child process: it bypasses
// the slot (reason 5 when hung, else 4) when the child failed or stopped
// answering, and the block leaves the slot as it entered.
bool PluginChain::sandboxCheckBypasses (PluginSlot& slot, float* const* channels, int numSamples) noexcept
{
    const auto hung = slot.sandboxed->isHung();

    if (! hung && ! slot.sandboxed->hasFailed())
        return false;

    slot.setAutoBypass (hung ? autoBypassSandboxHung : autoBypassSandboxFailed);

    for (int ch = 0; ch < clampMode (channelMode.load()); ++ch)
        juce::FloatVectorOperations::copy (channels[ch], dryBuffer.getReadPointer (ch), numSamples);

    return true;
}

void PluginChain::processSlot (PluginSlot& slot, float* const* channels, int numSamples, KeyTaps* taps, int ownCode) noexcept
{
    runSlot (slot, channels, numSamples, taps, ownCode, false);
}

// Runs one slot; with mayDefer a sandboxed slot only hands its child the
// chunk and returns true, and resumeProcess finishes it.
bool PluginChain::runSlot (PluginSlot& slot, float* const* channels, int numSamples, KeyTaps* taps, int ownCode,
                           bool mayDefer) noexcept
{
    auto* plugin = slot.processor.get();

    // A sandboxed slot whose child is still being prepared is passed by as
    // a bypassed one is.
    if (plugin == nullptr || slot.bypassed.load() || slot.autoBypassed.load()
        || (slot.sandboxed != nullptr && slot.sandboxed->isPreparing()))
        return false;

    const auto n = juce::jmin (numSamples, workBuffer.getNumSamples());

    if (n <= 0)
        return false;

    // An in-process plug-in is the audio thread's while it runs here; the
    // message thread may run it for one silent sample only while it is idle.
    struct AudioUse
    {
        PluginSlot* slot = nullptr;
        ~AudioUse() { if (slot != nullptr) slot->endAudioUse(); }
    } use;

    if (slot.sandboxed == nullptr)
    {
        if (! slot.tryUseForAudio())
            return false;

        use.slot = &slot;
        slot.lastRunNs.store (platform::steadyNanoseconds(), std::memory_order_relaxed);
    }

    const auto mode = clampMode (channelMode.load());
    const auto need = juce::jmax (1, plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());

    if (need > workBuffer.getNumChannels())
    {
        slot.setAutoBypass (autoBypassTooManyChannels);
        return false;
    }

    for (int ch = 0; ch < mode; ++ch)
        juce::FloatVectorOperations::copy (dryBuffer.getWritePointer (ch), channels[ch], n);

    const auto mainIns = juce::jmax (1, plugin->getMainBusNumInputChannels());
    fillWorkChannels (channels, mode, mainIns, need, n);

    const auto side = slot.sideChainChannels;

    if (side >= 1 && need >= mainIns + side)
        mixKeyInput (slot, workBuffer.getWritePointer (mainIns), side == 2 ? workBuffer.getWritePointer (mainIns + 1) : nullptr,
                     n, channels, taps, ownCode);

    midiBuffer.clear();
    juce::AudioBuffer<float> io (workBuffer.getArrayOfWritePointers(), need, n);
    const auto started = loadClock.ticks();

    const auto deferred = mayDefer && slot.sandboxed != nullptr && n <= sandbox::maxChunkSamples;

    if (deferred && slot.sandboxed->beginChunk (io))
    {
        run.pending = &slot;
        run.need = need;
        run.mode = mode;
        run.spentTicks = loadClock.ticks() - started;
        return true;
    }

    // A deferred slot whose child took no chunk (failed, hung or gone) is
    // bypassed by finishSlot.
    if (! deferred)
        plugin->processBlock (io, midiBuffer);

    finishSlot (slot, channels, n, mode, loadClock.ticks() - started);
    return false;
}

void PluginChain::finishSlot (PluginSlot& slot, float* const* channels, int n, int mode, juce::int64 spentTicks) noexcept
{
    auto* plugin = slot.processor.get();

    if (slot.sandboxed != nullptr && sandboxCheckBypasses (slot, channels, n))
        return;

    mapOutputBack (channels, mode, plugin->getMainBusNumOutputChannels(), n);

    for (int ch = 0; ch < mode; ++ch)
    {
        if (holdsInvalidAudio (channels[ch], n))
        {
            slot.setAutoBypass (autoBypassInvalidAudio);

            for (int restore = 0; restore < mode; ++restore)
                juce::FloatVectorOperations::copy (channels[restore], dryBuffer.getReadPointer (restore), n);

            return;
        }
    }

    const auto perSecond = (double) juce::jmax ((juce::int64) 1, loadClock.ticksPerSecond());
    const auto share = (float) ((double) spentTicks / perSecond * sampleRate / (double) juce::jmax (n, 1));
    slot.load.store (0.1f * share + 0.9f * slot.load.load (std::memory_order_relaxed), std::memory_order_relaxed);

    if (share > overloadShare)
    {
        const auto blocks = slot.overloadBlocks.load (std::memory_order_relaxed) + 1;
        slot.overloadBlocks.store (blocks, std::memory_order_relaxed);

        if (blocks >= overloadBlocksToBypass)
            slot.setAutoBypass (autoBypassTooSlow);
    }
    else
    {
        slot.overloadBlocks.store (0, std::memory_order_relaxed);
    }
}

} // namespace tarvik
