#include "plugins/SandboxHostJoin.h"

#include "platform/SteadyClock.h"
#include "plugins/SandboxMessages.h"

namespace tarvik::sandbox
{

bool joinSandboxHost (juce::ChildProcessWorker& worker, const juce::String& commandLine, int timeoutMs)
{
    // Without the prefix JUCE returns at once; trying again would only wait.
    if (! commandLine.trim().startsWith (juce::String ("--") + sandboxCommandWord + ":"))
        return false;

    const auto deadline = platform::steadyNanoseconds() + (std::int64_t) juce::jmax (0, timeoutMs) * 1000000;

    for (;;)
    {
        // Each try waits up to 200 ms for the pipe inside JUCE.
        if (worker.initialiseFromCommandLine (commandLine, sandboxCommandWord))
            return true;

        if (platform::steadyNanoseconds() >= deadline)
            return false;

        juce::Thread::sleep (5);
    }
}

} // namespace tarvik::sandbox
