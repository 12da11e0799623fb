// The disk writer's thread: all file work of a take.
#include "recording/DiskWriter.h"

#include "recording/SampleRuns.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <limits>

namespace tarvik
{
namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr std::uint64_t minWriteFrames = 2048;
    constexpr auto audioSilence = std::chrono::milliseconds (300);
    constexpr const char* driveFullText = "The recording drive is full.";
} // namespace

void DiskWriter::writerThread()
{
    juce::Thread::setCurrentThreadName ("Disk writer");

    auto lastActivity = Clock::now();
    auto lastRefresh = Clock::now();
    auto seenCallbacks = callbackCount.load();
    const auto refreshEvery = std::chrono::duration<double> (settings.headerRefreshSeconds);

    for (;;)
    {
        // Watchdog: a stop with no more callbacks from the audio thread ends
        // the audio side here, once any block in flight has had time to land.
        if (stopRequested.load() && ! finalFlag.load (std::memory_order_acquire))
        {
            const auto callbacks = callbackCount.load();

            if (callbacks != seenCallbacks)
            {
                seenCallbacks = callbacks;
                lastActivity = Clock::now();
            }
            else if (Clock::now() - lastActivity > audioSilence)
            {
                accepting.store (false, std::memory_order_release);
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
                finalFlag.store (true, std::memory_order_release);
            }
        }

        const bool isFinal = finalFlag.load (std::memory_order_acquire);
        const auto e = writePosition.load (std::memory_order_acquire);
        const auto r = readPosition.load (std::memory_order_relaxed);
        const auto tail = gapTail.load (std::memory_order_relaxed);
        const auto head = gapHead.load (std::memory_order_acquire);
        const bool gapQueued = tail < head;

        if (gapQueued && gaps[(size_t) (tail % gapSlots)].position == r)
        {
            const auto gap = gaps[(size_t) (tail % gapSlots)];
            writeSilence (gap.frames);
            gapTail.store (tail + 1, std::memory_order_release);

            if (! anyDriveOk())
                return endAfterEveryDriveFailed();

            framesWritten.fetch_add (gap.frames);
            continue;
        }

        auto n = std::min (e - r, maxWriteFrames);
        bool reachesGap = false;

        if (gapQueued)
        {
            const auto toGap = gaps[(size_t) (tail % gapSlots)].position - r;
            reachesGap = n >= toGap;
            n = std::min (n, toGap);
        }

        if (n > 0 && (n >= minWriteFrames || reachesGap || isFinal || stopRequested.load()))
        {
            writeFrames (r, n);
            readPosition.store (r + n, std::memory_order_release);

            if (! anyDriveOk())
                return endAfterEveryDriveFailed();

            framesWritten.fetch_add (n);
        }
        else if (isFinal && e == r && ! gapQueued)
        {
            if (peakFrames != 0)
                makePeakEntry();

            closeFiles();

            if (settings.writePeaks)
                writePeaksFiles();

            stopPending.store (false);
            threadDone.store (true, std::memory_order_release);
            return;
        }
        else
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
        }

        if (Clock::now() - lastRefresh >= refreshEvery)
        {
            refreshHeaders (settings.commitOnRefresh);
            lastRefresh = Clock::now();

            if (! anyDriveOk())
                return endAfterEveryDriveFailed();
        }
    }
}

bool DiskWriter::anyDriveOk() const noexcept
{
    return std::find (driveOk.begin(), driveOk.end(), (std::uint8_t) 1) != driveOk.end();
}

void DiskWriter::endAfterEveryDriveFailed()
{
    // Nothing can be written any more: the audio side stops handing blocks
    // over at once, so that neither the position nor framesWritten goes on
    // growing for a take that is no longer recorded. Every file was closed
    // with what it holds when its drive failed.
    accepting.store (false, std::memory_order_release);
    closeFiles();
    everyDriveFailed.store (true, std::memory_order_release);
    stopPending.store (false);
    threadDone.store (true, std::memory_order_release);
}

