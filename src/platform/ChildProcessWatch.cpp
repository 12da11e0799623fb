/*
 * Reaps child processes on one background thread, which starts with the first watched pid and
 * sleeps while the map is empty. watch() and release() edit the map under the lock and wake that
 * thread, which polls the children with waitpid and erases those that ended. One condition
 * variable serves both directions: it tells the thread of new work or quitting, and
 * waitUntilAllReaped() of reaped children.
 */
#include "platform/ChildProcessWatch.h"

#include "platform/SteadyClock.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace tarvik::platform
{
namespace
{
    constexpr auto pollInterval = std::chrono::milliseconds (4);
}

ChildProcessWatch& ChildProcessWatch::getInstance()
{
    static ChildProcessWatch watch;
    return watch;
}

ChildProcessWatch::~ChildProcessWatch()
{
    {
        std::lock_guard<std::mutex> guard (lock);
        quitting = true;
    }

    // The lock is already free here: run() needs it to wake and return, so joining with it held
    // would hang.
    changed.notify_all();

    if (thread.joinable())
        thread.join();
}

bool ChildProcessWatch::watch (int pid, std::function<void()> onExit)
{
    if (pid <= 0)
        return false;

    {
        std::lock_guard<std::mutex> guard (lock);

        if (children.count (pid) != 0)
            return false;

        children[pid].onExit = std::move (onExit);

        // Started under the lock, so two first callers cannot both start a thread.
        if (! thread.joinable())
            thread = std::thread ([this] { run(); });
    }

    changed.notify_all();
    return true;
}

void ChildProcessWatch::release (int pid, int graceMs)
{
    {
        std::lock_guard<std::mutex> guard (lock);
        auto found = children.find (pid);

        if (found == children.end())
            return;

        // pollLocked() runs onExit with the lock held, so no callback can be in progress here, and
        // clearing it rules out a later one.
        found->second.onExit = nullptr;
        // A grace of 250 ms adds 250000000 ns; a negative one counts as 0. The cast comes before
        // the multiplication, which could overflow an int.
        found->second.killAtNs = steadyNanoseconds() + (std::int64_t) juce::jmax (0, graceMs) * 1000000;
    }

    changed.notify_all();
}

bool ChildProcessWatch::hasEnded (int pid)
{
    std::lock_guard<std::mutex> guard (lock);
    return children.count (pid) == 0;
}

int ChildProcessWatch::countUnreaped()
{
    std::lock_guard<std::mutex> guard (lock);
    return (int) children.size();
}

bool ChildProcessWatch::waitUntilAllReaped (int timeoutMs)
{
    std::unique_lock<std::mutex> guard (lock);
    return changed.wait_for (guard, std::chrono::milliseconds (timeoutMs), [this] { return children.empty(); });
}

void ChildProcessWatch::run()
{
    std::unique_lock<std::mutex> guard (lock);

    while (! quitting)
    {
        if (children.empty())
        {
            changed.wait (guard, [this] { return quitting || ! children.empty(); });
            continue;
        }

        pollLocked();
        changed.wait_for (guard, pollInterval);
    }
}

void ChildProcessWatch::pollLocked()
{
    const auto now = steadyNanoseconds();
    bool anyReaped = false;

    for (auto it = children.begin(); it != children.end();)
    {
        int status = 0;
        const auto result = ::waitpid (it->first, &status, WNOHANG);

        // ECHILD: someone else reaped it; either way it is gone.
        if (result == it->first || (result < 0 && errno == ECHILD))
        {
            if (it->second.onExit)
                it->second.onExit();

            it = children.erase (it);
            anyReaped = true;
            continue;
        }

        // Until reaped the pid cannot be reused, so this kills only our child.
        if (it->second.killAtNs != 0 && now >= it->second.killAtNs && ! it->second.killed)
        {
            ::kill (it->first, SIGKILL);
            // The entry stays until a later poll reaps the killed child.
            it->second.killed = true;
        }

        ++it;
    }

    if (anyReaped)
        changed.notify_all();
}

} // namespace tarvik::platform
