#include "RecordingTestSupport.h"

#include "recording/WavReader.h"

#include <cstring>

#include <sys/mount.h>

namespace orvel::test
{

ToolOutput runTool (const juce::StringArray& arguments, int timeoutMs)
{
    ToolOutput out;
    juce::ChildProcess process;

    if (! process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return out;

    out.ran = true;
    out.text = process.readAllProcessOutput();

    if (process.waitForProcessToFinish (timeoutMs))
        out.exitCode = (int) process.getExitCode();
    else
        process.kill();

    return out;
}

bool haveTool (const juce::String& name)
{
    return runTool ({ "sh", "-c", "command -v " + name }).exitCode == 0;
}

juce::String ffprobeStreamField (const juce::File& file, const juce::String& field)
{
    return runTool ({ "ffprobe", "-v", "error", "-show_entries", "stream=" + field, "-of",
                      "default=noprint_wrappers=1:nokey=1", file.getFullPathName() })
        .text.trim();
}

juce::String ffprobeFormatTag (const juce::File& file, const juce::String& tag)
{
    return runTool ({ "ffprobe", "-v", "error", "-show_entries", "format_tags=" + tag, "-of",
                      "default=noprint_wrappers=1:nokey=1", file.getFullPathName() })
        .text.trim();
}

juce::File writeTestTrack (const juce::File& path, int frames, int sampleFormat, const juce::String& name, int sampleRate)
{
    TrackHeaderInfo info;
    info.sampleRate = sampleRate;
    info.sampleFormat = sampleFormat;
    info.description = name.toStdString();
    info.originator = "Orvel Rack";
    info.originatorReference = "Sunday Service";
    info.originationDate = "2026-12-20";
    info.originationTime = "10:30:00";
    info.timeReference = 123456789;

    TrackFile track;
    juce::String error;
    path.getParentDirectory().createDirectory();

    if (! openTrackFile (track, path, info, error))
        return {};

    std::vector<float> samples ((size_t) frames);

    for (int i = 0; i < frames; ++i)
        samples[(size_t) i] = (float) ((i % 200) - 100) / 128.0f;

    std::vector<std::uint8_t> bytes ((size_t) frames * bytesPerSampleOf (sampleFormat));
    encodeSamples (samples.data(), samples.size(), sampleFormat, bytes.data());
    writeTrackData (track, bytes.data(), bytes.size());
    closeTrackFile (track);
    return path;
}

namespace
{
    class CappedFile final : public tarvik::platform::RawFile
    {
    public:
        CappedFile (std::unique_ptr<RawFile> realFile, std::int64_t maxLength, int errorWhenCut, bool seeksFail,
                    std::shared_ptr<FaultyOpener::Gate> writeGate)
            : real (std::move (realFile)), cap (maxLength), cutError (errorWhenCut), failSeeks (seeksFail), gate (std::move (writeGate)) {}

        // Like a full disk: the file may not grow past its cap, but bytes
        // inside it can be overwritten.
        size_t write (const void* data, size_t bytes) override
        {
            if (gate != nullptr)
                gate->waitWhileClosed();

            auto allowed = bytes;

            if (cap >= 0)
                allowed = position >= (std::uint64_t) cap ? 0 : (size_t) std::min<std::uint64_t> (bytes, (std::uint64_t) cap - position);

            const auto written = real->write (data, allowed);
            position += written;

            if (written < bytes)
                lastCode = allowed < bytes ? cutError : real->lastErrorCode();

            return written;
        }

        size_t read (void* data, size_t bytes) override
        {
            const auto n = real->read (data, bytes);
            position += n;
            return n;
        }

        bool seek (std::uint64_t p) override
        {
            if (failSeeks)
                return false;

            position = p;
            return real->seek (p);
        }

        bool seekToEnd() override
        {
            if (failSeeks)
                return false;

            position = (std::uint64_t) std::max<std::int64_t> (0, real->length());
            return real->seekToEnd();
        }

        std::int64_t length() override { return real->length(); }
        bool flush() override { return real->flush(); }
        bool sync() override { return real->sync(); }
        bool truncate (std::uint64_t n) override { return real->truncate (n); }
        bool close() override { return real->close(); }
        juce::String lastError() const override { return std::strerror (lastCode != 0 ? lastCode : ENOSPC); }
        int lastErrorCode() const override { return lastCode; }

    private:
        std::unique_ptr<RawFile> real;
        std::int64_t cap;
        int cutError;
        int lastCode = 0;
        bool failSeeks;
        std::shared_ptr<FaultyOpener::Gate> gate;
        std::uint64_t position = 0;
    };
} // namespace

std::unique_ptr<tarvik::platform::RawFile> FaultyOpener::open (const juce::File& path, tarvik::platform::RawFile::Mode mode,
                                                               juce::String& error)
{
    const bool faulty = onlyUnder == juce::File() || path.isAChildOf (onlyUnder);

    if (! faulty)
        return tarvik::platform::FileOpener::system().open (path, mode, error);

    if (failOpen)
    {
        error = "Permission denied";
        return {};
    }

    auto real = tarvik::platform::FileOpener::system().open (path, mode, error);
    return real == nullptr ? nullptr : std::make_unique<CappedFile> (std::move (real), maxLength, writeError, failSeeks, gate);
}

ScopedTmpfs::ScopedTmpfs (std::int64_t bytes) : mountPoint (parent.file ("drive"))
{
    mountPoint.createDirectory();
    const auto options = "size=" + juce::String (bytes) + ",mode=0755";

    if (::mount ("tmpfs", mountPoint.getFullPathName().toRawUTF8(), "tmpfs", MS_NOSUID | MS_NODEV, options.toRawUTF8()) == 0)
        isMounted = true;
    else
        reason = "cannot mount a tmpfs here (" + juce::String (std::strerror (errno)) + ")";
}

ScopedTmpfs::~ScopedTmpfs()
{
    // Lazily, so that a file a failed test left open cannot keep it mounted.
    if (isMounted)
        ::umount2 (mountPoint.getFullPathName().toRawUTF8(), MNT_DETACH);
}

void FaultyOpener::Gate::close()
{
    std::lock_guard<std::mutex> guard (lock);
    closed = true;
}

void FaultyOpener::Gate::open()
{
    {
        std::lock_guard<std::mutex> guard (lock);
        closed = false;
    }
    changed.notify_all();
}

void FaultyOpener::Gate::waitWhileClosed()
{
    std::unique_lock<std::mutex> guard (lock);
    ++waiters;
    changed.wait (guard, [this] { return ! closed; });
    --waiters;
}

juce::File writePart (const juce::File& path, int frames, int seed, int sampleFormat, int sampleRate, const juce::String& name)
{
    TrackHeaderInfo info;
    info.sampleRate = sampleRate;
    info.sampleFormat = sampleFormat;
    info.description = name.toStdString();
    info.originator = "Orvel Rack";

    TrackFile track;
    juce::String error;
    path.getParentDirectory().createDirectory();

    if (! openTrackFile (track, path, info, error))
        return {};

    std::vector<float> samples ((size_t) frames);

    for (int i = 0; i < frames; ++i)
        samples[(size_t) i] = (float) (((i * (seed + 3) + seed * 101) % 2001) - 1000) / 1024.0f;

    std::vector<std::uint8_t> bytes ((size_t) frames * bytesPerSampleOf (sampleFormat));
    encodeSamples (samples.data(), samples.size(), sampleFormat, bytes.data());
    writeTrackData (track, bytes.data(), bytes.size());
    closeTrackFile (track);
    return path;
}

std::vector<std::uint8_t> audioBytes (const juce::File& file)
{
    const auto info = parseWavFile (file);
    const auto all = readAllBytes (file);

    if (! info.ok || info.dataOffset + info.dataBytes() > all.size())
        return {};

    return std::vector<std::uint8_t> (all.begin() + (long) info.dataOffset, all.begin() + (long) (info.dataOffset + info.dataBytes()));
}

std::vector<std::uint8_t> interleavedParts (const juce::File& left, const juce::File& right)
{
    const auto l = audioBytes (left);
    const auto r = audioBytes (right);
    const auto frames = std::max (l.size(), r.size()) / 3;
    std::vector<std::uint8_t> out (frames * 6, 0);

    for (size_t i = 0; i < frames; ++i)
    {
        if (3 * i + 3 <= l.size())
            std::memcpy (out.data() + 6 * i, l.data() + 3 * i, 3);

        if (3 * i + 3 <= r.size())
            std::memcpy (out.data() + 6 * i + 3, r.data() + 3 * i, 3);
    }

    return out;
}

std::vector<std::uint8_t> ffmpegRawPcm24 (const juce::File& file, const juce::File& scratch)
{
    const auto run = runTool ({ "ffmpeg", "-v", "error", "-y", "-i", file.getFullPathName(), "-f", "s24le", "-acodec", "pcm_s24le",
                                scratch.getFullPathName() });
    return run.exitCode == 0 ? readAllBytes (scratch) : std::vector<std::uint8_t>();
}

std::vector<std::uint8_t> readAllBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    auto* p = static_cast<const std::uint8_t*> (block.getData());
    return std::vector<std::uint8_t> (p, p + block.getSize());
}

void writeAllBytes (const juce::File& file, const std::vector<std::uint8_t>& bytes)
{
    // replaceWithData deletes the file for no bytes; an empty file is a case too.
    file.deleteFile();
    file.create();
    file.appendData (bytes.data(), bytes.size());
}

} // namespace orvel::test
