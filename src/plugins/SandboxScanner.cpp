#include "plugins/SandboxScanner.h"

#include "plugins/SandboxMessages.h"

#include <utility>

namespace tarvik::sandbox
{

SandboxScanner::SandboxScanner (int timeout) : timeoutMs (timeout) {}

SandboxScanner::~SandboxScanner()
{
    SandboxProcess::closeLater (std::move (child));
}

bool SandboxScanner::findPluginTypesFor (juce::AudioPluginFormat& format, juce::OwnedArray<juce::PluginDescription>& result,
                                         const juce::String& fileOrIdentifier)
{
    if (child == nullptr || ! child->isRunning())
    {
        child.reset();
        auto fresh = std::make_unique<SandboxProcess>();
        juce::String error;

        if (! fresh->launch (error))
        {
            // Every later file of the scan fails the same way: one word of it is enough.
            if (onSandboxUnavailable && ! std::exchange (toldUnavailable, true))
                onSandboxUnavailable (error + " " + fileOrIdentifier + " was not scanned.");

            return false;
        }

        child = std::move (fresh);
    }

    juce::ValueTree request (ids::scan);
    request.setProperty (ids::format, format.getName(), nullptr);
    request.setProperty (ids::file, fileOrIdentifier, nullptr);
    const auto reply = child->request (request, timeoutMs);

    if (! reply.isValid())
    {
        // Closing kills a stalled child after its grace time; the watch reaps it.
        child.reset();
        return false;
    }

    for (const auto& description : reply)
    {
        auto found = std::make_unique<juce::PluginDescription>();

        if (treeToDescription (description, *found))
            result.add (found.release());
    }

    return true;
}

void SandboxScanner::scanFinished()
{
    // JUCE's list component ends its scan on the message thread: the child's
    // close waits for its connection's threads, so it is the closer's.
    SandboxProcess::closeLater (std::move (child));
    toldUnavailable = false;
}

} // namespace tarvik::sandbox
