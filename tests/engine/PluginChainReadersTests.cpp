// Reading slot lists on the message thread must never cost the audio thread
// a block: only edits take the chain lock.
#include "engine/chains/PluginChain.h"
#include "engine/kit/FakePlugins.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tarvik
{
namespace
{
using test::FakeKind;
using test::fakeOf;
using test::makeFakeSlot;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int numChains = 128;

/** Runs every chain once per block length, at real-time pace, on its own
    thread until stopped; counts the rounds. */
class PacedAudioThread
{
public:
    explicit PacedAudioThread (std::vector<std::unique_ptr<PluginChain>>& chainsToRun)
        : chains (chainsToRun), thread ([this] { run(); })
    {
    }

    ~PacedAudioThread() { stop(); }

    // A second call finds the thread already joined and does nothing more, so a test can stop
    // early to read settled counts and the destructor can still call this.
    void stop()
    {
        stopping = true;

        if (thread.joinable())
            thread.join();
    }

    int roundsRun() const { return rounds.load(); }

private:
    void run()
    {
        std::vector<float> left ((size_t) blockSize, 0.25f), right ((size_t) blockSize, -0.25f);
        float* io[2] { left.data(), right.data() };
        // 256 samples at 48 kHz last about 5.33 ms.
        const auto period = std::chrono::duration<double> ((double) blockSize / sampleRate);
        auto next = std::chrono::steady_clock::now();

        while (! stopping.load())
        {
            for (auto& chain : chains)
                chain->process (io, blockSize, nullptr, -1);

            // Counted after the inner loop, so one round stands for one block on every chain.
            rounds.fetch_add (1);
            // The deadline moves on by a fixed period rather than from the current time, so a late
            // round is followed by a shorter sleep and the average pace holds.
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (next);
        }
    }

    std::vector<std::unique_ptr<PluginChain>>& chains;
    std::atomic<bool> stopping { false };
    std::atomic<int> rounds { 0 };
    // Declared last because members are initialised in this order: run() starts at once and reads
    // chains, stopping and rounds.
    std::thread thread;
};

TEST (PluginChainReaders, readingEverySlotListInATightLoopNeverPassesABlockDry)
{
    std::vector<std::unique_ptr<PluginChain>> chains;

    for (int c = 0; c < numChains; ++c)
    {
        chains.push_back (std::make_unique<PluginChain> (2));
        chains.back()->prepare (sampleRate, blockSize);
        chains.back()->insertSlot (makeFakeSlot (FakeKind::latency, 32), -1);
    }

    // Declared after chains, so it is destroyed first and joins its thread before the chains it
    // runs are freed.
    PacedAudioThread audio (chains);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    long long reads = 0;

    // What the views and the housekeeping read, as fast as the thread can.
    while (std::chrono::steady_clock::now() < end)
    {
        for (auto& chain : chains)
        {
            for (int i = 0; i < chain->getNumSlots(); ++i)
                reads += chain->getSlot (i) != nullptr ? 1 : 0;

            reads += chain->hasRoom() ? 1 : 0;
            reads += chain->getLatency() == 32 ? 1 : 0;
        }
    }

    audio.stop();
    ASSERT_GT (audio.roundsRun(), 0);
    EXPECT_GT (reads, 0);
    int dryChains = 0;

    // A block that passes dry does not reach the plug-in, so a chain that skipped even one has a
    // smaller count than the rounds run.
    for (auto& chain : chains)
        if (fakeOf (chain->getSlot (0))->blocksProcessed.load() != audio.roundsRun())
            ++dryChains;

    EXPECT_EQ (dryChains, 0) << "of " << numChains << " chains, over " << audio.roundsRun() << " blocks each";
}

TEST (PluginChainReaders, anInsertWaitsForTheBlockTheAudioThreadIsRunning)
{
    PluginChain chain (2);
    chain.prepare (sampleRate, blockSize);
    chain.insertSlot (makeFakeSlot (FakeKind::gain, 1.0), -1);
    auto* fake = fakeOf (chain.getSlot (0));

    juce::WaitableEvent inside, release;
    std::atomic<bool> released { false };
    fake->onProcess = [&]
    {
        inside.signal();
        release.wait (10000);
    };

    std::thread audio ([&]
    {
        std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
        float* io[2] { left.data(), right.data() };
        chain.process (io, blockSize, nullptr, -1);
    });

    ASSERT_TRUE (inside.wait (10000));
    std::thread releaser ([&]
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (150));
        // Set before the signal: an insert that waited for the block finds it true, while one that
        // did not wait would return during the 150 ms sleep and find it false.
        released = true;
        release.signal();
    });

    chain.insertSlot (makeFakeSlot (FakeKind::gain, 0.5), -1);
    EXPECT_TRUE (released.load()) << "the insert went on while the audio thread ran the chain";
    audio.join();
    releaser.join();
    // The callback refers to inside and release, which are destroyed before the chain and its
    // plug-in.
    fake->onProcess = nullptr;
    EXPECT_EQ (chain.getNumSlots(), 2);
}

} // namespace
} // namespace tarvik
