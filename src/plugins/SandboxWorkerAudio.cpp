// The sandbox child's audio thread: one chunk per signal, processed in place
// in the shared block. Kept apart from the request handling because nothing
// here may allocate, wait on a lock or talk to the host.
#include "plugins/SandboxWorker.h"

#include "plugins/PluginControls.h"
#include "plugins/SandboxAudioBlock.h"

namespace tarvik::sandbox
{

void SandboxWorker::run()
{
    auto* shared = audioHeaderOf (header);
    std::uint32_t lastSequence = 0;
    float* channels[maxChunkChannels] {};

    for (int c = 0; c < maxChunkChannels; ++c)
        channels[c] = audioChannelOf (header, c);

    while (! threadShouldExit())
    {
        if (! audioSignal->wait())
            return;

        if (shared->stop.load() != 0 || threadShouldExit())
            return;

        if (controlsWanted.exchange (false))
        {
            const juce::ScopedTryLock tryLock (audioLock);

            if (tryLock.isLocked())
                deliverPendingControls (*plugin);

            controlsDelivered = true;
        }

        const auto sequence = shared->requestSequence.load (std::memory_order_acquire);

        if (sequence == lastSequence)
            continue;

        const auto sent = juce::jlimit (0, maxChunkChannels, shared->channelCount.load());
        const auto samples = juce::jlimit (0, maxChunkSamples, shared->sampleCount.load());

        {
            // Requests that reconfigure the plug-in hold the lock; meanwhile
            // the chunk goes back as it came, in time, and counts as done.
            const juce::ScopedTryLock tryLock (audioLock);

            if (tryLock.isLocked() && samples > 0)
            {
                // The plug-in may have more channels (a side-chain) than the
                // host sent: those areas are cleared, never stale.
                const auto needed = juce::jmin (maxChunkChannels, juce::jmax (plugin->getTotalNumInputChannels(),
                                                                              plugin->getTotalNumOutputChannels()));
                const auto used = juce::jmax (sent, needed);

                for (int c = sent; c < used; ++c)
                    juce::FloatVectorOperations::clear (channels[c], samples);

                for (int start = 0; start < samples; start += blockSize)
                {
                    float* slice[maxChunkChannels] {};

                    for (int c = 0; c < used; ++c)
                        slice[c] = channels[c] + start;

                    juce::AudioBuffer<float> buffer (slice, used, juce::jmin (blockSize, samples - start));
                    midi.clear();
                    plugin->processBlock (buffer, midi);
                }
            }
        }

        shared->doneSequence.store (sequence, std::memory_order_release);
        lastSequence = sequence;
    }
}

} // namespace tarvik::sandbox
