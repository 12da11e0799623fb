// How long AudioEngine::processBlock takes for a full mixer: 128 mono
// channels in use, each feeding Main and all 8 stereo buses (sends at
// -10 dB), no plug-ins, at 48 kHz.
//
// "share" is the time per block as a share of the block's real-time length.
// "floor_ratio" is the time per block over the time a plain loop takes to
// sum the same 128 channels into the same 18 outputs with a moving linear
// ramp on every gain (rampedSumFloor, measured in the same run and the same
// binary). The goals at 256 samples: at most 0.05 share at rest; in every
// moving case at most 0.10 share and at most 3 x the floor.
#include "engine/AudioEngine.h"
#include "engine/SceneIds.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

namespace
{
constexpr double benchRate = 48000.0;
constexpr int channelCount = 128;
constexpr int outputCount = 18;

void fillNoise (juce::AudioBuffer<float>& buffer)
{
    juce::Random random (42);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
}

struct FullMixer
{
    FullMixer (int block, bool preFader) : inputs (channelCount, block), outputs (outputCount, block)
    {
        engine.channelCount = channelCount;
        engine.prepare (benchRate, block, channelCount, outputCount);

        for (int b = 0; b < tarvik::engine::numBuses; ++b)
        {
            auto& bus = *engine.buses[b];
            bus.inUse = true;
            bus.preFader = preFader;
            bus.outLeft = 2 + 2 * b;
            bus.outRight = 3 + 2 * b;
        }

        for (auto* channel : engine.channels)
            for (auto& send : channel->sends)
                send = -10.0f;

        fillNoise (inputs);
    }

    void run()
    {
        engine.processBlock (inputs.getArrayOfReadPointers(), channelCount, outputs.getArrayOfWritePointers(),
                             outputCount, outputs.getNumSamples());
    }

    /** A new fader target on every channel, and on every send when withSends. */
    void moveEverything (bool down, bool withSends)
    {
        for (auto* channel : engine.channels)
        {
            channel->faderDb.store (down ? -6.0f : 0.0f, std::memory_order_relaxed);

            if (withSends)
                for (auto& send : channel->sends)
                    send.store (down ? -16.0f : -10.0f, std::memory_order_relaxed);
        }
    }

    tarvik::AudioEngine engine;
    juce::AudioBuffer<float> inputs, outputs;
};

// The floor: every one of the 128 x 18 gains ramps linearly over the whole
// block, and each source is summed into each output with its ramp. Nothing
// skipped, nothing at rest.
struct RampedSum
{
    explicit RampedSum (int block) : inputs (channelCount, block), outputs (outputCount, block),
                                     starts ((size_t) channelCount * outputCount, 0.3f),
                                     steps ((size_t) channelCount * outputCount, 0.0f)
    {
        fillNoise (inputs);
        juce::Random random (7);

        for (auto& step : steps)
            step = (random.nextFloat() - 0.5f) * 1.0e-4f;
    }

    void run()
    {
        const auto n = inputs.getNumSamples();
        outputs.clear();

        for (int c = 0; c < channelCount; ++c)
        {
            const auto* src = inputs.getReadPointer (c);

            for (int o = 0; o < outputCount; ++o)
            {
                auto* dest = outputs.getWritePointer (o);
                auto& start = starts[(size_t) (c * outputCount + o)];
                auto& step = steps[(size_t) (c * outputCount + o)];

                for (int i = 0; i < n; ++i)
                    dest[i] += src[i] * (start + step * (float) i);

                // The next block goes back the way this one came.
                start += step * (float) n;
                step = -step;
            }
        }
    }

