/*
 * Runs a chain of fake plug-ins over a known signal and checks the resulting samples, slot order,
 * latency and bypass flags against values worked out by hand. The fixture prepares the chain once
 * with a fake clock; a test then adds slots, calls run() and reads left and right, which the chain
 * processes in place. Because a run overwrites the block, a test that needs the known signal again
 * calls fillSignal() first. The last two tests move the audio call to a second thread, to settle
 * what happens when an edit and a block meet.
 */
#include "engine/chains/PluginChain.h"
#include "engine/kit/AllocationCounter.h"
#include "engine/kit/FakeClock.h"
#include "engine/kit/FakePlugins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>

namespace tarvik
{
namespace
{
using test::FakeKind;
using test::fakeOf;
using test::makeFakeSlot;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;

/** A prepared chain and a two-channel block holding a known signal. */
class ChainFixture : public testing::Test
{
protected:
    explicit ChainFixture (int mode = 1) : chain (mode)
    {
        // The fake clock's state is shared by all tests in the process, so it is reset here to
        // keep one test's simulated time out of the next.
        test::FakeClock::reset();
        chain.setLoadClock (test::FakeClock::loadClock());
        chain.prepare (sampleRate, blockSize);
        fillSignal();
    }

    void fillSignal()
    {
        for (int i = 0; i < blockSize; ++i)
        {
            left[i] = input (0, i);
            right[i] = input (1, i);
        }
    }

    // The second channel is the first plus 0.125, so swapped, copied or summed channels show up at
    // every sample. At i = 0 the values are about 0.025 and 0.150, and no sample exceeds 0.375.
    static float input (int channel, int i) { return 0.25f * std::sin (0.1f * (float) (i + 1)) + (channel == 1 ? 0.125f : 0.0f); }

    // Appends a fake and returns the slot now last in the list; the chain keeps ownership. A full
    // chain refuses the insert, and this would then return the slot that was last before, so check
    // hasRoom() when filling up.
    PluginSlot* add (FakeKind kind, double number = 0.0)
    {
        chain.insertSlot (makeFakeSlot (kind, number), -1);
        return chain.getSlot (chain.getNumSlots() - 1);
    }

    void run (int samples = blockSize) { chain.process (channels, samples, nullptr, 1); }

    // The slots' message text serves as a label here, which lets a test compare the whole order as
    // one string.
    juce::StringArray order() const
    {
        juce::StringArray names;

        for (int i = 0; i < chain.getNumSlots(); ++i)
            names.add (chain.getSlot (i)->message);

        return names;
    }

