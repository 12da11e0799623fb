// Latency compensation: every channel is delayed to the longest channel
// chain latency, so that channels mixed together stay in time.
#include "engine/mixer/Mixer.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

void Mixer::updateLatencyCompensation()
{
    int latencies[engine::numChannels] {};

    for (int c = 0; c < engine::numChannels; ++c)
        latencies[c] = juce::jlimit (0, engine::maxCompensation, channels.getUnchecked (c)->chain.getLatency());

    const auto counted = juce::jlimit (1, engine::numChannels, channelsInUse.load());
    int longest = 0;

    for (int c = 0; c < counted; ++c)
        longest = juce::jmax (longest, latencies[c]);

    const auto compensate = latencyCompensation.load();

    for (int c = 0; c < engine::numChannels; ++c)
        channels.getUnchecked (c)->delaySamples.store (compensate ? juce::jmax (0, longest - latencies[c]) : 0);

    compensatedLatency.store (longest);
    engine.chains().autoBypassedSeen = engine.chains().countAutoBypassed();
}

} // namespace tarvik
