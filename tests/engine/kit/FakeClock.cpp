/*
 * A single atomic tick count stands behind each LoadClock handed out, so an advance made during
 * one plug-in's block shows in them all.
 */
#include "engine/kit/FakeClock.h"

#include <atomic>

namespace tarvik::test
{

namespace
{
std::atomic<juce::int64> ticks { 0 };

juce::int64 readTicks() { return ticks.load(); }
juce::int64 readTicksPerSecond() { return FakeClock::ticksPerSecond; }
} // namespace

LoadClock FakeClock::loadClock() noexcept
{
    LoadClock clock;
    clock.ticks = &readTicks;
    clock.ticksPerSecond = &readTicksPerSecond;
    return clock;
}

void FakeClock::reset() noexcept { ticks.store (0); }

void FakeClock::advanceSeconds (double seconds) noexcept
{
    // The cast drops any fraction of a tick; 0.5 s adds 500,000,000.
    ticks.fetch_add ((juce::int64) (seconds * (double) ticksPerSecond));
}

juce::int64 FakeClock::now() noexcept { return ticks.load(); }

} // namespace tarvik::test
