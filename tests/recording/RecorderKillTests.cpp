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

/** What a kill may cost once the files are repaired: the writer hands every
    block to the system within milliseconds, so only what was still in its
    ring is lost; 2 s is far above that even on a loaded machine. */
constexpr std::uint64_t maxLostAfterRepair = 2 * rate;

struct KillPoint
{
    const char* name;
    const char* scenario;
    const char* after;   ///< the child's line the delay counts from: "ready", "stopping", "finishing" or "saved"
    int delayMs;
};

/** Where a save as that copies puts the take: another file system, so that
    the take folder cannot simply be renamed there. */
juce::File copyFileSystem()
{
    const juce::File shm ("/dev/shm");
    return shm.isDirectory() ? shm : juce::File();
}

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
        juce::StringArray arguments { program.getFullPathName(), temp.get().getFullPathName(), point.scenario };

        if (copyFolder != juce::File())
            arguments.add (copyFolder.getFullPathName());

        EXPECT_TRUE (child.start (arguments, juce::ChildProcess::wantStdOut));
        expectLine (child, "ready\n");

        if (juce::String (point.after) == "saved")
            expectLine (child, "saved\n");
        else if (juce::String (point.after) != "ready")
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

    void TearDown() override
    {
        if (copyFolder != juce::File())
            copyFolder.getParentDirectory().deleteRecursively();
    }

    tarvik::test::ScopedTempFolder temp;
    juce::File copyFolder; ///< the save-as-copy scenario's destination, in its own folder
};

TEST_P (RecorderKill, whatIsOnDiskIsSoundAndTheRepairRestoresWhatWasWritten)
{
    ORVEL_REQUIRE_TOOL ("sndfile-info");
    ORVEL_REQUIRE_TOOL ("ffprobe");

    if (juce::String (GetParam().scenario) == "saveascopy")
    {
        if (copyFileSystem() == juce::File())
            GTEST_SKIP() << "no second file system (/dev/shm) to copy the take to";

        copyFolder = copyFileSystem().getNonexistentChildFile ("orvel-kill-copy", {}).getChildFile ("Copy");
        copyFolder.getParentDirectory().createDirectory();
    }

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
        EXPECT_GE (frames + maxLostAfterRepair, pushed) << expectedTrack.file << ": the repair lost more than 2 s";
        repaired[expectedTrack.file] = frames;
    }

    // The copies of a save as that was cut short are sound as far as they go.
    if (copyFolder != juce::File())
    {
        ASSERT_TRUE (copyFolder.isDirectory());
        int copies = 0;

        for (const auto& entry : juce::RangedDirectoryIterator (copyFolder, true, "*.wav", juce::File::findFiles))
        {
            const auto name = entry.getFile().getRelativePathFrom (copyFolder);
            const auto stereo = stereoFiles.find (name);
            const auto inputs = stereo != stereoFiles.end() ? stereo->second
                              : name == "03 Vocal.wav"      ? std::vector<int> { 0 }
                              : name == "04 Speech.wav"     ? std::vector<int> { 1 }
                                                            : std::vector<int>();
            ASSERT_FALSE (inputs.empty()) << "unexpected copy " << name;
            EXPECT_LE (expectSoundFile (entry.getFile(), inputs), pushed) << name;
            ++copies;
        }

        if (GetParam().delayMs >= 600)
        {
            EXPECT_EQ (copies, 4) << "the save as had time to copy every file of the take";
        }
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
        EXPECT_GE (framesOf (info) + maxLostAfterRepair, pushed) << name << ": the repair lost more than 2 s";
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
                       KillPoint { "afterTheFinishing", "stop", "finishing", 1000 },
                       KillPoint { "asTheRenamingSaveAsSaves", "saveas", "saved", 0 },
                       KillPoint { "duringTheRenamingSaveAs", "saveas", "saved", 4 },
                       KillPoint { "afterTheRenamingSaveAs", "saveas", "saved", 600 },
                       KillPoint { "asTheCopyingSaveAsCopies", "saveascopy", "saved", 0 },
                       KillPoint { "duringTheCopyingSaveAs", "saveascopy", "saved", 4 },
                       KillPoint { "afterTheCopyingSaveAs", "saveascopy", "saved", 600 }),
    [] (const auto& info) { return std::string (info.param.name); });

} // namespace
} // namespace tarvik
