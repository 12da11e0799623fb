// The sandboxed plug-ins' state reads of the autosave and the undo
// snapshots, side by side on a pool, ended on the message thread.
#include "engine/PluginStateReads.h"

#include "engine/AudioEngine.h"
#include "engine/chains/TargetId.h"
#include "plugins/SandboxedPlugin.h"

namespace tarvik
{

namespace
{
// The one filter behind anyToRead and collect. A null from getSlot ends each chain's walk.
template <typename Fn>
void forEachSandboxToAsk (AudioEngine& engine, Fn&& fn)
{
    for (auto target : allTargetIds())
        if (auto* chain = engine.mixer().getChain (target))
            for (int i = 0; auto* slot = chain->getSlot (i); ++i)
                if (slot->sandboxed != nullptr && slot->processor != nullptr && ! slot->isCrashedOrHung())
                    fn (*slot);
}
} // namespace

// Held through shared_ptr by the pool jobs, the timer and the posted message, so it outlives
// whichever comes last. lock guards states and waiting once the jobs run.
struct PluginStateReads::Round
{
    std::mutex lock;
    States states;
    int waiting = 0;
    bool ended = false; // message thread
    Done done;
    PluginStateReads* owner = nullptr;
    std::shared_ptr<std::atomic<bool>> alive;
    // Manual reset: it stays signalled, so a wait that begins after the last read returns at once.
    juce::WaitableEvent allIn { true };
};

PluginStateReads::PluginStateReads (AudioEngine& e) : engine (e) {}

PluginStateReads::~PluginStateReads()
{
    // Cleared before the wait, so a finish still queued on the message thread returns without
    // touching the owner.
    alive->store (false);
    pool.removeAllJobs (true, -1);
}

bool PluginStateReads::anyToRead()
{
    auto any = false;
    forEachSandboxToAsk (engine, [&any] (PluginSlot&) { any = true; });
    return any;
}

std::vector<PluginStateReads::Fetch> PluginStateReads::collect()
{
    std::vector<Fetch> fetches;

    forEachSandboxToAsk (engine, [&] (PluginSlot& slot)
    {
        {
            const std::scoped_lock held (asking->lock);

            if (asking->uids.count (slot.uid) > 0)
                return;
        }

        if (auto fetch = slot.sandboxed->makeStateFetch())
            fetches.push_back ({ slot.uid, std::move (fetch) });
    });

    return fetches;
}

void PluginStateReads::start (std::vector<Fetch> fetches, std::shared_ptr<Round> round)
{
    // Set in full before the first job is queued; counted up per job, a quick read could reach 0
    // and end the round early.
    round->waiting = (int) fetches.size();

    for (auto& [uid, fetch] : fetches)
    {
        {
            const std::scoped_lock held (asking->lock);
            asking->uids.insert (uid);
        }

        pool.addJob ([round, uid = uid, fetch = std::move (fetch), asking = asking]
        {
            juce::MemoryBlock state;
            const auto ok = fetch (state);

            {
                const std::scoped_lock held (asking->lock);
                // Released whether or not the read succeeded, and before the countdown, so a round
                // started from done can ask this child again.
                asking->uids.erase (uid);
            }

            const std::scoped_lock held (round->lock);

            if (ok)
                round->states[uid] = std::move (state);

            // A failed read counts down too, but leaves no entry in states.
            if (--round->waiting == 0)
            {
                round->allIn.signal();

                if (round->done != nullptr)
                    juce::MessageManager::callAsync ([round] { finish (round); });
            }
        });
    }
}

void PluginStateReads::read (Done done)
{
    auto round = std::make_shared<Round>();
    round->done = std::move (done);
    round->owner = this;
    round->alive = alive;
    ++pending;

    auto fetches = collect();

    if (fetches.empty())
    {
        finish (round);
        return;
    }

    start (std::move (fetches), round);
    // The last read and this timer both call finish; whichever comes second finds ended set and
    // does nothing.
    juce::Timer::callAfterDelay (boundMs, [round] { finish (round); });
}

PluginStateReads::States PluginStateReads::readAndWait()
{
    // Without done no finish is posted for this round, so owner and alive stay unset and pending
    // is not touched.
    auto round = std::make_shared<Round>();
    auto fetches = collect();

    if (! fetches.empty())
    {
        start (std::move (fetches), round);
        round->allIn.wait (boundMs);
    }

    // After a time-out, late reads may still be writing to states, so the copy is made under the
    // lock.
    const std::scoped_lock held (round->lock);
    return round->states;
}

void PluginStateReads::finish (std::shared_ptr<Round> round)
{
    // alive is tested before owner is used, as the owner may be gone by now.
    if (round->ended || ! round->alive->load())
        return;

    round->ended = true;
    --round->owner->pending;
    States states;

    {
        const std::scoped_lock held (round->lock);
        // Copied so that done runs without the lock and late reads cannot change what it sees.
        states = round->states;
    }

    if (round->done != nullptr)
        round->done (states);
}

} // namespace tarvik
