/*
 * Runs the phone's slow requests to plug-in children as pool jobs, so the caller returns at once
 * and the reply travels through the later object. fillControls and setControl each queue one job,
 * which calls the child with a bounded wait, reports how that wait went to noteWait, and then
 * gives its answer. The quiet map links the jobs: a missed wait recorded by one makes isQuiet true
 * for sheets handled by the others, so it is touched only under quietLock.
 */
#include "mainwindow/RemotePluginRequests.h"

#include "mainwindow/PhoneRemote.h"

namespace tarvik
{

namespace
{
    int remainingMs (juce::uint32 deadline)
    {
        // The signed difference stays right when the millisecond counter wraps: a deadline of 5
        // seen at 4294967291 gives 10 ms left.
        const auto left = (juce::int32) (deadline - juce::Time::getMillisecondCounter());
        return juce::jmax (0, (int) left);
    }
} // namespace

RemotePluginRequests::RemotePluginRequests()
    : pool (maxThreads)
{
}

RemotePluginRequests::~RemotePluginRequests()
{
    // Jobs still queued are dropped unrun; running ones use this object's quiet list, so they get
    // up to 3000 ms to end.
    pool.removeAllJobs (true, 2 * sheetBudgetMs);
}

bool RemotePluginRequests::isQuiet (const void* plugin)
{
    const std::scoped_lock held (quietLock);
    const auto found = quietUntil.find (plugin);

    if (found == quietUntil.end())
        return false;

    if ((juce::int32) (found->second - juce::Time::getMillisecondCounter()) > 0)
        return true;

    // An expired entry is erased on the first look after its time.
    quietUntil.erase (found);
    return false;
}

void RemotePluginRequests::noteWait (const void* plugin, juce::uint32 startedMs, int waitMs, bool answered)
{
    const auto waited = (int) (juce::Time::getMillisecondCounter() - startedMs);

    // The 20 ms slack allows for a wait that ends slightly early: of a 500 ms wait, a failure
    // after 480 ms counts as missed, one after 300 ms does not.
    if (answered || waitMs <= 0 || waited < waitMs - 20)
        return;

    const std::scoped_lock held (quietLock);
    quietUntil[plugin] = juce::Time::getMillisecondCounter() + quietMs;
}

void RemotePluginRequests::fillControls (juce::var sheet, std::vector<Insert> inserts, juce::uint32 deadline,
                                         RemoteServer::LaterAnswer::Ptr later)
{
    pool.addJob ([this, sheet, inserts = std::move (inserts), deadline, later]
    {
        for (const auto& insert : inserts)
        {
            juce::var controls { juce::Array<juce::var>() };
            // With 200 ms of the budget left the child gets 200 ms, not 500; with none left it is
            // skipped and its list stays empty.
            const auto wait = juce::jmin (requestTimeoutMs, remainingMs (deadline));

            // A child found quiet by an earlier insert's sheet meanwhile is
            // not asked either.
            if (wait > 0 && ! isQuiet (insert.plugin))
            {
                const auto started = juce::Time::getMillisecondCounter();
                const auto list = insert.fetch (wait);
                noteWait (insert.plugin, started, wait, ! list.empty());
                controls = controlsToJson (list);
            }

            // The var refers to a shared object, so setting the property here also changes the
            // sheet that holds it.
            if (auto* object = insert.object.getDynamicObject())
                object->setProperty ("controls", controls);
        }

        later->give (sheet);
    });
}

void RemotePluginRequests::setControl (const void* plugin, sandbox::SandboxedPlugin::ControlSet set, int id,
                                       float value, RemoteServer::LaterAnswer::Ptr later)
{
    pool.addJob ([this, plugin, set = std::move (set), id, value, later]
    {
        juce::String text;
        const auto started = juce::Time::getMillisecondCounter();
        const auto ok = set (id, value, text, requestTimeoutMs);
        noteWait (plugin, started, requestTimeoutMs, ok);

        if (! ok)
        {
            later->give (makeActionResult (false, "That control isn't there any more"));
            return;
        }

        auto result = makeActionResult (true, {});
        result.getDynamicObject()->setProperty ("text", text);
        later->give (result);
    });
}

} // namespace tarvik
