// Runs a child program that installs the crash reporter and really fails,
// then checks the record it left and that it died as it would have.

#include "TelemetryFixture.h"

#include "telemetry/CrashReporter.h"
#include "telemetry/UsageQueue.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace orvel::telemetry::test
{
namespace
{
struct Outcome
{
    bool signalled = false;
    int signal = 0;
    int exitCode = -1;
};

Outcome runChild (const juce::File& program, const juce::StringArray& args)
{
    std::vector<std::string> storage { program.getFullPathName().toStdString() };

    for (const auto& arg : args)
        storage.push_back (arg.toStdString());

    std::vector<char*> argv;

    for (auto& s : storage)
        argv.push_back (s.data());

    argv.push_back (nullptr);

    Outcome outcome;
    pid_t pid = 0;

    if (::posix_spawn (&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return outcome;

    int status = 0;

    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR) {}

    outcome.signalled = WIFSIGNALED (status);
    outcome.signal = outcome.signalled ? WTERMSIG (status) : 0;
    outcome.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    return outcome;
}

juce::File crashChild()
{
    return tarvik::test::buildFolder().getChildFile ("tests/telemetry/OrvelCrashChild");
}

juce::File crashingPluginLibrary()
{
    return tarvik::test::buildFolder().getChildFile ("tests/telemetry/SecretPlugin.vst3/Contents/x86_64-linux/SecretPlugin.so");
}

class CrashChild : public TelemetryFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (crashChild().existsAsFile()) << crashChild().getFullPathName();
    }

    juce::Array<juce::File> records() const { return listCrashReports (product); }
    juce::Array<juce::File> allFilesInCrashFolder() const
    {
        return crashFolder().findChildFiles (juce::File::findFiles, false, "*");
    }
};

struct FailureCase
{
    const char* mode;
    const char* recordedSignal;
    int deathSignal;
};

class CrashChildFailure : public CrashChild, public ::testing::WithParamInterface<FailureCase> {};

TEST_P (CrashChildFailure, leavesOneRecordAndDiesOfTheSameSignal)
{
    setConsent (false, true);

    const auto outcome = runChild (crashChild(), { GetParam().mode });
    EXPECT_TRUE (outcome.signalled) << "exit code " << outcome.exitCode;
    EXPECT_EQ (outcome.signal, GetParam().deathSignal) << strsignal (outcome.signal);

    const auto files = allFilesInCrashFolder();
    ASSERT_EQ (files.size(), 1) << "exactly one record, no part file";
    ASSERT_EQ (records().size(), 1);

    const auto record = juce::JSON::parse (files[0].loadFileAsString());
    EXPECT_EQ (record["signal"].toString(), GetParam().recordedSignal);
    EXPECT_EQ (record["product"].toString(), product);
    EXPECT_EQ (record["version"].toString(), "0.28.0");
    EXPECT_EQ (record["os"].toString(), "Linux");

    const auto* stack = record["stack"].getArray();
    ASSERT_NE (stack, nullptr);
    int ownFrames = 0;

    for (const auto& frame : *stack)
    {
        EXPECT_FALSE (frame.toString().containsChar ('/')) << frame.toString();
        ownFrames += frame.toString().startsWith ("OrvelCrashChild+0x") ? 1 : 0;
    }

    EXPECT_GT (ownFrames, 0) << juce::JSON::toString (record["stack"], true);
}

INSTANTIATE_TEST_SUITE_P (Failures, CrashChildFailure, ::testing::Values (
    FailureCase { "null-write", "SIGSEGV", SIGSEGV },
    FailureCase { "abort", "SIGABRT", SIGABRT },
    FailureCase { "pure-virtual", "PURE_VIRTUAL_CALL", SIGABRT },
    FailureCase { "throw", "CPP_EXCEPTION", SIGABRT },
    FailureCase { "divide-by-zero", "SIGFPE", SIGFPE },
    FailureCase { "stack-overflow", "SIGSEGV", SIGSEGV },
    FailureCase { "thread-null-write", "SIGSEGV", SIGSEGV },
    FailureCase { "thread-stack-overflow", "SIGSEGV", SIGSEGV },
    FailureCase { "juce-thread-stack-overflow", "SIGSEGV", SIGSEGV },
    FailureCase { "two-threads-fault", "SIGSEGV", SIGSEGV }),
    [] (const auto& info)
    {
        return juce::String (info.param.mode).replaceCharacter ('-', '_').toStdString();
    });

TEST_F (CrashChild, withCrashReportsOffACrashWritesNothingAndStillKillsTheProcess)
{
    setConsent (true, false);
    const auto outcome = runChild (crashChild(), { "null-write" });
    EXPECT_TRUE (outcome.signalled);
    EXPECT_EQ (outcome.signal, SIGSEGV);
    EXPECT_TRUE (allFilesInCrashFolder().isEmpty());
}

TEST_F (CrashChild, aRenamedProgramStillShowsItsOwnFramesByName)
{
    setConsent (false, true);
    const auto renamed = temp.file ("bin/renamed-rack");
    renamed.getParentDirectory().createDirectory();
    ASSERT_TRUE (crashChild().copyFileTo (renamed));
    ASSERT_TRUE (renamed.setExecutePermission (true));

    const auto outcome = runChild (renamed, { "null-write" });
    EXPECT_EQ (outcome.signal, SIGSEGV);

    ASSERT_EQ (records().size(), 1);
    const auto stack = juce::JSON::toString (juce::JSON::parse (records()[0].loadFileAsString())["stack"], true);
    EXPECT_TRUE (stack.contains ("\"renamed-rack+0x")) << stack;
}

TEST_F (CrashChild, aCrashInAPluginBundleNamesNoPluginFileOrPath)
{
    ASSERT_TRUE (crashingPluginLibrary().existsAsFile());
    setConsent (false, true);

    const auto outcome = runChild (crashChild(), { "plugin", crashingPluginLibrary().getFullPathName() });
    EXPECT_EQ (outcome.signal, SIGSEGV);

    ASSERT_EQ (records().size(), 1);
    const auto text = records()[0].loadFileAsString();
    const auto record = juce::JSON::parse (text);
    EXPECT_TRUE (record["stack"].getArray()->contains ("plugin")) << text;
    EXPECT_FALSE (text.contains ("Secret"));
    EXPECT_FALSE (text.contains (tarvik::test::buildFolder().getFullPathName()));
}

TEST_F (CrashChild, aKilledRunsSessionRecordIsQueuedAtTheNextStart)
{
    setConsent (true, false);
    const auto outcome = runChild (crashChild(), { "count-then-kill" });
    EXPECT_EQ (outcome.signal, SIGKILL);
    ASSERT_TRUE (sessionRecordFile (product).existsAsFile());

    Session::getInstance().start (product, "0.28.0");
    EXPECT_FALSE (sessionRecordFile (product).exists());

    const auto lines = readQueueLines (queueFile (product));
    ASSERT_EQ (lines.size(), 1);
    EXPECT_EQ (static_cast<int> (juce::JSON::parse (lines[0])["features"]["scene_go"]), 1);
}

} // namespace
} // namespace orvel::telemetry::test
