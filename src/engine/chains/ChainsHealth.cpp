// Plug-in health on the message thread: latency ahead of a slot, the total
// latency, the sweep over sandboxed plug-ins and the automatic-bypass count.
#include "engine/chains/Chains.h"

#include "engine/AudioEngine.h"
#include "plugins/SandboxedPlugin.h"

namespace tarvik
{

namespace
{
// Calls fn for each slot of every target that has a chain. The inner loop ends at the first null
// from getSlot, so fn must not add or remove slots.
template <typename Fn>
void forEachSlot (AudioEngine& engine, Fn&& fn)
{
    for (auto target : allTargetIds())
        if (auto* chain = engine.mixer().getChain (target))
            for (int i = 0; auto* slot = chain->getSlot (i); ++i)
                fn (*slot);
}
} // namespace

int Chains::getLatencyBefore (int target, int slotIndex)
{
    int total = 0;

    if (auto* chain = engine.mixer().getChain (target))
    {
        for (int i = 0; i < slotIndex; ++i)
        {
            auto* slot = chain->getSlot (i);

            if (slot == nullptr)
                break;

            // Only slots that run delay the signal: with 64, a bypassed 256 and 32 samples ahead,
            // the sum is 96. A negative report counts as 0.
            if (slot->processor != nullptr && ! slot->bypassed.load() && ! slot->autoBypassed.load())
                total += juce::jmax (0, slot->processor->getLatencySamples());
        }
    }

    // Buses and Main receive channels already delayed to the compensated latency, so their slots
    // start from that figure; a channel's slots start from 0.
    if (target > 999 && engine.mixer().latencyCompensation.load())
        total += engine.mixer().compensatedLatency.load();

    return total;
}

double Chains::getLatencyMs() const
{
    const auto rate = engine.sampleRate.load();

    // The negated test turns away a NaN rate as well as zero, before the division below.
    if (! (rate > 0.0))
        return 0.0;

    double samples = engine.mixer().latencyCompensation.load() ? engine.mixer().compensatedLatency.load() : 0;

    if (auto* device = engine.deviceManager.getCurrentAudioDevice())
        samples += device->getInputLatencyInSamples() + device->getOutputLatencyInSamples();

    return samples * 1000.0 / rate;
}

void Chains::checkSandboxedPlugins()
{
    forEachSlot (engine, [] (PluginSlot& slot)
    {
        auto* plugin = slot.sandboxed;

        if (plugin == nullptr)
            return;

        // Each state is read once, so the reason stored and the decision to close the child rest
        // on the same answer. When both are set, hung gives the reason.
        const auto hung = plugin->isHung();
        const auto failed = plugin->hasFailed();

        if ((hung || failed) && ! slot.autoBypassed.load())
            slot.setAutoBypass (hung ? autoBypassSandboxHung : autoBypassSandboxFailed);

        // A hung plug-in must hold no processor time; closing a child that is
        // already gone does nothing.
        if (hung || failed)
            plugin->closeChild();
    });

    // The counts are compared after the sweep, so bypasses set just above are included along with
    // those the audio thread made.
    if (countAutoBypassed() != autoBypassedSeen)
        engine.mixer().updateLatencyCompensation();
}

int Chains::countAutoBypassed()
{
    int count = 0;
    forEachSlot (engine, [&count] (PluginSlot& slot) { count += slot.autoBypassed.load() ? 1 : 0; });
    return count;
}

void Chains::clearAutoBypass()
{
    forEachSlot (engine, [] (PluginSlot& slot)
    {
        // A crashed or hung slot has no working child to return to, so it stays bypassed.
        if (slot.isCrashedOrHung())
            return;

        // The count and the reason are cleared before the flag, so the slot comes back into use
        // with no overload blocks left from before.
        slot.overloadBlocks.store (0);
        slot.autoBypassReason.store (autoBypassNone);
        slot.autoBypassed.store (false);
    });

    engine.mixer().updateLatencyCompensation();
    engine.sendChangeMessage();
}

} // namespace tarvik
