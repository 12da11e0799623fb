// The panel's job thread, and the jobs whose panel went while they ran.
#include "setup/WingPanel.h"

#include <mutex>

namespace tarvik
{

namespace
{
struct Adopted
{
    std::mutex lock;
    std::vector<std::unique_ptr<WingPanel::Job>> jobs;
};

Adopted& adopted()
{
    static Adopted instance;
    return instance;
}

/** Frees the jobs that ended; call with the lock held. */
void freeEndedLocked (std::vector<std::unique_ptr<WingPanel::Job>>& jobs)
{
    jobs.erase (std::remove_if (jobs.begin(), jobs.end(), [] (const auto& j) { return ! j->isThreadRunning(); }), jobs.end());
}
} // namespace

WingPanel::Job::Job (std::function<void()> workToRun)
    : juce::Thread ("Desk remote"), work (std::move (workToRun))
{
}

WingPanel::Job::~Job()
{
    // Never stopThread: after its time-out it kills the thread, and a thread
    // killed in a blocking socket wait takes the whole program with it.
    waitForThreadToExit (-1);
}

void WingPanel::Job::run()
{
    if (work != nullptr)
        work();
}

void WingPanel::Job::adopt (std::unique_ptr<Job> job)
{
    if (job == nullptr)
        return;

    auto& a = adopted();
    const std::scoped_lock held (a.lock);
    freeEndedLocked (a.jobs);

    if (job->isThreadRunning())
        a.jobs.push_back (std::move (job));
}

bool WingPanel::Job::waitForAdopted (int timeoutMs)
{
    auto& a = adopted();
    std::vector<std::unique_ptr<Job>> waiting;
    {
        const std::scoped_lock held (a.lock);
        waiting.swap (a.jobs);
    }

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    for (auto& job : waiting)
    {
        const auto left = timeoutMs < 0 ? -1 : juce::jmax (0, (int) (deadline - juce::Time::getMillisecondCounterHiRes()));
        job->waitForThreadToExit (left);
    }

    const std::scoped_lock held (a.lock);
    for (auto& job : waiting)
        a.jobs.push_back (std::move (job));
    freeEndedLocked (a.jobs);
    return a.jobs.empty();
}

int WingPanel::Job::countAdopted()
{
    auto& a = adopted();
    const std::scoped_lock held (a.lock);
    freeEndedLocked (a.jobs);
    return (int) a.jobs.size();
}

} // namespace tarvik
