#pragma once

#include "platform/RawFile.h"
#include "recording/PeakStore.h"
#include "recording/TrackFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarvik
{

/** One track of a take as the engine hands it over. */
struct RecordTrackSpec
{
    int input = 0;      // index into the 130-entry tap table (128 inputs, Main L, Main R)
    std::string name;   // UTF-8
    std::string side;   // "L", "R" or empty: the halves of a stereo pair
};

/** What the recorder hands the disk writer at the start of a take; the
    writer keeps a copy. */
struct RecorderSettings
{
    double sampleRate = 48000.0;
    std::vector<int> trackInputs;       ///< one tap index per track
    juce::StringArray trackNames;       ///< one per track: the bext Description
    juce::StringArray fileNames;        ///< empty, or one per track relative to each folder
    juce::String originator { "Orvel Kestra" };
    bool writePeaks = true;
    std::vector<juce::File> folders;    ///< one per drive; the first is the main drive
    int sampleFormat = 0;               ///< 0 = 24-bit PCM, 1 = 32-bit float
    juce::String originatorReference, originationDate, originationTime;
    std::uint64_t timeReference = 0;
    double ringSeconds = 4.0;
    double headerRefreshSeconds = 2.0;
    bool commitOnRefresh = true;
};

/** The recorder's disk writer: the audio thread hands it every block through
    pushBlock (into a ring buffer, never waiting or allocating), and its one
    writer thread ("Disk writer") writes every track to a mono file on each
    drive, puts silence where blocks were dropped, refreshes the headers and
    finishes the files at the end of the take. A drive that fails is switched
    off with a message in the status while the others go on; when the last
    one fails, the writer ends the take by itself (allDrivesFailed).

    Owned by SessionRecorder. start, requestStop, waitStopped and getStatus
    run on the message (or job) thread; pushBlock on the audio thread only.
    The running flag (isActive) is read by the engine without a lock. */
class DiskWriter
{
public:
    static constexpr int numTaps = 130;

    /** One drive's state in the status. */
    struct DriveStatus
    {
        juce::File folder;
        bool ok = true;
        juce::String message;          ///< why writing stopped ("The recording drive is full.", ...)
        std::uint64_t framesKept = 0;  ///< a failed drive: frames every one of its files holds whole
    };

    /** A snapshot for the recorder and the main window. */
    struct Status
    {
        bool running = false, stopPending = false;
        std::uint64_t position = 0;       ///< frame of the take's timeline (drops counted)
        std::uint64_t framesWritten = 0;
        std::uint64_t droppedBlocks = 0, droppedFrames = 0;
        float bufferFill = 0;             ///< 0..1
        double sampleRate = 0;
        int trackCount = 0;
        bool allDrivesFailed = false;     ///< writing ended: no drive of the take could be written
        std::vector<DriveStatus> drives;
    };

    /** The raise of the open-file limit: asked for wanted files (0: no raise
        needed), returns the limit then in force. */
    using OpenFileLimit = std::function<int (int wanted)>;

    explicit DiskWriter (platform::FileOpener& opener = platform::FileOpener::system(), OpenFileLimit openFileLimit = {});

    /** Stops a running take (waiting up to 15 s; the thread is joined in any case). */
    ~DiskWriter();

    /** The running flag: set from a successful start until the stop that
        joined the writer thread. Any thread, no lock. */
    bool isActive() const noexcept { return running.load (std::memory_order_acquire); }

    /** Starts a take; false with one sentence in error ("Already recording.",
        "No tracks are armed.", ...), leaving the writer idle and no file open. */
    bool start (const RecorderSettings& settings, juce::String& error);

    /** Audio thread, once per sub-block, with the 130-entry tap table (a null
        entry or one beyond count is silence): raises each track's input meter
        and clip flag (peak at 0.999) and copies the block into the ring, or
        drops it (counted) when there is no room. Never blocks or allocates. */
    void pushBlock (const float* const* channels, int count, int numSamples) noexcept;

    /** Asks for the end of the take; nothing while idle or when a stop is
        already under way. */
    void requestStop();

    /** Waits for the writer thread to finish the files; true when it did (or
        the writer was idle), false on time-out with nothing changed. */
    bool waitStopped (int timeoutMs);

    Status getStatus() const;

    /** True once every drive of the take has failed: the writer then ends
        the take on its own (files closed, nothing more taken from the audio
        thread) and waits for requestStop / waitStopped to be joined. Any
        thread, no lock; cleared by the next start. */
    bool allDrivesFailed() const noexcept { return everyDriveFailed.load (std::memory_order_acquire); }

    /** The peak of a tap input since the last call, which resets it to 0. */
    float takeInputPeak (int input) noexcept;

    /** Whether the tap input reached 0.999 during the take. */
    bool hasClipped (int input) const noexcept;

private:
    struct RecordGap
    {
        std::uint64_t position = 0, frames = 0;
    };

    static constexpr std::uint64_t gapSlots = 1024;
    static constexpr std::uint64_t maxWriteFrames = 8192;
    // Segments of one write: up to 8192 frames cut at every peak entry (1024
    // frames) and once at the ring's end.
    static constexpr size_t maxWriteSegments = 16;

    // Audio thread (DiskWriterProcess.cpp).
    bool queuePendingGap (std::uint64_t position) noexcept;

    // Writer thread (DiskWriterThread.cpp).
    void writerThread();
    void writeFrames (std::uint64_t first, std::uint64_t count);
    void writeSilence (std::uint64_t frames);
    void gatherPeakFrames (std::uint64_t frames);
    void makePeakEntry();
    void writeToDrives (int track, const std::uint8_t* bytes, size_t length);
    void markDriveFailed (size_t drive, const juce::String& message);
    bool anyDriveOk() const noexcept;
    void endAfterEveryDriveFailed();
    void refreshHeaders (bool commit);
    void closeFiles();
    void writePeaksFiles();

    void closeAllAfterFailedStart();
    void joinWriterThread();

    platform::FileOpener& opener;
    OpenFileLimit openFileLimit;

    RecorderSettings settings;
    int trackCount = 0;
    std::vector<int> trackInputs;            // the audio thread's copy
    std::vector<const float*> blockSources;  // audio thread: this block's source per track
    std::vector<float> ring;                 // ringFrames floats per track, track after track
    std::uint64_t ringFrames = 0;
    std::array<RecordGap, gapSlots> gaps {};
    std::uint64_t pendingGapFrames = 0;      // audio thread only

    std::atomic<std::uint64_t> writePosition { 0 }, readPosition { 0 };
    std::atomic<std::uint64_t> gapHead { 0 }, gapTail { 0 };
    std::atomic<bool> running { false }, accepting { false }, stopRequested { false }, finalFlag { false },
        stopPending { false }, threadDone { true }, everyDriveFailed { false };
    std::atomic<std::uint64_t> callbackCount { 0 };
    std::atomic<std::uint64_t> droppedBlocks { 0 }, droppedFrames { 0 }, framesWritten { 0 };

    std::vector<std::vector<std::unique_ptr<orvel::TrackFile>>> files; // per drive, per track
    std::vector<std::uint8_t> driveOk;
    std::vector<std::uint8_t> conversion;    // one track's samples of one write (32768 bytes), or silence
    std::uint32_t bytesPerSample = 3;

    orvel::PeakStore peaks;
    std::vector<float> peakLevels;
    std::vector<float> segmentPeaks;         // one write's completed entries: maxWriteSegments per track
    std::vector<std::uint8_t> peakEntry;
    int peakFrames = 0;

    std::array<std::atomic<float>, numTaps> inputPeaks {};
    std::array<std::atomic<bool>, numTaps> inputClips {};

    mutable std::mutex statusLock;           // guards drives only
    std::vector<DriveStatus> drives;

    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (DiskWriter)
};

} // namespace tarvik
