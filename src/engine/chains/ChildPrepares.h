#pragma once

#include "engine/chains/PluginSlot.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace tarvik
{

/** The sandbox children's part of preparing slots that are already in their
    chains (a side-chain bus switched on or off, a slot moved into another
    chain, the engine prepared as a device starts on the window's thread),
    run where the window does not wait on it: on pool threads
    ("Orvel Rack plug-in prepare", up to 4 side by side), each request
    bounded by its time-out. Meanwhile the audio passes the slot by as if
    bypassed; a child that answers that its plug-in hangs is marked hung, and
    the health sweep bypasses it (reason 5) at its next round.

    done runs on the message thread with the slot's uid after each call, and
    never once this object has gone. Owned by Chains; message thread. The
    destructor waits for the calls under way, each of which ends within its
    time-outs, and at once when its child has ended (the engine ends every
    child before its chains go). */
class ChildPrepares
{
public:
    using Done = std::function<void (const juce::String& uid)>;

    explicit ChildPrepares (Done done);
    ~ChildPrepares();

    /** Runs the call for the slot of that uid; nothing for a null call. */
    void start (const juce::String& uid, PluginSlot::ChildPrepare call);

    /** Calls started whose done has not run yet. */
    int getNumPending() const noexcept { return pending; }

    static constexpr int maxThreads = 4;

private:
    Done done;
    juce::ThreadPool pool;
    int pending = 0;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

    JUCE_DECLARE_NON_COPYABLE (ChildPrepares)
};

} // namespace tarvik
