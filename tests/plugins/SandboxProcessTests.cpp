// The request and reply protocol between two real processes: this test
// program as host, and as child either the stand-in test worker or the
// program itself with "tarvik-sandbox".
#include "platform/ChildProcessWatch.h"
#include "platform/NamedEvent.h"
#include "platform/PrivateRuntimeFolder.h"
#include "platform/SharedMemoryFile.h"
#include "plugins/SandboxAudioBlock.h"
#include "plugins/SandboxMessages.h"
#include "plugins/SandboxProcess.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>

namespace tarvik
{
namespace
{
using namespace sandbox;

juce::File testWorker() { return test::buildFolder().getChildFile ("bin/orvel_sandbox_test_worker"); }
juce::File program() { return test::buildFolder().getChildFile ("bin/Orvel Rack"); }

/** Children of this process that still carry the sandbox word, zombies included. */
int countSandboxChildren()
{
    int count = 0;
    const auto self = juce::String ((int) ::getpid());

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", "");

        if (fields.size() > 1 && fields[1] == self)
            ++count;
    }

    return count;
}

/** Whether either FIFO of the pipe is still in /tmp under its name. */
bool pipeNamesExist (const juce::String& pipeName)
{
    const auto base = "/tmp/" + juce::File::createLegalFileName (pipeName);
    return juce::File (base + "_in").exists() || juce::File (base + "_out").exists();
}

class SandboxProcessTest : public testing::Test
{
    // The calls that wait on a sandbox child are what these tests drive and
    // time, on the test's own thread; the program makes them on its slot and
    // load jobs (the window's tests hold the guard for that).
    const test::ScopedLongWaitsAllowed theChildsCallsWaitByDesign;

protected:
    void TearDown() override
    {
        EXPECT_TRUE (platform::ChildProcessWatch::getInstance().waitUntilAllReaped (5000));
    }

    std::unique_ptr<SandboxProcess> launched (const juce::File& executable)
    {
        auto process = std::make_unique<SandboxProcess> (executable);
        juce::String error;
        EXPECT_TRUE (process->launch (error)) << error;
        return process;
    }

    static juce::ValueTree requestOf (const juce::String& type, const juce::var& value = {})
    {
        juce::ValueTree tree (type);

        if (! value.isVoid())
            tree.setProperty (ids::value, value, nullptr);

        return tree;
    }

