/*
 * Prepares a multitrack recording, starts the thread that writes it, and reports on it while it
 * runs. A take goes through start, requestStop and waitStopped; a new start is refused while the
 * last take is still active. start opens one file per track in each folder and sizes the buffers
 * before the thread exists, so a failure there leaves nothing running. Positions, counters and
 * flags are atomics, while the list of drives is guarded by statusLock.
 */
#include "recording/DiskWriter.h"

#include "platform/FileLimits.h"
#include "recording/TakeNames.h"

#include <chrono>
#include <cmath>

namespace tarvik
{
namespace
{
    constexpr int maxOpenFiles = 8192;
    constexpr int openFilesWithoutRaise = 512;

    int systemOpenFileLimit (int wanted)
    {
        // A wanted value of 0 asks for the present limit without trying to raise it.
        return wanted > 0 ? platform::raiseOpenFileLimit (wanted) : platform::openFileLimit();
    }
} // namespace

DiskWriter::DiskWriter (platform::FileOpener& fileOpener, OpenFileLimit limit)
    : opener (fileOpener), openFileLimit (limit ? std::move (limit) : OpenFileLimit (systemOpenFileLimit))
{
}

DiskWriter::~DiskWriter()
{
    // The writer thread works on this object's members, so it must have ended before they are
    // destroyed. After 15 seconds the timed wait gives way to a join without limit.
    requestStop();

    if (! waitStopped (15000))
    {
        // The writer finishes its files on its own; wait for it all the same.
        joinWriterThread();
        running.store (false, std::memory_order_release);
    }
}

bool DiskWriter::start (const RecorderSettings& newSettings, juce::String& error)
{
    if (isActive())
    {
        error = "Already recording.";
        return false;
    }

    // Assigning to a std::thread that is still joinable would end the program, so an earlier
    // thread is joined first.
    joinWriterThread();

    const auto inputs = newSettings.trackInputs.size();

    // The comma operator sets the message and then returns false.
    if (inputs == 0)
        return error = "No tracks are armed.", false;

    if ((size_t) newSettings.trackNames.size() != inputs)
        return error = "Track names do not match tracks.", false;

    if (! newSettings.fileNames.isEmpty() && (size_t) newSettings.fileNames.size() != inputs)
        return error = "File names do not match tracks.", false;

    if (newSettings.folders.empty())
        return error = "No recording folder set.", false;

    // Written as a negated comparison so that NaN is refused along with zero and negative rates.
    if (! (newSettings.sampleRate > 0))
        return error = "No audio device is running.", false;

    settings = newSettings;
    trackCount = (int) inputs;
    trackInputs = settings.trackInputs;
    blockSources.assign ((size_t) trackCount, nullptr);
    files.clear();

    const auto tracksOnDrives = (std::int64_t) settings.folders.size() * trackCount;
    // Two folders with 64 tracks need 128 + 128 = 256 files, so the present limit is merely read.
    // With 200 tracks they need 528, above 512, so a raise is requested. The request is capped at
    // 8192 but the check below uses the full need, so a larger one fails unless the limit already
    // covers it.
    const auto need = tracksOnDrives + 128;
    const auto wanted = (int) std::min<std::int64_t> (need, maxOpenFiles);
    const auto limit = openFileLimit (wanted > openFilesWithoutRaise ? wanted : 0);

    if (limit < need)
    {
        error = "The system allows only " + juce::String (limit) + " open files, but " + juce::String (tracksOnDrives)
              + " tracks need recording. Record fewer tracks or turn off the backup.";
        return false;
    }

    {
        // getStatus copies this list under the same lock, so it never sees it half filled.
        std::lock_guard<std::mutex> lock (statusLock);
        drives.clear();

        for (auto& folder : settings.folders)
            drives.push_back ({ folder, true, {} });
    }

    orvel::TrackHeaderInfo header;
    header.sampleRate = (int) std::lround (settings.sampleRate);
    // Any format other than 32-bit float is recorded as 24-bit PCM.
    header.sampleFormat = settings.sampleFormat == orvel::sampleFormatFloat32 ? orvel::sampleFormatFloat32 : orvel::sampleFormatPcm24;
    header.originator = settings.originator.toStdString();
    header.originatorReference = settings.originatorReference.toStdString();
    header.originationDate = settings.originationDate.toStdString();
    header.originationTime = settings.originationTime.toStdString();
    header.timeReference = settings.timeReference;
    bytesPerSample = orvel::bytesPerSampleOf (header.sampleFormat);

    for (auto& folder : settings.folders)
    {
        const auto created = folder.createDirectory();

        if (created.failed())
        {
            error = "Cannot create folder " + folder.getFullPathName() + ": " + created.getErrorMessage();
            closeAllAfterFailedStart();
            return false;
        }

        auto& driveFiles = files.emplace_back();

        for (int i = 0; i < trackCount; ++i)
        {
            const auto name = settings.fileNames.isEmpty() ? orvel::makeTrackFileNames (i + 1, trackCount, settings.trackNames[i])
                                                           : settings.fileNames[i];
            const auto path = folder.getChildFile (name);
            // One header serves all files; the description is replaced per track and uses the
            // track name even when file names are given.
            header.description = settings.trackNames[i].toStdString();

            // A file name may begin with a sub-folder such as ".parts".
            path.getParentDirectory().createDirectory();

            // Added before it is opened, so that the clean-up after a failure covers this file as
            // well as the earlier ones.
            driveFiles.push_back (std::make_unique<orvel::TrackFile>());

            if (! orvel::openTrackFile (*driveFiles.back(), path, header, error, opener))
            {
                closeAllAfterFailedStart();
                return false;
            }
        }
    }

    // The ring holds at least 32768 frames: half a second at 48000 would be 24000 and is raised,
    // ten seconds give 480000. A frame has one sample per track, hence the multiplication below.
    ringFrames = (std::uint64_t) std::max<double> (std::ceil (settings.ringSeconds * settings.sampleRate), 32768.0);
    ring.assign ((size_t) (ringFrames * (std::uint64_t) trackCount), 0.0f);
    conversion.assign ((size_t) maxWriteFrames * 4, 0);
    driveOk.assign (settings.folders.size(), 1);
    peaks.reset (trackCount, settings.sampleRate);
    peakLevels.assign ((size_t) trackCount, 0.0f);
    segmentPeaks.assign ((size_t) trackCount * maxWriteSegments, 0.0f);
    peakEntry.assign ((size_t) trackCount, 0);
    peakFrames = 0;

    for (auto& peak : inputPeaks)
        peak.store (0.0f);

    for (auto& clip : inputClips)
        clip.store (false);

    writePosition.store (0);
    readPosition.store (0);
    gapHead.store (0);
    gapTail.store (0);
    pendingGapFrames = 0;
    droppedBlocks.store (0);
    droppedFrames.store (0);
    framesWritten.store (0);
    stopRequested.store (false);
    finalFlag.store (false);
    stopPending.store (false);
    threadDone.store (false);
    everyDriveFailed.store (false);

    running.store (true, std::memory_order_release);
    thread = std::thread ([this] { writerThread(); });
    // Set last, when files, ring, counters and thread are in place; a thread that reads true here
    // with acquire order sees all of that set-up.
    accepting.store (true, std::memory_order_release);
    return true;
}

void DiskWriter::closeAllAfterFailedStart()
{
    for (auto& driveFiles : files)
        for (auto& file : driveFiles)
            orvel::closeTrackFile (*file);

    files.clear();
}

void DiskWriter::requestStop()
{
    // Only a running take with no stop under way: a second stop after one
    // that timed out must not re-arm a stop the writer has already finished.
    if (! isActive() || stopRequested.load())
        return;

    // Pending is set before the request, so a thread that sees the request also sees the stop as
    // pending.
    stopPending.store (true);
    stopRequested.store (true);
}

// Waits for the writer to end without asking it to; call requestStop first. A timeout of zero or
// less checks once. After false nothing has been torn down and the call can be repeated.
bool DiskWriter::waitStopped (int timeoutMs)
{
    if (! isActive())
        return true;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (std::max (0, timeoutMs));

    while (! threadDone.load (std::memory_order_acquire))
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    // The thread has already reported that it is done, so this join is brief. Clearing running
    // comes last, once the thread is gone.
    joinWriterThread();
    stopPending.store (false); // a stop asked after the writer ended on its own
    running.store (false, std::memory_order_release);
    return true;
}

void DiskWriter::joinWriterThread()
{
    if (thread.joinable())
        thread.join();
}

DiskWriter::Status DiskWriter::getStatus() const
{
    Status s;
    s.running = isActive();
    s.stopPending = stopPending.load();
    const auto written = writePosition.load (std::memory_order_acquire);
    const auto read = readPosition.load (std::memory_order_acquire);
    s.droppedBlocks = droppedBlocks.load();
    s.droppedFrames = droppedFrames.load();
    // Dropped frames count towards the position, so it keeps pace with the time passed: 48000
    // frames written to the ring and 480 dropped give 48480.
    s.position = written + s.droppedFrames;
    s.framesWritten = framesWritten.load();
    // The writer may advance between the two loads above, so read can exceed written. The min
    // turns that into an empty buffer instead of a huge unsigned difference, and the zero test
    // covers the time before the first take.
    s.bufferFill = ringFrames == 0 ? 0.0f : (float) ((double) (written - std::min (read, written)) / (double) ringFrames);
    s.sampleRate = settings.sampleRate;
    s.trackCount = trackCount;
    s.allDrivesFailed = allDrivesFailed();

    std::lock_guard<std::mutex> lock (statusLock);
    s.drives = drives;
    return s;
}

float DiskWriter::takeInputPeak (int input) noexcept
{
    if (input < 0 || input >= numTaps)
        return 0.0f;

    // Reading and clearing in one atomic step loses no peak stored in between. Each call returns
    // the peak since the last one, so two callers would take values from each other.
    return inputPeaks[(size_t) input].exchange (0.0f);
}

bool DiskWriter::hasClipped (int input) const noexcept
{
    // Reading leaves the flag set, unlike the peak; start clears it for a new take.
    return input >= 0 && input < numTaps && inputClips[(size_t) input].load();
}

} // namespace tarvik
