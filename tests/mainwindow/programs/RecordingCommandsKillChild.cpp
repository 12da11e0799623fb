// A process that records through the window's real recording commands, with
// a real settings file, at real-time pace, for the test that kills it with
// SIGKILL at chosen moments.
// Usage: orvel_recording_commands_kill_child <folder> <progress file> <scenario>
//
// Settings live in <folder>/Orvel Rack.settings, takes go into
// <folder>/Music/Orvel Rack/Recordings. Main L/R, "Vocal", "Speech" and the
// stereo "Keys" are recorded with the test signal; the frames handed to the
// disk writer are kept in <progress file> (shared memory, so they survive
// the kill). Every notice is printed as "notice <headline> | <detail>".
// Scenarios (each prints "ready" once its take runs, unless told):
//   take      records until killed;
//   markers   adds markers through the marker command as fast as the file is rewritten;
//   saves     saves so far over and over, with a marker before each;
//   saveas    after 1.5 s saves as "Evening" beside the take, prints "saved", records on;
//   stop      records 2.5 s with a marker, prints "stopping", stops through the
//             command, "finishing" once the finishing job runs, "finished" after it;
//   recover   the start-up recovery: prints "recovering" once it has queued its
//             jobs, then "restarted" when the new take runs 1500 ms later, and records
//             on ("idle" after 2 s when no take ran, so none starts);
//   settle    the start-up recovery without the new take: waits for the jobs,
//             collects their results, prints "settled" and ends.
#include "engine/AudioEngine.h"
#include "mainwindow/RecordingCommands.h"
#include "recording/ProgressFile.h"
#include "recording/TakeSignal.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace
{
void say (const juce::String& line)
{
    std::fputs ((line + "\n").toRawUTF8(), stdout);
    std::fflush (stdout);
}

/** Answers every question with its first button. */
class YesDialogs final : public tarvik::DialogPresenter
{
public:
    void showMessage (const juce::String& title, const juce::String& text, std::function<void()> onClosed) override
    {
        say ("box " + title + " | " + text);
        if (onClosed != nullptr)
            onClosed();
    }

    void askQuestion (const juce::String&, const juce::String&, const juce::String&, const juce::String&,
                      std::function<void (int)> onResult) override
    {
        if (onResult != nullptr)
            onResult (1);
    }

    void askText (const juce::String&, const juce::String&, const juce::String& initial, const juce::String&,
                  const juce::String&, std::function<void (int, const juce::String&)> onResult) override
    {
        if (onResult != nullptr)
            onResult (1, initial);
    }
};

/** The audio thread: one 10 ms block at a time on a fixed schedule, while a take runs. */
class Feeder
{
public:
    Feeder (tarvik::DiskWriter& w, std::atomic<std::uint64_t>& p) : writer (w), progress (p)
    {
        thread = std::thread ([this] {
            tarvik::test::SignalFeeder feeder (480);
            auto next = std::chrono::steady_clock::now();

            while (feeding.load())
            {
                if (writer.isActive())
                {
                    // The take's own timeline: a block the writer did not take
                    // (it was still starting) comes again, as the signal of the
                    // take's first frame.
                    feeder.push (writer, writer.getStatus().position);
                    progress.store (writer.getStatus().position);
                }

                next += std::chrono::milliseconds (10);
                std::this_thread::sleep_until (next);
            }
        });
    }

    ~Feeder() { stop(); }

    void stop()
    {
        feeding.store (false);
        if (thread.joinable())
            thread.join();
    }

private:
    tarvik::DiskWriter& writer;
    std::atomic<std::uint64_t>& progress;
    std::atomic<bool> feeding { true };
    std::thread thread;
};

[[noreturn]] void waitToBeKilled()
{
    for (;;)
        std::this_thread::sleep_for (std::chrono::seconds (1));
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: orvel_recording_commands_kill_child <folder> <progress file> <scenario>\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::String::fromUTF8 (argv[1]));
    auto* progress = tarvik::test::mapProgress (juce::File (juce::String::fromUTF8 (argv[2])));
    const juce::String scenario (argv[3]);

    if (progress == nullptr)
        return 3;

    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = 3000;
    juce::PropertiesFile settings (folder.getChildFile ("Orvel Rack.settings"), options);

    tarvik::AudioEngine engine;
    engine.prepare (48000.0, 256, 8, 2);
    engine.running = true; // the blocks come from the feeder below, not a device
    juce::String error;
    engine.mixer().setChannelStereo (4, true, error);
    const char* names[] = { "Vocal", "Speech", "", "", "Keys" };
    for (int c : { 0, 1, 4 })
    {
        engine.channels[c]->name = names[c];
        engine.channels[c]->armed = true;
    }

    YesDialogs dialogs;
    std::vector<std::pair<juce::uint32, std::function<void()>>> delayed;
    tarvik::RecordingCommands::Hooks hooks;
    hooks.showNotice = [] (int, const juce::String& headline, const juce::String& detail, auto, int) {
        say ("notice " + headline + " | " + detail);
    };
    hooks.dialogs = [&]() -> tarvik::DialogPresenter& { return dialogs; };
    hooks.musicFolder = [&] { return folder.getChildFile ("Music"); };
    hooks.later = [&] (int ms, std::function<void()> fn) {
        delayed.emplace_back (juce::Time::getMillisecondCounter() + (juce::uint32) ms, std::move (fn));
    };
    hooks.reveal = [] (const juce::File&) {};
    auto commands = std::make_unique<tarvik::RecordingCommands> (engine, settings, std::move (hooks));
    Feeder feeder (engine.recorder.getDiskWriter(), *progress);
    const auto sleepMs = [] (int ms) { std::this_thread::sleep_for (std::chrono::milliseconds (ms)); };

    if (scenario == "recover" || scenario == "settle")
    {
        commands->recoverRecordingAtStartup();
        say ("recovering");

        if (scenario == "settle")
        {
            engine.recorder.waitForJobs();
            commands->updateRecordingStatus();
            commands.reset();
            settings.saveIfNeeded();
            say ("settled");
            feeder.stop();
            engine.running = false;
            return 0;
        }

        // The window's timer: status every 330 ms, the delayed restart when
        // due; "idle" once it is clear that no take is to start.
        const auto started = juce::Time::getMillisecondCounter();
        bool saidIdle = false;

        for (;;)
        {
            if (! saidIdle && delayed.empty() && juce::Time::getMillisecondCounter() > started + 2000)
            {
                saidIdle = true;
                say ("idle");
            }

            for (auto& call : delayed)
                if (call.second != nullptr && juce::Time::getMillisecondCounter() >= call.first)
                {
                    auto fn = std::move (call.second);
                    call.second = nullptr;
                    fn();

                    if (commands->isTakeRunning())
                        say ("restarted");
                }

            commands->updateRecordingStatus();
            sleepMs (330);
        }
    }

    commands->startRecording (true);

    if (! commands->isTakeRunning())
        return 4;

    say ("ready");

    if (scenario == "markers")
        for (;;)
        {
            commands->addMarker();
            sleepMs (2);
        }

    if (scenario == "saves")
        for (;;)
        {
            commands->addMarker();
            commands->saveRecordingSoFar();
            engine.recorder.waitForJobs();
            commands->updateRecordingStatus();
            sleepMs (20);
        }

    if (scenario == "saveas")
    {
        sleepMs (1500);
        const juce::File live (engine.recorder.getLiveFolder());
        commands->saveRecordingAs (live.getSiblingFile ("Evening"));
        if (juce::File (engine.recorder.getDestFolder()).getFileName() != "Evening")
            return 5;
        say ("saved");
    }

    if (scenario == "stop")
    {
        sleepMs (1200);
        commands->addMarker();
        sleepMs (1300);
        say ("stopping");
        std::thread watch ([&] {
            while (! engine.recorder.isBusy())
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            say ("finishing");
        });
        commands->stopRecording();
        watch.join();
        engine.recorder.waitForJobs();
        commands->updateRecordingStatus();
        say ("finished");
    }

    for (;;)
    {
        commands->updateRecordingStatus();
        sleepMs (330);
    }

    waitToBeKilled();
}
