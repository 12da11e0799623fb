// How long AudioEngine::processBlock takes for a full mixer: 128 mono
// channels in use, each feeding Main and all 8 stereo buses (sends at
// -10 dB), no plug-ins, at 48 kHz. "share" is the time per block as a share
// of the block's real-time length: at 256 samples the goal is at most 0.05
// with the ramps at rest and at most 0.15 with every fader moving.
#include "engine/AudioEngine.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double benchRate = 48000.0;
constexpr int channelCount = 128;
constexpr int outputCount = 18;

struct FullMixer
{
    explicit FullMixer (int block) : inputs (channelCount, block), outputs (outputCount, block)
    {
        engine.channelCount = channelCount;
        engine.prepare (benchRate, block, channelCount, outputCount);

        for (int b = 0; b < tarvik::engine::numBuses; ++b)
        {
            auto& bus = *engine.buses[b];
            bus.inUse = true;
            bus.outLeft = 2 + 2 * b;
            bus.outRight = 3 + 2 * b;
        }

        for (auto* channel : engine.channels)
            for (auto& send : channel->sends)
                send = -10.0f;

        juce::Random random (42);

        for (int ch = 0; ch < channelCount; ++ch)
            for (int i = 0; i < block; ++i)
                inputs.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
    }

    void run()
    {
        engine.processBlock (inputs.getArrayOfReadPointers(), channelCount, outputs.getArrayOfWritePointers(),
                             outputCount, outputs.getNumSamples());
    }

    tarvik::AudioEngine engine;
    juce::AudioBuffer<float> inputs, outputs;
};

void reportShare (benchmark::State& state, int block)
{
    const auto period = (double) block / benchRate;
    state.counters["share"] = benchmark::Counter ((double) state.iterations() * period,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void processBlockAtRest (benchmark::State& state)
{
    const auto block = (int) state.range (0);
    FullMixer mixer (block);

    for (int i = 0; i < 64; ++i) // every ramp reaches its target
        mixer.run();

    for (auto _ : state)
    {
        mixer.run();
        benchmark::DoNotOptimize (mixer.outputs.getReadPointer (0));
    }

    reportShare (state, block);
}

void processBlockFadersMoving (benchmark::State& state)
{
    const auto block = (int) state.range (0);
    FullMixer mixer (block);
    bool down = false;

    for (auto _ : state)
    {
        // A new target every block keeps every fader ramp moving.
        down = ! down;

        for (auto* channel : mixer.engine.channels)
            channel->faderDb.store (down ? -6.0f : 0.0f, std::memory_order_relaxed);

        mixer.run();
        benchmark::DoNotOptimize (mixer.outputs.getReadPointer (0));
    }

    reportShare (state, block);
}

BENCHMARK (processBlockAtRest)->Arg (64)->Arg (256)->Arg (512)->UseRealTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlockFadersMoving)->Arg (64)->Arg (256)->Arg (512)->UseRealTime()->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
