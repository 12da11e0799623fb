#pragma once

#include <juce_core/juce_core.h>

namespace tarvik
{

/** One integer names every owner of a plug-in chain: 0..127 a channel,
    1000..1007 a bus, 2000 Main L/R; any other value names nothing. */
using TargetId = int;

namespace engine
{
constexpr int numChannels = 128;        // channel records, always allocated
constexpr int numBuses = 8;             // bus records besides Main
constexpr int busTargetBase = 1000;     // TargetId of bus 0
constexpr int mainTarget = 2000;        // TargetId of Main L/R
constexpr int maxSlotsPerChain = 10;
constexpr int maxKeySources = 4;
constexpr int chainWorkChannels = 16;
constexpr int delayLineLength = 16385;  // delays 0..16384
constexpr int maxCompensation = 16384;
constexpr float levelFloorDb = -59.95f; // a fader or send at or below it is silent
constexpr float silentTrimDb = -100.0f; // a trim at or below it is silent
} // namespace engine

/** The 137 target ids in sweep order: channels 0..127, buses 1000..1007,
    then Main (2000). Every sweep over all chains walks this order. */
juce::Array<int> allTargetIds();

/** True for 0..127. */
constexpr bool isChannelTarget (int target) noexcept { return target >= 0 && target < engine::numChannels; }

/** True for 1000..1007. */
constexpr bool isBusTarget (int target) noexcept
{
    return target >= engine::busTargetBase && target < engine::busTargetBase + engine::numBuses;
}

} // namespace tarvik
