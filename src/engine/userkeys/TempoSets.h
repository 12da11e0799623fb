#pragma once

#include "plugins/SandboxedPlugin.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>

namespace tarvik
{

/** The tempo keys' sets of sandboxed plug-ins' controls, run where the
    window does not wait on them: on pool threads ("Orvel Rack tempo set",
    up to 4 children side by side), each
    request bounded by requestTimeoutMs. The sets to one child go one at a
    time in the order given; a set still waiting for its turn gives way to a
    newer one for the same control (taps while the child is busy: only the
    newest tempo matters), which goes last, so a slow child has at most one
    set waiting per control. A child that answers that its plug-in hangs is
    marked hung, and the health sweep bypasses it at its next round.

    The sets hold the children's connections, never the plug-ins, so a
    plug-in removed meanwhile only makes its sets fail at once. Owned by
    UserKeys. send: message thread; getNumPending: any thread. The
    destructor waits for the requests under way, each of which ends within
    its bound (at once when its child has ended: the engine ends every child
    before its user keys go). */
class TempoSets
{
public:
    static constexpr int requestTimeoutMs = 500;
    static constexpr int maxThreads = 4;

    TempoSets();
    ~TempoSets();

    /** Queues a set of the control to target for the child of plugin (only
        its address is used, to keep each child's sets in order); nothing
        for a null set. */
    void send (const void* plugin, int index, double target, bool milliseconds,
               sandbox::SandboxedPlugin::ControlSetTo set);

    /** Sets sent whose request has not ended (a set given way counts once). */
    int getNumPending() const noexcept { return pending.load(); }

private:
    struct Set
    {
        int index = -1;
        double target = 0.0;
        bool milliseconds = false;
        sandbox::SandboxedPlugin::ControlSetTo call;
    };

    void runSets (const void* plugin);

    std::mutex queueLock;
    std::map<const void*, std::deque<Set>> waiting; // a child's entry lives while its sets run
    std::atomic<int> pending { 0 };
    std::atomic<bool> stopping { false };
    juce::ThreadPool pool; // last: its jobs end before the queues go

    JUCE_DECLARE_NON_COPYABLE (TempoSets)
};

} // namespace tarvik
