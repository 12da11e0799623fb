// Runs the built program itself, as a user would start it.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
class ProgramTest : public testing::Test
{
protected:
    test::ScopedTempFolder folder;
    test::ScopedEnvironment config { "XDG_CONFIG_HOME", folder.file ("config").getFullPathName() };
    test::ScopedEnvironment support { "ORVEL_AUDIO_SUPPORT_DIR", folder.file ("support").getFullPathName() };
    test::ScopedEnvironment usageService { "ORVEL_CONNECT_SERVER", "http://127.0.0.1:9/" };

    juce::File program() const { return test::buildFolder().getChildFile ("bin/Orvel Rack"); }

    /** Runs the program with the arguments; returns its exit code, or -1 when
        it did not end within the time. */
    int run (juce::StringArray arguments, int timeoutMs, juce::String* output = nullptr)
    {
        arguments.insert (0, program().getFullPathName());
        juce::ChildProcess child;

        if (! child.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return -2;

        auto text = child.readAllProcessOutput();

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

TEST_F (ProgramTest, aSandboxChildWithoutAHostEndsCleanlyBesideTheMainProgram)
{
    // The child needs no display; several may run side by side.
    EXPECT_EQ (run ({ "tarvik-sandbox" }, 30000), 0);
    EXPECT_EQ (run ({ "tarvik-sandbox", "--demo" }, 30000), 0);
}

} // namespace
} // namespace tarvik
