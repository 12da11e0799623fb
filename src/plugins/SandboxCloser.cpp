// What the sandboxed plug-ins leave, closed on a thread of its own.
#include "plugins/SandboxCloser.h"

#include "platform/ChildProcessWatch.h"

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tarvik::sandbox::closer
{
namespace
{
    class Closer
    {
    public:
        // The watch is made first, so that it outlives this object: the
        // closes run at the process's end still release their children.
        Closer() { platform::ChildProcessWatch::getInstance(); }

        ~Closer()
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                quitting = true;
            }

            changed.notify_all();

            if (thread.joinable())
                thread.join();
        }

        void take (std::function<void()> close)
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                waiting.push_back (std::move (close));

                if (! thread.joinable())
                    thread = std::thread ([this] { run(); });
            }

            changed.notify_all();
        }

        bool waitUntilAllClosed (int timeoutMs)
        {
            std::unique_lock<std::mutex> guard (lock);
            return changed.wait_for (guard, std::chrono::milliseconds (juce::jmax (0, timeoutMs)),
                                     [this] { return waiting.empty() && closing == 0; });
        }

        int countWaiting()
        {
            const std::lock_guard<std::mutex> guard (lock);
            return (int) waiting.size() + closing;
        }

    private:
        void run()
        {
            juce::Thread::setCurrentThreadName ("Orvel Rack sandbox end");
            std::unique_lock<std::mutex> guard (lock);

            for (;;)
            {
                changed.wait (guard, [this] { return quitting || ! waiting.empty(); });

                // Quitting, the closes still waiting run first.
                if (waiting.empty())
                    return;

                auto next = std::move (waiting.front());
                waiting.pop_front();
                ++closing;
                guard.unlock();

                next();
                next = nullptr; // what it held goes here too, off the lock

                guard.lock();
                --closing;
                changed.notify_all();
            }
        }

        std::mutex lock;
        std::condition_variable changed;
        std::deque<std::function<void()>> waiting;
        int closing = 0;
        bool quitting = false;
        std::thread thread;
    };

    Closer& closer()
    {
        static Closer shared;
        return shared;
    }
} // namespace

void take (std::function<void()> close)
{
    if (close != nullptr)
        closer().take (std::move (close));
}

bool waitUntilAllClosed (int timeoutMs)
{
    return closer().waitUntilAllClosed (timeoutMs);
}

int countWaiting()
{
    return closer().countWaiting();
}

} // namespace tarvik::sandbox::closer
