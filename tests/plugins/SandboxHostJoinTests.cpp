// A sandbox child joining its host: JUCE's coordinator starts the child
// before it makes the pipe, so a child may look for the pipe too early.
#include "plugins/SandboxHostJoin.h"
#include "plugins/SandboxMessages.h"

#include <gtest/gtest.h>

#include <thread>

namespace tarvik
{
namespace
{
// The header JUCE's coordinator and worker put on their connection.
constexpr juce::uint32 childConnectionMagic = 0x712baf04;
constexpr int pipeTimeoutMs = 8000;

/** The host's end of the pipe, made by hand so that the test decides when the
    pipe appears. Keeps the last message that is not one of JUCE's pings. */
class HostEnd final : public juce::InterprocessConnection
{
public:
    HostEnd() : juce::InterprocessConnection (false, childConnectionMagic) {}
    ~HostEnd() override { disconnect(); }

    juce::WaitableEvent received;
    juce::MemoryBlock message;

private:
    void connectionMade() override {}
    void connectionLost() override {}

    void messageReceived (const juce::MemoryBlock& block) override
    {
        if (block.getSize() == 8) // JUCE's own start, ping and kill messages
            return;

        message = block;
        received.signal();
    }
};

struct Worker final : juce::ChildProcessWorker
{
};

juce::String freshPipeName() { return "orvel-join-" + juce::String::toHexString (juce::Random().nextInt64()); }

juce::String commandLineFor (const juce::String& pipe) { return juce::String ("--") + sandbox::sandboxCommandWord + ":" + pipe; }

TEST (SandboxHostJoin, aChildThatLooksBeforeTheHostMadeItsPipeJoinsOnceThePipeIsThere)
{
    const auto pipe = freshPipeName();
    Worker worker;
    std::atomic<bool> joined { false };
    std::thread child ([&] { joined = sandbox::joinSandboxHost (worker, commandLineFor (pipe)); });

    // Well past the 200 ms that JUCE's worker looks for the pipe by itself.
    juce::Thread::sleep (700);
    HostEnd host;
    ASSERT_TRUE (host.createPipe (pipe, pipeTimeoutMs, true));
    child.join();
    ASSERT_TRUE (joined.load());

    const juce::String hello ("hello host");
    ASSERT_TRUE (worker.sendMessageToCoordinator (juce::MemoryBlock (hello.toRawUTF8(), hello.getNumBytesAsUTF8())));
    ASSERT_TRUE (host.received.wait (pipeTimeoutMs));
    EXPECT_EQ (host.message.toString(), hello);
}

TEST (SandboxHostJoin, aChildWhoseHostNeverAppearsGivesUpAfterItsTime)
{
    Worker worker;
    const auto start = juce::Time::getMillisecondCounterHiRes();

    EXPECT_FALSE (sandbox::joinSandboxHost (worker, commandLineFor (freshPipeName()), 500));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 500.0);
}

TEST (SandboxHostJoin, aCommandLineWithoutTheSandboxWordIsRefusedAtOnce)
{
    Worker worker;
    const auto start = juce::Time::getMillisecondCounterHiRes();

    EXPECT_FALSE (sandbox::joinSandboxHost (worker, "--other:pipe"));
    EXPECT_FALSE (sandbox::joinSandboxHost (worker, ""));
    // Far below the join time, whatever the machine's load.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, sandbox::hostJoinTimeoutMs / 2.0);
}

} // namespace
} // namespace tarvik