    PluginChain chain;
    float left[blockSize] {};
    float right[blockSize] {};
    float* channels[2] { left, right };
};

class StereoChainFixture : public ChainFixture
{
protected:
    StereoChainFixture() : ChainFixture (2) {}
};

//==============================================================================
TEST (PluginChainMode, isClampedToMonoOrStereo)
{
    EXPECT_EQ (PluginChain (0).channelMode.load(), 1);
    EXPECT_EQ (PluginChain (-3).channelMode.load(), 1);
    EXPECT_EQ (PluginChain (2).channelMode.load(), 2);
    EXPECT_EQ (PluginChain (5).channelMode.load(), 2);
}

struct MoveCase
{
    int from, to;
    const char* expected;
};

class ChainMove : public ChainFixture, public testing::WithParamInterface<MoveCase> {};

TEST_P (ChainMove, movesTheSlotToThePositionClampedToTheList)
{
    for (auto* name : { "a", "b", "c" })
        add (FakeKind::gain)->message = name;

    // The target is an index in the list after the slot was taken out: moving 0 to 2 in a,b,c
    // leaves b,c and puts a at 2, giving b,c,a. Targets 7 and -4 are clamped to the ends, while a
    // source outside the list, such as 3 or -1, changes nothing.
    chain.moveSlot (GetParam().from, GetParam().to);
    EXPECT_EQ (order().joinIntoString (","), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (Edits, ChainMove, testing::Values (
    MoveCase { 0, 2, "b,c,a" }, MoveCase { 0, 7, "b,c,a" }, MoveCase { 2, 0, "c,a,b" },
    MoveCase { 1, -4, "b,a,c" }, MoveCase { 1, 1, "a,b,c" }, MoveCase { 3, 0, "a,b,c" }, MoveCase { -1, 0, "a,b,c" }));

TEST_F (ChainFixture, insertsAtAValidPositionAppendsOtherwiseAndRefusesAnEleventhSlot)
{
    add (FakeKind::gain)->message = "a";
    auto second = makeFakeSlot (FakeKind::gain);
    second->message = "b";
    chain.insertSlot (std::move (second), 0);
    auto third = makeFakeSlot (FakeKind::gain);
    third->message = "c";
    // With two slots in the list, 9 is no valid position, so the slot goes to the end instead of
    // being refused.
    chain.insertSlot (std::move (third), 9);
    EXPECT_EQ (order().joinIntoString (","), "b,a,c");

    while (chain.hasRoom())
        add (FakeKind::gain)->message = "x";

    EXPECT_EQ (chain.getNumSlots(), 10);
    auto extra = makeFakeSlot (FakeKind::gain);
    extra->message = "extra";
    // Position 0 is valid, so only the limit of ten slots can turn this insert down; b staying in
    // front shows that nothing was pushed along either.
    chain.insertSlot (std::move (extra), 0);
    EXPECT_EQ (chain.getNumSlots(), 10);
    EXPECT_EQ (chain.getSlot (0)->message, "b");
}

TEST_F (ChainFixture, replaceRemoveAndClearHandBackWhatTheyTookOut)
{
    add (FakeKind::gain)->message = "a";
    add (FakeKind::gain)->message = "b";

    auto replacement = makeFakeSlot (FakeKind::gain);
    replacement->message = "new";
    auto old = chain.replaceSlot (1, std::move (replacement));
    ASSERT_NE (old, nullptr);
    EXPECT_EQ (old->message, "b");
    EXPECT_EQ (order().joinIntoString (","), "a,new");

    auto refused = makeFakeSlot (FakeKind::gain);
    refused->message = "refused";
    // Nothing sits at index 5, so the new slot itself comes back. A caller therefore can't take a
    // non-null result as proof that the replacement went in.
    auto back = chain.replaceSlot (5, std::move (refused));
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->message, "refused");

    // Index 2 is one past the end of a list of two; removing there gives null and leaves the list
    // alone.
    EXPECT_EQ (chain.removeSlot (2), nullptr);
    auto removed = chain.removeSlot (0);
    ASSERT_NE (removed, nullptr);
    EXPECT_EQ (removed->message, "a");
    EXPECT_EQ (order().joinIntoString (","), "new");

    chain.clear();
    EXPECT_EQ (chain.getNumSlots(), 0);
    EXPECT_EQ (chain.getSlot (0), nullptr);
}

TEST_F (ChainFixture, aSlotInsertedIntoAPreparedChainIsPreparedForItsMode)
{
    auto* slot = add (FakeKind::gain, 0.5);
    auto* fake = fakeOf (slot);
    ASSERT_NE (fake, nullptr);
    EXPECT_EQ (fake->getMainBusNumInputChannels(), 1);
    EXPECT_EQ (fake->getSampleRate(), sampleRate);
    EXPECT_EQ (fake->getBlockSize(), blockSize);

    // The mode change prepares the slots again, so a plug-in already in the chain gets the new bus
    // layout without being inserted anew.
    chain.setChannelMode (2);
    EXPECT_EQ (fake->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (fake->getMainBusNumOutputChannels(), 2);
}

TEST_F (ChainFixture, gainAndOrderOfSlotsShapeTheSignal)
{
    add (FakeKind::gain, 0.5);
    add (FakeKind::gain, 0.5);
    run();

    // The gains multiply along the chain: 0.5 * 0.5 = 0.25.
    for (int i = 0; i < blockSize; ++i)
        ASSERT_FLOAT_EQ (left[i], 0.25f * input (0, i)) << i;
}

TEST_F (ChainFixture, fxOffPassesTheChainThroughAndCountsNoLatency)
{
    add (FakeKind::gain, 0.5);
    add (FakeKind::latency, 100);
    EXPECT_EQ (chain.getLatency(), 100);
    chain.fxOff = true;
    EXPECT_EQ (chain.getLatency(), 0);
    run();

    // Compared exactly, without a rounding margin, because a chain that is switched off must not
    // touch the samples at all.
    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (left[i], input (0, i));
}

TEST_F (ChainFixture, latencyCountsOnlySlotsThatRun)
{
    add (FakeKind::latency, 100);
    auto* bypassed = add (FakeKind::latency, 50);
    auto* automatic = add (FakeKind::latency, 30);
    add (FakeKind::latency, 7);
    bypassed->bypassed = true;
    automatic->setAutoBypass (autoBypassTooSlow);
    // 100 + 7: the 50 is bypassed by hand and the 30 by the automatic bypass, and neither kind may
    // add delay that the signal does not go through.
    EXPECT_EQ (chain.getLatency(), 107);
}

//==============================================================================
TEST_F (ChainFixture, aStereoPluginInAMonoChainHearsTheChannelOnBothSidesAndIsSummedAtHalfLevel)
{
    auto* fake = fakeOf (add (FakeKind::stereoOnly));
    ASSERT_EQ (fake->getMainBusNumInputChannels(), 2);
    // Unequal gains tell an average from a plain copy: the sides come out as x and 3x, so the mono
    // result is (1 + 3) / 2 = 2x. Keeping just the left side would give x.
    fake->rightGain = 3.0f;
    run();

    ASSERT_EQ (fake->lastChannels.load(), 2);

    for (int i = 0; i < blockSize; ++i)
    {
        ASSERT_EQ (fake->lastInput.getSample (0, i), input (0, i));
        ASSERT_EQ (fake->lastInput.getSample (1, i), input (0, i));
        ASSERT_FLOAT_EQ (left[i], (1.0f + 3.0f) * 0.5f * input (0, i));
        ASSERT_EQ (right[i], input (1, i)) << "a mono chain leaves its second channel alone";
    }
}

TEST_F (StereoChainFixture, aMonoPluginInAStereoChainHearsTheHalfSumAndFeedsBothSides)
{
    auto* fake = fakeOf (add (FakeKind::monoOnly, 0.0));
    fake->gain = 2.0f;
    run();

    for (int i = 0; i < blockSize; ++i)
    {
        // The halves keep equal sides at their level. At i = 0 the plug-in hears (0.025 + 0.150) /
        // 2, about 0.0875, and its gain of 2 puts about 0.175 on both sides.
        const auto sum = (input (0, i) + input (1, i)) * 0.5f;
        ASSERT_FLOAT_EQ (fake->lastInput.getSample (0, i), sum);
        ASSERT_FLOAT_EQ (left[i], 2.0f * sum);
        ASSERT_FLOAT_EQ (right[i], 2.0f * sum);
    }
}

TEST_F (StereoChainFixture, aStereoPluginInAStereoChainKeepsItsSidesApart)
{
    auto* fake = fakeOf (add (FakeKind::gain, 0.5));
    // The right side is scaled by both gains, 0.5 * 2 = 1, so it comes out as it went in while the
    // left is halved. Any mixing of the sides would break one of the two checks.
    fake->rightGain = 2.0f;
    run();

    for (int i = 0; i < blockSize; ++i)
    {
        ASSERT_FLOAT_EQ (left[i], 0.5f * input (0, i));
        ASSERT_FLOAT_EQ (right[i], input (1, i));
    }
}

TEST_F (ChainFixture, aPluginWithEighteenOutputChannelsIsBypassedOnItsFirstBlockAndTheSoundIsUnchanged)
{
    auto* slot = add (FakeKind::wide);
    run();

    EXPECT_TRUE (slot->autoBypassed.load());
    EXPECT_EQ (slot->autoBypassReason.load(), autoBypassTooManyChannels);
    // The bypass is decided before the plug-in is called, so its process count stays at zero even
    // for the first block.
    EXPECT_EQ (fakeOf (slot)->blocksProcessed.load(), 0);

    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (left[i], input (0, i));
}

class InvalidAudio : public ChainFixture, public testing::WithParamInterface<FakeKind> {};

TEST_P (InvalidAudio, bypassesThePluginAndTheBlockLeavesTheSlotAsItEntered)
{
    add (FakeKind::gain, 0.5);
    auto* emitter = add (GetParam());
    // The outer gains cancel, 0.5 * 2 = 1. If the emitter's own half gain were kept, the result
    // would be 0.5 * 0.5 * 2 = 0.5 of the input.
    add (FakeKind::gain, 2.0);
    run();

    EXPECT_TRUE (emitter->autoBypassed.load());
    EXPECT_EQ (emitter->autoBypassReason.load(), autoBypassInvalidAudio);

    // The emitter's half gain is undone with the bad sample; the slots around
    // it still run.
    for (int i = 0; i < blockSize; ++i)
        ASSERT_FLOAT_EQ (left[i], input (0, i)) << i;

    fillSignal();
    run();
    // The count is 1 and not 0 because bad samples can be noticed only after the plug-in has run;
    // the second block then skips it.
    EXPECT_EQ (fakeOf (emitter)->blocksProcessed.load(), 1) << "a bypassed slot is not run again";
}

INSTANTIATE_TEST_SUITE_P (Emitters, InvalidAudio, testing::Values (FakeKind::nanEmitter, FakeKind::loudEmitter));

TEST_F (StereoChainFixture, invalidAudioRestoresBothSidesOfAStereoChain)
{
    add (FakeKind::nanEmitter);
    run();

    for (int i = 0; i < blockSize; ++i)
    {
        // The bad block is undone from a copy of what entered the slot, so both sides must match
        // exactly and not just be finite.
        ASSERT_EQ (left[i], input (0, i));
        ASSERT_EQ (right[i], input (1, i));
    }
}

TEST_F (ChainFixture, twentyFourSlowBlocksInARowBypassThePluginOnTheTwentyFourth)
{
    // Each block takes 90 percent of the block time on the fake clock, so the outcome does not
    // depend on how fast the machine is.
    auto* slot = add (FakeKind::slow, 90);

    for (int block = 1; block <= 23; ++block)
    {
        fillSignal();
        run();
        ASSERT_FALSE (slot->autoBypassed.load()) << "block " << block;
    }

    run();
    EXPECT_TRUE (slot->autoBypassed.load());
    EXPECT_EQ (slot->autoBypassReason.load(), autoBypassTooSlow);
    EXPECT_EQ (fakeOf (slot)->blocksProcessed.load(), 24) << "the last slow block was processed normally";
    // The load starts at zero and moves a tenth of the way towards 0.9 with each block: 0.09 after
    // the first, about 0.828 after the 24th. The first blocks count as slow although this average
    // is still low, so the count goes by each block's own time.
    EXPECT_NEAR (slot->load.load(), 0.9f * (1.0f - std::pow (0.9f, 24.0f)), 1.0e-4f);
}

TEST_F (ChainFixture, oneBlockAtHalfTheBlockTimeResetsTheSlowCount)
{
    auto* slot = add (FakeKind::slow, 90);
    auto* fake = fakeOf (slot);

    for (int block = 0; block < 23; ++block)
        run();

    // Only an unbroken run of slow blocks counts. After 23 slow blocks this one at half the block
    // time sets the count to zero, so the next 23 are still too few and it takes one more to reach
    // 24.
    fake->blockShare = 0.5;
    run();
    EXPECT_EQ (slot->overloadBlocks.load(), 0);
    fake->blockShare = 0.9;

    for (int block = 0; block < 23; ++block)
        run();

    EXPECT_FALSE (slot->autoBypassed.load());
    run();
    EXPECT_TRUE (slot->autoBypassed.load());
}

//==============================================================================
TEST_F (StereoChainFixture, aSideChainBusIsEnabledWhenOnAndPutBackToItsOwnLayoutWhenOff)
{
    auto* slot = add (FakeKind::sideChain);
    auto* fake = fakeOf (slot);
    EXPECT_TRUE (slot->hasSideChain);
    EXPECT_TRUE (slot->layoutSaved);
    EXPECT_TRUE (slot->savedSideChainLayout.isDisabled());
    EXPECT_EQ (slot->sideChainChannels, 0);

    // Setting the flag does not change the buses by itself; the prepare call that follows applies
    // it. The same goes for switching it off below.
    slot->sideChainOn = true;
    slot->prepare (sampleRate, blockSize, 2);
    EXPECT_EQ (slot->sideChainChannels, 2);
    EXPECT_EQ (fake->getBusesLayout().getChannelSet (true, 1), juce::AudioChannelSet::stereo());
    EXPECT_EQ (fake->getMainBusNumInputChannels(), 2);

    slot->sideChainOn = false;
    slot->prepare (sampleRate, blockSize, 2);
    EXPECT_EQ (slot->sideChainChannels, 0);
    // The bus goes back to the saved layout, which for this fake is disabled. Input bus 0 is the
    // main input, so index 1 is the side chain.
    EXPECT_TRUE (fake->getBusesLayout().getChannelSet (true, 1).isDisabled());
}

TEST_F (ChainFixture, aPluginThatRefusesEverySideChainLayoutIsNotKeyed)
{
    auto* slot = add (FakeKind::sideChainRefusing);
    slot->sideChainOn = true;
    slot->prepare (sampleRate, blockSize, 1);
    // Zero channels means no key signal is fed in, although the slot's switch stays on. The main
    // bus still gets its mono layout, so the refusal costs only the side chain.
    EXPECT_EQ (slot->sideChainChannels, 0);
    EXPECT_TRUE (fakeOf (slot)->getBusesLayout().getChannelSet (true, 1).isDisabled());
    EXPECT_EQ (fakeOf (slot)->getMainBusNumInputChannels(), 1);
}

TEST_F (ChainFixture, aPluginThatRefusesBothMainLayoutsKeepsItsOwn)
{
    auto* slot = add (FakeKind::wide);
    // The chain is mono, so both numbers are the plug-in's own: neither a mono nor a stereo main
    // layout was accepted.
    EXPECT_EQ (fakeOf (slot)->getMainBusNumOutputChannels(), 18);
    EXPECT_EQ (fakeOf (slot)->getMainBusNumInputChannels(), 2);
}

//==============================================================================
TEST_F (ChainFixture, runningTheChainNeverAllocates)
{
    add (FakeKind::gain, 0.5);
    add (FakeKind::latency, 16);
    add (FakeKind::sideChain);
    add (FakeKind::stereoOnly);
    add (FakeKind::slow, 10);
    add (FakeKind::wide);
    add (FakeKind::loudEmitter);
    run(); // the first block bypasses the wide and loud slots; later blocks take the normal path

    int allocations;
    {
        const test::ScopedAllocationCounter counter;

        for (int block = 0; block < 50; ++block)
        {
            run();
            // A shorter block than the prepared size must also fit the buffers made in prepare,
            // here 32 of 64 samples.
            run (blockSize / 2);
        }

        allocations = counter.count();
    }

    EXPECT_EQ (allocations, 0);

    // The counter itself works: this allocation is seen.
    const test::ScopedAllocationCounter counter;
    auto vector = std::make_unique<std::vector<int>> (100);
    EXPECT_GT (counter.count(), 0);

    // JUCE audio buffers get their memory from malloc rather than operator new, so a counter that
    // sees only operator new would miss them. The check runs only where malloc is counted as well.
    if (test::ScopedAllocationCounter::countsMalloc())
    {
        const auto before = counter.count();
        juce::AudioBuffer<float> buffer (2, 100);
        buffer.clear();
        EXPECT_GT (counter.count(), before) << "malloc is counted too";
        EXPECT_EQ (buffer.getSample (1, 99), 0.0f);
    }
}

TEST_F (ChainFixture, whileTheMessageThreadHoldsTheLockABlockPassesUnprocessedWithoutWaiting)
{
    auto* fake = fakeOf (add (FakeKind::gain, 0.5));
    bool passedThrough = false;
    bool returned = false;

    // Changing the mode prepares the slot again under the chain lock; the
    // audio thread runs a block from inside that preparation.
    fake->onPrepare = [&]
    {
        juce::WaitableEvent done;
        std::thread audio ([&]
        {
            fillSignal();
            run();
            passedThrough = true;

            for (int i = 0; i < blockSize; ++i)
                passedThrough = passedThrough && left[i] == input (0, i) && right[i] == input (1, i);

            done.signal();
        });

        // Waiting here keeps setChannelMode() inside its preparation, and so the lock held, until
        // the block has returned. The join below also makes it valid to use plain bools across the
        // two threads.
        returned = done.wait (10000);
        audio.join();
    };

    chain.setChannelMode (2);
    fake->onPrepare = nullptr;
    EXPECT_TRUE (returned) << "the audio thread waited for the lock";
    EXPECT_TRUE (passedThrough);
    EXPECT_EQ (fake->blocksProcessed.load(), 0);

    fillSignal();
    run();
    // The chain now runs in stereo and its gain of 0.5 applies again, so the skipped block left no
    // lasting bypass.
    EXPECT_FLOAT_EQ (left[5], 0.5f * input (0, 5)) << "once the lock is free the chain runs again";
}

TEST_F (StereoChainFixture, editsOnOneThreadWhileAnotherRunsBlocksNeverUseAFreedSlot)
{
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };

    std::thread audio ([&]
    {
        float l[blockSize], r[blockSize];
        float* io[2] { l, r };

        while (! stop.load())
        {
            std::fill (l, l + blockSize, 0.5f);
            std::fill (r, r + blockSize, -0.5f);
            chain.process (io, blockSize, nullptr, -1);

            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite (l[i]) || ! std::isfinite (r[i]))
                    finite = false;

            blocks.fetch_add (1);
        }
    });

    // The fixed seed repeats the same list of edits in each run; how they fall between the audio
    // blocks still varies.
    std::mt19937 random (1234);
    const FakeKind kinds[] = { FakeKind::gain, FakeKind::latency, FakeKind::stereoOnly, FakeKind::monoOnly, FakeKind::sideChain };

    for (int edit = 0; edit < 2000; ++edit)
    {
        const auto count = chain.getNumSlots();
        const auto choice = random() % 4;

        // An empty chain gets an insert whatever was drawn, which also keeps the % count in the
        // branches below from dividing by zero. The position runs from -1 to count: with three
        // slots that is -1 to 3, covering both ways to append and each place in the list.
        if (choice == 0 || count == 0)
            chain.insertSlot (makeFakeSlot (kinds[random() % 5], 8), (int) (random() % (unsigned) (count + 2)) - 1);
        else if (choice == 1)
            chain.removeSlot ((int) (random() % (unsigned) count));
        else if (choice == 2)
            chain.moveSlot ((int) (random() % (unsigned) count), (int) (random() % 12));
        else
            chain.replaceSlot ((int) (random() % (unsigned) count), makeFakeSlot (FakeKind::gain, 1.0));

        // Edits 0 and 1000 switch to mono, 500 and 1500 to stereo, so slots are also prepared
        // again while blocks run.
        if (edit % 500 == 0)
            chain.setChannelMode (edit % 1000 == 0 ? 1 : 2);
    }

    chain.clear();
    const auto before = blocks.load();
    // Lets ten more blocks finish after the clear, so the audio thread also goes over the empty
    // chain before it is stopped.
    while (blocks.load() < before + 10) {}
    stop = true;
    audio.join();

    EXPECT_TRUE (finite.load());
    EXPECT_GT (blocks.load(), 10);
}
} // namespace
} // namespace tarvik
