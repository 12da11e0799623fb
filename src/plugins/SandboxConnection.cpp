#include "plugins/SandboxConnection.h"

#include <fcntl.h>
#include <unistd.h>

namespace tarvik::sandbox
{
namespace
{
    // JUCE's coordinator and worker agree on these; the child side is JUCE's.
    constexpr juce::uint32 connectionHeader = 0x712baf04;
    constexpr size_t specialMessageSize = 8;
    const char* const startMessage = "__ipc_st";
    const char* const killMessage = "__ipc_k_";
    const char* const pingMessage = "__ipc_p_";
    constexpr int pingIntervalMs = 1000;

    // Where JUCE's named pipe keeps a relative name on this platform; the
    // host writes to "_out", which the child opens for reading as it joins.
    juce::String childReadEnd (const juce::String& pipeName)
    {
        return "/tmp/" + juce::File::createLegalFileName (pipeName) + "_out";
    }
}

SandboxConnection::SandboxConnection (std::function<void (const juce::MemoryBlock&)> onMessage, std::function<void()> onLost)
    : juce::InterprocessConnection (false, connectionHeader),
      juce::Thread ("Orvel Rack sandbox ping"),
      messageCallback (std::move (onMessage)),
      lostCallback (std::move (onLost))
{
}

SandboxConnection::~SandboxConnection()
{
    finish();
}

bool SandboxConnection::create (const juce::String& pipeName)
{
    pipe = pipeName;
    return createPipe (pipeName, timeoutMs, true);
}

bool SandboxConnection::childHasJoined() const
{
    // A pipe opens for writing without blocking only while someone reads it.
    const auto fd = ::open (childReadEnd (pipe).toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return false;

    ::close (fd);
    return true;
}

bool SandboxConnection::start()
{
    if (! isConnected())
        return false;

    started = true;
    startThread (juce::Thread::Priority::low);
    return send ({ startMessage, specialMessageSize });
}

bool SandboxConnection::send (const juce::MemoryBlock& message)
{
    return ! finished.load() && sendMessage (message);
}

void SandboxConnection::finish()
{
    if (finished.exchange (true))
        return;

    // Only a child that joined reads the pipe: a write to one that never did
    // would wait out the whole time-out for a reader.
    if (started.load() && childHasJoined())
        sendMessage ({ killMessage, specialMessageSize });

    signalThreadShouldExit();
    notify();
    stopThread (2 * pingIntervalMs);
    disconnect (2000, Notify::no);
}

void SandboxConnection::connectionLost()
{
    reportLost();
}

void SandboxConnection::messageReceived (const juce::MemoryBlock& message)
{
    countdown = timeoutMs / 1000 + 1;

    if (message.getSize() == specialMessageSize && message.matches (pingMessage, specialMessageSize))
        return;

    if (! finished.load() && messageCallback)
        messageCallback (message);
}

void SandboxConnection::run()
{
    while (! threadShouldExit())
    {
        if (--countdown <= 0 || ! sendMessage ({ pingMessage, specialMessageSize }))
        {
            reportLost();
            return;
        }

        wait (pingIntervalMs);
    }
}

void SandboxConnection::reportLost()
{
    if (finished.load() || lostReported.exchange (true))
        return;

    if (lostCallback)
        lostCallback();
}

} // namespace tarvik::sandbox
