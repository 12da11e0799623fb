#include "platform/ChildProcessWatch.h"

#include "platform/SteadyClock.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <sstream>

namespace tarvik::platform
{
namespace
{
    constexpr auto pollInterval = std::chrono::milliseconds (4);

    // Plain reads: a process may end while we read its files, which must
    // give an empty text, not an error.
    std::string readProcFile (const std::string& path)
    {
        std::string text;
        const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);

        if (fd < 0)
            return text;

        char buffer[4096];

        for (ssize_t got; (got = ::read (fd, buffer, sizeof (buffer))) > 0;)
            text.append (buffer, (size_t) got);

        ::close (fd);
        return text;
    }

    int parentOf (const std::string& pid)
    {
        const auto text = readProcFile ("/proc/" + pid + "/stat");
        // The name in parentheses may hold spaces; the fields after it are plain.
        const auto close = text.rfind (')');

        if (close == std::string::npos)
            return 0;

        std::istringstream rest (text.substr (close + 1));
        std::string state;
        int parent = 0;
        rest >> state >> parent;
        return parent;
    }

    std::string commandLineOf (const std::string& pid)
    {
        return readProcFile ("/proc/" + pid + "/cmdline");
    }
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

    changed.notify_all();

    if (thread.joinable())
        thread.join();
}

int ChildProcessWatch::findUnwatchedChild (const juce::String& marker)
{
    const auto self = (int) ::getpid();
    const auto wanted = marker.toStdString();

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto name = entry.getFile().getFileName();

        if (! name.containsOnly ("0123456789"))
            continue;

        const auto pid = name.toStdString();

        if (parentOf (pid) != self || commandLineOf (pid).find (wanted) == std::string::npos)
            continue;

        std::lock_guard<std::mutex> guard (lock);

        if (children.count (name.getIntValue()) == 0)
            return name.getIntValue();
    }

    return 0;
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

        found->second.onExit = nullptr;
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
            it->second.killed = true;
        }

        ++it;
    }

    if (anyReaped)
        changed.notify_all();
}

} // namespace tarvik::platform
