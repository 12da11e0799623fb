// A sandboxed plug-in in a chain whose child crashes or hangs: the chain
// bypasses the slot by itself (reason 4 or 5) and the block leaves the slot
// as it entered. The child is the real program.
#include "engine/chains/PluginChain.h"
#include "platform/ChildProcessWatch.h"
#include "plugins/SandboxedPlugin.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvik
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

class SandboxedSlotTest : public testing::Test
{
    // The calls that wait on a sandbox child are what these tests drive and
    // time, on the test's own thread; the program makes them on its slot and
    // load jobs (the window's tests hold the guard for that).
    const test::ScopedLongWaitsAllowed theChildsCallsWaitByDesign;

protected:
    SandboxedSlotTest()
    {
        sandbox::SandboxProcess::setDefaultExecutable (test::buildFolder().getChildFile ("bin/Orvel Rack"));
        chain.prepare (sampleRate, blockSize);
    }

    ~SandboxedSlotTest() override
    {
        chain.clear();
        sandbox::SandboxProcess::setDefaultExecutable ({});
        EXPECT_TRUE (platform::ChildProcessWatch::getInstance().waitUntilAllReaped (10000)) << "a child is left";
    }

    PluginSlot* addSandboxed (const juce::String& name)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, test::testPluginBundle (name).getFullPathName());

        if (types.isEmpty())
            return nullptr;

        juce::String error;
        auto plugin = sandbox::SandboxedPlugin::create (*types[0], sampleRate, blockSize, 2, error);

        if (plugin == nullptr)
        {
            ADD_FAILURE() << error;
            return nullptr;
        }

        auto slot = std::make_unique<PluginSlot>();
        slot->description = *types[0];
        slot->sandboxed = plugin.get();
        slot->processor = std::move (plugin);
        chain.insertSlot (std::move (slot), -1);
        return chain.getSlot (chain.getNumSlots() - 1);
    }

    /** Runs one block of a known signal; true when it came out unchanged. */
    bool runBlockUnchanged()
    {
        for (int i = 0; i < blockSize; ++i)
            left[i] = right[i] = 0.25f * std::sin (0.05f * (float) i);

        chain.process (channels, blockSize, nullptr, 1);

        for (int i = 0; i < blockSize; ++i)
            if (left[i] != 0.25f * std::sin (0.05f * (float) i) || right[i] != left[i])
                return false;

        return true;
    }

    /** Runs blocks at about their real pace until the slot is bypassed. */
    bool runUntilBypassed (PluginSlot& slot, int maxBlocks)
    {
        for (int i = 0; i < maxBlocks && ! slot.autoBypassed.load(); ++i)
        {
            EXPECT_TRUE (runBlockUnchanged()) << "block " << i << " was changed";
            juce::Thread::sleep (5);
        }

        return slot.autoBypassed.load();
    }

    test::ScopedTempFolder runtime;
    test::ScopedEnvironment runtimeDir { "XDG_RUNTIME_DIR", runtime.get().getFullPathName() };
    PluginChain chain { 2 };
    float left[blockSize] {};
    float right[blockSize] {};
    float* channels[2] { left, right };
};

TEST_F (SandboxedSlotTest, aChildThatCrashesInProcessBlockIsBypassedAsFailedAndTheHostRunsOn)
{
    auto* slot = addSandboxed ("OrvelTestCrashInProcess");
    ASSERT_NE (slot, nullptr);

    // It crashes after 20 blocks; a gone child shows within some blocks.
    ASSERT_TRUE (runUntilBypassed (*slot, 2000));
    EXPECT_EQ (slot->autoBypassReason.load(), autoBypassSandboxFailed);
    EXPECT_TRUE (slot->isCrashedOrHung());
    EXPECT_TRUE (runBlockUnchanged());
}

TEST_F (SandboxedSlotTest, aChildThatHangsIsBypassedAsHungAndClosingKillsIt)
{
    auto* slot = addSandboxed ("OrvelTestHang");
    ASSERT_NE (slot, nullptr);

    ASSERT_TRUE (runUntilBypassed (*slot, sandbox::SandboxedPlugin::missesToHang + 1));
    EXPECT_EQ (slot->autoBypassReason.load(), autoBypassSandboxHung);
    EXPECT_TRUE (slot->sandboxed->isHung());

    // What the engine's health check does next.
    slot->sandboxed->closeChild();
    EXPECT_TRUE (platform::ChildProcessWatch::getInstance().waitUntilAllReaped (10000));
    EXPECT_TRUE (runBlockUnchanged());
}

TEST_F (SandboxedSlotTest, aHealthySandboxedPluginIsNotBypassed)
{
    // Long blocks (a deadline of about 42 ms per chunk), so that only a fault,
    // not a busy machine, could make the child late.
    constexpr int longBlock = 4096;
    chain.prepare (sampleRate, longBlock);
    auto* slot = addSandboxed ("OrvelTestStereoGain");
    ASSERT_NE (slot, nullptr);
    std::vector<float> l (longBlock), r (longBlock);
    float* io[2] { l.data(), r.data() };

    for (int block = 0; block < 20; ++block)
    {
        for (int i = 0; i < longBlock; ++i)
            l[(size_t) i] = r[(size_t) i] = 0.25f * std::sin (0.05f * (float) i);

        chain.process (io, longBlock, nullptr, 1);
        EXPECT_FLOAT_EQ (l[100], 0.25f * std::sin (5.0f)) << "0 dB makeup is unity";
    }

    EXPECT_FALSE (slot->autoBypassed.load()) << "reason " << slot->autoBypassReason.load();
}

} // namespace
} // namespace tarvik
