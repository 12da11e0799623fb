#pragma once

#include "engine/chains/PluginSlot.h"

#include <deque>
#include <functional>
#include <memory>
#include <set>

namespace tarvik
{

class AudioEngine;

/** The plug-in commands that wait on a sandbox child, run where the window
    does not wait on them: inserting, replacing, copying, restarting and
    loading an offline insert. A sandboxed plug-in's slot is made on a pool
    thread ("Orvel Rack plug-in load", up to 8 side by side): the child's
    start, its load, the state handed to it and its preparation for the
    chain, each bounded by its request's time-out; the slot then goes into
    its chain on the message thread, where only the list edit happens. A
    plug-in that runs in the process (the maker's own, or all with
    sandboxing off) waits on no child and is made on the message thread at
    once, as before. A child whose plug-in hangs gives a slot that the
    health sweep takes out (reason 5, sandbox hung) at its next round.

    done runs on the message thread with whether the slot went in and, when
    not, a whole sentence; a command whose slot or chain has gone by then
    changes nothing. For a plug-in made in the process done runs before the
    call returns. The slots made on the pool go in in the order they were
    made, together when they came back together (one message, so the change
    messages they send refresh the strips once), at most resultsBudgetMs of
    them per message, the rest in the next.

    Owned by the main window (or a test) and destroyed on the message thread
    before the engine; the destructor waits for loads under way (each ends
    within its time-outs) and drops their results. Message thread. */
class PluginSlotJobs : private juce::AsyncUpdater
{
public:
    using Done = std::function<void (bool ok, const juce::String& error)>;

    explicit PluginSlotJobs (AudioEngine& engine);
    ~PluginSlotJobs() override;

    /** A new plug-in at position (-1 or beyond the end appends). */
    void insert (int target, const juce::PluginDescription& description, int position, Done done);

    /** A new plug-in in place of the slot; the old one stays until the new
        one exists, so one that fails to load costs nothing. */
    void replace (int target, int slot, const juce::PluginDescription& description, Done done);

    /** A copy of a slot (its current state and bypass, no key sources, a new
        uid) at position in another chain. */
    void copy (int fromTarget, int fromSlot, int toTarget, int position, Done done);

    /** A fresh instance of the slot's plug-in with its last state, bypass,
        key sources and uid, typically after its sandbox crashed or hung. */
    void restart (int target, int slot, Done done);

    /** Loads an offline insert (held back in safe mode, or failed) with its
        stored state; true at once for a slot that already runs. A failure
        leaves the slot offline with the sentence as its message. */
    void tryLoad (int target, int slot, Done done);

    /** Loads under way (started, result not yet handed back). */
    int getNumPending() const noexcept { return pending; }
    /** True while a restart, load or replacement of the slot with this uid
        is under way. */
    bool isBusy (const juce::String& uid) const { return busyUids.count (uid) > 0; }

    static constexpr int maxThreads = 8;
    static constexpr int resultsBudgetMs = 4;
    static constexpr const char* goneMessage = "That plugin isn't there any more.";

private:
    enum class Kind { insert, replace, copy, restart, tryLoad };
    struct Order;

    /** A slot made on the pool (null when it failed), waiting to go in. */
    struct Made
    {
        std::shared_ptr<Order> order;
        std::unique_ptr<PluginSlot> slot;
        juce::String error;
    };

    void startInPool (std::shared_ptr<Order> order);
    void handleAsyncUpdate() override;
    void finish (Order& order, std::unique_ptr<PluginSlot> slot, const juce::String& error);
    bool claim (const juce::String& uid, const Done& done);

    AudioEngine& engine;
    std::set<juce::String> busyUids; // slots a restart, load or replace is under way for
    int pending = 0;
    juce::CriticalSection madeLock;
    std::deque<Made> made;           // under madeLock: made on the pool, not yet put in
    juce::ThreadPool pool;           // last: its jobs end before the rest goes

    JUCE_DECLARE_NON_COPYABLE (PluginSlotJobs)
};

} // namespace tarvik
