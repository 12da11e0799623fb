// How long AudioEngine::processBlock takes for a full mixer: 128 mono
// channels in use, each feeding Main and all 8 stereo buses (sends at
// -10 dB), no plug-ins, at 48 kHz.
//
// "share" is the time per block as a share of the block's real-time length.
// "floor_ratio" is the time per block over the time a plain loop takes to
// sum the same 128 channels into the same 18 outputs with a moving linear
// ramp on every gain. The floor's loop is the engine's own ramp loop
// (rampmix::addRamp, with its AVX2 body where the machine has it), and one
// floor block runs beside every block of a case, on the case's own inputs,
// each timed on its own: both meet the same machine, so the ratio means the
// same in every run. The goals at 256 samples: at most 0.05 share at rest;
// in every moving case at most 0.10 share and at most 3 x the floor.
#include "engine/AudioEngine.h"
#include "engine/mixer/RampMix.h"
#include "engine/scenes/SceneIds.h"

#include <benchmark/benchmark.h>

#include <chrono>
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
// block, and each source is summed into each output with its ramp through
// the engine's ramp loop. Nothing skipped, nothing at rest.
struct RampedSum
{
    explicit RampedSum (const juce::AudioBuffer<float>& sources)
        : inputs (sources), outputs (outputCount, sources.getNumSamples()),
          starts ((size_t) channelCount * outputCount, 0.3f),
          steps ((size_t) channelCount * outputCount, 0.0f)
    {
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
                auto& start = starts[(size_t) (c * outputCount + o)];
                auto& step = steps[(size_t) (c * outputCount + o)];
                tarvik::rampmix::addRamp (outputs.getWritePointer (o), src, n, start, step);

                // The next block goes back the way this one came.
                start += step * (float) n;
                step = -step;
            }
        }

        benchmark::DoNotOptimize (outputs.getReadPointer (0));
    }

    const juce::AudioBuffer<float>& inputs;
    juce::AudioBuffer<float> outputs;
    std::vector<float> starts, steps;
};

void reportShare (benchmark::State& state, int block)
{
    // The benchmark's elapsed time over iterations x period.
    const auto period = (double) block / benchRate;
    state.counters["share"] = benchmark::Counter ((double) state.iterations() * period,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** Runs the case's block and one floor block in every repetition, each timed
    on its own; the case's time is the benchmark's (manual) time. untimed runs
    first, outside both. */
template <typename Untimed, typename Timed>
void runBesideFloor (benchmark::State& state, FullMixer& mixer, Untimed&& untimed, Timed&& timed)
{
    using clock = std::chrono::steady_clock;
    RampedSum floor (mixer.inputs);
    floor.run(); // warms the floor's outputs as the case's setup warmed the mixer
    double caseSeconds = 0.0, floorSeconds = 0.0;

    for (auto _ : state)
    {
        untimed();
        const auto start = clock::now();
        timed();
        benchmark::DoNotOptimize (mixer.outputs.getReadPointer (0));
        const auto middle = clock::now();
        floor.run();
        const auto end = clock::now();

        const auto caseTime = std::chrono::duration<double> (middle - start).count();
        state.SetIterationTime (caseTime);
        caseSeconds += caseTime;
        floorSeconds += std::chrono::duration<double> (end - middle).count();
    }

    reportShare (state, mixer.outputs.getNumSamples());
    state.counters["floor_ratio"] = floorSeconds > 0.0 ? caseSeconds / floorSeconds : 0.0;
}

void rampedSumFloor (benchmark::State& state)
{
    const auto block = (int) state.range (0);
    juce::AudioBuffer<float> inputs (channelCount, block);
    fillNoise (inputs);
    RampedSum sum (inputs);

    for (auto _ : state)
        sum.run();

    reportShare (state, block);
}

void processBlockAtRest (benchmark::State& state)
{
    FullMixer mixer ((int) state.range (0), true);

    for (int i = 0; i < 64; ++i) // every ramp reaches its target
        mixer.run();

    runBesideFloor (state, mixer, [] {}, [&] { mixer.run(); });
}

// A new target every block keeps every ramp named moving all the time.
void runMoving (benchmark::State& state, bool preFader, bool withSends)
{
    FullMixer mixer ((int) state.range (0), preFader);
    bool down = false;

    runBesideFloor (state, mixer, [] {},
                    [&]
                    {
                        down = ! down;
                        mixer.moveEverything (down, withSends);
                        mixer.run();
                    });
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

    runBesideFloor (state, mixer,
                    [&]
                    {
                        nowMs += periodMs;
                        scenes.timerCallback();

                        if (! scenes.isFading())
                            scenes.recall (scenes.getCurrentIndex() == soft ? loud : soft);
                    },
                    [&] { mixer.run(); });

    scenes.endFade();
}

BENCHMARK (rampedSumFloor)->Arg (64)->Arg (256)->Arg (512)->UseRealTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlockAtRest)->Arg (64)->Arg (256)->Arg (512)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlockFadersMoving)->Arg (64)->Arg (256)->Arg (512)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlockFadersMovingPostFader)->Arg (64)->Arg (256)->Arg (512)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlockEverythingMoving)->Arg (64)->Arg (256)->Arg (512)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlockSceneFade)->Arg (256)->UseManualTime()->Unit (benchmark::kMicrosecond);
} // namespace
