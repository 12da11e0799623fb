#include "recording/DiskWriter.h"

#include <cmath>

namespace tarvik
{

bool DiskWriter::open (const std::vector<RecordTrackSpec>& tracks, std::string& error)
{
    if (isActive())
    {
        error = "Already recording.";
        return false;
    }

    if (tracks.size() > trackInputs.size())
    {
        error = "A take can hold at most 130 tracks.";
        return false;
    }

    for (const auto& track : tracks)
    {
        if (track.input < 0 || track.input >= numTaps)
        {
            error = "A track names an input that does not exist.";
            return false;
        }
    }

    for (size_t t = 0; t < tracks.size(); ++t)
        trackInputs[t] = tracks[t].input;

    numTracks.store ((int) tracks.size());

    for (auto& peak : inputPeaks)
        peak.store (0.0f);

    for (auto& clip : inputClips)
        clip.store (false);

    active.store (true, std::memory_order_release);
    return true;
}

void DiskWriter::close()
{
    active.store (false, std::memory_order_release);
}

void DiskWriter::pushBlock (const float* const* channels, int count, int numSamples) noexcept
{
    if (! isActive() || channels == nullptr || numSamples <= 0)
        return;

    const auto tracks = numTracks.load (std::memory_order_relaxed);

    for (int t = 0; t < tracks; ++t)
    {
        const auto input = trackInputs[(size_t) t];

        if (input >= count || channels[input] == nullptr)
            continue;

        const auto range = juce::FloatVectorOperations::findMinAndMax (channels[input], numSamples);
        const auto peak = juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));
        auto& meter = inputPeaks[(size_t) input];
        auto current = meter.load (std::memory_order_relaxed);

        while (peak > current && ! meter.compare_exchange_weak (current, peak))
        {
        }

        if (peak >= 0.999f)
            inputClips[(size_t) input].store (true, std::memory_order_relaxed);
    }
}

float DiskWriter::takeInputPeak (int input) noexcept
{
    if (input < 0 || input >= numTaps)
        return 0.0f;

    return inputPeaks[(size_t) input].exchange (0.0f);
}

bool DiskWriter::hasClipped (int input) const noexcept
{
    return input >= 0 && input < numTaps && inputClips[(size_t) input].load();
}

} // namespace tarvik
