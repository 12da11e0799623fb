#pragma once

#include "platform/RawFile.h"
#include "recording/WavHeader.h"

#include <memory>

namespace orvel
{

/** One open mono track file of a take: the file, its path, the header length
    and the sample bytes written. Owned by the disk writer, one per track and
    drive; only the disk writer's thread touches it while a take runs. A
    short write marks it failed: it then takes no more data, and closing it
    still finishes its header with what was written. */
struct TrackFile
{
    std::unique_ptr<tarvik::platform::RawFile> file;
    juce::File path;
    std::uint64_t headerLength = trackHeaderLength;
    std::uint64_t bytesWritten = 0;
    std::uint32_t bytesPerSample = 3;
    bool failed = false;

    bool isOpen() const noexcept { return file != nullptr; }
};

/** Creates (or truncates) the file at path and writes its 4096-byte header.
    Fails with "Cannot create " or "Cannot write header to " followed by the
    path. A record that was open is closed first. */
bool openTrackFile (TrackFile& track, const juce::File& path, const TrackHeaderInfo& info, juce::String& error,
                    tarvik::platform::FileOpener& opener = tarvik::platform::FileOpener::system());

/** Appends samples; false when no file is open, the record has failed, or the
    write came out short (which marks it failed). */
bool writeTrackData (TrackFile& track, const void* bytes, size_t length);

/** Rewrites the sizes while the file stays open; with commit, also forces
    the data to the device. False when any step failed. */
bool refreshTrackHeader (TrackFile& track, bool commit);

/** Writes the pad byte when needed, the final sizes, forces the file to the
    device and closes it. True with no file open; the handle is gone after
    the call whatever the result. */
bool closeTrackFile (TrackFile& track);

} // namespace orvel
