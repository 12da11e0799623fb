// The sandbox children's part of preparing slots in their chains, on pool
// threads; the uid of each goes back to the message thread.
#include "engine/chains/ChildPrepares.h"

namespace tarvik
{

ChildPrepares::ChildPrepares (Done d) : done (std::move (d)), pool (maxThreads) {}

ChildPrepares::~ChildPrepares()
{
    alive->store (false);
    pool.removeAllJobs (true, -1);
}

void ChildPrepares::start (const juce::String& uid, PluginSlot::ChildPrepare call)
{
    if (call == nullptr)
        return;

    ++pending;
    pool.addJob ([this, uid, call = std::move (call), flag = alive]
    {
        juce::Thread::setCurrentThreadName ("Orvel Rack plug-in prepare");
        call();

        juce::MessageManager::callAsync ([this, uid, flag]
        {
            if (! flag->load())
                return;

            --pending;

            if (done)
                done (uid);
        });
    });
}

} // namespace tarvik
