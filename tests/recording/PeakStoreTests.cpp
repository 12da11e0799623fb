/*
 * Covers waveform peaks from sample level to disk: peakByte scales a magnitude to one byte,
 * PeakStore collects entries of one byte per track, and writePeaksFile saves them. reset() comes
 * first, as it sets the track count and sample rate that the appends and the file header depend
 * on. The file tests read the raw bytes back, so they fix the layout: a 32-byte header, then each
 * track's entries in one run.
 */
#include "RecordingTestSupport.h"
#include "recording/LittleEndian.h"
#include "recording/PeakStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvel
{
namespace
{
struct PeakCase
{
    float p;
    int byte;
};

void PrintTo (const PeakCase& c, std::ostream* os) { *os << c.p << " -> " << c.byte; }

class PeakBytes : public ::testing::TestWithParam<PeakCase> {};

TEST_P (PeakBytes, mapTheLargestMagnitudeToOneByte)
{
    EXPECT_EQ ((int) peakByte (GetParam().p), GetParam().byte);
}

// A quarter of full scale lands near the middle of the byte range, where a linear scale would give
// about 64. Values above 1, infinity included, are held at 255. NaN must give 0 and needs its own
// handling, since converting it to an integer is undefined in C++.
INSTANTIATE_TEST_SUITE_P (Values, PeakBytes,
                          ::testing::Values (PeakCase { 0.0f, 0 }, PeakCase { 0.25f, 127 }, PeakCase { 1.0f, 255 },
                                             PeakCase { 2.0f, 255 }, PeakCase { 0.999f, 255 }, PeakCase { 0.998f, 254 },
                                             PeakCase { std::numeric_limits<float>::infinity(), 255 },
                                             PeakCase { std::numeric_limits<float>::quiet_NaN(), 0 },
                                             PeakCase { 1.0e-6f, 0 }));

TEST (PeaksFile, holdsTheHeaderAndEveryTrackAfterTheOther)
{
    tarvik::test::ScopedTempFolder temp;
    PeakStore store;
    store.reset (2, 44100);
    // Each row is one append, a byte for each of the two tracks; the file turns this round to 1,
    // 2, 3 and then 10, 20, 30.
    const std::uint8_t entries[3][2] = { { 1, 10 }, { 2, 20 }, { 3, 30 } };
    for (auto& e : entries)
        store.append (e);

    const auto path = temp.file ("Waveforms.orvelpeaks");
    juce::String error;
    ASSERT_TRUE (writePeaksFile (store, path, error)) << error;
    EXPECT_FALSE (temp.file ("Waveforms.orvelpeaks.tmp").exists());

    const auto b = test::readAllBytes (path);
    ASSERT_EQ (b.size(), 32u + 6);
    EXPECT_TRUE (le::isId (b.data(), "OVPK"));
    EXPECT_EQ (le::get32 (b.data() + 4), 1u);
    EXPECT_EQ (le::get32 (b.data() + 8), 1024u);
    EXPECT_EQ (le::get32 (b.data() + 12), 2u);
    EXPECT_EQ (le::get64 (b.data() + 16), 3u);
    double rate;
    // The rate is stored as the bit pattern of a double, so its bits are copied over, not
    // converted from an integer.
    const auto bits = le::get64 (b.data() + 24);
    std::memcpy (&rate, &bits, sizeof (rate));
    EXPECT_EQ (rate, 44100.0);
    EXPECT_EQ (std::vector<std::uint8_t> (b.begin() + 32, b.end()), (std::vector<std::uint8_t> { 1, 2, 3, 10, 20, 30 }));
}

TEST (PeaksFile, crossesPagesAndKeepsARateOfZeroAs48000)
{
    tarvik::test::ScopedTempFolder temp;
    PeakStore store;
    store.reset (1, 0);
    EXPECT_EQ (store.getSampleRate(), 48000.0);

    const std::uint8_t value = 7;
    // Two entries more than a page holds: page 0 fills, page 1 takes two and page 2 is not made.
    // The file must still hold one unbroken run.
    for (int i = 0; i < PeakStore::entriesPerPage + 2; ++i)
        store.append (&value);

    EXPECT_NE (store.getPage (0, 1), nullptr);
    EXPECT_EQ (store.getPage (0, 2), nullptr);

    juce::String error;
    ASSERT_TRUE (writePeaksFile (store, temp.file ("p.orvelpeaks"), error));
    const auto b = test::readAllBytes (temp.file ("p.orvelpeaks"));
    ASSERT_EQ (b.size(), 32u + PeakStore::entriesPerPage + 2);
    EXPECT_EQ (b.back(), 7);
}

TEST (PeaksFile, aStoreWithNoTracksTakesNothingAndWritesAHeader)
{
    tarvik::test::ScopedTempFolder temp;
    PeakStore store;
    store.reset (0, 48000);
    const std::uint8_t value = 1;
    store.append (&value);
    EXPECT_EQ (store.getEntryCount(), 0u);

    juce::String error;
    ASSERT_TRUE (writePeaksFile (store, temp.file ("p.orvelpeaks"), error));
    EXPECT_EQ (temp.file ("p.orvelpeaks").getSize(), 32);
}

TEST (PeaksFile, anUnwritableFolderNamesTheTemporaryFileAndLeavesNothing)
{
    tarvik::test::ScopedTempFolder temp;
    PeakStore store;
    store.reset (1, 48000);
    // The folder does not exist and writePeaksFile is expected not to make it, so creating the
    // temporary file fails.
    const auto path = temp.file ("missing/Waveforms.orvelpeaks");
    juce::String error;
    EXPECT_FALSE (writePeaksFile (store, path, error));
    EXPECT_EQ (error, "cannot create " + path.getFullPathName() + ".tmp");
    EXPECT_FALSE (path.exists());
}

} // namespace
} // namespace orvel
