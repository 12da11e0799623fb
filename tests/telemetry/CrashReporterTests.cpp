#include "TelemetryFixture.h"

#include "platform/FatalSignals.h"
#include "telemetry/CrashReporter.h"
#include "telemetry/UsageQueue.h"

#include <dlfcn.h>
#include <unistd.h>

namespace orvel::telemetry::test
{
namespace
{
class CrashReporterInProcess : public TelemetryFixture
{
protected:
    juce::String moduleName = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileName();

    void SetUp() override
    {
        install (product);
        CrashReporter::setEnabled (true);
    }

    void TearDown() override { CrashReporter::setEnabled (false); }

    void install (const juce::String& productId, const juce::String& version = "0.28.0")
    {
        CrashReporter::install (productId.toRawUTF8(), version.toRawUTF8(), "Linux", "6.1.0", "x64",
                                crashFolder().getFullPathName().toRawUTF8(), moduleName.toRawUTF8());
    }

    juce::Array<juce::File> records() const
    {
        return crashFolder().findChildFiles (juce::File::findFiles, false, "*");
    }
};

TEST_F (CrashReporterInProcess, writesOneLineWithTheKeysInOrderAndNoPartFileLeft)
{
    ASSERT_TRUE (CrashReporter::writeRecord ("SIGSEGV"));

    const auto files = records();
    ASSERT_EQ (files.size(), 1);
    const auto name = files[0].getFileName();
    EXPECT_TRUE (name.startsWith ("crash-orvel-rack-")) << name;
    EXPECT_TRUE (name.endsWith ("-" + juce::String (static_cast<int> (::getpid())) + ".json")) << name;

    const auto text = files[0].loadFileAsString();
    EXPECT_TRUE (text.endsWithChar ('\n'));
    EXPECT_EQ (text.indexOfChar ('\n'), text.length() - 1);
    EXPECT_FALSE (text.containsChar (' ')) << "no blanks between items";

    const auto record = juce::JSON::parse (text);
    EXPECT_EQ (keysOf (record), juce::StringArray ({ "t", "product", "kind", "version", "os", "osVersion", "cpu", "signal", "at", "stack" }));
    EXPECT_EQ (record["t"].toString(), "crash");
    EXPECT_EQ (record["signal"].toString(), "SIGSEGV");
    EXPECT_NEAR (static_cast<double> (record["at"]), static_cast<double> (unixTimeNow()), 5.0);
    EXPECT_TRUE (name.contains ("-" + record["at"].toString() + "-"));

    const auto* stack = record["stack"].getArray();
    ASSERT_NE (stack, nullptr);
    ASSERT_GT (stack->size(), 1);
    EXPECT_LE (stack->size(), 48);

    const auto ownName = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileName();
    bool sawOwnFrame = false;

    for (const auto& frame : *stack)
    {
        const auto text = frame.toString();
        EXPECT_FALSE (text.containsChar ('/')) << "never a path: " << text;
        sawOwnFrame = sawOwnFrame || text.startsWith (ownName + "+0x");
    }

    EXPECT_TRUE (sawOwnFrame) << "frames of the running program show its name and offset, not a path";
}

TEST_F (CrashReporterInProcess, writesNothingWhileCrashReportsAreOff)
{
    CrashReporter::setEnabled (false);
    EXPECT_FALSE (CrashReporter::writeRecord ("SIGSEGV"));
    EXPECT_FALSE (crashFolder().exists());
}

TEST_F (CrashReporterInProcess, aLongProductStandsWholeInTheRecordButIsCutInTheFileName)
{
    const auto longProduct = juce::String::repeatedString ("p", 70);
    install (longProduct);
    ASSERT_TRUE (CrashReporter::writeRecord ("SIGABRT"));

    const auto files = records();
    ASSERT_EQ (files.size(), 1);
    EXPECT_TRUE (files[0].getFileName().startsWith ("crash-" + longProduct.substring (0, 63) + "-")) << files[0].getFileName();
    EXPECT_FALSE (files[0].getFileName().contains (longProduct.substring (0, 64)));
    EXPECT_EQ (juce::JSON::parse (files[0].loadFileAsString())["product"].toString(), longProduct);
}

TEST_F (CrashReporterInProcess, quotesBackslashesAndControlBytesAreWrittenAsValidJson)
{
    install (product, juce::CharPointer_UTF8 ("1.0 \"beta\" \\ \t\x01 ünï"));
    ASSERT_TRUE (CrashReporter::writeRecord ("SIGILL"));

    const auto files = records();
    ASSERT_EQ (files.size(), 1);
    const auto record = juce::JSON::parse (files[0].loadFileAsString());
    EXPECT_EQ (record["version"].toString(), juce::String (juce::CharPointer_UTF8 ("1.0 \"beta\" \\    ünï")));
}

TEST_F (CrashReporterInProcess, anUnwritableFolderLeavesNoFileAndReportsFailure)
{
    writeFile ("telemetry", "a file where the usage folder should be");
    EXPECT_FALSE (CrashReporter::writeRecord ("SIGSEGV"));
    EXPECT_TRUE (temp.file ("telemetry").existsAsFile());
}

struct FrameCase
{
    const char* path;
    std::uintptr_t offset;
    const char* text;
};

class FrameText : public CrashReporterInProcess, public ::testing::WithParamInterface<FrameCase>
{
protected:
    void SetUp() override
    {
        moduleName = "renamed-app";
        CrashReporterInProcess::SetUp();
    }
};

TEST_P (FrameText, namesOwnAndSystemModulesOnlyAndNeverAPath)
{
    char text[320];
    CrashReporter::describeFrame (GetParam().path, GetParam().offset, text, sizeof (text));
    EXPECT_STREQ (text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P (Modules, FrameText, ::testing::Values (
    FrameCase { nullptr, 0x10, "?" },
    FrameCase { "", 0x10, "?" },
    FrameCase { "/home/sam/bin/renamed-app", 0x1a2b, "renamed-app+0x1a2b" },
    FrameCase { "/opt/orvel/OrvelShared.so", 0, "OrvelShared.so+0x0" },
    FrameCase { "/opt/orvel/libOrvelShared.so", 0, "other" },
    FrameCase { "/opt/tarvik/TarvikHelper", 0xABC, "TarvikHelper+0xabc" },
    FrameCase { "/usr/lib/x86_64-linux-gnu/libc.so.6", 0x29d90, "libc.so.6+0x29d90" },
    FrameCase { "/lib/x86_64-linux-gnu/libstdc++.so.6", 0xff, "libstdc++.so.6+0xff" },
    FrameCase { "/home/sam/.vst3/Secret Synth.vst3/Contents/x86_64-linux/Secret Synth.so", 0x40, "plugin" },
    FrameCase { "/usr/lib/vst3/Secret.VST3/Contents/x86_64-linux/Secret.so", 0x40, "plugin" },
    FrameCase { "/usr/lib/clap/Secret.clap", 0x40, "plugin" },
    FrameCase { "/home/sam/apps/libsecret-tool.so", 0x40, "other" },
    FrameCase { "/home/sam/apps/orvelish", 0x40, "other" }));

TEST (FrameModules, findTheRunningProgramAndItsLoadOffset)
{
    void* frames[1] = { reinterpret_cast<void*> (&tarvik::platform::findFrameModules) };
    Dl_info info {};
    ASSERT_NE (::dladdr (frames[0], &info), 0);

    struct Found { int index = -1; std::string path; std::uintptr_t offset = 0; } found;
    tarvik::platform::findFrameModules (frames, 1, [] (void* context, int index, const char* path, std::uintptr_t offset)
    {
        auto& f = *static_cast<Found*> (context);
        f.index = index;
        f.path = path;
        f.offset = offset;
    }, &found);

    EXPECT_EQ (found.index, 0);
    EXPECT_EQ (juce::String (found.path), juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName());
    EXPECT_EQ (found.offset, reinterpret_cast<std::uintptr_t> (frames[0]) - reinterpret_cast<std::uintptr_t> (info.dli_fbase));
}

using CrashRecordFiles = TelemetryFixture;

TEST_F (CrashRecordFiles, approvingMovesThisProductsRecordsAndAddsADeviceIdKeepingTheAnswerTime)
{
    writeFile ("privacy.json", R"({"v": 1, "usage": false, "crash": false, "askedAt": "2020-01-02T03:04:05Z", "policyVersion": 1})");
    const auto mine = writeFile ("telemetry/crashes/crash-orvel-rack-100-1.json", "{}");
    const auto other = writeFile ("telemetry/crashes/crash-other-app-100-1.json", "{}");
    writeFile ("telemetry/crashes/approved/crash-orvel-rack-100-1.json", "old");
    ASSERT_EQ (listCrashReports (product).size(), 1);

    approveCrashReports (product);

    const auto consent = readConsent();
    EXPECT_EQ (consent.deviceId.length(), 36);
    EXPECT_EQ (consent.askedAt, "2020-01-02T03:04:05Z");
    EXPECT_FALSE (consent.usage);
    EXPECT_FALSE (mine.exists());
    EXPECT_TRUE (other.existsAsFile());
    ASSERT_EQ (listApprovedCrashReports (product).size(), 1);
    EXPECT_EQ (listApprovedCrashReports (product)[0].loadFileAsString(), "{}") << "the new record replaced the old one";

    const auto consentText = consentFile().loadFileAsString();
    approveCrashReports (product);
    EXPECT_EQ (consentFile().loadFileAsString(), consentText) << "a second approval changes nothing";
    EXPECT_EQ (listApprovedCrashReports (product).size(), 1);
}

TEST_F (CrashRecordFiles, discardingDeletesOnlyThisProductsWaitingRecords)
{
    const auto mine = writeFile ("telemetry/crashes/crash-orvel-rack-100-1.json", "{}");
    const auto part = writeFile ("telemetry/crashes/crash-orvel-rack-100-2.part", "{");
    const auto other = writeFile ("telemetry/crashes/crash-other-app-100-1.json", "{}");
    const auto approved = writeFile ("telemetry/crashes/approved/crash-orvel-rack-100-3.json", "{}");

    discardCrashReports (product);
    EXPECT_FALSE (mine.exists());
    EXPECT_TRUE (part.existsAsFile());
    EXPECT_TRUE (other.existsAsFile());
    EXPECT_TRUE (approved.existsAsFile());
}

} // namespace
} // namespace orvel::telemetry::test
