#pragma once

#include <functional>

namespace tarvik::sandbox
{

/** Where what a sandboxed plug-in leaves is closed: a thread of its own
    ("Orvel Rack sandbox end") tells each child to end and joins its
    connection's threads (a few milliseconds per child), then lets the audio
    signal and block go, so that whoever let them go, typically the window's
    thread destroying a replaced session's plug-ins, never waits for that.
    Closed in the order they were handed over; the child watch reaps the
    children as before.
    Process-wide; made with the first close handed over, after the child
    watch, and gone before it (its end runs what is left). Any thread but
    the audio thread. */
namespace closer
{
    /** Runs the close on the closer's thread, soon, after those handed over
        before it; nothing for an empty one. */
    void take (std::function<void()> close);

    /** Waits until every close handed over so far has run; false when
        timeoutMs passed first. The program's quit waits here, so that every
        child is told to end before the program does. */
    bool waitUntilAllClosed (int timeoutMs);

    /** Closes handed over that have not run to their end. */
    int countWaiting();
}

} // namespace tarvik::sandbox
