#pragma once

#include "engine/chains/PluginChain.h"

namespace tarvik::test
{

/** A clock for load measurement that moves only when told to: a fake slow
    plug-in advances it by the share of the block it pretends to use.
    Process-wide; tests reset it in their fixtures. */
struct FakeClock
{
    static constexpr juce::int64 ticksPerSecond = 1000000000;

    /** The LoadClock to put into a chain (PluginChain::setLoadClock). */
    static LoadClock loadClock() noexcept;

    static void reset() noexcept;
    static void advanceSeconds (double seconds) noexcept;
    static juce::int64 now() noexcept;
};

} // namespace tarvik::test
