#pragma once

#include "support/TestSupport.h"

#include <memory>

#include <string>
#include <sys/types.h>
#include <vector>

namespace tarvik::test
{

/** A program run with the test's environment and its output thrown away;
    ended (TERM, then KILL) at the end of scope. */
class ScopedProcess
{
public:
    explicit ScopedProcess (std::vector<std::string> args);
    ~ScopedProcess();

    bool hasStarted() const noexcept { return started; }

    /** Waits for the program to end by itself; its exit code, or -1. */
    int waitForExit();

private:
    pid_t pid = 0;
    bool started = false;
    bool exited = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedProcess)
};

/** Asks jack_lsp whether the server of JACK_DEFAULT_SERVER answers, until it
    does or the time is up. */
bool waitForJackServer (int timeoutMs);

/** A JACK server with the dummy driver (no sound card, no realtime
    privileges) under a name of its own, which JACK_DEFAULT_SERVER names for
    the scope, so this process and the programs it starts use it. Servers of
    parallel tests start one after the other: JACK servers that start at the
    same moment share one registry and can lose each other's entries. */
class ScopedJackServer
{
public:
    ScopedJackServer (int sampleRate, int blockSize);

    /** True once the server answers. */
    bool isRunning() const noexcept { return running; }

private:
    juce::String name;
    ScopedEnvironment server;
    std::unique_ptr<ScopedProcess> jackd;
    bool running = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedJackServer)
};

} // namespace tarvik::test
