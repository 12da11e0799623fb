#pragma once

#include "recording/MarkersFile.h"
#include "recording/TrackFile.h"

#include <juce_core/juce_core.h>

#include "support/TestSupport.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace orvel::test
{

/** The output of an outside program (sndfile-info, ffprobe, soxi) run on a
    file, stdout and stderr together; ran is false when it could not start. */
struct ToolOutput
{
    bool ran = false;
    int exitCode = -1;
    juce::String text;
};

ToolOutput runTool (const juce::StringArray& arguments, int timeoutMs = 30000);

/** True when the program is on the PATH. */
bool haveTool (const juce::String& name);

/** ffprobe's value of one stream field (for example "sample_rate"), or empty. */
juce::String ffprobeStreamField (const juce::File& file, const juce::String& field);

/** ffprobe's value of one format tag of the file (for example "comment"), or empty. */
juce::String ffprobeFormatTag (const juce::File& file, const juce::String& tag);

/** A mono track file made with the writer: frames samples of a ramp. */
juce::File writeTestTrack (const juce::File& path, int frames, int sampleFormat = sampleFormatPcm24,
                           const juce::String& name = "Vocal", int sampleRate = 48000);

/** Opens real files on a disk that runs out of room: no file it opens can
    grow past maxLength bytes (writes there come out short), or no file opens
    at all with failOpen. */
class FaultyOpener : public tarvik::platform::FileOpener
{
public:
    /** Holds every write of the files it is given while closed: a stalled drive. */
    class Gate
    {
    public:
        void close();
        void open();
        void waitWhileClosed();
        int waiting() const { return waiters.load(); }

    private:
        std::mutex lock;
        std::condition_variable changed;
        bool closed = false;
        std::atomic<int> waiters { 0 };
    };

    bool failOpen = false;
    std::int64_t maxLength = -1; ///< -1 for no limit
    int writeError = ENOSPC;      ///< the system error a write cut at maxLength reports
    bool failSeeks = false;       ///< every seek fails: headers cannot be rewritten
    std::shared_ptr<Gate> gate;   ///< when set, writes wait while it is closed
    juce::File onlyUnder;         ///< when set, files elsewhere are opened without faults

    std::unique_ptr<tarvik::platform::RawFile> open (const juce::File& path, tarvik::platform::RawFile::Mode mode,
                                                     juce::String& error) override;
};

/** A small tmpfs file system mounted on a fresh folder for the scope and
    unmounted (with the folder removed) at its end, so that a test can fill
    a drive without touching the real disk. Needs the right to mount (root);
    without it, mounted() is false and why() says so. */
class ScopedTmpfs
{
public:
    explicit ScopedTmpfs (std::int64_t bytes);
    ~ScopedTmpfs();

    bool mounted() const noexcept { return isMounted; }
    const juce::String& why() const noexcept { return reason; }
    const juce::File& folder() const noexcept { return mountPoint; }

private:
    tarvik::test::ScopedTempFolder parent;
    juce::File mountPoint;
    bool isMounted = false;
    juce::String reason;

    JUCE_DECLARE_NON_COPYABLE (ScopedTmpfs)
};

/** A finished mono part of frames samples whose values depend on seed, so
    that left and right differ; 24-bit unless told. */
juce::File writePart (const juce::File& path, int frames, int seed, int sampleFormat = sampleFormatPcm24,
                      int sampleRate = 48000, const juce::String& name = "Part");

/** The audio bytes of a WAV file as its header places them. */
std::vector<std::uint8_t> audioBytes (const juce::File& file);

/** The bytes a stereo file of the two mono 24-bit parts must hold: frames
    left sample then right sample, the shorter side filled with zeros. */
std::vector<std::uint8_t> interleavedParts (const juce::File& left, const juce::File& right);

/** ffmpeg's decoding of a 24-bit file as raw interleaved s24le bytes. */
std::vector<std::uint8_t> ffmpegRawPcm24 (const juce::File& file, const juce::File& scratch);

/** The file's bytes. */
std::vector<std::uint8_t> readAllBytes (const juce::File& file);

/** Writes bytes over a file. */
void writeAllBytes (const juce::File& file, const std::vector<std::uint8_t>& bytes);

} // namespace orvel::test

/** Skips the test visibly when an outside reader is missing. */
#define ORVEL_REQUIRE_TOOL(name)                                                        \
    do {                                                                                \
        if (! orvel::test::haveTool (name))                                             \
            GTEST_SKIP() << name << " is not installed (Debian: see scripts/debian-packages.txt)"; \
    } while (false)
