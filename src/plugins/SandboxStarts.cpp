/*
 * Launches sandbox children on several threads ahead of need and hands them out in the order they
 * became ready. The constructor sets how many are wanted, the threads claim one start at a time
 * until none is left, and take() gives out a finished child or waits while a start may still bring
 * one. All of them meet in one process-wide state behind one lock, and the destructor ends the
 * round, joins the threads and closes what nobody took.
 */
#include "plugins/SandboxStarts.h"

#include "platform/MessageThreadWaits.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvik::sandbox
{
namespace
{
    struct Starts
    {
        std::mutex lock;
        std::condition_variable changed;
        std::deque<std::unique_ptr<SandboxProcess>> ready;
        int wanted = 0;  // starts not begun yet
        int starting = 0; // starts under way
        bool active = false;
        std::vector<std::thread> threads;
    };

    Starts& starts()
    {
        static Starts shared;
        return shared;
    }

    void startChildren()
    {
        auto& s = starts();

        for (;;)
        {
            {
                std::lock_guard<std::mutex> guard (s.lock);

                if (! s.active || s.wanted <= 0)
                    return;

                --s.wanted;
                ++s.starting;
            }

            // Launched without the lock, so that starts overlap and take() can hand out ready
            // children meanwhile.
            auto process = std::make_unique<SandboxProcess>();
            juce::String error;
            const auto started = process->launch (error);

            std::lock_guard<std::mutex> guard (s.lock);
            --s.starting;

            // A child that did not start is left out: its plug-in's own load
            // starts another and reports a failure in its own words.
            if (started && s.active)
                s.ready.push_back (std::move (process));

            s.changed.notify_all();
        }
    }
}

ScopedSandboxStarts::ScopedSandboxStarts (int count)
{
    auto& s = starts();

    if (count <= 0)
        return;

    std::lock_guard<std::mutex> guard (s.lock);
    s.active = true;
    s.wanted = count;

    // The threads loop, so with 20 wanted, 16 start at once and the other 4 go to whichever
    // threads finish first.
    for (int i = 0; i < juce::jmin (count, maxStartThreads); ++i)
        s.threads.emplace_back ([] {
            juce::Thread::setCurrentThreadName ("Orvel Rack sandbox start");
            startChildren();
        });
}

ScopedSandboxStarts::~ScopedSandboxStarts()
{
    auto& s = starts();
    std::vector<std::thread> threads;
    std::deque<std::unique_ptr<SandboxProcess>> unused;

    {
        std::lock_guard<std::mutex> guard (s.lock);
        s.active = false;
        s.wanted = 0;
        threads.swap (s.threads);
    }

    // Joined without the lock, which a thread needs to end its start. Afterwards nothing can add
    // to the ready children.
    for (auto& thread : threads)
        thread.join();

    {
        std::lock_guard<std::mutex> guard (s.lock);
        unused.swap (s.ready);
    }

    // Closed on the sandbox closer's thread; the child watch reaps them.
    for (auto& process : unused)
        SandboxProcess::closeLater (std::move (process));
}

std::unique_ptr<SandboxProcess> ScopedSandboxStarts::take()
{
    platform::markLongWait ("a sandbox child started ahead");
    auto& s = starts();
    std::unique_lock<std::mutex> guard (s.lock);

    for (;;)
    {
        while (! s.ready.empty())
        {
            auto process = std::move (s.ready.front());
            s.ready.pop_front();

            if (process->isRunning())
                return process;
        }

        // With wanted 0 and starting 1 a child may still come, so only both at zero end the wait.
        if (! s.active || (s.wanted <= 0 && s.starting <= 0))
            return nullptr;

        s.changed.wait (guard);
    }
}

} // namespace tarvik::sandbox
