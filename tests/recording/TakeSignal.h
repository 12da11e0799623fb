#pragma once

#include "recording/DiskWriter.h"
#include "recording/WavReader.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace tarvik::test
{

/** A signal that differs for every frame and tap input and is exact in
    24-bit PCM: the sample of tap input at frame as a 24-bit integer. */
inline std::int32_t signalValue (int input, std::uint64_t frame)
{
    const auto mixed = (frame * 7919u + (std::uint64_t) input * 1000003u) % 8388608u;
    return (std::int32_t) mixed - 4194304;
}

inline float signalSample (int input, std::uint64_t frame) { return (float) signalValue (input, frame) / 8388608.0f; }

/** Feeds a writer as the engine does: one block of numSamples frames of
    the signal on every tap input, starting at frame first. */
class SignalFeeder
{
public:
    explicit SignalFeeder (int blockSize = 480) : samples ((size_t) DiskWriter::numTaps * (size_t) blockSize), size (blockSize) {}

    void push (DiskWriter& writer, std::uint64_t first)
    {
        const float* taps[DiskWriter::numTaps];

        for (int input = 0; input < DiskWriter::numTaps; ++input)
        {
            auto* block = samples.data() + (size_t) input * (size_t) size;

            for (int i = 0; i < size; ++i)
                block[i] = signalSample (input, first + (std::uint64_t) i);

            taps[input] = block;
        }

        writer.pushBlock (taps, DiskWriter::numTaps, size);
    }

    int blockSize() const noexcept { return size; }

private:
    std::vector<float> samples;
    int size;
};

/** The 24-bit samples of a WAV file, interleaved, over the audio that its
    header declares (or that the file holds, when less); empty when the
    header does not read. */
inline std::vector<std::int32_t> readPcm24 (const juce::File& file, orvel::WavInfo* infoOut = nullptr)
{
    const auto info = orvel::parseWavFile (file);

    if (infoOut != nullptr)
        *infoOut = info;

    std::vector<std::int32_t> values;

    if (! info.ok || info.bitsPerSample != 24)
        return values;

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    const auto* data = static_cast<const std::uint8_t*> (bytes.getData()) + info.dataOffset;
    const auto count = info.dataBytes() / 3;

    for (std::uint64_t i = 0; i < count; ++i)
    {
        const auto* s = data + i * 3;
        auto v = (std::int32_t) ((std::uint32_t) s[0] | ((std::uint32_t) s[1] << 8) | ((std::uint32_t) s[2] << 16));
        values.push_back (v >= 8388608 ? v - 16777216 : v);
    }

    return values;
}

/** The index of the first sample that differs from the signal of the tap
    inputs (interleaved), or the sample count when all agree. */
inline size_t firstWrongSample (const std::vector<std::int32_t>& values, const std::vector<int>& inputs)
{
    const auto channels = inputs.size();

    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] != signalValue (inputs[i % channels], i / channels))
            return i;

    return values.size();
}

} // namespace tarvik::test