void DiskWriter::writeFrames (std::uint64_t first, std::uint64_t count)
{
    const auto tracks = (size_t) trackCount;
    const auto n = (size_t) count;
    const bool isFloat = settings.sampleFormat == orvel::sampleFormatFloat32;

    // The frames fall into segments that end at the ring's end or where a
    // peak entry is complete.
    struct Segment
    {
        size_t begin, length;
        bool endsEntry;
    };

    std::array<Segment, maxWriteSegments> segments {};
    size_t numSegments = 0;
    auto gathered = (size_t) peakFrames;

    for (size_t done = 0; done < n;)
    {
        const auto slot = (size_t) ((first + done) % ringFrames);
        const auto stretch = std::min ({ n - done, (size_t) ringFrames - slot, (size_t) orvel::PeakStore::framesPerEntry - gathered });
        gathered += stretch;
        const bool endsEntry = gathered == (size_t) orvel::PeakStore::framesPerEntry;

        if (endsEntry)
            gathered = 0;

        segments[numSegments++] = { done, stretch, endsEntry };
        done += stretch;
    }

    // Track after track: each track's samples are encoded and handed to the
    // drives while they are still in the cache (one track's run is at most
    // 32 KB), rather than all tracks first and then all writes.
    auto* out = conversion.data();

    for (size_t t = 0; t < tracks; ++t)
    {
        const auto* run = ring.data() + t * (size_t) ringFrames;
        auto level = peakLevels[t];

        for (size_t k = 0; k < numSegments; ++k)
        {
            const auto& segment = segments[k];
            const auto* from = run + (size_t) ((first + segment.begin) % ringFrames);
            auto* to = out + segment.begin * bytesPerSample;

            if (isFloat)
            {
                std::memcpy (to, from, segment.length * sizeof (float));

                for (size_t f = 0; f < segment.length; ++f)
                    level = std::max (level, std::abs (from[f])); // a NaN leaves the peak as it was
            }
            else
            {
                orvel::encodePcm24Run (from, segment.length, to, level);
            }

            if (segment.endsEntry)
            {
                segmentPeaks[k * tracks + t] = level;
                level = 0.0f;
            }
        }

        peakLevels[t] = level;
        writeToDrives ((int) t, out, n * bytesPerSample);
    }

    // The peak entries completed here, in the order of their frames.
    for (size_t k = 0; k < numSegments; ++k)
    {
        if (! segments[k].endsEntry)
            continue;

        for (size_t t = 0; t < tracks; ++t)
            peakEntry[t] = orvel::peakByte (segmentPeaks[k * tracks + t]);

        peaks.append (peakEntry.data());
    }

    peakFrames = (int) gathered;
}

void DiskWriter::writeSilence (std::uint64_t frames)
{
    std::fill (conversion.begin(), conversion.end(), 0);
    gatherPeakFrames (frames);

    for (auto left = frames; left > 0;)
    {
        const auto piece = (size_t) std::min (left, maxWriteFrames);

        for (int t = 0; t < trackCount; ++t)
            writeToDrives (t, conversion.data(), piece * bytesPerSample);

        left -= piece;
    }
}

void DiskWriter::gatherPeakFrames (std::uint64_t frames)
{
    while (frames > 0)
    {
        const auto room = (std::uint64_t) (orvel::PeakStore::framesPerEntry - peakFrames);
        const auto step = std::min (room, frames);
        peakFrames += (int) step;
        frames -= step;

        if (peakFrames == orvel::PeakStore::framesPerEntry)
            makePeakEntry();
    }
}

void DiskWriter::makePeakEntry()
{
    for (size_t t = 0; t < peakLevels.size(); ++t)
    {
        peakEntry[t] = orvel::peakByte (peakLevels[t]);
        peakLevels[t] = 0.0f;
    }

    peaks.append (peakEntry.data());
    peakFrames = 0;
}

void DiskWriter::writeToDrives (int track, const std::uint8_t* bytes, size_t length)
{
    for (size_t d = 0; d < files.size(); ++d)
    {
        if (driveOk[d] == 0)
            continue;

        auto& file = *files[d][(size_t) track];

        if (! file.isOpen() || file.failed || ! orvel::writeTrackData (file, bytes, length))
        {
            const bool full = file.isOpen() && file.file->lastErrorCode() == ENOSPC;
            markDriveFailed (d, full ? juce::String (driveFullText)
                                     : "Writing stopped on this drive (disk full or disconnected?): " + file.path.getFileName());
        }
    }
}

void DiskWriter::markDriveFailed (size_t drive, const juce::String& message)
{
    driveOk[drive] = 0;

    // Each file keeps what reached it, with a header that says so; the
    // status tells how far every one of them is whole.
    auto kept = std::numeric_limits<std::uint64_t>::max();

    for (auto& file : files[drive])
    {
        orvel::closeTrackFile (*file);
        kept = std::min (kept, file->bytesWritten / file->bytesPerSample);
    }

    std::lock_guard<std::mutex> lock (statusLock);

    if (drive < drives.size() && drives[drive].ok)
    {
        drives[drive].ok = false;
        drives[drive].message = message;
        drives[drive].framesKept = files[drive].empty() ? 0 : kept;
    }
}

void DiskWriter::refreshHeaders (bool commit)
{
    for (size_t d = 0; d < files.size(); ++d)
    {
        if (driveOk[d] == 0)
            continue;

        for (auto& file : files[d])
        {
            if (! file->isOpen() || ! orvel::refreshTrackHeader (*file, commit))
            {
                // A file system that allocates late reports a full disk only
                // when the data is forced to the device.
                const bool full = file->isOpen() && file->file->lastErrorCode() == ENOSPC;
                markDriveFailed (d, full ? juce::String (driveFullText) : juce::String ("Cannot update file headers on this drive."));
                break;
            }
        }
    }
}

void DiskWriter::closeFiles()
{
    for (auto& driveFiles : files)
        for (auto& file : driveFiles)
            if (file->isOpen())
                orvel::closeTrackFile (*file);
}

void DiskWriter::writePeaksFiles()
{
    for (size_t d = 0; d < settings.folders.size(); ++d)
    {
        if (driveOk[d] == 0)
            continue;

        juce::String ignored;
        orvel::writePeaksFile (peaks, settings.folders[d].getChildFile ("Waveforms.orvelpeaks"), ignored);
    }
}

} // namespace tarvik
