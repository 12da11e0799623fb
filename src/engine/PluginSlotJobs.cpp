// The plug-in commands that wait on a sandbox child: the slot is made on a
// pool thread and put into its chain on the message thread.
#include "engine/PluginSlotJobs.h"

#include "engine/AudioEngine.h"
#include "platform/SteadyClock.h"
#include "plugins/SandboxedPlugin.h"

namespace tarvik
{

struct PluginSlotJobs::Order
{
    Kind kind = Kind::insert;
    int target = 0;
    int position = -1;
    juce::String replacedUid;                   // replace, restart, tryLoad: the slot the new one stands in for
    juce::PluginDescription description;
    juce::MemoryBlock state;
    sandbox::SandboxedPlugin::StateFetch fetch; // copy of a running sandboxed slot: its state now
    bool bypassed = false;
    std::vector<int> keys;
    juce::String uid;                           // restart, tryLoad: the uid the slot keeps
    int mode = 2;
    double rate = 48000.0;
    int block = 512;
    bool prepare = false;
    Done done;
};

PluginSlotJobs::PluginSlotJobs (AudioEngine& e) : engine (e), pool (maxThreads) {}

PluginSlotJobs::~PluginSlotJobs()
{
    pool.removeAllJobs (true, -1);
    cancelPendingUpdate();
}

bool PluginSlotJobs::claim (const juce::String& uid, const Done& done)
{
    if (busyUids.insert (uid).second)
        return true;

    if (done)
        done (false, "That plugin is still loading.");

    return false;
}

void PluginSlotJobs::insert (int target, const juce::PluginDescription& description, int position, Done done)
{
    auto* chain = engine.mixer().targetExists (target) ? engine.mixer().getChain (target) : nullptr;

    if (chain == nullptr || ! engine.chains().wouldSandbox (description))
    {
        juce::String error;
        const auto ok = engine.chains().insertPlugin (target, description, position, error);

        if (done)
            done (ok, error);

        return;
    }

    auto order = std::make_shared<Order>();
    order->kind = Kind::insert;
    order->target = target;
    order->position = position;
    order->description = description;
    order->mode = chain->channelMode.load();
    order->done = std::move (done);
    startInPool (order);
}

void PluginSlotJobs::replace (int target, int slot, const juce::PluginDescription& description, Done done)
{
    auto* chain = engine.mixer().getChain (target);
    auto* old = chain != nullptr ? chain->getSlot (slot) : nullptr;

    if (old == nullptr)
    {
        if (done)
            done (false, goneMessage);

        return;
    }

    if (! engine.chains().wouldSandbox (description))
    {
        juce::String error;
        auto fresh = engine.chains().instantiatePlugin (description, error, chain->channelMode.load());
        const auto ok = fresh != nullptr && engine.chains().placeSlot (target, -1, old->uid, std::move (fresh), error);

        if (done)
            done (ok, error);

        return;
    }

    if (! claim (old->uid, done))
        return;

    auto order = std::make_shared<Order>();
    order->kind = Kind::replace;
    order->target = target;
    order->replacedUid = old->uid;
    order->description = description;
    order->mode = chain->channelMode.load();
    order->done = std::move (done);
    startInPool (order);
}

void PluginSlotJobs::copy (int fromTarget, int fromSlot, int toTarget, int position, Done done)
{
    auto* source = engine.mixer().getChain (fromTarget);
    auto* from = source != nullptr ? source->getSlot (fromSlot) : nullptr;
    auto* destination = engine.mixer().targetExists (toTarget) ? engine.mixer().getChain (toTarget) : nullptr;

    if (from == nullptr || destination == nullptr || ! engine.chains().wouldSandbox (from->description))
    {
        juce::String error;
        const auto ok = engine.chains().copyPlugin (fromTarget, fromSlot, toTarget, position, error);

        if (done)
            done (ok, error);

        return;
    }

    auto order = std::make_shared<Order>();
    order->kind = Kind::copy;
    order->target = toTarget;
    order->position = position;
    order->description = from->description;
    order->state = from->state;

    // A running sandboxed source gives its state on the pool thread; until
    // it answers, the last state it gave stands.
    if (from->sandboxed != nullptr)
    {
        order->state = from->sandboxed->getCachedState();
        order->fetch = from->sandboxed->makeStateFetch();
    }
    else if (from->processor != nullptr)
    {
        order->state.reset();
        from->deliverPendingControls();
        from->processor->getStateInformation (order->state);
    }

    order->bypassed = from->bypassed.load();
    order->mode = destination->channelMode.load();
    order->done = std::move (done);
    startInPool (order);
}

void PluginSlotJobs::restart (int target, int slot, Done done)
{
    auto* chain = engine.mixer().getChain (target);
    auto* old = chain != nullptr ? chain->getSlot (slot) : nullptr;

    if (old == nullptr)
    {
        if (done)
            done (false, goneMessage);

        return;
    }

    if (! engine.chains().wouldSandbox (old->description))
    {
        juce::String error;
        const auto ok = engine.chains().restartPlugin (target, slot, error);

        if (done)
            done (ok, error);

        return;
    }

    if (! claim (old->uid, done))
        return;

    auto order = std::make_shared<Order>();
    order->kind = Kind::restart;
    order->target = target;
    order->replacedUid = old->uid;
    order->description = old->description;
    // The last state a sandbox received survives its child's crash.
    order->state = old->sandboxed != nullptr ? old->sandboxed->getCachedState() : old->state;
    order->bypassed = old->bypassed.load();
    order->keys = old->keys;
    order->uid = old->uid;
    order->mode = chain->channelMode.load();
    order->done = std::move (done);
    startInPool (order);
}

void PluginSlotJobs::tryLoad (int target, int slot, Done done)
{
    auto* chain = engine.mixer().getChain (target);
    auto* old = chain != nullptr ? chain->getSlot (slot) : nullptr;

    if (old == nullptr || old->processor != nullptr || ! engine.chains().wouldSandbox (old->description))
    {
        juce::String error;
        const auto ok = engine.chains().tryLoadPlugin (target, slot, error);

        if (done)
            done (ok, error);

        return;
    }

    if (! claim (old->uid, done))
        return;

    auto order = std::make_shared<Order>();
    order->kind = Kind::tryLoad;
    order->target = target;
    order->replacedUid = old->uid;
    order->description = old->description;
    order->state = old->state;
    order->bypassed = old->bypassed.load();
    order->keys = old->keys;
    order->uid = old->uid;
    order->mode = chain->channelMode.load();
    order->done = std::move (done);
    startInPool (order);
}

void PluginSlotJobs::startInPool (std::shared_ptr<Order> order)
{
    // Prepared on the pool thread as the chain is now; a chain prepared
    // otherwise by the time the slot arrives prepares it again.
    if (auto* chain = engine.mixer().getChain (order->target); chain != nullptr && chain->isPrepared())
    {
        order->prepare = true;
        order->rate = chain->getSampleRate();
        order->block = chain->getBlockSize();
    }

    ++pending;
    pool.addJob ([this, order]
    {
        juce::Thread::setCurrentThreadName ("Orvel Rack plug-in load");

        if (order->fetch)
        {
            juce::MemoryBlock now;

            if (order->fetch (now))
                order->state = std::move (now);
        }

        // Only a sandboxed plug-in comes here: making it reads the known list
        // and starts a child, nothing of the message thread's.
        juce::String error;
        auto slot = engine.chains().instantiatePlugin (order->description, error, order->mode);

        if (slot != nullptr)
        {
            if (order->state.getSize() > 0)
                slot->processor->setStateInformation (order->state.getData(), (int) order->state.getSize());

            slot->bypassed.store (order->bypassed);

            if (order->kind == Kind::restart || order->kind == Kind::tryLoad)
            {
                slot->state = order->state;
                slot->keys = order->keys;
                slot->uid = order->uid;
                slot->sideChainOn = ! order->keys.empty();
            }

            if (order->prepare)
                slot->prepare (order->rate, order->block, order->mode);
        }

        {
            const juce::ScopedLock sl (madeLock);
            made.push_back ({ order, std::move (slot), error });
        }

        triggerAsyncUpdate();
    });
}

void PluginSlotJobs::handleAsyncUpdate()
{
    // The slots that came back since the last message go in together: their
    // change messages make one refresh of the strips, where one per slot
    // held the window for several frames when many loads ended at once. A
    // long batch leaves the rest to the next message, so the window comes
    // round in between.
    const auto until = platform::steadyNanoseconds() + (std::int64_t) resultsBudgetMs * 1000000;

    for (;;)
    {
        Made next;
        {
            const juce::ScopedLock sl (madeLock);

            if (made.empty())
                return;

            if (platform::steadyNanoseconds() >= until)
            {
                triggerAsyncUpdate();
                return;
            }

            next = std::move (made.front());
            made.pop_front();
        }

        finish (*next.order, std::move (next.slot), next.error);
    }
}

void PluginSlotJobs::finish (Order& order, std::unique_ptr<PluginSlot> slot, const juce::String& error)
{
    --pending;
    busyUids.erase (order.replacedUid);
    juce::String problem = error;
    bool ok = false;

    if (slot == nullptr)
    {
        if (order.kind == Kind::tryLoad)
            if (auto* old = engine.mixer().findSlotByUid (order.replacedUid, nullptr, nullptr))
                old->message = problem;
    }
    else if (order.kind == Kind::tryLoad &&
             engine.mixer().findSlotByUid (order.replacedUid, nullptr, nullptr) != nullptr &&
             engine.mixer().findSlotByUid (order.replacedUid, nullptr, nullptr)->processor != nullptr)
    {
        ok = true; // loaded meanwhile by another road: the new one is not needed
    }
    else
    {
        ok = engine.chains().placeSlot (order.target, order.position, order.replacedUid, std::move (slot), problem);
    }

    if (order.done)
        order.done (ok, ok ? juce::String() : problem);
}

} // namespace tarvik
