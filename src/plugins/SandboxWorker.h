#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace tarvik::sandbox
{

/** The child side of a sandboxed plug-in: lives in a process started with
    "tarvik-sandbox" and serves its host over the child-process pipe. Owned by
    the application object in child mode. */
class SandboxWorker
{
public:
    virtual ~SandboxWorker() = default;
};

/** Makes the worker for a sandbox child's command line. onHostGone is called
    on the message thread when the host goes away. Returns null when no worker
    could be made; the child then quits. */
std::unique_ptr<SandboxWorker> startSandboxWorker (const juce::String& commandLine,
                                                   std::function<void()> onHostGone);

} // namespace tarvik::sandbox
