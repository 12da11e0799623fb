#pragma once

#include "plugins/SandboxProcess.h"

#include <memory>

namespace tarvik::sandbox
{

/** Children started ahead, side by side, for a load of many sandboxed
    plug-ins (a session, a chain preset): a child's start is the slow part of
    a sandboxed load, so while the loads themselves run one after another in
    the order of the chains, the children they need are already starting.
    While one of these lives, SandboxedPlugin::create takes its child from
    here; the children nobody took are ended when it goes.
    Process-wide; made and destroyed on the message thread, one at a time.
    The starts run on up to 16 threads of their own ("Orvel Rack sandbox
    start"). */
class ScopedSandboxStarts
{
public:
    /** Starts count children with the default executable (none for 0). */
    explicit ScopedSandboxStarts (int count);
    ~ScopedSandboxStarts();

    /** A child started ahead and still running, or null when none is left
        (the caller starts its own). Waits for one still starting. Any thread
        but the audio thread. */
    static std::unique_ptr<SandboxProcess> take();

    static constexpr int maxStartThreads = 16;

private:
    JUCE_DECLARE_NON_COPYABLE (ScopedSandboxStarts)
};

} // namespace tarvik::sandbox
