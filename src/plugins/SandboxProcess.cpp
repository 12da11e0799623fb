#include "plugins/SandboxProcess.h"

#include "platform/ChildProcessWatch.h"
#include "plugins/SandboxMessages.h"

#include <mutex>
#include <unistd.h>

namespace tarvik::sandbox
{
namespace
{
    // JUCE puts "--<id>:<pipe>" on the child's command line.
    const juce::String commandLineMarker = juce::String ("--") + sandboxCommandWord + ":";

    // One launch at a time in this process, so the one new child of ours with
    // the marker is the one just started.
    std::mutex launchMutex;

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
    close();
    error = "The plugin sandbox couldn't be started.";

    if (! isStartable (executable))
        return false;

    const std::lock_guard<std::mutex> guard (launchMutex);
    auto& watch = platform::ChildProcessWatch::getInstance();

    // Marked before the start: JUCE reports success once its own pipe exists,
    // even when the child never joins (its start message is then dropped after
    // JUCE's time-out, and the connection is lost). A loss during the launch
    // clears the mark and so fails the launch instead of being overwritten.
    running = true;

    // Stream flags 0: the child's output goes to /dev/null. A pipe that nobody
    // reads would block a chatty plug-in once it filled up.
    bool connected;
    {
        const juce::ScopedLock sl (connectionLock);
        connected = launchWorkerProcess (executable, sandboxCommandWord, 0, 0);
    }

    // A child that joined has run the executable, so its command line carries
    // the marker; none found means it has ended already.
    const auto pid = watch.findUnwatchedChild (commandLineMarker);

    if (pid != 0 && watch.watch (pid, [this] { markGone(); }))
        processId = pid;

    if (! connected || processId == 0 || ! running)
    {
        close(); // kills and reaps a child that was found
        return false;
    }

    error.clear();
    return true;
}

juce::ValueTree SandboxProcess::request (juce::ValueTree& requestTree, int timeoutMs)
{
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
        sent = running && sendMessageToWorker (message);
    }

    if (! sent)
        return {};

    replyEvent.wait ((double) juce::jmax (0, timeoutMs));

    const juce::SpinLock::ScopedLockType guard (replyLock);
    return storedReply;
}

void SandboxProcess::handleMessageFromWorker (const juce::MemoryBlock& message)
{
    auto tree = readMessage (message);

    if (! tree.hasType (ids::reply))
        return;

    {
        const juce::SpinLock::ScopedLockType guard (replyLock);

        // A reply to a request that already timed out has an older id.
        if (! tree.hasProperty (ids::id) || (int) tree[ids::id] != pendingId)
            return;

        storedReply = tree;
    }

    replyEvent.signal();
}

void SandboxProcess::handleConnectionLost()
{
    markGone();
}

void SandboxProcess::markGone()
{
    running = false;
    replyEvent.signal();
}

void SandboxProcess::close()
{
    running = false;
    {
        const juce::ScopedLock guard (connectionLock);
        killWorkerProcess();
    }
    replyEvent.signal();

    if (const auto pid = processId.exchange (0))
        platform::ChildProcessWatch::getInstance().release (pid, killGraceMs);
}

} // namespace tarvik::sandbox
