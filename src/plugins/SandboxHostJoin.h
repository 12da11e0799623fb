#pragma once

#include <juce_events/juce_events.h>

namespace tarvik::sandbox
{

/** How long a sandbox child keeps looking for its host's pipe: JUCE's own
    connection time-out, after which the host has given up on the child. */
constexpr int hostJoinTimeoutMs = 8000;

/** Joins the host named on a sandbox child's command line ("--tarvik-sandbox:<pipe>").
    JUCE's worker looks for the host's pipe for only 200 ms, but JUCE's
    coordinator makes that pipe only after it started the child, so a child
    that gets going before a busy host would give up and end. This tries again
    until the pipe is there. Returns false for another command line or when no
    host appeared within timeoutMs. Call once, from the child's main thread at
    start-up; the worker is its caller's. */
bool joinSandboxHost (juce::ChildProcessWorker& worker, const juce::String& commandLine,
                      int timeoutMs = hostJoinTimeoutMs);

} // namespace tarvik::sandbox
