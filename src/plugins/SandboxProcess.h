#pragma once

#include <juce_events/juce_events.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>
#include <memory>

namespace tarvik::sandbox
{

class SandboxConnection;

/** The host's end of one sandbox child: starts the child (the program itself
    with "tarvik-sandbox", or an injected executable), known by its process
    id and watched from its first moment, sends it one request at a time and
    waits for the matching reply. A lost connection or a child that ends
    wakes a waiting request, or a launch, at once. Closing lets the child end
    on JUCE's kill message and kills it after a second if it does not; the
    child watch reaps it either way.
    Owned by one sandboxed plug-in (which hands it to the sandbox closer
    when it goes) or by the scanner. request is for any
    thread but the audio thread; replies and notices arrive on the
    connection's thread. */
class SandboxProcess final
{
public:
    /** A process that starts the default executable when launched. */
    SandboxProcess();
    explicit SandboxProcess (juce::File executableToStart);
    ~SandboxProcess();

    /** The executable that new processes start: the program itself unless a
        test set another (an empty File puts the program back). */
    static void setDefaultExecutable (const juce::File& executable);
    static juce::File getDefaultExecutable();

    /** Starts the child. False with "The plugin sandbox couldn't be started."
        in error when it cannot be started, ends before it joins (the launch
        is over as soon as it has ended) or does not join within JUCE's
        connection time (it is then ended). */
    bool launch (juce::String& error);

    /** A message from the child that answers no request (a tree of another
        type than "reply") goes to this function, on the connection's thread.
        Any thread; the handler must not call back into this object. */
    void setNoticeHandler (std::function<void (const juce::ValueTree&)> handler);

    /** Sends the request (its "id" is set here) and returns the reply, or an
        invalid tree when the child is not running, sending failed, or no
        matching reply came within timeoutMs. */
    juce::ValueTree request (juce::ValueTree& requestTree, int timeoutMs);

    /** Stops the child and wakes a waiting request. Joins the connection's
        threads, a few milliseconds: off the window's thread (closeLater). */
    void close();

    /** close without its waits: from the moment it returns the process no
        longer runs (requests fail, a waiting one wakes), and the child is
        told to end and its connection closed on the sandbox closer's thread
        (SandboxCloser.h). Nothing for null. Any thread but the audio thread. */
    static void closeLater (std::shared_ptr<SandboxProcess> process);

    bool isRunning() const noexcept { return running.load(); }

    /** The child's process id, 0 when not known. */
    int getProcessId() const noexcept { return processId.load(); }

    /** The name of the last launch's pipe; its FIFOs lie in /tmp under this
        name until the child has joined. Empty before the first launch. */
    juce::String getPipeName() const;

    /** How long a closed child gets to end before it is killed. */
    static constexpr int killGraceMs = 1000;

private:
    void handleMessage (const juce::MemoryBlock& message);
    void markGone();
    bool waitUntilJoined();

    const juce::File executable;
    std::unique_ptr<SandboxConnection> connection;
    juce::SpinLock noticeLock;
    std::function<void (const juce::ValueTree&)> onNotice;
    juce::CriticalSection requestLock;
    juce::CriticalSection connectionLock; // guards sending against closing
    juce::WaitableEvent replyEvent { false };
    juce::SpinLock replyLock;
    juce::ValueTree storedReply;
    int pendingId = 0;
    std::uint32_t idCounter = 0;
    std::atomic<bool> running { false };
    std::atomic<int> processId { 0 };
    juce::String pipeName; // guarded by connectionLock

    JUCE_DECLARE_NON_COPYABLE (SandboxProcess)
};

} // namespace tarvik::sandbox
