#pragma once

#include "recording/DiskWriter.h"
#include "recording/FinalFiles.h"
#include "recording/MarkersFile.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tarvik
{

/** Work for the recorder's job thread: returns a text for the user (empty
    when there is nothing to tell), gives up soon after cancel is set and may
    report its fraction done through progress. */
using RecorderJob = std::function<std::string (const std::atomic<bool>* cancel, std::atomic<double>* progress)>;

/** The multitrack recorder of the engine: starts and ends takes, owns the
    disk writer that the engine's block processor feeds, keeps the take's
    markers, and finishes takes (stereo files, marker chunks, copies of a
    save as) one job after the other on its job thread.

    Owned by AudioEngine as its member `recorder`, built after the engine's
    buffers and destroyed before them; destruction finishes a running take,
    cancels and waits for the job thread, then stops the disk writer. Every
    call here runs on the message thread; only the jobs run on the job
    thread, and the audio thread talks to the disk writer alone. */
class SessionRecorder
{
public:
    /** Device inputs of the tap table; entries 128 and 129 are Main L and R. */
    static constexpr int numInputs = 128;

    SessionRecorder();
    /** A recorder whose disk writer opens its files through opener (tests). */
    explicit SessionRecorder (platform::FileOpener& opener, DiskWriter::OpenFileLimit openFileLimit = {});
    ~SessionRecorder();

    /** Starts a take in takeFolder with one track per entry. Returns false
        with a whole sentence in error ("Already recording.", "No audio device
        is running.", "Nothing to record.", "Cannot create the recording
        folder: " and the reason, or the disk writer's refusal). */
    bool start (const std::string& takeFolder, double sampleRate, const std::string& takeName,
                const std::vector<RecordTrackSpec>& tracks, std::string& error);

    /** Ends a running take and queues its finishing job once the disk
        writer has closed every file; nothing when none runs. */
    void stop();

    /** While recording, queues a job that brings every file of the take up
        to date in the destination folder; false with "Not recording.", or
        with writingProblem once every drive of the take failed. */
    bool saveSoFar (std::string& error);

    /** While recording, moves the take's destination to newFolder (a rename
        of the take folder when possible, else copies from now on), then
        does what saveSoFar does. */
    bool saveAs (const std::string& newFolder, std::string& error);

    /** While a take runs, adds a marker at the take's position and rewrites
        "Markers.csv"; else nothing. */
    void addMarker (const std::string& name);

    /** Queues the job that reads "Markers.csv" of an earlier take folder
        and makes its stereo files from the parts (nothing of the folder is
        read on the calling thread). */
    void recoverRecordingJob (const std::string& folder);

    /** The job thread's texts, once, after it ran dry ("ok" when no job
        had anything to say); an empty text while busy and on later calls.
        Once a stopped take's finishing is queued, the next texts given
        hold its result. */
    std::string takeResults();

    /** True while a stopped take's finishing is not yet queued (its disk
        writer still drains): texts given meanwhile are other jobs', never
        that take's. */
    bool awaitsFinishing() const noexcept { return pendingFinish != nullptr; }

    /** Blocks until the job thread is idle and joined. */
    void waitForJobs();

    /** The running job gives up and the job thread takes no further jobs. */
    void cancelJobs();

    /** True while the disk writer records the take: false once every drive
        of the take failed, even before the take has been stopped. */
    bool isRecording() const noexcept { return writer.isActive() && ! writer.allDrivesFailed(); }

    /** Why writing stopped during the take (or the last one), in whole
        sentences that say which drive failed, why, how far its files are
        whole and whether recording goes on; empty while every drive writes.
        The window's recording commands show it at once. Any thread. */
    std::string writingProblem() const;
    bool isBusy() const noexcept { return busy.load(); }
    double jobProgress() const noexcept { return progress.load(); }

    const std::string& getLiveFolder() const noexcept { return liveFolder; }
    const std::string& getDestFolder() const noexcept { return destFolder; }
    const std::vector<orvel::RecorderMarker>& getMarkers() const noexcept { return markers; }

    /** The disk writer, whose active flag the audio thread reads. */
    DiskWriter& getDiskWriter() noexcept { return writer; }

private:
    using Targets = std::shared_ptr<std::vector<orvel::SaveTarget>>;

    /** The finishing job of a stopped take whose writer was still draining. */
    struct PendingFinish
    {
        Targets targets;
        std::vector<orvel::RecorderMarker> markers;
        double sampleRate = 0;
        std::string liveFolder, destFolder;
        std::string writingProblem;
    };

    void enqueueJob (const std::string& name, RecorderJob job);
    void runJobs();
    void queueFinishWhenWriterDone();
    void stopTakeWhoseDrivesFailed();
    std::string notRecordingText() const;
    void joinJobThread();

    DiskWriter writer;
    Targets targets = std::make_shared<std::vector<orvel::SaveTarget>>();
    std::vector<orvel::RecorderMarker> markers;
    std::string liveFolder, destFolder;
    double sampleRate = 48000.0;
    bool stopping = false;                   // a stop was asked; the writer may still drain
    std::unique_ptr<PendingFinish> pendingFinish;

    std::thread jobThread;
    std::atomic<bool> busy { false }, cancel { false }, resultReady { false };
    std::atomic<double> progress { 0.0 };
    std::mutex jobMutex;                     // guards jobs, results and jobThread
    std::string results;
    std::deque<std::pair<std::string, RecorderJob>> jobs;

    JUCE_DECLARE_NON_COPYABLE (SessionRecorder)
};

/** Runs one job of the job thread named name (its take folder): its text,
    or, when it throws, a sentence that says the recording there could not
    be finished and that its files are kept as they are. Nothing escapes:
    an exception on the job thread would end the program. */
std::string runRecorderJob (const RecorderJob& job, const std::string& name, const std::atomic<bool>* cancel,
                            std::atomic<double>* progress) noexcept;

/** The sentences of SessionRecorder::writingProblem for a writer's status:
    empty while every drive writes. */
std::string writingProblemText (const DiskWriter::Status& status);

/** The finishing job of a stopped take: every target brought up to date
    with its markers; parts deleted only when every final file holds their
    whole length; a save as's copies checked before the live folder is
    cleaned. A take whose writing stopped on a drive failure passes its
    writingProblem, which then leads the result (nothing claims that all was
    kept). Job thread. */
std::string finishTakeJob (const std::shared_ptr<std::vector<orvel::SaveTarget>>& targets,
                           const std::vector<orvel::RecorderMarker>& markers, double sampleRate,
                           const std::string& liveFolder, const std::string& destFolder,
                           const std::atomic<bool>* cancel, std::atomic<double>* progress,
                           const std::string& writingProblem = {});

/** The save-so-far job: "Markers.csv" and every target brought up to date
    in the destination while the take goes on. writingProblem (when set)
    tells at the end whether writing stopped meanwhile, so that the result
    never says the take goes on recording when it does not. Job thread. */
std::string saveSoFarJob (const std::shared_ptr<std::vector<orvel::SaveTarget>>& targets,
                          const std::vector<orvel::RecorderMarker>& markers, double sampleRate,
                          const std::string& destFolder, const std::atomic<bool>* cancel,
                          std::atomic<double>* progress,
                          const std::function<std::string()>& writingProblem = {});

} // namespace tarvik
