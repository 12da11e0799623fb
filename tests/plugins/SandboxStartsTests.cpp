// Children started ahead for a load of many sandboxed plug-ins.
#include "platform/ChildProcessWatch.h"
#include "plugins/SandboxMessages.h"
#include "plugins/SandboxStarts.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace tarvik
{
namespace
{
using namespace sandbox;

class SandboxStartsTest : public testing::Test
{
    // The calls that wait on a sandbox child are what these tests drive and
    // time, on the test's own thread; the program makes them on its slot and
    // load jobs (the window's tests hold the guard for that).
    const test::ScopedLongWaitsAllowed theChildsCallsWaitByDesign;

protected:
    SandboxStartsTest() { SandboxProcess::setDefaultExecutable (test::buildFolder().getChildFile ("bin/orvel_sandbox_test_worker")); }

    ~SandboxStartsTest() override
    {
        SandboxProcess::setDefaultExecutable ({});
        EXPECT_TRUE (platform::ChildProcessWatch::getInstance().waitUntilAllReaped (10000)) << "a child is left";
    }

    test::ScopedTempFolder runtime;
    test::ScopedEnvironment runtimeDir { "XDG_RUNTIME_DIR", runtime.get().getFullPathName() };
};

TEST_F (SandboxStartsTest, loadsTakeRunningChildrenStartedAheadAndTheRestAreEnded)
{
    EXPECT_EQ (ScopedSandboxStarts::take(), nullptr) << "nothing is started ahead outside a load";

    std::vector<std::unique_ptr<SandboxProcess>> taken;
    {
        const ScopedSandboxStarts starts (5);

        for (int i = 0; i < 3; ++i)
        {
            taken.push_back (ScopedSandboxStarts::take());
            ASSERT_NE (taken.back(), nullptr);
            EXPECT_TRUE (taken.back()->isRunning());
        }

        std::set<int> ids;

        for (auto& process : taken)
            ids.insert (process->getProcessId());

        EXPECT_EQ (ids.size(), 3u) << "each load gets a child of its own";
    }

    // The two nobody took are ended with the load; the taken ones still serve.
    EXPECT_EQ (ScopedSandboxStarts::take(), nullptr);

    for (auto& process : taken)
    {
        juce::ValueTree echo ("echo");
        echo.setProperty (ids::value, "still here", nullptr);
        EXPECT_EQ (process->request (echo, requestTimeoutMs)[ids::value].toString(), "still here");
    }

    taken.clear();
}

TEST_F (SandboxStartsTest, childrenThatCannotStartLeaveTheLoadsToStartTheirOwn)
{
    SandboxProcess::setDefaultExecutable (juce::File ("/bin/true"));
    const ScopedSandboxStarts starts (3);
    const auto start = juce::Time::getMillisecondCounterHiRes();

    EXPECT_EQ (ScopedSandboxStarts::take(), nullptr);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 4000.0) << "failed starts end the wait at once";
}

} // namespace
} // namespace tarvik