    test::ScopedTempFolder runtime;
    test::ScopedEnvironment runtimeDir { "XDG_RUNTIME_DIR", runtime.get().getFullPathName() };
};

TEST_F (SandboxProcessTest, requestsCarryIdsFromOneAndGetTheirOwnReplies)
{
    auto process = launched (testWorker());

    for (int expectedId = 1; expectedId <= 3; ++expectedId)
    {
        auto request = requestOf ("echo", "value " + juce::String (expectedId));
        const auto reply = process->request (request, requestTimeoutMs);

        EXPECT_EQ ((int) request[ids::id], expectedId);
        ASSERT_TRUE (reply.hasType (ids::reply));
        EXPECT_EQ ((int) reply[ids::id], expectedId);
        EXPECT_TRUE ((bool) reply[ids::ok]);
        EXPECT_EQ (reply[ids::value].toString(), "value " + juce::String (expectedId));
    }
}

TEST_F (SandboxProcessTest, aJoinedChildsPipeLeavesNoNameInTmpWhileItWorksNorAfterItIsKilled)
{
    auto process = launched (testWorker());
    const auto name = process->getPipeName();
    ASSERT_TRUE (name.isNotEmpty());

    // One message each way: both sides hold both ends, and the names are gone
    // while the pipe goes on carrying requests.
    for (const auto* text : { "first", "second" })
    {
        auto request = requestOf ("echo", text);
        EXPECT_EQ (process->request (request, requestTimeoutMs)[ids::value].toString(), text);
        EXPECT_FALSE (pipeNamesExist (name)) << "after the " << text << " reply";
    }

    ASSERT_EQ (::kill (process->getProcessId(), SIGKILL), 0);
    EXPECT_TRUE (test::pumpUntil ([&] { return ! process->isRunning(); }, 10000));
    process->close();
    EXPECT_FALSE (pipeNamesExist (name));
}

TEST_F (SandboxProcessTest, aReplyWithAnotherIdIsDropped)
{
    auto process = launched (testWorker());
    auto request = requestOf ("wrongId");

    EXPECT_EQ (process->request (request, requestTimeoutMs)[ids::value].toString(), "right");
}

TEST_F (SandboxProcessTest, aReplyAfterItsTimeOutIsNeverReturnedToTheNextRequest)
{
    auto process = launched (testWorker());
    auto late = requestOf ("late", 300);

    EXPECT_FALSE (process->request (late, 50).isValid());

    auto next = requestOf ("late", 400); // the late reply arrives while this one waits
    const auto reply = process->request (next, requestTimeoutMs);
    EXPECT_EQ ((int) reply[ids::id], (int) next[ids::id]);
    EXPECT_EQ ((int) reply[ids::value], 400);
}

TEST_F (SandboxProcessTest, aReplyWithOnlyItsIdReadsAsFailure)
{
    auto process = launched (testWorker());
    auto request = requestOf ("bare");
    const auto reply = process->request (request, requestTimeoutMs);

    ASSERT_TRUE (reply.isValid());
    EXPECT_FALSE ((bool) reply[ids::ok]);
}

TEST_F (SandboxProcessTest, aChildThatDiesDuringARequestWakesTheCallerAtOnce)
{
    auto process = launched (testWorker());
    auto request = requestOf ("die");
    const auto start = juce::Time::getMillisecondCounterHiRes();

    EXPECT_FALSE (process->request (request, loadTimeoutMs).isValid());
    // Far below the time-out, whatever the machine's load.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 5000.0);
    EXPECT_FALSE (process->isRunning());

    auto after = requestOf ("echo");
    EXPECT_FALSE (process->request (after, requestTimeoutMs).isValid());
}

TEST_F (SandboxProcessTest, closingWakesARequestWaitingOnAnotherThread)
{
    auto process = launched (testWorker());
    juce::WaitableEvent returned;
    std::thread waiter ([&] {
        auto request = requestOf ("late", 30000);
        process->request (request, loadTimeoutMs);
        returned.signal();
    });

    juce::Thread::sleep (100);
    process->close();
    EXPECT_TRUE (returned.wait (5000));
    waiter.join();
}

TEST_F (SandboxProcessTest, aChildThatIgnoresTheKillMessageIsKilledAndReaped)
{
    auto process = launched (testWorker());
    auto request = requestOf ("stubborn");
    ASSERT_TRUE ((bool) process->request (request, requestTimeoutMs)[ids::ok]);
    const auto pid = process->getProcessId();
    ASSERT_GT (pid, 0);

    process->close();
    EXPECT_TRUE (platform::ChildProcessWatch::getInstance().waitUntilAllReaped (5000));
    EXPECT_NE (::kill (pid, 0), 0) << "the stubborn child still exists";
}

TEST_F (SandboxProcessTest, aMissingExecutableCannotBeStarted)
{
    SandboxProcess process (runtime.file ("no such program"));
    juce::String error;

    EXPECT_FALSE (process.launch (error));
    EXPECT_EQ (error, "The plugin sandbox couldn't be started.");
    auto request = requestOf ("echo");
    EXPECT_FALSE (process.request (request, requestTimeoutMs).isValid());
}

TEST_F (SandboxProcessTest, aChildThatNeverJoinsIsNotTakenAsStarted)
{
    // JUCE itself reports this launch as a success: its pipe exists, and the
    // start message it could not deliver is dropped without a word.
    test::ScopedEnvironment neverJoin ("ORVEL_TEST_WORKER_START", "neverJoin");
    SandboxProcess process (testWorker());
    juce::String error;

    EXPECT_FALSE (process.launch (error));
    EXPECT_EQ (error, "The plugin sandbox couldn't be started.");
    EXPECT_FALSE (process.isRunning());
    EXPECT_FALSE (pipeNamesExist (process.getPipeName())) << "the failed launch removed its pipe";
    auto request = requestOf ("echo");
    EXPECT_FALSE (process.request (request, requestTimeoutMs).isValid());
}

TEST_F (SandboxProcessTest, aChildThatEndsAtOnceFailsItsLaunchSoonAndLeavesNoZombie)
{
    // /bin/true stands for a child that ends before it joins: a crash at
    // start-up, a missing library, a refused descriptor.
    SandboxProcess process (juce::File ("/bin/true"));
    juce::String error;
    const auto start = juce::Time::getMillisecondCounterHiRes();

    EXPECT_FALSE (process.launch (error));
    EXPECT_EQ (error, "The plugin sandbox couldn't be started.");
    // Far below JUCE's connection time of 8 s, whatever the machine's load.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 4000.0);
    EXPECT_FALSE (process.isRunning());
    EXPECT_EQ (process.getProcessId(), 0);
    // Reaped before the launch returned: no child of ours is left in /proc.
    EXPECT_EQ (countSandboxChildren(), 0);
}

TEST_F (SandboxProcessTest, stateOfAnyLengthTravelsUnchanged)
{
    auto process = launched (testWorker());
    juce::Random random (7);

    for (const auto size : { 0, 1, 3, 100000 })
    {
        juce::MemoryBlock state ((size_t) size);

        for (int i = 0; i < size; ++i)
            static_cast<char*> (state.getData())[i] = (char) random.nextInt (256);

        auto request = requestOf ("echo", encodeState (state));
        juce::MemoryBlock back;
        ASSERT_TRUE (decodeState (process->request (request, requestTimeoutMs)[ids::value].toString(), back)) << size;
        EXPECT_EQ (back, state) << size;
    }
}

TEST_F (SandboxProcessTest, theProgramAsChildRefusesRequestsWithoutAPlugin)
{
    auto process = launched (program());

    for (const auto* type : { "getState", "prepare", "showEditor", "someday" })
    {
        auto request = requestOf (type);
        const auto reply = process->request (request, requestTimeoutMs);

        ASSERT_TRUE (reply.hasType (ids::reply)) << type;
        EXPECT_EQ ((int) reply[ids::id], (int) request[ids::id]);
        EXPECT_FALSE (reply.hasProperty (ids::ok)) << type;
        EXPECT_EQ (reply[ids::error].toString(), "No plugin is loaded.") << type;
    }

    auto load = requestOf ("load");
    EXPECT_EQ (process->request (load, loadTimeoutMs)[ids::error].toString(), "The plugin description was unreadable.");
}

TEST_F (SandboxProcessTest, manyLaunchesAndClosesLeaveNoProcessZombieFileOrEvent)
{
    juce::String error;
    const auto folder = platform::privateRuntimeFolder (error);
    ASSERT_NE (folder, juce::File()) << error;

    for (int i = 0; i < 200; ++i)
    {
        const auto id = makeSandboxId();
        auto block = platform::SharedMemoryFile::create (folder.getChildFile (audioBlockFileName (id)), audioBlockBytes, error);
        auto event = platform::NamedEvent::create (folder, audioEventName (id), error);
        ASSERT_NE (block, nullptr) << error;
        ASSERT_NE (event, nullptr) << error;

        auto process = launched (testWorker());
        auto audio = requestOf ("audio", 0);
        audio.setProperty (ids::shm, block->getFile().getFullPathName(), nullptr);
        audio.setProperty (ids::signal, event->getName(), nullptr);
        // What is checked is what the launches leave behind, not how fast a
        // child answers: a loaded machine gets the long time-out.
        const auto reply = process->request (audio, loadTimeoutMs);
        ASSERT_TRUE ((bool) reply[ids::ok]) << "launch " << i << ": " << (reply.isValid() ? reply[ids::error].toString() : "no reply")
                                            << (process->isRunning() ? "" : ", child gone");

        // Every fourth child is let go while its audio thread waits.
        if (i % 4 != 0)
        {
            audioHeaderOf (block->getData())->stop.store (1);
            event->signal();
        }
    }

    EXPECT_TRUE (platform::ChildProcessWatch::getInstance().waitUntilAllReaped (20000));
    EXPECT_EQ (countSandboxChildren(), 0);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

} // namespace
} // namespace tarvik