    juce::AudioBuffer<float> inputs, outputs;
    std::vector<float> starts, steps;
};

/** The floor's time per block in seconds: the fastest of 15 batches (the
    one the shared machine disturbed least), measured once per block size in
    this run. */
double floorSeconds (int block)
{
    static std::map<int, double> measured;

    if (const auto found = measured.find (block); found != measured.end())
        return found->second;

    RampedSum sum (block);
    constexpr int batch = 20;
    std::vector<double> times;

    for (int k = 0; k < 16; ++k) // the first batch warms the caches and is not kept
    {
        const auto start = std::chrono::steady_clock::now();

        for (int i = 0; i < batch; ++i)
        {
            sum.run();
            benchmark::DoNotOptimize (sum.outputs.getReadPointer (0));
        }

        const auto end = std::chrono::steady_clock::now();

        if (k > 0)
            times.push_back (std::chrono::duration<double> (end - start).count() / batch);
    }

    return measured[block] = *std::min_element (times.begin(), times.end());
}

// Both counters are rates inverted: the benchmark's elapsed time over
// iterations x period (share) and over iterations x floor (floor_ratio).
void reportShare (benchmark::State& state, int block, bool withFloor = true)
{
    const auto period = (double) block / benchRate;
    state.counters["share"] = benchmark::Counter ((double) state.iterations() * period,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);

    if (withFloor)
        state.counters["floor_ratio"] = benchmark::Counter ((double) state.iterations() * floorSeconds (block),
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void rampedSumFloor (benchmark::State& state)
{
    const auto block = (int) state.range (0);
    RampedSum sum (block);

    for (auto _ : state)
    {
        sum.run();
        benchmark::DoNotOptimize (sum.outputs.getReadPointer (0));
    }

    reportShare (state, block, false);
}

void processBlockAtRest (benchmark::State& state)
{
    const auto block = (int) state.range (0);
    floorSeconds (block);
    FullMixer mixer (block, true);

    for (int i = 0; i < 64; ++i) // every ramp reaches its target
        mixer.run();

    for (auto _ : state)
    {
        mixer.run();
        benchmark::DoNotOptimize (mixer.outputs.getReadPointer (0));
    }

    reportShare (state, block);
}

// A new target every block keeps every ramp named moving all the time.
void runMoving (benchmark::State& state, bool preFader, bool withSends)
{
    const auto block = (int) state.range (0);
    floorSeconds (block);
    FullMixer mixer (block, preFader);
    bool down = false;

    for (auto _ : state)
    {
        down = ! down;
        mixer.moveEverything (down, withSends);
        mixer.run();
        benchmark::DoNotOptimize (mixer.outputs.getReadPointer (0));
    }

    reportShare (state, block);
}

/** Faders move; the buses are pre-fader, so no send ramp moves. */
void processBlockFadersMoving (benchmark::State& state) { runMoving (state, true, false); }

/** Faders move into post-fader buses: every send ramp moves with them. */
void processBlockFadersMovingPostFader (benchmark::State& state) { runMoving (state, false, false); }

/** Every fader and every send gets a new target every block. */
void processBlockEverythingMoving (benchmark::State& state) { runMoving (state, false, true); }

/** A real scene recall: a 30 s fade of every fader and send into post-fader
    buses, the scene manager's tick (outside the timing) before every block. */
void processBlockSceneFade (benchmark::State& state)
{
    namespace ids = tarvik::sceneids;
    const auto block = (int) state.range (0);
    floorSeconds (block);
    FullMixer mixer (block, false);
    auto& scenes = *mixer.engine.sceneManager;
    double nowMs = 0.0;
    scenes.setClock ([&nowMs] { return nowMs; });

    const auto loud = scenes.store ("Loud");
    auto quiet = scenes.captureMix();

    for (auto element : quiet)
    {
        if (! element.hasType (ids::Ch))
            continue;

        element.setProperty (ids::fader, -20.0, nullptr);
        element.setProperty (ids::sends, "-30,-30,-30,-30,-30,-30,-30,-30", nullptr);
    }

    const auto soft = scenes.store ("Quiet");
    scenes.getScene (soft)->mix = quiet;

    for (auto index : { loud, soft })
        scenes.getScene (index)->fade = 30.0;

    scenes.recall (soft);
    const auto periodMs = 1000.0 * block / benchRate;

    for (auto _ : state)
    {
        state.PauseTiming();
        nowMs += periodMs;
        scenes.timerCallback();

        if (! scenes.isFading())
            scenes.recall (scenes.getCurrentIndex() == soft ? loud : soft);

        state.ResumeTiming();
        mixer.run();
        benchmark::DoNotOptimize (mixer.outputs.getReadPointer (0));
    }

    scenes.endFade();
    reportShare (state, block);
}

BENCHMARK (rampedSumFloor)->Arg (64)->Arg (256)->Arg (512)->UseRealTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlockAtRest)->Arg (64)->Arg (256)->Arg (512)->UseRealTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlockFadersMoving)->Arg (64)->Arg (256)->Arg (512)->UseRealTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlockFadersMovingPostFader)->Arg (64)->Arg (256)->Arg (512)->UseRealTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlockEverythingMoving)->Arg (64)->Arg (256)->Arg (512)->UseRealTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlockSceneFade)->Arg (256)->UseRealTime()->Unit (benchmark::kMicrosecond);
} // namespace
