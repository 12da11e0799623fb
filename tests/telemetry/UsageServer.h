#pragma once

#include "support/TestSupport.h"

#include <juce_core/juce_core.h>

namespace orvel::telemetry::test
{

/** The local stand-in for the maker's usage service (usage_server.py): a
    real HTTP server on 127.0.0.1 and a free port, which records every
    request and answers as its mode says ("200", "500", "delay:<ms>",
    "silent"). It stops by itself after its lifetime, or when this goes. */
class UsageServer
{
public:
    explicit UsageServer (const juce::String& mode, int lifetimeSeconds = 60)
    {
        const auto script = tarvik::test::sourceFolder().getChildFile ("tests/telemetry/usage_server.py");
        const auto portFile = folder.file ("port");

        started = process.start (juce::StringArray { "python3", script.getFullPathName(),
                                                     "--port-file", portFile.getFullPathName(),
                                                     "--log", log().getFullPathName(),
                                                     "--mode", mode,
                                                     "--lifetime", juce::String (lifetimeSeconds) },
                                 0);

        for (int i = 0; started && i < 200 && ! portFile.existsAsFile(); ++i)
            juce::Thread::sleep (50);

        port = portFile.loadFileAsString().trim().getIntValue();
    }

    ~UsageServer() { process.kill(); }

    bool isRunning() const { return started && port > 0; }

    /** "http://127.0.0.1:<port>/" */
    juce::String address() const { return "http://127.0.0.1:" + juce::String (port) + "/"; }
    int getPort() const { return port; }

    /** Every request so far: objects with "method", "target", "headers"
        (lower-case names) and "body". */
    juce::Array<juce::var> requests() const
    {
        juce::StringArray lines;
        lines.addLines (log().loadFileAsString());
        lines.removeEmptyStrings();
        juce::Array<juce::var> result;

        for (const auto& line : lines)
            result.add (juce::JSON::parse (line));

        return result;
    }

    bool waitForRequests (int count, int timeoutMs = 10000) const
    {
        for (int waited = 0; requests().size() < count && waited < timeoutMs; waited += 20)
            juce::Thread::sleep (20);

        return requests().size() >= count;
    }

private:
    juce::File log() const { return folder.file ("requests.jsonl"); }

    tarvik::test::ScopedTempFolder folder;
    juce::ChildProcess process;
    bool started = false;
    int port = 0;

    JUCE_DECLARE_NON_COPYABLE (UsageServer)
};

} // namespace orvel::telemetry::test
