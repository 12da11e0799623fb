#include "engine/chains/PluginChain.h"

namespace tarvik
{

namespace
{
void releaseSlot (PluginSlot* slot)
{
    if (slot != nullptr && slot->processor != nullptr)
    {
        slot->processor->releaseResources();
        slot->forgetPrepare();
    }
}

constexpr int midiEventSpace = 2048;
} // namespace

PluginChain::PluginChain (int mode) : channelMode (clampMode (mode))
{
    midiBuffer.ensureSize (midiEventSpace);
    workBuffer.clear();
    dryBuffer.clear();
}

PluginChain::~PluginChain()
{
    clear();
}

void PluginChain::prepare (double rate, int block, ChildParts* childParts)
{
    const juce::ScopedLock sl (lock);
    sampleRate = rate > 0.0 ? rate : 48000.0;
    blockSize = juce::jmax (1, block);

    if (workBuffer.getNumSamples() != blockSize || workBuffer.getNumChannels() != engine::chainWorkChannels)
        workBuffer.setSize (engine::chainWorkChannels, blockSize);

    if (dryBuffer.getNumSamples() != blockSize || dryBuffer.getNumChannels() != 2)
        dryBuffer.setSize (2, blockSize);

    for (auto& slot : slots)
    {
        if (childParts == nullptr)
            slot->prepare (sampleRate, blockSize, channelMode.load());
        else if (auto call = slot->prepareWithoutWaiting (sampleRate, blockSize, channelMode.load()))
            childParts->emplace_back (slot->uid, std::move (call));
    }

    prepared = true;
}

void PluginChain::release()
{
    const juce::ScopedLock sl (lock);

    for (auto& slot : slots)
        releaseSlot (slot.get());

    prepared = false;
}

bool PluginChain::isPrepared() const
{
    const juce::ScopedLock sl (lock);
    return prepared;
}

void PluginChain::setChannelMode (int mode)
{
    mode = clampMode (mode);
    const juce::ScopedLock sl (lock);

    if (mode == channelMode.load())
        return;

    channelMode.store (mode);

    // A sandbox child cannot take another layout while it runs, and asking
    // it would wait on the child: the mixer gives each a fresh child for the
    // new layout, and until then it plays as prepared, its own channel
    // counts mapped onto the chain's.
    if (prepared)
        for (auto& slot : slots)
            if (slot->sandboxed == nullptr)
                slot->prepare (sampleRate, blockSize, mode);
}

PluginSlot::ChildPrepare PluginChain::prepareLikeChain (PluginSlot& slot, bool wait)
{
    double rate;
    int block;
    bool isReady;

    {
        const juce::ScopedLock sl (lock);
        rate = sampleRate;
        block = blockSize;
        isReady = prepared;
    }

    // Preparing a plug-in can take long: never under the chain lock. A slot
    // made and prepared for this chain elsewhere is not prepared twice.
    if (! isReady || slot.isPreparedAs (rate, block, channelMode.load()))
        return {};

    if (! wait)
        return slot.prepareWithoutWaiting (rate, block, channelMode.load());

    slot.prepare (rate, block, channelMode.load());
    return {};
}

void PluginChain::insertSlot (std::unique_ptr<PluginSlot> slot, int position)
{
    if (slot == nullptr)
        return;

    prepareLikeChain (*slot, true);
    enterSlot (std::move (slot), position);
}

PluginSlot::ChildPrepare PluginChain::insertSlotWithoutWaiting (std::unique_ptr<PluginSlot> slot, int position)
{
    if (slot == nullptr)
        return {};

    auto childPart = prepareLikeChain (*slot, false);

    // A refused slot's child ends with it, and the call then fails at once.
    if (! enterSlot (std::move (slot), position))
        return {};

    return childPart;
}

bool PluginChain::enterSlot (std::unique_ptr<PluginSlot> slot, int position)
{
    auto* entering = slot.get();
    std::unique_ptr<PluginSlot> refused;

    {
        const juce::ScopedLock sl (lock);

        if ((int) slots.size() >= engine::maxSlotsPerChain)
            refused = std::move (slot);
        else if (position >= 0 && position <= (int) slots.size())
            slots.insert (slots.begin() + position, std::move (slot));
        else
            slots.push_back (std::move (slot));
    }

    // A refused slot is destroyed here, after the lock is released.
    releaseSlot (refused.get());

    if (refused != nullptr)
        return false;

    watchLatency (entering, true);
    return true;
}

void PluginChain::watchLatency (PluginSlot* slot, bool on)
{
    if (slot == nullptr || slot->processor == nullptr)
        return;

    if (on)
        slot->processor->addListener (&latencyWatch);
    else
        slot->processor->removeListener (&latencyWatch);
}

std::unique_ptr<PluginSlot> PluginChain::replaceSlot (int index, std::unique_ptr<PluginSlot> slot)
{
    if (slot == nullptr)
        return {};

    prepareLikeChain (*slot, true);

    std::unique_ptr<PluginSlot> old;

    {
        const juce::ScopedLock sl (lock);

        if (index < 0 || index >= (int) slots.size())
            return slot;

        old = std::move (slots[(size_t) index]);
        slots[(size_t) index] = std::move (slot);
        watchLatency (slots[(size_t) index].get(), true);
    }

    watchLatency (old.get(), false);
    releaseSlot (old.get());
    return old;
}

std::unique_ptr<PluginSlot> PluginChain::removeSlot (int index)
{
    std::unique_ptr<PluginSlot> removed;

    {
        const juce::ScopedLock sl (lock);

        if (index < 0 || index >= (int) slots.size())
            return {};

        removed = std::move (slots[(size_t) index]);
        slots.erase (slots.begin() + index);
    }

    watchLatency (removed.get(), false);
    releaseSlot (removed.get());
    return removed;
}

void PluginChain::moveSlot (int from, int to)
{
    const juce::ScopedLock sl (lock);
    const auto count = (int) slots.size();

    if (from < 0 || from >= count || to == from)
        return;

    auto slot = std::move (slots[(size_t) from]);
    slots.erase (slots.begin() + from);
    to = juce::jlimit (0, count - 1, to);
    slots.insert (slots.begin() + to, std::move (slot));
}

void PluginChain::clear()
{
    std::vector<std::unique_ptr<PluginSlot>> old;

    {
        const juce::ScopedLock sl (lock);
        old.swap (slots);
    }

    for (auto& slot : old)
    {
        watchLatency (slot.get(), false);
        releaseSlot (slot.get());
    }

    old.clear();
}

// The readers below run on the message thread, which is also the only thread
// that changes the slot list: they read it without the lock. Taking it would
// make every view poll a chance for the audio thread's try-lock to fail and
// pass a block through dry.
PluginSlot* PluginChain::getSlot (int index) const
{
    return index >= 0 && index < (int) slots.size() ? slots[(size_t) index].get() : nullptr;
}

int PluginChain::getNumSlots() const
{
    return (int) slots.size();
}

bool PluginChain::hasRoom() const
{
    return getNumSlots() < engine::maxSlotsPerChain;
}

int PluginChain::getLatency() const
{
    if (fxOff.load())
        return 0;

    int total = 0;

    for (auto& slot : slots)
        if (slot->processor != nullptr && ! slot->bypassed.load() && ! slot->autoBypassed.load())
            total += juce::jmax (0, slot->processor->getLatencySamples());

    return total;
}

PluginSlot::ChildPrepare PluginChain::setSideChainActive (int index, bool on)
{
    const juce::ScopedLock sl (lock);

    if (index < 0 || index >= (int) slots.size())
        return {};

    auto& slot = *slots[(size_t) index];

    if (slot.processor == nullptr || ! slot.hasSideChain || slot.sideChainOn == on)
        return {};

    slot.sideChainOn = on;

    for (int k = 0; k < engine::maxKeySources; ++k)
    {
        slot.keyPlaying[k] = 0;
        slot.keyGains[k] = 0.0f;
    }

    // Under the lock only the host's side: a sandbox child is told later,
    // and the audio passes its slot by until then.
    if (prepared)
        return slot.prepareWithoutWaiting (sampleRate, blockSize, channelMode.load());

    return {};
}

void PluginChain::giveKeyDelayMemory (PluginSlot& slot)
{
    if (slot.keyDelayMemory != nullptr)
        return;

    const auto size = (size_t) (engine::maxKeySources * 2 * PluginSlot::keyDelayLength);
    auto memory = std::make_unique<float[]> (size);
    std::fill (memory.get(), memory.get() + size, 0.0f);

    const juce::ScopedLock sl (lock);
    slot.keyDelayMemory = std::move (memory);
}

} // namespace tarvik
