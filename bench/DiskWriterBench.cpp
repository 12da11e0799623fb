// The disk writer's sustained throughput: 130 tracks at 48 kHz, 60 s of
// audio fed as fast as the writer takes it (the feeder waits while the ring
// is nearly full, so nothing is dropped). Reports the speed as a multiple of
// real time, the share of one core the writer thread used, and disk_ratio:
// the writer's bytes per second over those of a plain sequential write of
// the same files, pieces and flushes, made by this benchmark in the same
// folder in the same run (what the disk itself allows). Goal: disk_ratio at
// least 0.9 (the writer is bound by the disk, not by its own work), and at
// least 40 times real time where the disk allows it.
#include "recording/DiskWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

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

/** What the writer writes, written plainly: one file per track with a
    4096-byte header, pieces of 8192 frames of 24-bit samples track after
    track, every file forced to the device each refresh period when commit
    is set and once at the end; bytes per second, or 0 when a file failed. */
double plainWriteBytesPerSecond (const juce::File& folder, std::uint64_t totalFrames, bool commit, double refreshSeconds)
{
    constexpr std::uint64_t piece = 8192;
    std::vector<std::uint8_t> header (4096, 0), samples (piece * 3);

    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (std::uint8_t) (i * 37 + 11);

    folder.createDirectory();
    const auto started = std::chrono::steady_clock::now();
    auto lastSync = started;
    std::vector<int> files;
    bool ok = true;

    for (int t = 0; t < tracks; ++t)
    {
        const auto path = folder.getChildFile ("plain " + juce::String (t + 1) + ".wav");
        const auto fd = ::open (path.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ok = ok && fd >= 0 && ::write (fd, header.data(), header.size()) == (ssize_t) header.size();
        files.push_back (fd);
    }

    for (std::uint64_t done = 0; ok && done < totalFrames; done += piece)
    {
        const auto bytes = (size_t) (std::min (piece, totalFrames - done) * 3);

        for (const auto fd : files)
            ok = ok && ::write (fd, samples.data(), bytes) == (ssize_t) bytes;

        if (commit && std::chrono::duration<double> (std::chrono::steady_clock::now() - lastSync).count() >= refreshSeconds)
        {
            for (const auto fd : files)
                ok = ok && ::fsync (fd) == 0;

            lastSync = std::chrono::steady_clock::now();
        }
    }

    for (const auto fd : files)
    {
        ok = ok && ::fsync (fd) == 0;

        if (fd >= 0)
            ::close (fd);
    }

    const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    return ok ? (double) tracks * (double) (totalFrames * 3 + header.size()) / wall : 0.0;
}

/** One take through the writer; its wall time, the writer thread's CPU
    time and its status at the end. */
struct WriterRun
{
    double wall = 0, writerCpu = 0;
    tarvik::DiskWriter::Status status;
    juce::String error;
};

WriterRun recordOnce (const tarvik::RecorderSettings& settings, std::uint64_t totalFrames, const std::vector<const float*>& taps)
{
    WriterRun run;
    tarvik::DiskWriter writer;

    if (! writer.start (settings, run.error))
        return run;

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

    run.wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    run.writerCpu = (cpuSeconds (RUSAGE_SELF) - processBefore) - (cpuSeconds (RUSAGE_THREAD) - feederBefore);
    run.status = writer.getStatus();
    return run;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void BM_DiskWriter130Tracks (benchmark::State& state)
{
    const auto seconds = (double) state.range (0);
    const auto totalFrames = (std::uint64_t) (seconds * rate);
    constexpr int rounds = 3;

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

        // A shared disk's pace drifts from one second to the next: every take
        // is measured against the plain writes just before and just after it,
        // and the middle round of each figure is reported.
        auto plainRate = [&] {
            const auto bytesPerSecond = plainWriteBytesPerSecond (folder, totalFrames, settings.commitOnRefresh, settings.headerRefreshSeconds);
            folder.deleteRecursively();
            return bytesPerSecond;
        };

        std::vector<double> ratios, speeds, cpuShares, writerRates, plainRates;
        double wall = 0, dropped = 0;
        auto plainBefore = plainRate();

        for (int round = 0; round < rounds; ++round)
        {
            const auto run = recordOnce (settings, totalFrames, taps);
            folder.deleteRecursively();

            if (run.error.isNotEmpty())
            {
                state.SkipWithError (run.error.toRawUTF8());
                return;
            }

            const auto plainAfter = plainRate();
            const auto plain = (plainBefore + plainAfter) / 2;
            const auto writerRate = (double) tracks * (double) (run.status.framesWritten * 3 + 4096) / run.wall;
            ratios.push_back (plain > 0 ? writerRate / plain : 0.0);
            speeds.push_back (seconds / run.wall);
            cpuShares.push_back (run.writerCpu / run.wall);
            writerRates.push_back (writerRate / 1.0e6);
            plainRates.push_back (plain / 1.0e6);
            dropped += (double) run.status.droppedBlocks;
            wall += run.wall;
            plainBefore = plainAfter;
        }

        state.SetIterationTime (wall / rounds);
        state.counters["x_real_time"] = median (speeds);
        state.counters["writer_cpu_share"] = median (cpuShares);
        state.counters["dropped_blocks"] = dropped;
        state.counters["MB_per_s"] = median (writerRates);
        state.counters["plain_MB_per_s"] = median (plainRates);
        state.counters["disk_ratio"] = median (ratios);
    }
}

BENCHMARK (BM_DiskWriter130Tracks)->Args ({ 60, 1, 40 })->Args ({ 60, 0, 40 })->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
} // namespace

BENCHMARK_MAIN();
