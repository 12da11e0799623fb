#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace orvel
{

/** The waveform overview of a take: one byte per track for every 1024
    frames, in pages of 65536 entries allocated when first used. Owned by the
    disk writer; only its writer thread touches it (reset at the start of a
    take, appends while writing, the file at the end). */
class PeakStore
{
public:
    static constexpr int framesPerEntry = 1024;
    static constexpr int pagesPerTrack = 1024;
    static constexpr int entriesPerPage = 65536;
    static constexpr std::uint64_t capacity = (std::uint64_t) pagesPerTrack * entriesPerPage;

    /** Frees every page and sets the store up, empty, for that many tracks
        (a rate of 0 or less is kept as 48000). */
    void reset (int trackCount, double sampleRate);

    /** Adds one entry to every track, one byte each from bytes (trackCount of
        them). Dropped when the store is full; nothing with no tracks. */
    void append (const std::uint8_t* bytes);

    int getTrackCount() const noexcept { return trackCount; }
    double getSampleRate() const noexcept { return sampleRate; }
    std::uint64_t getEntryCount() const noexcept { return entryCount; }

    /** The page of a track, or null when no entry has landed in it. */
    const std::uint8_t* getPage (int track, int page) const noexcept;

private:
    int trackCount = 0;
    double sampleRate = 48000.0;
    std::uint64_t entryCount = 0;
    std::vector<std::unique_ptr<std::uint8_t[]>> pages; // track * pagesPerTrack + page
};

/** The peak byte for the largest magnitude p of a stretch: 0 for NaN, 255 at
    0.999 or above (clipped, infinity too), else min (254, round (254 * sqrt p)). */
std::uint8_t peakByte (float p) noexcept;

/** Writes the store as an ".orvelpeaks" file: to path + ".tmp", then renamed
    over path. On failure error is "cannot create " + the temporary path or
    "cannot write " + path, and no file is left behind. */
bool writePeaksFile (const PeakStore& store, const juce::File& path, juce::String& error);

} // namespace orvel
