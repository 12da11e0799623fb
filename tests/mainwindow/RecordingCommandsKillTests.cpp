// The kill round: a child records through the real recording commands with a
// real settings file and is killed with SIGKILL at chosen moments; the next
// start's recovery runs in a second child (killed too in some rounds), and a
// third settles what is left. Afterwards every take must be whole, finished
// and readable by the outside readers, and the settings must point at
// nothing.
#include "recording/MarkersFile.h"
#include "recording/RecordingTestSupport.h"
#include "recording/TakeSignal.h"
#include "recording/WavRepair.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace tarvik
{
namespace
{
constexpr std::uint64_t rate = 48000;
/** What a kill may cost once the files are repaired (the ring's content at most). */
constexpr std::uint64_t maxLost = 2 * rate;
/** A child that has not ended by then hangs (a round takes seconds). */
constexpr int childDeadlineSeconds = 120;

struct KillRound
{
    const char* name;
    const char* scenario;
    const char* after;        ///< the first child's line the delay counts from
    int delayMs;
    const char* recoveryKill; ///< "recovering" or "restarted": where the second child dies
    int recoveryDelayMs;
};

void PrintTo (const KillRound& round, std::ostream* out) { *out << round.name; }

const std::map<juce::String, std::vector<int>> finalFiles {
    { "01 Main.wav", { 128, 129 } }, { "03 Vocal.wav", { 0 } }, { "04 Speech.wav", { 1 } }, { "05 Keys.wav", { 4, 5 } },
};

class RecordingCommandsKill : public ::testing::TestWithParam<KillRound>
{
protected:
    struct Run
    {
        juce::StringArray lines;
        std::uint64_t pushed = 0;
    };

    /** Starts the child and reads its lines until one equals until (then
        kills it after delayMs) or until it ends. Every line the child wrote
        before it died is kept, those after until too. A child that hangs is
        killed after a generous deadline, so the round stays bounded. */
    Run runChild (const juce::String& scenario, const juce::String& until, int delayMs, int index)
    {
        const auto program = test::buildFolder().getChildFile ("bin/orvel_recording_commands_kill_child");
        EXPECT_TRUE (program.existsAsFile());
        const auto progress = temp.file ("progress-" + juce::String (index) + ".bin");
        juce::ChildProcess child;
        Run run;

        if (! child.start ({ program.getFullPathName(), temp.get().getFullPathName(), progress.getFullPathName(), scenario },
                           juce::ChildProcess::wantStdOut))
        {
            ADD_FAILURE() << "the kill child did not start";
            return run;
        }

        // The pipe is read one byte at a time (fread waits for a whole
        // buffer), which blocks while the child is silent: the watchdog
        // ends a child that hangs, and the read then sees the end.
        std::mutex lock;
        std::condition_variable wake;
        bool finished = false;
        std::thread watchdog ([&] {
            std::unique_lock<std::mutex> held (lock);
            if (! wake.wait_for (held, std::chrono::seconds (childDeadlineSeconds), [&] { return finished; }))
            {
                ADD_FAILURE() << scenario << ": the child hung and was killed";
                child.kill();
            }
        });

        juce::String pending;
        const auto readLines = [&] (const juce::String* stopAt) {
            char byte = 0;

            while (child.readProcessOutput (&byte, 1) == 1)
            {
                pending += juce::String::fromUTF8 (&byte, 1);
                bool reached = false;

                while (pending.containsChar ('\n'))
                {
                    const auto line = pending.upToFirstOccurrenceOf ("\n", false, false);
                    pending = pending.fromFirstOccurrenceOf ("\n", false, false);
                    run.lines.add (line);
                    reached = reached || (stopAt != nullptr && (line == *stopAt || line == "idle"));
                }

                if (reached)
                    return;
            }
        };

        readLines (&until);

        if (child.isRunning())
        {
            juce::Thread::sleep (delayMs);
            child.kill();
        }

        EXPECT_TRUE (child.waitForProcessToFinish (30000)) << scenario << " did not end after its kill";
        readLines (nullptr); // what it said up to its death

        {
            const std::lock_guard<std::mutex> held (lock);
            finished = true;
        }
        wake.notify_one();
        watchdog.join();

        juce::MemoryBlock data;
        progress.loadFileAsData (data);
        if (data.getSize() >= 8)
            std::memcpy (&run.pushed, data.getData(), 8);
        return run;
    }

    juce::String storedValue (const juce::String& key) const
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.millisecondsBeforeSaving = -1;
        return juce::PropertiesFile (temp.file ("Orvel Rack.settings"), options).getValue (key);
    }

    juce::File recordings() const { return temp.file ("Music/Orvel Rack/Recordings"); }

    static juce::String noticeOf (const Run& run, const juce::String& headline)
    {
        for (const auto& line : run.lines)
            if (line.startsWith ("notice " + headline + " | "))
                return line.fromFirstOccurrenceOf (" | ", false, false);
        return {};
    }

    /** Opens in sndfile-info, ffprobe and soxi with the right channels, holds
        the signal frame for frame and has a correct header; its frames. */
    static std::uint64_t expectWholeFile (const juce::File& file, const std::vector<int>& inputs)
    {
        const auto where = file.getFullPathName();
        const auto info = orvel::parseWavFile (file);
        EXPECT_TRUE (info.ok) << where << ": " << info.error;
        const auto frames = info.frameBytes() == 0 ? 0 : info.dataBytes() / info.frameBytes();
        EXPECT_EQ (orvel::fixWavHeader (file).message, "already correct") << where;

        const auto sndfile = orvel::test::runTool ({ "sndfile-info", where });
        EXPECT_EQ (sndfile.exitCode, 0) << sndfile.text;
        EXPECT_TRUE (sndfile.text.contains ("Channels    : " + juce::String (inputs.size()))) << where << "\n" << sndfile.text;
        EXPECT_TRUE (sndfile.text.contains ("Frames      : " + juce::String (frames) + "\n")) << where << "\n" << sndfile.text;
        EXPECT_FALSE (sndfile.text.containsIgnoreCase ("error")) << where << "\n" << sndfile.text;

        const auto probe = orvel::test::runTool ({ "ffprobe", "-v", "error", "-show_entries", "stream=channels", "-of", "default=nw=1", where });
        EXPECT_EQ (probe.exitCode, 0) << probe.text;
        EXPECT_EQ (probe.text.trim(), "channels=" + juce::String (inputs.size())) << where;

        const auto soxi = orvel::test::runTool ({ "soxi", "-c", where });
        EXPECT_EQ (soxi.exitCode, 0) << soxi.text;
        EXPECT_EQ (soxi.text.trim(), juce::String (inputs.size())) << where;

        const auto values = test::readPcm24 (file);
        EXPECT_EQ (test::firstWrongSample (values, inputs), values.size()) << where << ": the audio is not the signal";
        return frames;
    }

    /** The take is finished: its four files whole, no ".parts", markers in
        the stereo files. Returns the frames of its main mix. */
    static std::uint64_t expectFinishedTake (const juce::File& take)
    {
        juce::StringArray leftInParts;
        for (const auto& entry : juce::RangedDirectoryIterator (take.getChildFile (".parts"), false, "*", juce::File::findFilesAndDirectories))
            leftInParts.add (entry.getFile().getFileName());
        EXPECT_FALSE (take.getChildFile (".parts").exists()) << take.getFullPathName() << " holds " << leftInParts.joinIntoString (", ");
        std::uint64_t mainFrames = 0;

        for (const auto& [name, inputs] : finalFiles)
        {
            const auto file = take.getChildFile (name);
            EXPECT_TRUE (file.existsAsFile()) << take.getFileName() << "/" << name;
            if (! file.existsAsFile())
                continue;

            const auto frames = expectWholeFile (file, inputs);
            if (name == "01 Main.wav")
                mainFrames = frames;
        }

        const auto markers = orvel::readMarkersCsv (take);

        if (! markers.empty())
        {
            const auto stereo = orvel::test::readAllBytes (take.getChildFile ("01 Main.wav"));
            for (const char* needle : { "cue ", "labl" })
            {
                const std::string text (needle);
                EXPECT_NE (std::search (stereo.begin(), stereo.end(), text.begin(), text.end()), stereo.end())
                    << take.getFileName() << ": no " << needle << " chunk for " << markers.size() << " markers";
            }
        }

        return mainFrames;
    }

    tarvik::test::ScopedTempFolder temp;
};

TEST_P (RecordingCommandsKill, noKillLosesATakeAndTheNextStartsLeaveEveryTakeFinished)
{
    ORVEL_REQUIRE_TOOL ("sndfile-info");
    ORVEL_REQUIRE_TOOL ("ffprobe");
    ORVEL_REQUIRE_TOOL ("soxi");
    const auto& round = GetParam();

    // The show: killed at the chosen moment.
    const auto show = runChild (round.scenario, round.after, round.delayMs, 1);
    ASSERT_TRUE (show.lines.contains ("ready")) << show.lines.joinIntoString ("\n");
    ASSERT_GT (show.pushed, 0u);

    juce::Array<juce::File> takes;
    for (const auto& entry : juce::RangedDirectoryIterator (recordings(), false, "*", juce::File::findDirectories))
        takes.add (entry.getFile());
    ASSERT_EQ (takes.size(), 1) << "one take folder, renamed or not";
    const auto take = takes[0];

    // The settings on disk name the take: running, or stopped and pending,
    // unless its finishing was over and shown before the kill.
    const auto active = storedValue ("recording.active");
    const auto pending = storedValue ("recording.pending");
    const auto shownReady = show.lines.contains ("notice The recording is ready | " + take.getFileName());
    EXPECT_TRUE (active == take.getFullPathName() || pending.contains (take.getFullPathName()) || shownReady)
        << "active: " << active << "\npending: " << pending << "\n" << show.lines.joinIntoString ("\n");

    // The next start, killed during its recovery or during its new take.
    const auto recovery = runChild ("recover", round.recoveryKill, round.recoveryDelayMs, 2);
    ASSERT_TRUE (recovery.lines.contains ("recovering")) << recovery.lines.joinIntoString ("\n");
    const auto wasActive = active == take.getFullPathName();

    if (wasActive)
    {
        EXPECT_EQ (storedValue ("recording.active") == take.getFullPathName(), false) << "the recovery removes the key";
        // Pending until its result is collected, which the finished files show.
        EXPECT_TRUE (storedValue ("recording.pending").contains (take.getFullPathName())
                     || (take.getChildFile ("01 Main.wav").existsAsFile() && ! take.getChildFile (".parts").exists()))
            << "the take left the pending list before it was finished";

        const auto banner = noticeOf (recovery, "The last recording was cut short and has been repaired");
        int wavs = 0;
        for (const auto& entry : juce::RangedDirectoryIterator (take, true, "*.wav", juce::File::findFiles))
            wavs += entry.getFile().getFileName().endsWith (".wav") ? 1 : 0;
        EXPECT_TRUE (banner.startsWith ("The recording in \"" + take.getFileName() + "\" was cut short and has been repaired: "))
            << banner;
        EXPECT_TRUE (banner.contains (" files, ") && banner.contains (" min ") && banner.endsWith (" s. Recording again in a new take."))
            << banner;
        const auto counts = banner.fromFirstOccurrenceOf ("repaired: ", false, false).upToFirstOccurrenceOf (" files", false, false);
        EXPECT_EQ (counts.upToFirstOccurrenceOf (" of ", false, false), counts.fromFirstOccurrenceOf (" of ", false, false))
            << "every file of the take repaired: " << banner;
        EXPECT_GE (counts.getIntValue(), 4) << banner;
    }

    // A third start settles whatever the second left behind.
    const auto settle = runChild ("settle", "settled", 0, 3);
    ASSERT_TRUE (settle.lines.contains ("settled")) << settle.lines.joinIntoString ("\n");
    EXPECT_EQ (storedValue ("recording.active"), "");
    EXPECT_EQ (storedValue ("recording.pending"), "") << "every result has been collected";
    for (const auto& line : settle.lines)
        EXPECT_FALSE (line.startsWith ("notice The recording needs a look")) << line;

    // Every take is finished and whole: the show's, and the new take the
    // recovery started (when it lived long enough to record).
    const auto frames = expectFinishedTake (take);
    EXPECT_LE (frames, show.pushed);
    EXPECT_GE (frames + maxLost, show.pushed) << "a kill lost more than 2 s";

    for (const auto& entry : juce::RangedDirectoryIterator (recordings(), false, "*", juce::File::findDirectories))
        if (entry.getFile() != take)
            expectFinishedTake (entry.getFile());
}

INSTANTIATE_TEST_SUITE_P (
    KillPoints, RecordingCommandsKill,
    ::testing::Values (KillRound { "midTake", "take", "ready", 2600, "restarted", 1200 },
                       KillRound { "duringMarkerRewrites", "markers", "ready", 1300, "restarted", 700 },
                       KillRound { "duringSavesSoFar", "saves", "ready", 1700, "recovering", 0 },
                       KillRound { "afterASaveAs", "saveas", "saved", 300, "restarted", 700 },
                       KillRound { "duringTheStopsDrain", "stop", "stopping", 30, "restarted", 700 },
                       // Killed once the take was finished and said so: the settings
                       // name nothing, and the ready notice is what tells it.
                       KillRound { "afterTheStopsResultWasShown", "stop", "stopping", 1500, "recovering", 0 },
                       KillRound { "duringTheFinishing", "stop", "finishing", 5, "recovering", 2 },
                       KillRound { "duringTheRecovery", "take", "ready", 1500, "recovering", 5 }),
    [] (const auto& info) { return std::string (info.param.name); });

} // namespace
} // namespace tarvik
