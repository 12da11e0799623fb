/*
 * Brings a take's targets up to date and reports the outcome: two job functions do the file work
 * and build the user's text, and the SessionRecorder methods queue such jobs and run them in order
 * on one thread. enqueueJob starts the thread when it is idle, runJobs drains the queue and
 * gathers texts in results, and takeResults hands them out once. jobMutex guards the queue and the
 * texts, while busy, cancel, resultReady and progress are atomics shared between the threads. A
 * finished take's source files are deleted only after every target has passed its checks.
 */
#include "recording/SessionRecorder.h"

#include "recording/TracksFile.h"
#include "recording/WavReader.h"

#include <chrono>

namespace tarvik
{
namespace
{
    juce::File fileOf (const std::string& path) { return juce::File (juce::String::fromUTF8 (path.c_str())); }

    // Leaves the empty File, folders and links alone; a delete that fails goes unreported.
    void deleteRegularFile (const juce::File& file)
    {
        if (file != juce::File() && file.existsAsFile() && ! file.isSymbolicLink())
            file.deleteFile();
    }

    /** A mono copy checks out when both headers read and give the same data size. */
    bool copyChecksOut (const orvel::SaveTarget& target)
    {
        const auto part = orvel::parseWavFile (target.firstPart);
        const auto copy = orvel::parseWavFile (target.finalFile);
        return part.ok && copy.ok && part.dataSize == copy.dataSize && orvel::finalFileHoldsParts (target);
    }

