// A process that records a take through the real session recorder at real
// time pace, for the test that kills it with SIGKILL at chosen moments.
// Usage: orvel_recorder_kill_child <folder> <take|markers|saves|stop|saveas|saveascopy> [copy folder]
//
// It records Main L/R, two mono tracks and a stereo pair of the test signal
// into <folder>/Take, keeping the number of frames handed to the disk writer
// in <folder>/progress.bin (shared memory, so it survives the kill), prints
// "ready" once the take runs, then:
//   take     records until it is killed;
//   markers  adds "Marker 1", "Marker 2", ... as fast as the file is rewritten;
//   saves    saves so far over and over, with a marker before each;
//   stop     records 2.5 s, prints "stopping", stops (the writer drains
//            and closes its files), prints "finishing" once the finishing
//            job runs and "finished" after it, then waits to be killed;
//   saveas   records into <folder>/Recording, after 1.5 s saves as
//            <folder>/Take (a rename of the take folder), prints "saved"
//            while the save-so-far job runs, and records on;
//   saveascopy records into <folder>/Take, after 1.5 s saves as the copy
//            folder (on another file system, so the take is copied there),
//            prints "saved" while the copy runs, and records on.
#include "../ProgressFile.h"
#include "../TakeSignal.h"
#include "recording/SessionRecorder.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace
{
void say (const char* line)
{
    std::fputs (line, stdout);
    std::fflush (stdout);
}

[[noreturn]] void waitToBeKilled()
{
    for (;;)
        std::this_thread::sleep_for (std::chrono::seconds (1));
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3 && argc != 4)
    {
        std::fprintf (stderr, "usage: orvel_recorder_kill_child <folder> <take|markers|saves|stop|saveas|saveascopy> [copy folder]\n");
        return 2;
    }

    const juce::File folder (juce::String::fromUTF8 (argv[1]));
    const std::string scenario (argv[2]);
    const auto copyFolder = argc == 4 ? juce::File (juce::String::fromUTF8 (argv[3])) : juce::File();
    auto* progress = tarvik::test::mapProgress (folder.getChildFile ("progress.bin"));

    if (progress == nullptr)
        return 3;

    const std::vector<tarvik::RecordTrackSpec> tracks { { 128, "Main L", "L" }, { 129, "Main R", "R" }, { 0, "Vocal", "" },
                                                        { 1, "Speech", "" },    { 4, "Keys L", "L" },   { 5, "Keys R", "R" } };
    tarvik::SessionRecorder recorder;
    std::string error;

    const auto takeFolder = folder.getChildFile (scenario == "saveas" ? "Recording" : "Take");

    if (! recorder.start (takeFolder.getFullPathName().toStdString(), 48000.0, "Kill test", tracks, error))
    {
        std::fprintf (stderr, "%s\n", error.c_str());
        return 4;
    }

    // The audio thread: one 10 ms block at a time on a fixed schedule.
    std::atomic<bool> feeding { true };
    std::thread audio ([&] {
        tarvik::test::SignalFeeder feeder (480);
        std::uint64_t frame = 0;
        auto next = std::chrono::steady_clock::now();

        while (feeding.load())
        {
            feeder.push (recorder.getDiskWriter(), frame);
            frame += 480;
            progress->store (frame);
            next += std::chrono::milliseconds (10);
            std::this_thread::sleep_until (next);
        }
    });

    say ("ready\n");

    if (scenario == "markers")
    {
        for (int k = 1;; ++k)
        {
            recorder.addMarker ("Marker " + std::to_string (k));
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    if (scenario == "saves")
    {
        for (int k = 1;; ++k)
        {
            recorder.addMarker ("Save " + std::to_string (k));
            recorder.saveSoFar (error);
            recorder.waitForJobs();
            recorder.takeResults();
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }

    if (scenario == "saveas" || scenario == "saveascopy")
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (1500));
        const auto target = scenario == "saveas" ? folder.getChildFile ("Take") : copyFolder;

        if (! recorder.saveAs (target.getFullPathName().toStdString(), error))
        {
            std::fprintf (stderr, "%s\n", error.c_str());
            return 5;
        }

        say ("saved\n");
    }

    if (scenario == "stop")
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (1200));
        recorder.addMarker ("Encore 1");
        std::this_thread::sleep_for (std::chrono::milliseconds (1300));
        feeding.store (false);
        audio.join();
        say ("stopping\n");
        std::thread watch ([&] {
            while (! recorder.isBusy())
                std::this_thread::sleep_for (std::chrono::microseconds (200));

            say ("finishing\n");
        });
        recorder.stop();
        watch.join();
        recorder.waitForJobs();
        say (recorder.takeResults() == "ok" ? "finished\n" : "failed\n");
    }

    waitToBeKilled();
}
