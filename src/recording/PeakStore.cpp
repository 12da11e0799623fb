#include "recording/PeakStore.h"

#include "platform/RawFile.h"
#include "recording/LittleEndian.h"

#include <cmath>

namespace orvel
{

void PeakStore::reset (int newTrackCount, double newSampleRate)
{
    pages.clear();
    trackCount = std::max (0, newTrackCount);
    sampleRate = newSampleRate > 0 ? newSampleRate : 48000.0;
    entryCount = 0;
    pages.resize ((size_t) trackCount * pagesPerTrack);
}

void PeakStore::append (const std::uint8_t* bytes)
{
    if (trackCount == 0 || entryCount >= capacity)
        return;

    const auto page = (size_t) (entryCount / entriesPerPage);
    const auto index = (size_t) (entryCount % entriesPerPage);

    for (int t = 0; t < trackCount; ++t)
    {
        auto& slot = pages[(size_t) t * pagesPerTrack + page];

        if (slot == nullptr)
            slot.reset (new std::uint8_t[entriesPerPage]()); // zero-filled

        slot[index] = bytes[t];
    }

    ++entryCount;
}

const std::uint8_t* PeakStore::getPage (int track, int page) const noexcept
{
    if (track < 0 || track >= trackCount || page < 0 || page >= pagesPerTrack)
        return nullptr;

    return pages[(size_t) track * pagesPerTrack + (size_t) page].get();
}

std::uint8_t peakByte (float p) noexcept
{
    if (std::isnan (p))
        return 0;

    if (p >= 0.999f)
        return 255;

    const auto v = std::nearbyint (254.0 * std::sqrt ((double) std::max (0.0f, p)));
    return (std::uint8_t) std::min (254.0, v);
}

bool writePeaksFile (const PeakStore& store, const juce::File& path, juce::String& error)
{
    const auto entries = store.getEntryCount();
    const auto temporary = path.getSiblingFile (path.getFileName() + ".tmp");

    juce::String systemError;
    auto file = tarvik::platform::FileOpener::system().open (temporary, tarvik::platform::RawFile::Mode::createReadWrite, systemError);

    if (file == nullptr)
    {
        error = "cannot create " + temporary.getFullPathName();
        return false;
    }

    std::uint8_t header[32];
    std::memcpy (header, "OVPK", 4);
    le::put32 (header + 4, 1);
    le::put32 (header + 8, PeakStore::framesPerEntry);
    le::put32 (header + 12, (std::uint32_t) store.getTrackCount());
    le::put64 (header + 16, entries);
    const auto rate = store.getSampleRate();
    std::uint64_t rateBits;
    std::memcpy (&rateBits, &rate, sizeof (rateBits));
    le::put64 (header + 24, rateBits);

    bool ok = file->write (header, sizeof (header)) == sizeof (header);
    const std::vector<std::uint8_t> zeros ((size_t) PeakStore::entriesPerPage, 0);

    for (int t = 0; ok && t < store.getTrackCount(); ++t)
    {
        for (int p = 0; ok && (std::uint64_t) p * PeakStore::entriesPerPage < entries; ++p)
        {
            const auto first = (std::uint64_t) p * PeakStore::entriesPerPage;
            const auto count = (size_t) std::min<std::uint64_t> (PeakStore::entriesPerPage, entries - first);
            const auto* page = store.getPage (t, p);
            ok = file->write (page != nullptr ? page : zeros.data(), count) == count;
        }
    }

    ok = file->close() && ok;

    if (ok && tarvik::platform::renameReplacing (temporary, path, systemError))
        return true;

    error = "cannot write " + path.getFullPathName();
    temporary.deleteFile();
    return false;
}

} // namespace orvel