    // Breaks go between lines only, so an empty text remains the sign that there is nothing to
    // report.
    void addLine (juce::String& lines, const juce::String& line)
    {
        if (lines.isNotEmpty())
            lines << "\n";

        lines << line;
    }
} // namespace

std::string finishTakeJob (const std::shared_ptr<std::vector<orvel::SaveTarget>>& targets,
                           const std::vector<orvel::RecorderMarker>& markers, double sampleRate,
                           const std::string& liveFolderPath, const std::string& destFolderPath,
                           const std::atomic<bool>* cancel, std::atomic<double>* progress,
                           const std::string& writingProblem)
{
    auto& list = *targets;
    juce::String lines;
    bool allFinished = true;

    for (size_t i = 0; i < list.size(); ++i)
    {
        juce::String error;

        // A failed target does not end the loop: the remaining ones are still finished, but one
        // failure is enough to keep the source files of all of them.
        if (! orvel::finishTarget (list[i], markers, true, error, cancel))
        {
            allFinished = false;
            addLine (lines, list[i].name + ": " + error);
        }
        else if (! (cancel != nullptr && cancel->load()) && ! orvel::finalFileHoldsParts (list[i]))
        {
            // A final file that does not hold the parts' whole length keeps
            // its parts, whatever finishTarget said.
            allFinished = false;
            addLine (lines, list[i].name + ": the final file does not hold the whole recording");
        }

        if (progress != nullptr)
            progress->store ((double) (i + 1) / (double) list.size());
    }

    // Must come before the clean-up below: a cancelled run deletes nothing and has no text, so the
    // list may be half finished here without any loss.
    if (cancel != nullptr && cancel->load())
        return {};

    const auto liveFolder = fileOf (liveFolderPath);
    const auto destFolder = fileOf (destFolderPath);

    if (allFinished)
    {
        bool copiesHold = true;

        // With equal folders nothing was copied, so copiesHold stays true and only the stereo
        // parts are cleaned up.
        if (destFolder != liveFolder)
        {
            // Stereo targets were already measured against their parts in the loop above; mono
            // ones need the header comparison too, because their firstPart in the live folder is
            // about to be deleted.
            for (auto& target : list)
                if (! target.isStereo() && ! copyChecksOut (target))
                    copiesHold = false;

            if (! markers.empty())
                orvel::writeMarkersCsv (destFolder, markers, sampleRate);
        }

        // The parts go only once every final file, and every copy of a save
        // as, holds the whole take: otherwise the message that the recording
        // is also kept in the live folder would be untrue.
        if (copiesHold)
        {
            for (auto& target : list)
            {
                if (target.isStereo())
                {
                    deleteRegularFile (target.firstPart);
                    deleteRegularFile (target.secondPart);
                }
            }

            // Removed only when empty, so a part that could not be deleted, or a file that belongs
            // to no target, keeps the folder.
            const auto parts = liveFolder.getChildFile (".parts");

            if (parts.isDirectory() && parts.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
                parts.deleteFile();
        }

        if (destFolder != liveFolder)
        {
            if (copiesHold)
            {
                for (auto& target : list)
                {
                    // The live folder can hold a stereo file of the same name. The comparison
                    // keeps the target's own final file from being deleted when that is the very
                    // file found there.
                    if (! target.isStereo())
                        deleteRegularFile (target.firstPart);
                    else if (liveFolder.getChildFile (target.finalFile.getFileName()) != target.finalFile)
                        deleteRegularFile (liveFolder.getChildFile (target.finalFile.getFileName()));
                }

                deleteRegularFile (liveFolder.getChildFile (orvel::tracksFileName));
                deleteRegularFile (liveFolder.getChildFile ("Markers.csv"));

                // Any file other than those removed above keeps the live folder in place.
                if (liveFolder.isDirectory() && liveFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
                    liveFolder.deleteFile();
            }
            else
            {
                addLine (lines, "The copy did not check out: the recording is also kept in " + liveFolder.getFullPathName());
            }
        }
    }

    // After a drive failure what came later was never written: the result
    // says so first, and claims nothing beyond what the files hold.
    if (! writingProblem.empty())
    {
        if (lines.isEmpty())
            return writingProblem;

        return (juce::String::fromUTF8 (writingProblem.c_str()) + "\nSome files of the recording could not be finished:\n" + lines
                + "\nWhat was recorded until then is kept: the left and right recordings are in the \".parts\" folder.")
            .toStdString();
    }

    if (lines.isEmpty())
        return {};

    return ("Some files of the recording could not be finished:\n" + lines
            + "\nNothing is lost: the left and right recordings are kept in the \".parts\" folder.")
        .toStdString();
}

std::string saveSoFarJob (const std::shared_ptr<std::vector<orvel::SaveTarget>>& targets,
                          const std::vector<orvel::RecorderMarker>& markers, double sampleRate,
                          const std::string& destFolder, const std::atomic<bool>* cancel,
                          std::atomic<double>* progress, const std::function<std::string()>& writingProblem)
{
    // Written before the targets, so the markers are in the destination even if the loop is
    // cancelled or a target fails.
    if (! markers.empty())
        orvel::writeMarkersCsv (fileOf (destFolder), markers, sampleRate);

    auto& list = *targets;
    juce::String lines;

    for (size_t i = 0; i < list.size(); ++i)
    {
        juce::String error;

        // Unlike the finishing job, this passes no markers and false for the third argument, and a
        // failure without an error text is passed over in silence. Nothing is deleted here.
        if (! orvel::finishTarget (list[i], {}, false, error, cancel) && error.isNotEmpty())
            addLine (lines, list[i].name + ": " + error);

        if (progress != nullptr)
            progress->store ((double) (i + 1) / (double) list.size());
    }

    if (lines.isEmpty())
        return {};

    // Asked only now, after the loop, because a drive may fail while the files are being saved; an
    // answer from the start of the job could wrongly promise that recording goes on.
    const auto problem = writingProblem ? writingProblem() : std::string();

    if (! problem.empty())
        return ("The recording could not be saved completely (recording has stopped):\n" + lines + "\n"
                + juce::String::fromUTF8 (problem.c_str())).toStdString();

    return ("The recording could not be saved completely (it goes on recording):\n" + lines).toStdString();
}

std::string writingProblemText (const DiskWriter::Status& status)
{
    juce::String text, goingOn;

    // One pass sorts the drives: working ones are gathered in goingOn, failed ones get a line
    // each. With D working and E failed, the text tells how far E's files reach and ends with
    // "Recording goes on in" and D's folder.
    for (auto& drive : status.drives)
    {
        if (drive.ok)
        {
            goingOn << (goingOn.isEmpty() ? "" : ", ") << drive.folder.getFullPathName();
            continue;
        }

        auto message = drive.message.trim();

        if (! message.endsWithChar ('.'))
            message << ".";

        const auto until = orvel::formatTakeTime (drive.framesKept, status.sampleRate);
        addLine (text, message
                           + (status.allDrivesFailed ? " Recording stopped at " + until + ": the files in " + drive.folder.getFullPathName()
                                                           + " hold everything recorded until then."
                                                     : " The files in " + drive.folder.getFullPathName() + " hold the recording up to "
                                                           + until + "."));
    }

    // The closing sentence needs a take that is still running with no stop pending; otherwise it
    // would promise recording that is ending or over.
    if (text.isNotEmpty() && status.running && ! status.stopPending && ! status.allDrivesFailed && goingOn.isNotEmpty())
        text << " Recording goes on in " << goingOn << ".";

    return text.toStdString();
}

void SessionRecorder::enqueueJob (const std::string& name, RecorderJob job)
{
    const std::lock_guard<std::mutex> lock (jobMutex);
    jobs.emplace_back (name, std::move (job));

    // runJobs clears busy while holding jobMutex, so under this lock there are two cases: busy is
    // set and the running thread will still look at the queue, or it is clear and a new thread is
    // needed. No job can fall between them.
    if (! busy.load())
    {
        // The old thread has released jobMutex by the time busy reads false here, so joining with
        // the lock held cannot deadlock. Assigning to a thread that is still joinable would end
        // the program.
        if (jobThread.joinable())
            jobThread.join();

        // Texts of the last run that nobody took yet stay, ahead of this
        // run's: a problem is never dropped because a new job came first.
        if (! resultReady.exchange (false))
            results.clear();

        // A cancel lasts until the next thread starts. A job queued while a cancelled thread is
        // still busy is cleared together with the rest.
        cancel.store (false);
        busy.store (true);
        jobThread = std::thread ([this] { runJobs(); });
    }
}

std::string runRecorderJob (const RecorderJob& job, const std::string& name, const std::atomic<bool>* cancel,
                            std::atomic<double>* progress) noexcept
{
    // A job that throws has changed files only through the WAV layer, which
    // leaves every file whole; what it did not do is left to the recovery.
    try
    {
        // The inner try turns an exception into a sentence; the outer one catches what building
        // that sentence may itself throw, since anything leaving a noexcept function ends the
        // program.
        try
        {
            return job (cancel, progress);
        }
        catch (const std::exception& e)
        {
            return "The recording in " + name + " could not be finished (" + e.what() + "); its files are kept as they are.";
        }
        catch (...)
        {
            return "The recording in " + name + " could not be finished; its files are kept as they are.";
        }
    }
    catch (...)
    {
        return {}; // no memory left even for the sentence
    }
}

void SessionRecorder::runJobs()
{
    for (;;)
    {
        std::unique_lock<std::mutex> lock (jobMutex);

        if (jobs.empty() || cancel.load())
        {
            jobs.clear();
            busy.store (false);
            resultReady.store (true);
            return;
        }

        auto job = std::move (jobs.front().second);
        const auto name = std::move (jobs.front().first);
        jobs.pop_front();
        // Released while the job runs, so the message thread can queue more work without waiting
        // for a long copy.
        lock.unlock();

        progress.store (0.0);
        const auto text = runRecorderJob (job, name, &cancel, &progress);

        if (! text.empty())
        {
            const std::lock_guard<std::mutex> relock (jobMutex);

            if (! results.empty())
                results += "\n";

            results += text;
        }
    }
}

std::string SessionRecorder::takeResults()
{
    // Both calls come before the busy test: if they queue a job, busy is set and this call returns
    // empty, leaving older texts to be given together with the new job's.
    stopTakeWhoseDrivesFailed();
    queueFinishWhenWriterDone();

    // The exchange makes the texts a one-time answer. results itself stays filled until the next
    // enqueueJob finds resultReady false and clears it.
    if (busy.load() || ! resultReady.exchange (false))
        return {};

    const std::lock_guard<std::mutex> lock (jobMutex);

    if (jobThread.joinable())
        jobThread.join();

    return results.empty() ? std::string ("ok") : results;
}

void SessionRecorder::waitForJobs()
{
    // enqueueJob sets busy before it starts the thread, so a wait right after queueing cannot slip
    // through. resultReady is untouched, and takeResults can still give the texts afterwards.
    while (busy.load())
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    const std::lock_guard<std::mutex> lock (jobMutex);

    if (jobThread.joinable())
        jobThread.join();
}

void SessionRecorder::cancelJobs()
{
    cancel.store (true);
}

} // namespace tarvik
