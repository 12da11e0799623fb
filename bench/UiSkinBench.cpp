// skinColour runs thousands of times in every full redraw: one lock, one
// registry insertion attempt and one colour-space conversion each.

#include "ui/Skins.h"

#include <benchmark/benchmark.h>

#include <array>

namespace
{
// The same few dozen design colours over and over, as a redraw of the mixer uses them.
void skinColourWarmRegistry (benchmark::State& state)
{
    orvelui::setSkin (1);
    std::array<juce::uint32, 64> designs {};

    for (size_t i = 0; i < designs.size(); ++i)
        designs[i] = 0xff000000u | (juce::uint32) (i * 0x030507u);

    size_t i = 0;

    for (auto _ : state)
        benchmark::DoNotOptimize (orvelui::skinColour (designs[i++ & 63]));

    state.counters["registry"] = (double) orvelui::registeredColourCount();
    orvelui::setSkin (0);
}
BENCHMARK (skinColourWarmRegistry);

// A new design colour on every call: the registry grows (150000 new colours,
// below its limit of 200000), then, in the second run, it is full and only
// refuses them.
juce::uint32 nextNewColour = 0x01000000u;

void skinColourGrowingRegistry (benchmark::State& state)
{
    orvelui::setSkin (1);
    auto& next = nextNewColour;

    for (auto _ : state)
        benchmark::DoNotOptimize (orvelui::skinColour (next++));

    state.counters["registry"] = (double) orvelui::registeredColourCount();
    orvelui::setSkin (0);
}
BENCHMARK (skinColourGrowingRegistry)->Iterations (150000);
BENCHMARK (skinColourGrowingRegistry)->Name ("skinColourFullRegistry")->Iterations (2000000);

// The mapping alone, without the lock and the registry.
void remapColourBright (benchmark::State& state)
{
    juce::uint32 design = 0xff2a2824u;

    for (auto _ : state)
        benchmark::DoNotOptimize (orvelui::remapColour (1, design++));
}
BENCHMARK (remapColourBright);
} // namespace

BENCHMARK_MAIN();
