#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace tarvik
{

class AudioEngine;

/** Reads the states of the running sandboxed plug-ins of every chain side by
    side, off the message thread ("state reads": up to 8 children at once),
    for the autosave and the undo snapshots. Each read holds the child's
    connection only (SandboxedPlugin::makeStateFetch), so a plug-in removed
    meanwhile only ends its read; what a child gives becomes its cached
    state. A round ends when every child answered or boundMs passed: a child
    that did not answer by then keeps the state it gave last (its read goes
    on and only refreshes that), and one whose read of an earlier round is
    still under way is not asked again. Crashed and hung plug-ins are not
    asked (the health sweep takes them out).

    Owned by the main window (or a test) and destroyed on the message thread
    before the engine; the destructor waits for the reads under way (each
    ends within its request's time-out). Message thread. */
class PluginStateReads
{
public:
    /** The states that came within the round, by slot uid. */
    using States = std::map<juce::String, juce::MemoryBlock>;
    using Done = std::function<void (const States& states)>;

    explicit PluginStateReads (AudioEngine& engine);
    ~PluginStateReads();

    /** True when some chain holds a running sandboxed plug-in to ask. */
    bool anyToRead();

    /** Starts a round; done runs on the message thread when it ends (not at
        all once this object has gone). With nothing to ask it runs before
        the call returns. */
    void read (Done done);

    /** The same round for the program's end, when no message loop runs
        any more: waits for it on the calling thread (at most boundMs) and
        returns the states that came. */
    States readAndWait();

    /** Rounds started whose done has not run yet. */
    int getNumPending() const noexcept { return pending; }

    static constexpr int boundMs = 1000;
    static constexpr int maxThreads = 8;

private:
    struct Round;
    struct Asking
    {
        std::mutex lock;
        std::set<juce::String> uids; // children whose read is under way
    };

    struct Fetch
    {
        juce::String uid;
        std::function<bool (juce::MemoryBlock&)> fetch;
    };

    std::vector<Fetch> collect();
    void start (std::vector<Fetch> fetches, std::shared_ptr<Round> round);
    static void finish (std::shared_ptr<Round> round);

    AudioEngine& engine;
    int pending = 0;
    std::shared_ptr<Asking> asking = std::make_shared<Asking>();
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    juce::ThreadPool pool { maxThreads }; // last: its reads end first

    JUCE_DECLARE_NON_COPYABLE (PluginStateReads)
};

} // namespace tarvik
