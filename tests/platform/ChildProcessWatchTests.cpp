/*
 * Runs real /bin/sleep children under the shared watch: one ends by itself and its callback runs,
 * the other is released, killed after its grace time and its callback stays silent.
 */
#include "platform/ChildProcessWatch.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>

extern char** environ;

namespace tarvik
{
namespace
{
// Gives 0 when the spawn fails, which the tests' ASSERT_GT stops on.
int spawnSleeper (const char* seconds)
{
    pid_t pid = 0;
    const char* argv[] = { "/bin/sleep", seconds, nullptr };
    return ::posix_spawn (&pid, "/bin/sleep", nullptr, nullptr, const_cast<char**> (argv), environ) == 0 ? (int) pid : 0;
}

TEST (ChildProcessWatch, reportsAChildThatEndsAndReapsIt)
{
    auto& watch = platform::ChildProcessWatch::getInstance();
    const auto pid = spawnSleeper ("0.05");
    ASSERT_GT (pid, 0);
    std::atomic<bool> ended { false };

    ASSERT_TRUE (watch.watch (pid, [&] { ended = true; }));
    EXPECT_TRUE (watch.waitUntilAllReaped (10000));
    EXPECT_TRUE (ended);
    EXPECT_TRUE (watch.hasEnded (pid));
    // Signal 0 only probes the pid and succeeds even on a zombie, so failure shows the child was
    // reaped.
    EXPECT_NE (::kill (pid, 0), 0) << "still a process or zombie";
}

TEST (ChildProcessWatch, killsAChildLetGoThatDoesNotEndInItsGraceTime)
{
    auto& watch = platform::ChildProcessWatch::getInstance();
    const auto pid = spawnSleeper ("600");
    ASSERT_GT (pid, 0);
    std::atomic<bool> called { false };

    ASSERT_TRUE (watch.watch (pid, [&] { called = true; }));
    EXPECT_FALSE (watch.watch (pid, {})) << "watched twice";
    watch.release (pid, 50);

    // The child sleeps 600 s, so this 10 s wait passes only through the kill.
    EXPECT_TRUE (watch.waitUntilAllReaped (10000));
    EXPECT_FALSE (called) << "a released child's callback ran";
    EXPECT_NE (::kill (pid, 0), 0);
}

} // namespace
} // namespace tarvik
