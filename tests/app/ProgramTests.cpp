// Runs the built program itself, as a user would start it.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace tarvik
{
namespace
{
/** The process holding the program's single-instance lock (the file lock
    JUCE takes in /var/tmp, or /tmp without it), 0 when nobody holds it. */
int instanceLockHolder()
{
    const juce::File folder (juce::File ("/var/tmp").isDirectory() ? "/var/tmp" : "/tmp");
    const auto lockFile = folder.getChildFile ("juceAppLock_Orvel Rack");
    const auto handle = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

    if (handle < 0)
        return 0;

    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const auto asked = ::fcntl (handle, F_GETLK, &probe);
    ::close (handle);
    return asked == 0 && probe.l_type != F_UNLCK ? (int) probe.l_pid : 0;
}

/** The parent of a process, 0 when it is gone. */
int parentOf (int pid)
{
    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    const auto afterName = stat.fromLastOccurrenceOf (")", false, false).trim(); // "S ppid ..."
    return afterName.isEmpty() ? 0 : afterName.fromFirstOccurrenceOf (" ", false, false).getIntValue();
}

class ProgramTest : public testing::Test
{
protected:
    test::ScopedTempFolder folder;
    test::ScopedEnvironment config { "XDG_CONFIG_HOME", folder.file ("config").getFullPathName() };
    test::ScopedEnvironment support { "ORVEL_AUDIO_SUPPORT_DIR", folder.file ("support").getFullPathName() };
    test::ScopedEnvironment usageService { "ORVEL_CONNECT_SERVER", "http://127.0.0.1:9/" };

    juce::File program() const { return test::buildFolder().getChildFile ("bin/Orvel Rack"); }

    /** Runs the program with the arguments; returns its exit code, or -1 when
        it did not end within the time.
        The main program (any command line without "tarvik-sandbox") allows
        one instance per machine: a copy started while another one runs
        (another test run on a shared machine) hands over and ends at once
        without doing anything. Such a run is detected by the lock, never by
        what the test checks, and tried again once the other copy is gone. */
    int run (const juce::StringArray& arguments, int timeoutMs, juce::String* output = nullptr)
    {
        if (arguments.contains ("tarvik-sandbox"))
        {
            bool tookLock = false;
            return runOnce (arguments, timeoutMs, output, tookLock);
        }

        // Another test run starts its copies one after the other with short
        // gaps: start only once the lock has been free for a while.
        constexpr juce::uint32 quietMs = 500, giveUpMs = 150000;
        const auto giveUp = juce::Time::getMillisecondCounter() + giveUpMs;
        int tries = 0;

        while (juce::Time::getMillisecondCounter() < giveUp)
        {
            auto freeSince = juce::Time::getMillisecondCounter();

            while (juce::Time::getMillisecondCounter() - freeSince < quietMs && juce::Time::getMillisecondCounter() < giveUp)
            {
                if (instanceLockHolder() != 0)
                    freeSince = juce::Time::getMillisecondCounter();

                juce::Thread::sleep (10);
            }

            bool tookLock = false;
            const auto result = runOnce (arguments, timeoutMs, output, tookLock);
            ++tries;

            if (tookLock || result != 0)
                return result;
        }

        ADD_FAILURE() << "the program never held its single-instance lock in " << tries
                      << " tries (another copy kept it, or the program no longer takes it)";
        return -3;
    }

private:
    int runOnce (juce::StringArray arguments, int timeoutMs, juce::String* output, bool& tookLock)
    {
        arguments.insert (0, program().getFullPathName());
        juce::ChildProcess child;

        if (! child.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return -2;

        // The child holds the lock from its first moment to its exit, for at
        // least the screenshot delay; a watcher sees it while the output is read.
        std::atomic<bool> reading { true }, sawOwnChild { false };
        std::thread watcher ([&reading, &sawOwnChild] {
            const auto self = (int) ::getpid();

            while (reading.load() && ! sawOwnChild.load())
            {
                if (const auto holder = instanceLockHolder(); holder != 0 && parentOf (holder) == self)
                    sawOwnChild = true;

                juce::Thread::sleep (2);
            }
        });

        auto text = child.readAllProcessOutput();
        reading = false;
        watcher.join();
        tookLock = sawOwnChild.load();

        if (! child.waitForProcessToFinish (timeoutMs))
        {
            child.kill();
            return -1;
        }

        if (output != nullptr)
            *output = text;

        return (int) child.getExitCode();
    }
};

TEST_F (ProgramTest, aDemoStartWritesTheWindowScreenshotAndQuits)
{
    ORVEL_REQUIRE_DISPLAY();
    const auto shot = folder.file ("shot.png");
    ASSERT_TRUE (shot.replaceWithText ("an older file"));

    ASSERT_EQ (run ({ "--demo", "--shot", shot.getFullPathName(), "1" }, 30000), 0);

    const auto image = juce::ImageFileFormat::loadFrom (shot);
    EXPECT_EQ (image.getWidth(), 1440);
    EXPECT_EQ (image.getHeight(), 900);
    EXPECT_TRUE (folder.file ("config/Orvel Audio/Orvel Rack").isDirectory());
}

TEST_F (ProgramTest, aScreenshotThatCannotBeWrittenEndsWithAnError)
{
    ORVEL_REQUIRE_DISPLAY();
    juce::String output;
    EXPECT_NE (run ({ "--demo", "--shot", folder.file ("no/such/folder/shot.png").getFullPathName(), "1" }, 30000, &output), 0);
    EXPECT_TRUE (output.contains ("screenshot")) << output;
}

TEST_F (ProgramTest, aRunWithUsageSharingOnQueuesItsSessionRecordAtShutdown)
{
    ORVEL_REQUIRE_DISPLAY();
    ASSERT_TRUE (folder.file ("support").createDirectory());
    ASSERT_TRUE (folder.file ("support/privacy.json").replaceWithText (R"({"v": 1, "usage": true, "crash": false, "deviceId": "d", "policyVersion": 1})"));

    ASSERT_EQ (run ({ "--demo", "--shot", folder.file ("shot.png").getFullPathName(), "1" }, 30000), 0);

    juce::StringArray lines;
    lines.addLines (folder.file ("support/telemetry/queue-orvel-rack.jsonl").loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 1);
    const auto record = juce::JSON::parse (lines[0]);
    EXPECT_EQ (record["t"].toString(), "session");
    EXPECT_EQ (record["version"].toString(), "0.28.0");
    EXPECT_FALSE (folder.file ("support/telemetry/session-orvel-rack.json").exists());
}

TEST_F (ProgramTest, aCleanRunRemovesTheRunningMarkerThatAnEarlierCrashLeft)
{
    ORVEL_REQUIRE_DISPLAY();
    const auto marker = folder.file ("config/Orvel Audio/Orvel Rack/running.marker");
    ASSERT_TRUE (marker.getParentDirectory().createDirectory());
    ASSERT_TRUE (marker.replaceWithText ("2026-01-01T00:00:00.000Z"));

    ASSERT_EQ (run ({ "--demo", "--shot", folder.file ("shot.png").getFullPathName(), "1" }, 30000), 0);
    EXPECT_FALSE (marker.exists());
}

TEST_F (ProgramTest, aDamagedAutosaveRestoredInSafeModeStillStartsAndEndsCleanly)
{
    ORVEL_REQUIRE_DISPLAY();
    const auto appData = folder.file ("config/Orvel Audio/Orvel Rack");
    ASSERT_TRUE (appData.createDirectory());
    ASSERT_TRUE (appData.getChildFile ("running.marker").replaceWithText ("2026-01-01T00:00:00.000Z"));
    const juce::String damaged ("<TarvikSession version=\"3\" channelCount=\"nan\"><Channel index=\"-5\"/>"
                                "<Bus index=\"99999999999\"/><Channel index=\"3\" faderDb=\"inf\"><Insert state=\"-1.\">"
                                "<PLUGIN/></Insert></Channel><Scenes current=\"40\"/><UserKeys><Key index=\"-1\"/>"
                                "</UserKeys></TarvikSession>");
    const auto autosave = appData.getChildFile ("Autosave.orvelrack");
    ASSERT_TRUE (autosave.replaceWithText (damaged));

    ASSERT_EQ (run ({ "--demo", "--shot", folder.file ("shot.png").getFullPathName(), "1" }, 30000), 0);
    EXPECT_FALSE (appData.getChildFile ("running.marker").exists());
}

TEST_F (ProgramTest, aSandboxChildWithoutAHostEndsCleanlyBesideTheMainProgram)
{
    // The child needs no display; several may run side by side.
    EXPECT_EQ (run ({ "tarvik-sandbox" }, 30000), 0);
    EXPECT_EQ (run ({ "tarvik-sandbox", "--demo" }, 30000), 0);
}

} // namespace
} // namespace tarvik
