#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace tarvik::platform
{

/** Keeps an eye on child processes of this program, which JUCE's child
    process does not do on Linux: it notices at once when a child ends, reaps
    every child it was given (so none stays a zombie) and kills a child that
    does not end within its grace time after it was let go.
    Process-wide (getInstance); its own thread "Orvel Rack child watch" polls
    the children every few milliseconds while there are any. Every function is
    for any thread but the audio thread. */
class ChildProcessWatch
{
public:
    static ChildProcessWatch& getInstance();

    /** Watches a child: onExit (may be empty) runs once, on the watch thread,
        after the child ended and was reaped. False for pid 0 or a pid that is
        watched already. onExit must not call back into this object. */
    bool watch (int pid, std::function<void()> onExit);

    /** Lets the child go: onExit never runs after this returns; a child that
        has not ended within graceMs is killed; it is reaped either way. */
    void release (int pid, int graceMs);

    /** True when the child has ended (or was never watched). */
    bool hasEnded (int pid);

    /** Children given to this object that are not reaped yet. */
    int countUnreaped();

    /** Waits until every child given to this object is reaped; false when
        timeoutMs passed first. */
    bool waitUntilAllReaped (int timeoutMs);

private:
    ChildProcessWatch() = default;
    ~ChildProcessWatch();

    struct Child
    {
        std::function<void()> onExit;
        std::int64_t killAtNs = 0; // 0 while the child is still wanted
        bool killed = false;
    };

    void run();
    void pollLocked();

    std::mutex lock;
    std::condition_variable changed;
    std::map<int, Child> children;
    std::thread thread;
    bool quitting = false;

    JUCE_DECLARE_NON_COPYABLE (ChildProcessWatch)
};

} // namespace tarvik::platform
