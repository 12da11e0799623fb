// The autosave's writer thread: the session tree handed over, its XML text
// and the file made there.
#include "engine/session/AutosaveWriter.h"

#include "engine/session/SessionFile.h"

#include <iostream>

namespace tarvik
{

AutosaveWriter::AutosaveWriter() : juce::Thread ("Orvel Rack autosave")
{
    startThread (juce::Thread::Priority::normal);
}

// A job still waiting when ending is set is written before the thread leaves, as run() tests for a
// job first. The -1 waits without a time limit, so a slow write is never cut off.
AutosaveWriter::~AutosaveWriter()
{
    {
        const std::scoped_lock held (lock);
        ending = true;
    }

    changed.notify_all();
    stopThread (-1);
}

int AutosaveWriter::write (juce::ValueTree tree, const juce::File& file)
{
    int number = 0;

    {
        const std::scoped_lock held (lock);
        number = ++given;
        givenFile = file;
        waiting = Job { number, std::move (tree), {}, file };
    }

    changed.notify_all();
    return number;
}

void AutosaveWriter::writeStates (int number, States states)
{
    {
        const std::scoped_lock held (lock);

        // With writes 1 and 2 given, states for 1 are dropped here, so they can't end up in the
        // tree of 2.
        if (number != given)
            return;

        if (waiting.has_value())
        {
            // Its tree has not gone out yet: it goes out once, with these.
            for (auto& [uid, state] : states)
                waiting->states[uid] = std::move (state);
        }
        else
        {
            waiting = Job { number, {}, std::move (states), givenFile };
        }
    }

    changed.notify_all();
}

bool AutosaveWriter::waitUntilWritten()
{
    std::unique_lock held (lock);
    // Both tests are needed: a job that was taken is no longer waiting but may still be being
    // written.
    changed.wait (held, [this] { return ! waiting.has_value() && ! busy; });
    return lastWritten;
}

int AutosaveWriter::getNumWritten()
{
    const std::scoped_lock held (lock);
    return numWritten;
}

void AutosaveWriter::run()
{
    for (;;)
    {
        Job job;

        {
            std::unique_lock held (lock);
            changed.wait (held, [this] { return waiting.has_value() || ending; });

            if (! waiting.has_value())
                return;

            job = std::move (*waiting);
            waiting.reset();
            // Set under the same lock that empties waiting, or waitUntilWritten() could return
            // between the two.
            busy = true;
        }

        // States that come after write 3 was taken arrive as a job numbered 3 without a tree, and
        // join the tree kept from it.
        if (! job.tree.isValid() && keptNumber == job.number)
            job.tree = kept;

        auto written = false;

        if (job.tree.isValid())
        {
            if (! job.states.empty())
                session::putStates (job.tree, job.states);

            written = writeSessionFile (job.tree, job.file);

            if (! written)
                std::cerr << "Couldn't write the autosave to " << job.file.getFullPathName() << "." << std::endl;
        }

        // Kept after a failed write too, so that states which follow still have their tree. Only
        // this thread uses it, hence no lock.
        kept = job.tree;
        keptNumber = job.number;

        {
            const std::scoped_lock held (lock);
            busy = false;
            lastWritten = written;
            ++numWritten;
        }

        changed.notify_all();
    }
}

} // namespace tarvik
