/*
 * Builds the list of chain owner ids in ascending order, reserving room for all 128 + 8 + 1
 * entries before adding any.
 */
#include "engine/chains/TargetId.h"

namespace tarvik
{

juce::Array<int> allTargetIds()
{
    juce::Array<int> ids;
    ids.ensureStorageAllocated (engine::numChannels + engine::numBuses + 1);

    for (int channel = 0; channel < engine::numChannels; ++channel)
        ids.add (channel);

    for (int bus = 0; bus < engine::numBuses; ++bus)
        ids.add (engine::busTargetBase + bus);

    ids.add (engine::mainTarget);
    return ids;
}

} // namespace tarvik
