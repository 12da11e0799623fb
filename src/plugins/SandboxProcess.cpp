#include "plugins/SandboxProcess.h"

#include "platform/ChildProcessSpawn.h"
#include "platform/ChildProcessWatch.h"
#include "platform/MessageThreadWaits.h"
#include "platform/SteadyClock.h"
#include "plugins/SandboxCloser.h"
#include "plugins/SandboxConnection.h"
#include "plugins/SandboxMessages.h"

#include <unistd.h>

namespace tarvik::sandbox
{
namespace
{
    // How often a launch looks whether its child has joined or ended.
    constexpr int joinPollMs = 2;

    juce::CriticalSection executableLock;
    juce::File defaultExecutable;

    bool isStartable (const juce::File& file)
    {
        return file.existsAsFile() && ::access (file.getFullPathName().toRawUTF8(), X_OK) == 0;
    }
}

SandboxProcess::SandboxProcess() : SandboxProcess (getDefaultExecutable()) {}

SandboxProcess::SandboxProcess (juce::File executableToStart) : executable (std::move (executableToStart)) {}

SandboxProcess::~SandboxProcess()
{
    close();
}

void SandboxProcess::setDefaultExecutable (const juce::File& file)
{
    const juce::ScopedLock sl (executableLock);
    defaultExecutable = file;
}

juce::File SandboxProcess::getDefaultExecutable()
{
    const juce::ScopedLock sl (executableLock);
    return defaultExecutable != juce::File() ? defaultExecutable
                                             : juce::File::getSpecialLocation (juce::File::currentExecutableFile);
}

bool SandboxProcess::launch (juce::String& error)
{
    platform::markLongWait ("a sandbox child's start");
    close();
    error = "The plugin sandbox couldn't be started.";

    if (! isStartable (executable))
        return false;

    auto made = std::make_unique<SandboxConnection> ([this] (const juce::MemoryBlock& message) { handleMessage (message); },
                                                     [this] { markGone(); });

    if (! made->create ("p" + juce::String::toHexString (juce::Random().nextInt64())))
        return false;

    {
        const juce::ScopedLock sl (connectionLock);
        pipeName = made->getPipeName();
        connection = std::move (made);
    }

    // Marked before the start: a child that ends from here on clears the mark
    // (the watch sees it at once), which ends the wait for it to join.
    running = true;

    juce::String detail;
    const auto pid = platform::spawnChildProcess ({ executable.getFullPathName(),
                                                    juce::String ("--") + sandboxCommandWord + ":" + connection->getPipeName() },
                                                  detail);

    if (pid != 0)
    {
        processId = pid;
        platform::ChildProcessWatch::getInstance().watch (pid, [this] { markGone(); });
    }

    if (pid == 0 || ! waitUntilJoined() || ! connection->start() || ! running)
    {
        close(); // kills a child that still runs; the watch reaps it
        return false;
    }

    error.clear();
    return true;
}

bool SandboxProcess::waitUntilJoined()
{
    const auto deadline = platform::steadyNanoseconds() + (std::int64_t) SandboxConnection::timeoutMs * 1000000;

    while (running)
    {
        if (connection->childHasJoined())
            return true;

        if (platform::steadyNanoseconds() >= deadline)
            return false;

        juce::Thread::sleep (joinPollMs);
    }

    return false;
}

juce::String SandboxProcess::getPipeName() const
{
    const juce::ScopedLock sl (connectionLock);
    return pipeName;
}

void SandboxProcess::setNoticeHandler (std::function<void (const juce::ValueTree&)> handler)
{
    const juce::SpinLock::ScopedLockType guard (noticeLock);
    onNotice = std::move (handler);
}

juce::ValueTree SandboxProcess::request (juce::ValueTree& requestTree, int timeoutMs)
{
    platform::markLongWait ("a sandbox child's answer");
    const juce::ScopedLock sl (requestLock);

    if (! running)
        return {};

    int id;
    {
        const juce::SpinLock::ScopedLockType guard (replyLock);
        id = (int) ++idCounter;
        pendingId = id;
        storedReply = {};
    }

    // Reset before the running check: a child lost from here on signals again,
    // so the wait below returns at once instead of running out.
    replyEvent.reset();

    if (! running)
        return {};

    requestTree.setProperty (ids::id, id, nullptr);
    const auto message = writeMessage (requestTree);
    bool sent;
    {
        const juce::ScopedLock guard (connectionLock);
        sent = running && connection != nullptr && connection->send (message);
    }

    if (! sent)
        return {};

    replyEvent.wait ((double) juce::jmax (0, timeoutMs));

    const juce::SpinLock::ScopedLockType guard (replyLock);
    return storedReply;
}

void SandboxProcess::handleMessage (const juce::MemoryBlock& message)
{
    auto tree = readMessage (message);

    if (! tree.isValid())
        return;

    if (! tree.hasType (ids::reply))
    {
        const juce::SpinLock::ScopedLockType guard (noticeLock);

        if (onNotice)
            onNotice (tree);

        return;
    }

    {
        const juce::SpinLock::ScopedLockType guard (replyLock);

        // A reply to a request that already timed out has an older id.
        if (! tree.hasProperty (ids::id) || (int) tree[ids::id] != pendingId)
            return;

        storedReply = tree;
    }

    replyEvent.signal();
}

void SandboxProcess::markGone()
{
    running = false;
    replyEvent.signal();
}

void SandboxProcess::closeLater (std::shared_ptr<SandboxProcess> process)
{
    if (process == nullptr)
        return;

    process->markGone();

    // A state fetch under way may hold the last reference; it goes wherever
    // that ends, its close done.
    closer::take ([process] { process->close(); });
}

void SandboxProcess::close()
{
    running = false;
    std::unique_ptr<SandboxConnection> ending;
    {
        const juce::ScopedLock guard (connectionLock);
        ending = std::move (connection);
    }

    // Finished outside the lock: its callbacks may be waiting for it.
    if (ending != nullptr)
    {
        platform::markLongWait ("a sandbox child's end");
        ending->finish();
    }

    replyEvent.signal();

    if (const auto pid = processId.exchange (0))
        platform::ChildProcessWatch::getInstance().release (pid, killGraceMs);
}

} // namespace tarvik::sandbox
