// Vocal focus on the audio thread: the two dips that keep the lead voice and
// the singers on top of Main. Nothing here allocates, locks or waits.
#include "engine/AudioEngine.h"

#include "engine/mixer/EngineLevels.h"

#include <cmath>

namespace tarvik
{

namespace
{
// Times in milliseconds: how long a dip stays down after its voice falls silent, how fast it goes
// down and how slowly it comes back.
struct Dip
{
    float holdMs, attackMs, releaseMs;
};

constexpr Dip leadDip { 300.0f, 15.0f, 600.0f };
constexpr Dip voiceDip { 250.0f, 20.0f, 500.0f };

// Moves one dip for n samples; returns the gain and writes hold and display dB.
float moveDip (const Dip& dip, bool active, bool on, float depthDb, float gain, int& hold, float& displayDb,
               int n, double rate) noexcept
{
    // An active block refills the hold, e.g. 300 ms at 48000 Hz is 14400 samples; each silent
    // block takes n off, down to 0. This runs with focus off too, so switching on during a hold
    // dips at once.
    hold = active ? (int) (dip.holdMs * 0.001 * rate) : juce::jmax (hold - n, 0);
    auto target = 1.0f;

    // The hold keeps the target down through short pauses between words. A depth of 6 dB gives a
    // target of about 0.5.
    if (on && (active || hold > 0))
        target = std::pow (10.0f, -clampFinite (depthDb, 0.0f, 30.0f, 0.0f) / 20.0f);

    const auto ms = target < gain ? dip.attackMs : dip.releaseMs;
    // The step follows the block length, so the glide takes the same time at any block size: 480
    // samples at 48000 Hz with a 15 ms attack cover about 49 % of the distance left.
    gain += (float) (1.0 - std::exp (-(double) n / (ms * 0.001 * rate))) * (target - gain);

    // An exponential approach never quite arrives, so the last stretch snaps to exactly 1.
    if (std::abs (gain - 1.0f) < 0.0001f)
        gain = 1.0f;

    displayDb = gain >= 0.9999f ? 0.0f : -20.0f * std::log10 (juce::jmax (gain, 0.000001f));
    return gain;
}
} // namespace

void AudioEngine::updateVocalFocus (int numSamples) noexcept
{
    const auto rate = sampleRate.load (std::memory_order_relaxed);
    const auto thresholdDb = focusThresholdDb.load (std::memory_order_relaxed);
    // At -100 dB or lower the threshold becomes 0, which any level passes, silence included.
    const auto threshold = thresholdDb > -100.0f ? std::pow (10.0f, thresholdDb / 20.0f) : 0.0f;
    const auto inUse = juce::jlimit (0, engine::numChannels, mixerRoom.channelsInUse.load());
    bool leadActive = false, voiceActive = false;

    for (int c = 0; c < inUse; ++c)
    {
        const auto* channel = mixerRoom.channels.getUnchecked (c);

        // Written as a negated >= so that a NaN level counts as silent.
        if (channel->hidden.load() || ! (channel->mainLevel.load (std::memory_order_relaxed) >= threshold))
            continue;

        const auto role = channel->effectiveRole.load (std::memory_order_relaxed);
        leadActive = leadActive || role == roleLead;
        voiceActive = voiceActive || role == roleVoice;
    }

    const auto on = focusOn.load();
    float leadDb = 0.0f, voiceDb = 0.0f;
    // The hold counters are passed by reference and carry over from block to block, like the
    // stored gains.
    leadDipGain.store (moveDip (leadDip, leadActive, on, focusLeadDb.load(), leadDipGain.load(), leadHold, leadDb, numSamples, rate));
    voiceDipGain.store (moveDip (voiceDip, voiceActive, on, focusVoicesDb.load(), voiceDipGain.load(), voiceHold, voiceDb, numSamples, rate));
    leadDipDb.store (leadDb);
    voiceDipDb.store (voiceDb);
}

} // namespace tarvik
