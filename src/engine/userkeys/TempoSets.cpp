// The tempo keys' sets of sandboxed plug-ins' controls, on pool threads,
// one child's sets in turn.
#include "engine/userkeys/TempoSets.h"

#include <algorithm>

namespace tarvik
{

TempoSets::TempoSets() : pool (maxThreads) {}

TempoSets::~TempoSets()
{
    // Set before the wait, so a running job ends after its current request instead of working
    // through its queue.
    stopping.store (true);
    pool.removeAllJobs (true, -1);
}

void TempoSets::send (const void* plugin, int index, double target, bool milliseconds,
                      sandbox::SandboxedPlugin::ControlSetTo set)
{
    if (set == nullptr)
        return;

    bool start = false;
    {
        const std::scoped_lock held (queueLock);
        // True only when the child has no entry yet, so one job at a time serves each child and
        // its order holds.
        start = waiting.find (plugin) == waiting.end();
        auto& sets = waiting[plugin];
        const auto before = sets.size();
        sets.erase (std::remove_if (sets.begin(), sets.end(), [index] (const Set& s) { return s.index == index; }),
                    sets.end());

        // Replacing a waiting set leaves the count alone: with two pending, a newer set for one of
        // those controls still makes two.
        if (sets.size() == before)
            ++pending;

        sets.push_back ({ index, target, milliseconds, std::move (set) });
    }

    if (! start)
        return;

    pool.addJob ([this, plugin] { runSets (plugin); });
}

void TempoSets::runSets (const void* plugin)
{
    juce::Thread::setCurrentThreadName ("Orvel Rack tempo set");

    for (;;)
    {
        Set set;
        {
            const std::scoped_lock held (queueLock);
            auto found = waiting.find (plugin);

            // The entry goes under the same lock that finds it empty, so a later send starts a new
            // job and no set is stranded.
            if (found->second.empty() || stopping.load())
            {
                pending -= (int) found->second.size();
                waiting.erase (found);
                return;
            }

            set = std::move (found->second.front());
            found->second.pop_front();
        }

        juce::String text;
        // Called without the lock, so send does not wait out a slow request.
        set.call (set.index, set.target, set.milliseconds, text, requestTimeoutMs);
        --pending;
    }
}

} // namespace tarvik
