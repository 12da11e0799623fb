// The disk writer's sustained throughput: 130 tracks at 48 kHz, 60 s of
// audio fed as fast as the writer takes it (the feeder waits while the ring
// is nearly full, so nothing is dropped). Reports the speed as a multiple of
// real time and the share of one core the writer thread used. Goal: at
// least 20 times real time on the machine's own disk.
#include "recording/DiskWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include <sys/resource.h>

namespace
{
constexpr int tracks = 130;
constexpr double rate = 48000.0;
constexpr int block = 512;

double cpuSeconds (int who)
{
    rusage usage {};
    getrusage (who, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
         + ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec) * 1.0e-6;
}

void BM_DiskWriter130Tracks (benchmark::State& state)
{
    const auto seconds = (double) state.range (0);
    const auto totalFrames = (std::uint64_t) (seconds * rate);

    std::vector<std::vector<float>> buffers (tarvik::DiskWriter::numTaps, std::vector<float> (block));
    std::vector<const float*> taps;

    for (int k = 0; k < tarvik::DiskWriter::numTaps; ++k)
    {
        for (int f = 0; f < block; ++f)
            buffers[(size_t) k][(size_t) f] = 0.5f * std::sin (0.01f * (float) (f + k));

        taps.push_back (buffers[(size_t) k].data());
    }

    for (auto _ : state)
    {
        // ORVEL_BENCH_FOLDER picks the drive (for example /dev/shm, to see the
        // writer's own ceiling apart from the disk's).
        const auto base = juce::SystemStats::getEnvironmentVariable ("ORVEL_BENCH_FOLDER", {});
        auto folder = base.isNotEmpty() ? juce::File (base).getNonexistentChildFile ("orvel-bench-writer", {})
                                        : juce::File::createTempFile ("orvel-bench-writer").withFileExtension ("");
        tarvik::RecorderSettings settings;
        settings.sampleRate = rate;
        settings.writePeaks = false;
        settings.commitOnRefresh = state.range (1) != 0;
        settings.ringSeconds = (double) state.range (2) / 10.0;
        settings.folders = { folder };

        for (int t = 0; t < tracks; ++t)
        {
            settings.trackInputs.push_back (t);
            settings.trackNames.add ("Track " + juce::String (t + 1));
        }

        tarvik::DiskWriter writer;
        juce::String error;

        if (! writer.start (settings, error))
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }

        const auto processBefore = cpuSeconds (RUSAGE_SELF);
        const auto feederBefore = cpuSeconds (RUSAGE_THREAD);
        const auto started = std::chrono::steady_clock::now();

        for (std::uint64_t fed = 0; fed < totalFrames;)
        {
            if (writer.getStatus().bufferFill > 0.9f)
            {
                std::this_thread::sleep_for (std::chrono::microseconds (500));
                continue;
            }

            writer.pushBlock (taps.data(), tarvik::DiskWriter::numTaps, block);
            fed += block;
        }

        writer.requestStop();
        writer.pushBlock (taps.data(), tarvik::DiskWriter::numTaps, block);
        writer.waitStopped (600000);

        const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
        const auto writerCpu = (cpuSeconds (RUSAGE_SELF) - processBefore) - (cpuSeconds (RUSAGE_THREAD) - feederBefore);
        const auto status = writer.getStatus();

        state.SetIterationTime (wall);
        state.counters["x_real_time"] = seconds / wall;
        state.counters["writer_cpu_share"] = writerCpu / wall;
        state.counters["dropped_blocks"] = (double) status.droppedBlocks;
        state.counters["MB_per_s"] = (double) status.framesWritten * tracks * 3 / wall / 1.0e6;
        folder.deleteRecursively();
    }
}

BENCHMARK (BM_DiskWriter130Tracks)->Args ({ 60, 1, 40 })->Args ({ 60, 0, 40 })->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
} // namespace

BENCHMARK_MAIN();
