// A take recorded at real-time pace by a child process that is killed with
// SIGKILL at chosen moments: what is on disk must be sound at every one.
#include "RecordingTestSupport.h"
#include "TakeSignal.h"
#include "recording/MarkersFile.h"
#include "recording/StereoFiles.h"
#include "recording/WavRepair.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace tarvik
{
namespace
{
constexpr std::uint64_t rate = 48000;

/** The header is refreshed every 2 s; a loaded machine may hold a refresh
    back a little longer, so the declared audio may end up to 3 s early. */
constexpr std::uint64_t refreshSlack = 3 * rate;

struct KillPoint
{
    const char* name;
    const char* scenario;
    const char* after;   ///< the child's line the delay counts from: "ready", "stopping" or "finishing"
    int delayMs;
};

void PrintTo (const KillPoint& point, std::ostream* out) { *out << point.name; }

struct TrackFileSpec
{
    const char* file;
    std::vector<int> inputs;
    const char* finalFile;   ///< the stereo file a part ends in, or null
};

const std::vector<TrackFileSpec> trackFiles {
    { ".parts/01 Main L.wav", { 128 }, "01 Main.wav" }, { ".parts/02 Main R.wav", { 129 }, "01 Main.wav" },
    { "03 Vocal.wav", { 0 }, nullptr },                   { "04 Speech.wav", { 1 }, nullptr },
    { ".parts/05 Keys L.wav", { 4 }, "05 Keys.wav" },   { ".parts/06 Keys R.wav", { 5 }, "05 Keys.wav" },
};

const std::map<juce::String, std::vector<int>> stereoFiles { { "01 Main.wav", { 128, 129 } }, { "05 Keys.wav", { 4, 5 } } };

std::uint64_t framesOf (const orvel::WavInfo& info)
{
    return info.frameBytes() == 0 ? 0 : info.dataBytes() / info.frameBytes();
}

class RecorderKill : public ::testing::TestWithParam<KillPoint>
{
protected:
    /** Runs the child and kills it at the chosen moment; returns the frames
        it had handed to the disk writer by then. */
    std::uint64_t recordAndKill()
    {
        const auto program = test::buildFolder().getChildFile ("bin/orvel_recorder_kill_child");
        EXPECT_TRUE (program.existsAsFile());
        const auto& point = GetParam();
        juce::ChildProcess child;
        EXPECT_TRUE (child.start (juce::StringArray { program.getFullPathName(), temp.get().getFullPathName(), point.scenario },
                                  juce::ChildProcess::wantStdOut));
        expectLine (child, "ready\n");

        if (juce::String (point.after) != "ready")
            expectLine (child, "stopping\n");

        if (juce::String (point.after) == "finishing")
            expectLine (child, "finishing\n");

        juce::Thread::sleep (point.delayMs);
        EXPECT_TRUE (child.kill());
        child.waitForProcessToFinish (10000);

        juce::MemoryBlock progress;
        temp.file ("progress.bin").loadFileAsData (progress);
        EXPECT_GE (progress.getSize(), 8u);
        std::uint64_t frames = 0;
        std::memcpy (&frames, progress.getData(), std::min<size_t> (8, progress.getSize()));
        return frames;
    }

    static void expectLine (juce::ChildProcess& child, const char* line)
    {
        const auto length = (int) std::strlen (line);
        std::vector<char> text ((size_t) length + 1, 0);
        ASSERT_EQ (child.readProcessOutput (text.data(), length), length);
        ASSERT_STREQ (text.data(), line);
    }

    /** Opens in both outside readers, declares no more than it holds, and
        holds the signal frame for frame; returns its frames. */
    static std::uint64_t expectSoundFile (const juce::File& file, const std::vector<int>& inputs)
    {
        const auto where = file.getFullPathName();
        const auto info = orvel::parseWavFile (file);
        EXPECT_TRUE (info.ok) << where << ": " << info.error;
        EXPECT_LE (info.dataOffset + info.dataSize, info.fileSize) << where << ": declares more than it holds";

        // sndfile-info reads the frames the header declares; a header that
        // declares none (before the first refresh) gives 0 frames, and its
        // signal scan then reports a short read, nothing else. Our reader
        // takes such a file's audio from its length, as the repair does.
        const auto frames = framesOf (info);
        const auto declared = info.frameBytes() == 0 ? 0 : info.dataSize / info.frameBytes();
        const auto sndfile = orvel::test::runTool ({ "sndfile-info", file.getFullPathName() });
        EXPECT_EQ (sndfile.exitCode, 0) << sndfile.text;
        EXPECT_TRUE (sndfile.text.contains ("Channels    : " + juce::String (inputs.size()))) << where << "\n" << sndfile.text;
        EXPECT_TRUE (sndfile.text.contains ("Frames      : " + (declared > 0 ? juce::String (declared) + "\n" : juce::String())))
            << where << "\n" << sndfile.text;
        const auto complaints = sndfile.text.replace ("Error : psf_fread returned short count.", declared == 0 ? "" : "Error");
        EXPECT_FALSE (complaints.containsIgnoreCase ("error")) << where << "\n" << sndfile.text;

        const auto probe = orvel::test::runTool (
            { "ffprobe", "-v", "error", "-show_entries", "stream=channels", "-of", "default=nw=1", file.getFullPathName() });
        EXPECT_EQ (probe.exitCode, 0) << probe.text;
        EXPECT_EQ (probe.text.trim(), "channels=" + juce::String (inputs.size())) << where;

        const auto values = test::readPcm24 (file);
        EXPECT_EQ (test::firstWrongSample (values, inputs), values.size()) << where << ": the audio is not the signal";
        return frames;
    }

    static void expectWholeMarkersFile (const juce::File& take)
    {
        const auto file = take.getChildFile ("Markers.csv");

        if (! file.exists())
            return;

        const auto text = file.loadFileAsString();
        ASSERT_TRUE (text.startsWith ("Marker,Time,Samples\n")) << text;
        ASSERT_TRUE (text.endsWith ("\n")) << text;
        auto lines = juce::StringArray::fromLines (text.trimEnd());
        lines.remove (0);
        const auto markers = orvel::readMarkersCsv (take);
        ASSERT_EQ ((int) markers.size(), lines.size()) << text;

        std::uint64_t last = 0;
        for (size_t k = 0; k < markers.size(); ++k)
        {
            EXPECT_TRUE (markers[k].name.endsWith (" " + juce::String (k + 1))) << markers[k].name;
            EXPECT_GE (markers[k].position, last);
            last = markers[k].position;
        }
    }

    tarvik::test::ScopedTempFolder temp;
};

TEST_P (RecorderKill, whatIsOnDiskIsSoundAndTheRepairRestoresWhatWasWritten)
{
    ORVEL_REQUIRE_TOOL ("sndfile-info");
    ORVEL_REQUIRE_TOOL ("ffprobe");
    const auto pushed = recordAndKill();
    const auto take = temp.file ("Take");
    ASSERT_TRUE (take.isDirectory());
    ASSERT_GT (pushed, 0u);

    // Every WAV file of the take as it was left, finals made so far included.
    for (const auto& entry : juce::RangedDirectoryIterator (take, true, "*.wav", juce::File::findFiles))
    {
        const auto relative = entry.getFile().getRelativePathFrom (take);
        const auto stereo = stereoFiles.find (relative);
        std::vector<int> inputs;

        if (stereo != stereoFiles.end())
            inputs = stereo->second;
        else
            for (const auto& expectedTrack : trackFiles)
                if (relative == expectedTrack.file)
                    inputs = expectedTrack.inputs;

        ASSERT_FALSE (inputs.empty()) << "unexpected file " << relative;
        expectSoundFile (entry.getFile(), inputs);
    }

    expectWholeMarkersFile (take);

    // No part is lost: each track file is there, up to the last refresh,
    // or its stereo file holds the whole take.
    std::map<juce::String, std::uint64_t> repaired;

    for (const auto& expectedTrack : trackFiles)
    {
        const auto file = take.getChildFile (expectedTrack.file);

        if (! file.existsAsFile())
        {
            ASSERT_NE (expectedTrack.finalFile, nullptr) << expectedTrack.file << " is lost";
            const auto final = orvel::parseWavFile (take.getChildFile (expectedTrack.finalFile));
            EXPECT_EQ (framesOf (final), pushed) << expectedTrack.file << " was deleted before its stereo file held it";
            continue;
        }

        const auto header = orvel::parseWavFile (file);
        const auto declared = header.frameBytes() == 0 ? 0 : header.dataSize / header.frameBytes();
        EXPECT_LE (declared, pushed) << expectedTrack.file;
        EXPECT_GE (declared + refreshSlack, pushed) << expectedTrack.file << ": the header lags the take by more than a refresh";

        const auto fixed = orvel::fixWavHeader (file);
        EXPECT_TRUE (fixed.ok) << expectedTrack.file << ": " << fixed.message;
        const auto frames = expectSoundFile (file, expectedTrack.inputs);
        EXPECT_GE (frames, declared) << expectedTrack.file;
        EXPECT_LE (frames, pushed) << expectedTrack.file;
        repaired[expectedTrack.file] = frames;
    }

    // The recovery at the next start makes the stereo files from the parts.
    juce::String error;
    orvel::makeStereoFiles (take, orvel::readMarkersCsv (take), error, nullptr, nullptr);
    EXPECT_TRUE (error.isEmpty()) << error;

    for (const auto& [name, inputs] : stereoFiles)
    {
        const auto file = take.getChildFile (name);
        ASSERT_TRUE (file.existsAsFile()) << name;
        const auto info = orvel::parseWavFile (file);
        const auto values = test::readPcm24 (file);
        const auto left = name == "01 Main.wav" ? ".parts/01 Main L.wav" : ".parts/05 Keys L.wav";
        const auto right = name == "01 Main.wav" ? ".parts/02 Main R.wav" : ".parts/06 Keys R.wav";

        if (repaired.count (left) == 0)
            continue; // finished before the kill, checked above

        const auto shorter = std::min (repaired[left], repaired[right]);
        EXPECT_EQ (framesOf (info), std::max (repaired[left], repaired[right])) << name;
        EXPECT_GE (test::firstWrongSample (values, inputs), shorter * 2) << name;
    }
}

INSTANTIATE_TEST_SUITE_P (
    KillPoints, RecorderKill,
    ::testing::Values (KillPoint { "midTakeBeforeTheFirstRefresh", "take", "ready", 1500 },
                       KillPoint { "midTakeAfterTwoRefreshes", "take", "ready", 4600 },
                       KillPoint { "duringMarkerRewrites", "markers", "ready", 2300 },
                       KillPoint { "duringSavesSoFar", "saves", "ready", 2700 },
                       KillPoint { "atTheStop", "stop", "stopping", 0 },
                       KillPoint { "duringTheDrain", "stop", "stopping", 60 },
                       KillPoint { "asTheFinishingStarts", "stop", "finishing", 0 },
                       KillPoint { "duringTheFinishing", "stop", "finishing", 8 },
                       KillPoint { "lateInTheFinishing", "stop", "finishing", 25 },
                       KillPoint { "afterTheFinishing", "stop", "finishing", 1000 }),
    [] (const auto& info) { return std::string (info.param.name); });

} // namespace
} // namespace tarvik
