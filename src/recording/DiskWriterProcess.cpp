// The audio thread's side of the disk writer: a bounded copy into the ring,
// never a lock, an allocation, a file or a wait.
#include "recording/DiskWriter.h"

#include <cmath>

namespace tarvik
{

bool DiskWriter::queuePendingGap (std::uint64_t position) noexcept
{
    if (pendingGapFrames == 0)
        return true;

    const auto head = gapHead.load (std::memory_order_relaxed);

    if (head - gapTail.load (std::memory_order_acquire) > gapSlots - 1)
        return false;

    gaps[(size_t) (head % gapSlots)] = { position, pendingGapFrames };
    gapHead.store (head + 1, std::memory_order_release);
    pendingGapFrames = 0;
    return true;
}

void DiskWriter::pushBlock (const float* const* channels, int count, int numSamples) noexcept
{
    callbackCount.fetch_add (1, std::memory_order_relaxed);

    if (! accepting.load (std::memory_order_acquire) || numSamples <= 0)
        return;

    const auto frames = (std::uint64_t) numSamples;
    const auto tracks = (size_t) trackCount;

    // Each track's source for this block, once: a null one records silence.
    for (size_t t = 0; t < tracks; ++t)
    {
        const auto input = trackInputs[t];
        const auto* samples = (channels != nullptr && input >= 0 && input < count) ? channels[input] : nullptr;
        blockSources[t] = samples;

        if (samples == nullptr || input >= numTaps)
            continue;

        const auto range = juce::FloatVectorOperations::findMinAndMax (samples, numSamples);
        const auto peak = std::max (std::abs (range.getStart()), std::abs (range.getEnd()));
        auto& meter = inputPeaks[(size_t) input];
        auto current = meter.load (std::memory_order_relaxed);

        while (peak > current && ! meter.compare_exchange_weak (current, peak))
        {
        }

        if (peak >= 0.999f)
            inputClips[(size_t) input].store (true, std::memory_order_relaxed);
    }

    const auto w = writePosition.load (std::memory_order_relaxed);

    if (stopRequested.load (std::memory_order_acquire))
    {
        queuePendingGap (w);
        accepting.store (false, std::memory_order_release);
        finalFlag.store (true, std::memory_order_release);
        return;
    }

    const auto r = readPosition.load (std::memory_order_acquire);

    if (ringFrames + r - w >= frames && queuePendingGap (w))
    {
        const auto slot = (size_t) (w % ringFrames);
        const auto firstPart = (size_t) std::min<std::uint64_t> (frames, ringFrames - slot);

        // Each track's samples go to its own run of the ring; past the end
        // of the ring the block goes on at slot 0.
        for (size_t t = 0; t < tracks; ++t)
        {
            auto* run = ring.data() + t * (size_t) ringFrames;

            if (const auto* samples = blockSources[t])
            {
                std::copy (samples, samples + firstPart, run + slot);
                std::copy (samples + firstPart, samples + frames, run);
            }
            else
            {
                std::fill (run + slot, run + slot + firstPart, 0.0f);
                std::fill (run, run + (frames - firstPart), 0.0f);
            }
        }

        writePosition.store (w + frames, std::memory_order_release);
        return;
    }

    droppedBlocks.fetch_add (1, std::memory_order_relaxed);
    droppedFrames.fetch_add (frames, std::memory_order_relaxed);
    pendingGapFrames += frames;
}

} // namespace tarvik
