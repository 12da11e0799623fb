#include "plugins/SandboxWorker.h"

namespace tarvik::sandbox
{

std::unique_ptr<SandboxWorker> startSandboxWorker (const juce::String&, std::function<void()>)
{
    // No worker yet: the child ends cleanly.
    return nullptr;
}

} // namespace tarvik::sandbox
