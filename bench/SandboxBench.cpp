// What the sandbox costs the audio thread. The round trip: this process and a
// sandbox child (the stand-in test worker) exchange one 256-sample stereo
// chunk through the shared block and the named event, which the child
// processes in place. Beside it, interleaved trip by trip so that both see
// the same machine, a bare ping-pong of the same event between the same two
// processes: a chunk of no samples. Reported: median and 99th percentile of
// 10000 trips each, and the ratio of the medians.
//
// The plug-in cost: one block through OrvelTestStereoGain at unity (a
// pass-through), run in this process and run sandboxed in a child of the
// program, for 64, 256 and 512 samples and 2 and 16 channels: median and
// 99th percentile per block; the sandbox's extra cost is the difference.
#include "platform/NamedEvent.h"
#include "platform/PrivateRuntimeFolder.h"
#include "platform/SharedMemoryFile.h"
#include "plugins/SandboxAudioBlock.h"
#include "plugins/SandboxMessages.h"
#include "plugins/SandboxProcess.h"
#include "plugins/SandboxedPlugin.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
using namespace tarvik;
using Clock = std::chrono::steady_clock;

constexpr int trips = 10000;
constexpr int chunkSamples = 256;
constexpr int chunkChannels = 2;

/** One child with its block and event, shared by both round-trip runs. */
struct RoundTripRig
{
    RoundTripRig()
    {
        juce::String error;
        const auto folder = platform::privateRuntimeFolder (error);
        const auto id = sandbox::makeSandboxId();
        block = platform::SharedMemoryFile::create (folder.getChildFile (sandbox::audioBlockFileName (id)),
                                                    sandbox::audioBlockBytes, error);
        event = platform::NamedEvent::create (folder, sandbox::audioEventName (id), error);
        process = std::make_unique<sandbox::SandboxProcess> (test::buildFolder().getChildFile ("bin/orvel_sandbox_test_worker"));

        if (block == nullptr || event == nullptr || ! process->launch (error))
            problem = error;
    }

    /** Tells the child to serve chunks, processing their samples in place. */
    bool serve (int mode)
    {
        juce::ValueTree request ("audio");
        request.setProperty (sandbox::ids::value, mode, nullptr);
        request.setProperty (sandbox::ids::shm, block->getFile().getFullPathName(), nullptr);
        request.setProperty (sandbox::ids::signal, event->getName(), nullptr);
        return (bool) process->request (request, sandbox::requestTimeoutMs)[sandbox::ids::ok];
    }

    /** One trip; without samples it is the bare ping-pong. */
    void trip (bool withSamples, juce::AudioBuffer<float>& buffer)
    {
        auto* header = sandbox::audioHeaderOf (block->getData());

        if (withSamples)
            for (int c = 0; c < chunkChannels; ++c)
                std::copy_n (buffer.getReadPointer (c), chunkSamples, sandbox::audioChannelOf (block->getData(), c));

        header->sampleCount.exchange (withSamples ? chunkSamples : 0);
        header->channelCount.exchange (withSamples ? chunkChannels : 0);

        header->requestSequence.store (++sequence, std::memory_order_release);
        event->signal();

        while (header->doneSequence.load (std::memory_order_acquire) != sequence)
            std::this_thread::yield();

        if (withSamples)
            for (int c = 0; c < chunkChannels; ++c)
                std::copy_n (sandbox::audioChannelOf (block->getData(), c), chunkSamples, buffer.getWritePointer (c));
    }

    std::unique_ptr<platform::SharedMemoryFile> block;
    std::unique_ptr<platform::NamedEvent> event;
    std::unique_ptr<sandbox::SandboxProcess> process;
    std::uint32_t sequence = 0;
    juce::String problem;
};

RoundTripRig& rig()
{
    static RoundTripRig shared;
    return shared;
}

double percentile (std::vector<double>& values, int percent)
{
    std::sort (values.begin(), values.end());
    return values[values.size() * (size_t) percent / 100];
}

