#include "recording/TrackFile.h"

namespace orvel
{
namespace
{
    std::uint64_t wholeSampleBytes (const TrackFile& track)
    {
        return track.bytesWritten - track.bytesWritten % track.bytesPerSample;
    }
}

bool openTrackFile (TrackFile& track, const juce::File& path, const TrackHeaderInfo& info, juce::String& error,
                    tarvik::platform::FileOpener& opener)
{
    if (track.isOpen())
        closeTrackFile (track);

    track.failed = false;
    track.bytesWritten = 0;
    track.path = path;
    track.bytesPerSample = bytesPerSampleOf (info.sampleFormat);

    juce::String systemError;
    track.file = opener.open (path, tarvik::platform::RawFile::Mode::createReadWrite, systemError);

    if (track.file == nullptr)
    {
        error = "Cannot create " + path.getFullPathName();
        track.failed = true;
        return false;
    }

    const auto header = writeWavHeader (info);
    track.headerLength = header.size();

    if (track.file->write (header.data(), header.size()) != header.size() || ! track.file->flush())
    {
        error = "Cannot write header to " + path.getFullPathName();
        track.file->close();
        track.file.reset();
        track.failed = true;
        return false;
    }

    return true;
}

bool writeTrackData (TrackFile& track, const void* bytes, size_t length)
{
    if (! track.isOpen() || track.failed)
        return false;

    const auto written = track.file->write (bytes, length);
    track.bytesWritten += written;

    if (written != length)
    {
        track.failed = true;
        return false;
    }

    return true;
}

bool refreshTrackHeader (TrackFile& track, bool commit)
{
    if (! track.isOpen())
        return false;

    bool ok = updateRf64Header (*track.file, track.headerLength, wholeSampleBytes (track), track.bytesPerSample, true);
    const bool flushed = track.file->flush();
    ok = ok && flushed;

    if (commit && flushed)
        ok = track.file->sync() && ok;

    return ok;
}

bool closeTrackFile (TrackFile& track)
{
    if (! track.isOpen())
        return true;

    auto n = wholeSampleBytes (track);
    bool ok = true;

    // The RIFF pad byte; it also overwrites the first byte of a half-written
    // sample left behind by a short write.
    if ((n & 1) != 0)
    {
        const std::uint8_t zero = 0;
        ok = track.file->seek (track.headerLength + n) && track.file->write (&zero, 1) == 1;

        // A full drive may have no room for one more byte: the last sample
        // goes instead (an odd size less a 3-byte sample is even), so that
        // the file stays a valid WAV file that declares what it holds.
        if (! ok && n >= track.bytesPerSample && (track.bytesPerSample & 1) != 0)
        {
            n -= track.bytesPerSample;
            ok = true;
        }
    }

    // Bytes of a half-written sample past the pad byte would trail the RIFF
    // form; they hold nothing worth keeping.
    if (track.bytesWritten > n + (n & 1))
        track.file->truncate (track.headerLength + n + (n & 1));

    ok = updateRf64Header (*track.file, track.headerLength, n, track.bytesPerSample, true) && ok;
    ok = track.file->flush() && ok;
    ok = track.file->sync() && ok;
    ok = track.file->close() && ok;
    track.file.reset();
    track.bytesWritten = n; // what the closed file holds
    return ok;
}

} // namespace orvel
