// The audio thread's calls never allocate. Not built under ThreadSanitizer,
// which owns the allocation functions that the counter replaces.
#if ! defined(__SANITIZE_THREAD__)

#include "engine/kit/AllocationCounter.h"
#include "recording/DiskWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
TEST (DiskWriterRealtime, pushBlockNeverAllocatesWith130TracksWhetherItKeepsDropsOrStops)
{
    test::ScopedTempFolder temp;
    RecorderSettings s;
    s.writePeaks = false;
    s.ringSeconds = 0.1;
    s.folders = { temp.get() };

    for (int k = 0; k < DiskWriter::numTaps; ++k)
    {
        s.trackInputs.push_back (k);
        s.trackNames.add ("T" + juce::String (k));
    }

    DiskWriter writer;
    juce::String error;
    ASSERT_TRUE (writer.start (s, error)) << error;

    std::vector<std::vector<float>> buffers (DiskWriter::numTaps, std::vector<float> (512, 0.5f));
    std::vector<const float*> taps;
    for (auto& b : buffers)
        taps.push_back (b.data());
    taps[17] = nullptr;

    int allocations = 0;
    {
        test::ScopedAllocationCounter counter;

        // Far more than the ring holds: accepted blocks, then drops, then gaps.
        for (int i = 0; i < 400; ++i)
            writer.pushBlock (taps.data(), DiskWriter::numTaps, 512);

        allocations = counter.count();
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_GT (writer.getStatus().droppedBlocks, 0u);

    writer.requestStop();
    {
        test::ScopedAllocationCounter counter;
        writer.pushBlock (taps.data(), DiskWriter::numTaps, 512);
        allocations = counter.count();
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_TRUE (writer.waitStopped (20000));
}
} // namespace
} // namespace tarvik

#endif