void chunkRoundTripBesideBarePingPong (benchmark::State& state)
{
    auto& shared = rig();

    if (shared.problem.isNotEmpty() || ! shared.serve (1))
    {
        state.SkipWithError (("The sandbox child did not start: " + shared.problem).toRawUTF8());
        return;
    }

    juce::AudioBuffer<float> buffer (chunkChannels, chunkSamples);
    buffer.clear();
    std::vector<double> bare, chunk;
    bare.reserve (trips);
    chunk.reserve (trips);

    auto timedTrip = [&] (bool withSamples, std::vector<double>& into) {
        const auto start = Clock::now();
        shared.trip (withSamples, buffer);
        into.push_back (std::chrono::duration<double, std::micro> (Clock::now() - start).count());
    };

    for (auto _ : state)
    {
        bare.clear();
        chunk.clear();

        for (int i = 0; i < trips; ++i)
        {
            timedTrip (false, bare);
            timedTrip (true, chunk);
        }
    }

    const auto bareMedian = percentile (bare, 50), chunkMedian = percentile (chunk, 50);
    state.counters["bare_median_us"] = bareMedian;
    state.counters["bare_p99_us"] = percentile (bare, 99);
    state.counters["chunk_median_us"] = chunkMedian;
    state.counters["chunk_p99_us"] = percentile (chunk, 99);
    state.counters["median_ratio"] = chunkMedian / bareMedian;
}

BENCHMARK (chunkRoundTripBesideBarePingPong)->Iterations (1)->Unit (benchmark::kMillisecond);

constexpr int pluginBlocks = 10000;

std::unique_ptr<juce::AudioPluginInstance> passThrough (bool sandboxed, int blockSize, juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, test::testPluginBundle ("OrvelTestStereoGain").getFullPathName());

    if (types.isEmpty())
    {
        error = "OrvelTestStereoGain is not built.";
        return nullptr;
    }

    if (! sandboxed)
        return format.createInstanceFromDescription (*types[0], 48000.0, blockSize, error);

    sandbox::SandboxProcess::setDefaultExecutable (test::buildFolder().getChildFile ("bin/Orvel Rack"));
    return sandbox::SandboxedPlugin::create (*types[0], 48000.0, blockSize, 2, error);
}

void pluginBlock (benchmark::State& state, bool sandboxed)
{
    const auto blockSize = (int) state.range (0);
    const auto channels = (int) state.range (1);
    juce::String error;
    auto plugin = passThrough (sandboxed, blockSize, error);

    if (plugin == nullptr)
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    plugin->prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    buffer.clear();
    std::vector<double> microseconds;
    microseconds.reserve (pluginBlocks);

    // Warm-up at a live pace: the first blocks of a child may be slow.
    for (int i = 0; i < 100; ++i)
    {
        plugin->processBlock (buffer, midi);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    for (auto _ : state)
    {
        microseconds.clear();

        for (int i = 0; i < pluginBlocks; ++i)
        {
            const auto start = Clock::now();
            plugin->processBlock (buffer, midi);
            microseconds.push_back (std::chrono::duration<double, std::micro> (Clock::now() - start).count());
        }
    }

    state.counters["median_us"] = percentile (microseconds, 50);
    state.counters["p99_us"] = percentile (microseconds, 99);

    if (auto* sandboxedPlugin = dynamic_cast<sandbox::SandboxedPlugin*> (plugin.get()))
        state.counters["hung"] = sandboxedPlugin->isHung() ? 1.0 : 0.0;
}

void inProcessBlock (benchmark::State& state) { pluginBlock (state, false); }
void sandboxedBlock (benchmark::State& state) { pluginBlock (state, true); }

void blockSizesAndChannels (benchmark::internal::Benchmark* benchmark)
{
    for (const auto blockSize : { 64, 256, 512 })
        for (const auto channels : { 2, 16 })
            benchmark->Args ({ blockSize, channels });

    benchmark->ArgNames ({ "samples", "channels" })->Iterations (1)->Unit (benchmark::kMillisecond);
}

BENCHMARK (inProcessBlock)->Apply (blockSizesAndChannels);
BENCHMARK (sandboxedBlock)->Apply (blockSizesAndChannels);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rig().process->close();
    return 0;
}
