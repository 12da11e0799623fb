// Mixing a slot's side-chain key on the audio thread: up to four sources,
// each with a 10 ms ramp and its own alignment delay. Nothing here
// allocates, locks or waits.
#include "engine/chains/KeySources.h"
#include "engine/chains/KeyTaps.h"
#include "engine/chains/PluginChain.h"

namespace tarvik
{

void PluginChain::mixKeyInput (PluginSlot& slot, float* keyLeft, float* keyRight, int n, float* const* channels,
                               KeyTaps* taps, int ownCode) noexcept
{
    juce::FloatVectorOperations::clear (keyLeft, n);

    if (keyRight != nullptr)
        juce::FloatVectorOperations::clear (keyRight, n);

    // The gain change per sample that covers 0 to 1 in 10 ms: at 48000 Hz that is 480 samples, so
    // 1/480.
    const auto step = (float) (1.0 / (sampleRate * 0.01));
    const auto mode = clampMode (channelMode.load());
    constexpr auto length = PluginSlot::keyDelayLength;
    auto* memory = slot.keyDelayMemory.get();

    for (int k = 0; k < engine::maxKeySources; ++k)
    {
        const auto wanted = slot.keyCodes[k].load (std::memory_order_relaxed);

        // A source is replaced only once the old one has faded out.
        if (wanted != slot.keyPlaying[k] && slot.keyGains[k] <= 0.0f)
            slot.keyPlaying[k] = wanted;

        const auto playing = slot.keyPlaying[k];

        if (playing == 0)
            continue;

        const auto source = keycode::source (playing);
        const float* left = nullptr;
        const float* right = nullptr;
        float target = 0.0f;
        bool valid;

        if (source == ownCode)
        {
            // channels still holds the signal as it entered the slot, because runSlot maps the
            // plug-in's output back only after this mix.
            left = channels[0];
            right = mode == 2 ? channels[1] : channels[0];
            target = 1.0f;
            valid = true;
        }
        else
        {
            valid = taps != nullptr && taps->getTap (source, keycode::mode (playing), left, right, target);
        }

        // A changed code first drives the old source to zero; a later block then finds the gain at
        // 0 and takes over the wanted one.
        if (! valid || playing != wanted)
            target = 0.0f;

        const auto delay = juce::jlimit (0, length - 1, slot.keyDelays[k].load (std::memory_order_relaxed));
        // Each source owns two neighbouring lines: source 1 has its left at 2 * 16384 = 32768 and
        // its right at 49152.
        float* lineLeft = memory != nullptr ? memory + (2 * k) * length : nullptr;
        float* lineRight = memory != nullptr ? memory + (2 * k + 1) * length : nullptr;
        auto gain = slot.keyGains[k];
        // Every source starts from the same write position, so the shared one may move only after
        // the loop over the sources.
        auto position = slot.keyWritePosition;

        for (int i = 0; i < n; ++i)
        {
            // The clamp lands exactly on the target, so a fade-out reaches the 0 that the swap
            // above waits for.
            gain = gain < target ? juce::jmin (target, gain + step) : juce::jmax (target, gain - step);
            auto l = valid ? left[i] : 0.0f;
            auto r = valid ? right[i] : 0.0f;

            if (lineLeft != nullptr)
            {
                // Written before the read, so that a delay of 0 gives back the current sample.
                lineLeft[position] = l;
                lineRight[position] = r;
                // Adding length keeps the index from going negative: position 5 with delay 10
                // reads 16379.
                const auto read = (position - delay + length) % length;
                l = lineLeft[read];
                r = lineRight[read];
                position = (position + 1) % length;
            }

            if (keyRight != nullptr)
            {
                keyLeft[i] += l * gain;
                keyRight[i] += r * gain;
            }
            else
            {
                keyLeft[i] += (l + r) * 0.5f * gain;
            }
        }

        slot.keyGains[k] = gain;
    }

    if (memory != nullptr)
        slot.keyWritePosition = (slot.keyWritePosition + n) % length;
}

} // namespace tarvik
