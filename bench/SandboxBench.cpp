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
//
// The live pace: the engine with N channels (1, 10, 50, 100), each with one
// sandboxed OrvelTestStereoGain at unity, fed blocks of 64 and 256 samples at
// the period of a 48 kHz device (the children sleep between blocks, as they do
// at a show), beside the same chains in this process. Reported: median and
// 99th percentile of the block time, the median's share of the period and
// the blocks over the period; the first case of each N also gives the time
// the N plug-ins took to load from a session ("load_s"; goal for 100
// sandboxed: at most 5 s). Goals: 50 sandboxed at 256 samples
// with no block over and a median of at most 25 % of the period, 100 with the
// 99th percentile under the period, 20 at 64 samples with no block over.
#include "engine/AudioEngine.h"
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

constexpr double liveRate = 48000.0;
constexpr double liveSeconds = 4.0;

/** An engine with one pass-through plug-in on each of its channels, kept from
    case to case while the channel count and the kind stay the same (starting
    100 children per case would take most of the run). */
struct LiveRig
{
    LiveRig (int channelCount, bool sandboxedPlugins) : channels (channelCount), sandboxed (sandboxedPlugins)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, test::testPluginBundle ("OrvelTestStereoGain").getFullPathName());

        if (types.isEmpty())
        {
            problem = "OrvelTestStereoGain is not built.";
            return;
        }

        sandbox::SandboxProcess::setDefaultExecutable (test::buildFolder().getChildFile ("bin/Orvel Rack"));

        // The session to load: made with the plug-ins in the process, which is quick.
        juce::ValueTree session;
        {
            tarvik::AudioEngine maker;
            maker.knownPlugins.addType (*types[0]);
            maker.sandboxThirdParty = false;
            maker.channelCount = channels;
            maker.prepare (liveRate, 256, channels, 2);

            for (int c = 0; c < channels && problem.isEmpty(); ++c)
                if (! maker.chains().insertPlugin (c, *types[0], -1, problem) && problem.isEmpty())
                    problem = "A plug-in did not load.";

            session = maker.session().createSessionTree();

            for (int c = 0; c < channels; ++c)
                maker.mixer().getChain (c)->clear();
        }

        engine.knownPlugins.addType (*types[0]);
        engine.sandboxThirdParty = sandboxed;
        engine.prepare (liveRate, 256, channels, 2);
        const auto start = Clock::now();
        const auto problems = engine.session().loadSessionTree (session, false);
        loadSeconds = std::chrono::duration<double> (Clock::now() - start).count();

        if (problems.size() > 0 && problem.isEmpty())
            problem = problems[0];

        for (int c = 0; c < channels && problem.isEmpty(); ++c)
            if (engine.mixer().getChain (c)->getNumSlots() != 1 || (engine.mixer().getChain (c)->getSlot (0)->sandboxed != nullptr) != sandboxed)
                problem = "A plug-in did not load as asked.";
    }

    ~LiveRig()
    {
        for (int c = 0; c < channels; ++c)
            engine.mixer().getChain (c)->clear();
    }

    int channels;
    bool sandboxed;
    tarvik::AudioEngine engine;
    juce::String problem;
    double loadSeconds = 0.0;
    bool loadReported = false;
};

std::unique_ptr<LiveRig>& liveRig()
{
    static std::unique_ptr<LiveRig> rig;
    return rig;
}

void livePace (benchmark::State& state, bool sandboxed)
{
    const auto channels = (int) state.range (0);
    const auto blockSize = (int) state.range (1);
    auto& rig = liveRig();

    if (rig == nullptr || rig->channels != channels || rig->sandboxed != sandboxed)
    {
        rig.reset();
        rig = std::make_unique<LiveRig> (channels, sandboxed);
    }

    if (rig->problem.isNotEmpty())
    {
        state.SkipWithError (rig->problem.toRawUTF8());
        return;
    }

    auto& engine = rig->engine;
    engine.prepare (liveRate, blockSize, channels, 2);
    juce::AudioBuffer<float> in (channels, blockSize), out (2, blockSize);
    juce::Random random (5);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < blockSize; ++i)
            in.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);

    const auto period = std::chrono::duration<double> ((double) blockSize / liveRate);
    const auto periodUs = period.count() * 1.0e6;
    const auto count = (int) (liveSeconds / period.count());
    std::vector<double> microseconds;
    microseconds.reserve ((size_t) count);

    auto runBlocks = [&] (int blocks, bool timed) {
        auto due = Clock::now();

        for (int b = 0; b < blocks; ++b)
        {
            due += std::chrono::duration_cast<Clock::duration> (period);
            std::this_thread::sleep_until (due);
            const auto start = Clock::now();
            engine.processBlock (in.getArrayOfReadPointers(), channels, out.getArrayOfWritePointers(), 2, blockSize);

            if (timed)
                microseconds.push_back (std::chrono::duration<double, std::micro> (Clock::now() - start).count());
        }
    };

    // The blocks run on a thread of realtime priority where the system
    // allows it, as a device's callback does (the children's audio threads
    // ask for the same).
    auto onDeviceThread = [] (std::function<void()> work) {
        struct DeviceThread final : juce::Thread
        {
            explicit DeviceThread (std::function<void()> w) : juce::Thread ("live pace"), job (std::move (w)) {}
            void run() override { job(); }
            std::function<void()> job;
        } thread (std::move (work));

        if (! thread.startRealtimeThread (juce::Thread::RealtimeOptions { 10 }))
            thread.startThread (juce::Thread::Priority::highest);

        while (thread.isThreadRunning())
            juce::Thread::sleep (20);
    };

    for (auto _ : state)
    {
        onDeviceThread ([&] {
            // Warm-up: the first blocks after a prepare may be slow.
            runBlocks (100, false);
            microseconds.clear();
            runBlocks (count, true);
        });
    }

    const auto over = std::count_if (microseconds.begin(), microseconds.end(), [&] (double us) { return us > periodUs; });
    const auto median = percentile (microseconds, 50);
    state.counters["median_us"] = median;
    state.counters["p99_us"] = percentile (microseconds, 99);
    state.counters["median_share"] = median / periodUs;
    state.counters["over_period"] = (double) over;
    state.counters["blocks"] = (double) microseconds.size();

    if (! rig->loadReported)
    {
        state.counters["load_s"] = rig->loadSeconds;
        rig->loadReported = true;
    }
}

void sandboxedLivePace (benchmark::State& state) { livePace (state, true); }
void inProcessLivePace (benchmark::State& state) { livePace (state, false); }

void liveCases (benchmark::internal::Benchmark* benchmark)
{
    for (const auto channels : { 1, 10, 20, 50, 100 })
        for (const auto blockSize : { 64, 256 })
            benchmark->Args ({ channels, blockSize });

    benchmark->ArgNames ({ "channels", "samples" })->Iterations (1)->Unit (benchmark::kMillisecond);
}

BENCHMARK (sandboxedLivePace)->Apply (liveCases);
BENCHMARK (inProcessLivePace)->Apply (liveCases);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    liveRig().reset();
    rig().process->close();
    return 0;
}
