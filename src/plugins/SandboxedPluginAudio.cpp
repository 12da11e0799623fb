// The host's half of the audio exchange with a sandbox child. Audio thread
// only: no lock, no allocation, no message traffic; the one wait is a
// bounded spin with yields.
#include "plugins/SandboxedPlugin.h"

#include "platform/SteadyClock.h"
#include "plugins/SandboxAudioBlock.h"

#include <thread>

namespace tarvik::sandbox
{

void SandboxedPlugin::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (failed.load() || hung.load() || process == nullptr || ! process->isRunning() || isPreparing())
        return;

    const auto total = buffer.getNumSamples();

    for (int start = 0; start < total; start += maxChunkSamples)
    {
        const auto count = juce::jmin (maxChunkSamples, total - start);
        juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, count);

        if (beginChunk (chunk))
            finishChunk (chunk);
    }
}

bool SandboxedPlugin::waitUntilDone (const SandboxAudioHeader& shared, std::int64_t deadlineNs) const noexcept
{
    while (shared.doneSequence.load (std::memory_order_acquire) != sequence)
    {
        if (platform::steadyNanoseconds() >= deadlineNs)
            return false;

        std::this_thread::yield();
    }

    return true;
}

void SandboxedPlugin::countMiss() noexcept
{
    const auto count = misses.load (std::memory_order_relaxed) + 1;
    misses.store (count, std::memory_order_relaxed);

    if (count >= missesToHang)
        hung = true;
}

bool SandboxedPlugin::beginChunk (juce::AudioBuffer<float>& buffer) noexcept
{
    if (failed.load() || hung.load() || process == nullptr || ! process->isRunning())
        return false;

    const auto numSamples = juce::jmin (buffer.getNumSamples(), maxChunkSamples);
    const auto waitSeconds = juce::jmax ((double) numSamples * 0.5 / sampleRate, 0.0005);
    chunkDeadlineNs = platform::steadyNanoseconds() + (std::int64_t) (waitSeconds * 1.0e9);

    // A child still busy with the last (late) chunk may be writing the block:
    // this chunk goes in only once it is done, which finishChunk waits for
    // within this chunk's own deadline.
    chunkSent = audioHeaderOf (header)->doneSequence.load (std::memory_order_acquire) == sequence
             && sendChunk (buffer, 0, numSamples);
    return true;
}

bool SandboxedPlugin::sendChunk (const juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept
{
    auto* shared = audioHeaderOf (header);
    const auto channels = juce::jmin (buffer.getNumChannels(), maxChunkChannels);

    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::copy (audioChannelOf (header, c), buffer.getReadPointer (c, start), numSamples);

    shared->sampleCount.exchange (numSamples);
    shared->channelCount.exchange (channels);
    shared->requestSequence.store (++sequence, std::memory_order_release);
    audioSignal->signal();
    return true;
}

void SandboxedPlugin::finishChunk (juce::AudioBuffer<float>& buffer) noexcept
{
    auto* shared = audioHeaderOf (header);
    const auto numSamples = juce::jmin (buffer.getNumSamples(), maxChunkSamples);

    // Waiting for a late chunk (instead of counting a miss at once) keeps a
    // burst of blocks after one late answer from marking a healthy child hung.
    if (! chunkSent)
    {
        if (! waitUntilDone (*shared, chunkDeadlineNs))
        {
            countMiss();
            return;
        }

        sendChunk (buffer, 0, numSamples);
    }

    chunkSent = false;

    if (! waitUntilDone (*shared, chunkDeadlineNs))
    {
        countMiss();
        return;
    }

    misses.store (0, std::memory_order_relaxed);
    const auto channels = juce::jmin (buffer.getNumChannels(), maxChunkChannels);

    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::copy (buffer.getWritePointer (c), audioChannelOf (header, c), numSamples);
}

} // namespace tarvik::sandbox
