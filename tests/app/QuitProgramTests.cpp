// The ways the program ends: with every kind of window still open (under
// valgrind, which sees any window freed after what it works on), and by
// the signals of a log-out, a shutdown or a kill.
#include "support/ProgramFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tarvik
{
namespace
{
using test::ProgramTest;

/** The program started with posix_spawn, so the test knows its process id;
    killed at the end of scope when it still runs. */
class SpawnedProgram
{
public:
    explicit SpawnedProgram (const std::vector<juce::String>& arguments)
    {
        std::vector<std::string> storage;

        for (const auto& argument : arguments)
            storage.push_back (argument.toStdString());

        std::vector<char*> argv;

        for (auto& argument : storage)
            argv.push_back (argument.data());

        argv.push_back (nullptr);
        started = ::posix_spawnp (&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
    }

    ~SpawnedProgram()
    {
        if (started && ! exited)
        {
            ::kill (pid, SIGKILL);
            waitForExit (10000);
        }
    }

    bool hasStarted() const noexcept { return started; }
    bool signal (int number) const { return started && ! exited && ::kill (pid, number) == 0; }

    /** Its exit status as waitpid gives it, or -1 when it did not end in time. */
    int waitForExit (int timeoutMs)
    {
        for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;;)
        {
            int status = 0;

            if (! exited && ::waitpid (pid, &status, WNOHANG) == pid)
            {
                exited = true;
                exitStatus = status;
            }

            if (exited)
                return exitStatus;

            if (juce::Time::getMillisecondCounter() > end)
                return -1;

            juce::Thread::sleep (20);
        }
    }

    /** The stacks of every thread of a program running under valgrind, through
        its gdb server (valgrind starts one by default); empty when gdb cannot
        reach it. */
    juce::String threadsUnderValgrind (const juce::File& executable) const
    {
        if (! started || exited)
            return {};

        return test::runTool ({ "timeout", "60", "gdb", "-batch", "-nx", "-ex", "set pagination off",
                                "-ex", "target remote | vgdb --pid=" + juce::String (pid),
                                "-ex", "thread apply all bt 30", executable.getFullPathName() },
                              70000);
    }

private:
    pid_t pid = 0;
    bool started = false, exited = false;
    int exitStatus = -1;
};

TEST_F (ProgramTest, aQuitWithEveryKindOfWindowOpenFreesNothingTooLateUnderValgrind)
{
    ORVEL_REQUIRE_DISPLAY();

    if (test::runTool ({ "valgrind", "--version" }).isEmpty())
        GTEST_SKIP() << "needs valgrind";

    const auto log = test::buildFolder().getChildFile ("program-shots/quit-with-windows-open.valgrind.txt");
    log.getParentDirectory().createDirectory();
    log.deleteFile();
    const auto shotFile = folder.file ("shot.png");

    // The screenshot's quit comes once every window is up; valgrind makes
    // the program some twenty times slower than it is.
    SpawnedProgram running ({ "valgrind", "--error-exitcode=99", "--log-file=" + log.getFullPathName(),
                              program().getFullPathName(), "--demo", "12", "--no-welcome",
                              "--open", juce::StringArray (/* every kind the window opens */
                                                           "quick-setup", "audio-settings", "plugin-manager",
                                                           "routing", "audio-io", "user-key", "desk-guide",
                                                           "remote-panel", "scene-list", "plugin-search", "learn",
                                                           "privacy", "about", "main-menu").joinIntoString (","),
                              "--shot", shotFile.getFullPathName(), "60" });
    ASSERT_TRUE (running.hasStarted());

    // One deadline for the whole run, well inside the test's own time limit,
    // so a run that hangs says where: the windows seen, the program's threads.
    const auto deadline = juce::Time::getMillisecondCounter() + 220000;
    const auto msLeft = [deadline] { return (int) juce::jmax<juce::int64> (1000, (juce::int64) deadline - (juce::int64) juce::Time::getMillisecondCounter()); };

    // The windows with a title bar of their own show while the program runs.
    juce::StringArray missing;

    for (const auto* title : { "Quick setup", "Audio settings", "Routing", "Audio I/O setup", "User Key 1", "Orvel Rack 0.28.0" })
        if (test::waitForWindow (title, juce::jmin (90000, msLeft())).isEmpty())
            missing.add (title);

    EXPECT_TRUE (missing.isEmpty()) << "never opened: " << missing.joinIntoString (", ") << "\nwindows up:\n"
                                    << test::runTool ({ "xdotool", "search", "--onlyvisible", "--name", ".", "getwindowname", "%@" });

    const auto status = running.waitForExit (msLeft());
    const auto report = log.loadFileAsString();
    ASSERT_NE (status, -1) << "the program did not end; its threads:\n" << running.threadsUnderValgrind (program());
    ASSERT_TRUE (WIFEXITED (status)) << report;
    EXPECT_TRUE (shotFile.existsAsFile()) << "the quit did not come from the screenshot";
    EXPECT_TRUE (report.contains ("ERROR SUMMARY: 0 errors")) << report;
    EXPECT_EQ (WEXITSTATUS (status), 0) << report;
}

struct QuitSignal
{
    const char* name;
    int number;
};

class QuitSignalTest : public ProgramTest, public testing::WithParamInterface<QuitSignal>
{
};

TEST_P (QuitSignalTest, takesTheQuitRoadWithItsAutosaveAndLeavesNoRunningMarker)
{
    ORVEL_REQUIRE_DISPLAY();
    ASSERT_FALSE (autosaveFile().exists());

    SpawnedProgram running ({ program().getFullPathName(), "--demo", "--no-welcome" });
    ASSERT_TRUE (running.hasStarted());

    // The window is up once its main component made the marker; the signal
    // then finds the whole program there.
    ASSERT_TRUE (test::pumpUntil ([this] { return markerFile().existsAsFile(); }, 30000));
    ASSERT_NE (test::waitForWindow ("Orvel Rack", 30000), "");

    ASSERT_TRUE (running.signal (GetParam().number));
    const auto status = running.waitForExit (30000);
    ASSERT_NE (status, -1) << "the program did not end";
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0)
        << (WIFSIGNALED (status) ? juce::String ("ended by signal ") + juce::String (WTERMSIG (status)) : juce::String ("exit code ") + juce::String (WEXITSTATUS (status)));
    EXPECT_FALSE (markerFile().exists()) << "the next start would be a safe-mode start";
    EXPECT_TRUE (autosaveFile().existsAsFile()) << "no autosave was written";
}

INSTANTIATE_TEST_SUITE_P (Signals, QuitSignalTest,
                          testing::Values (QuitSignal { "SIGTERM", SIGTERM }, QuitSignal { "SIGHUP", SIGHUP },
                                           QuitSignal { "SIGINT", SIGINT }),
                          [] (const testing::TestParamInfo<QuitSignal>& info) { return std::string (info.param.name); });

} // namespace
} // namespace tarvik
