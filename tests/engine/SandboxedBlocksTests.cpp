// Chains of sandboxed plug-ins on many channels and buses run side by side
// in their children; the sound is the same, block for block, as the same
// chains in the process.
#include "engine/AudioEngine.h"
#include "platform/ChildProcessWatch.h"
#include "plugins/PluginControlDispatch.h"
#include "plugins/SandboxedPlugin.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace tarvik
{
namespace
{
// A low rate gives each chunk a long deadline (half of 256 samples is 16 ms),
// so that a busy machine does not make a child late.
constexpr double rate = 8000.0;
constexpr int block = 256;
constexpr int blocks = 24;
constexpr int attempts = 3;

struct ChainCase
{
    const char* name;
    int channels;
    std::vector<std::vector<const char*>> chains; // per channel, cycled
    std::vector<const char*> busChain;            // bus 0, fed by every channel's send; empty: no bus
    bool keyed;                                   // channel 0's first slot keys from channel 1
};

void PrintTo (const ChainCase& c, std::ostream* os) { *os << c.name; }

class SandboxedBlocks : public testing::TestWithParam<ChainCase>
{
    // The calls that wait on a sandbox child are what these tests drive and
    // time, on the test's own thread; the program makes them on its slot and
    // load jobs (the window's tests hold the guard for that).
    const test::ScopedLongWaitsAllowed theChildsCallsWaitByDesign;

protected:
    SandboxedBlocks() { sandbox::SandboxProcess::setDefaultExecutable (test::buildFolder().getChildFile ("bin/Orvel Rack")); }

    ~SandboxedBlocks() override
    {
        sandbox::SandboxProcess::setDefaultExecutable ({});
        EXPECT_TRUE (platform::ChildProcessWatch::getInstance().waitUntilAllReaped (10000)) << "a child is left";
    }

    static juce::PluginDescription scan (AudioEngine& engine, const juce::String& name)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, test::testPluginBundle (name).getFullPathName());

        if (types.isEmpty())
        {
            ADD_FAILURE() << name << " is not built";
            return {};
        }

        engine.knownPlugins.addType (*types[0]);
        return *types[0];
    }

    static void insert (AudioEngine& engine, int target, const juce::String& name, int makeupStep)
    {
        juce::String error;
        ASSERT_TRUE (engine.chains().insertPlugin (target, scan (engine, name), -1, error)) << error;
        auto* chain = engine.mixer().getChain (target);
        auto* slot = chain->getSlot (chain->getNumSlots() - 1);
        // The maker's own plug-in always runs in the process.
        if (name != "OrvelTestGain")
            ASSERT_EQ (slot->sandboxed != nullptr, engine.sandboxThirdParty.load()) << name;

        // A gain that differs from slot to slot, so that a slot passed over
        // or run twice shows in the sound.
        if (name == "OrvelTestStereoGain")
        {
            juce::String text;
            ASSERT_TRUE (setPluginControl (*slot->processor, 4, 0.5f + 0.05f * (float) makeupStep, text));
        }
    }

    /** The case's outputs over all blocks, or an empty buffer when a child
        was late with a chunk (which then passed through). */
    static juce::AudioBuffer<float> render (const ChainCase& c, bool sandboxed)
    {
        AudioEngine engine;
        engine.sandboxThirdParty = sandboxed;
        engine.channelCount = c.channels;
        const auto outputs = 2 + c.channels;
        engine.prepare (rate, block, c.channels, outputs);
        int step = 0;

        if (! c.busChain.empty())
        {
            EXPECT_EQ (engine.mixer().addBus ("Bus", true, true), 0);
            engine.buses[0]->outLeft = 0;
            engine.buses[0]->outRight = 1;

            for (auto* name : c.busChain)
                insert (engine, engine::busTargetBase, name, step++);
        }

        for (int ch = 0; ch < c.channels; ++ch)
        {
            for (auto* name : c.chains[(size_t) ch % c.chains.size()])
                insert (engine, ch, name, step++);

            engine.channels[ch]->directOut = 2 + ch;
            engine.channels[ch]->sends[0] = -6.0f;
        }

        if (c.keyed)
        {
            // A sandbox child hears of its side-chain bus off the message thread.
            engine.chains().setKeySources (0, 0, { keycode::ofChannel (1) });
            EXPECT_TRUE (test::pumpUntil ([&] { return engine.chains().getNumChildPreparesPending() == 0; }, 20000));
        }

        juce::AudioBuffer<float> in (c.channels, block), out (outputs, block), all (outputs, block * blocks);
        juce::Random random (37);
        all.clear();

        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < block; ++i)
                    in.setSample (ch, i, random.nextFloat() - 0.5f);

            engine.processBlock (in.getArrayOfReadPointers(), c.channels, out.getArrayOfWritePointers(), outputs, block);

            for (auto target : allTargetIds())
                if (auto* chain = engine.mixer().getChain (target))
                    for (int s = 0; auto* slot = chain->getSlot (s); ++s)
                        if (slot->sandboxed != nullptr && (slot->sandboxed->getMisses() > 0 || slot->autoBypassed.load()))
                            return {};

            for (int k = 0; k < outputs; ++k)
                all.copyFrom (k, b * block, out, k, 0, block);
        }

        for (auto target : allTargetIds())
            if (auto* chain = engine.mixer().getChain (target))
                chain->clear();

        return all;
    }
};

TEST_P (SandboxedBlocks, sandboxedChainsSoundExactlyAsTheSameChainsInTheProcess)
{
    const auto& c = GetParam();
    const auto inProcess = render (c, false);
    ASSERT_GT (inProcess.getNumSamples(), 0);
    juce::AudioBuffer<float> sandboxed;

    for (int attempt = 0; attempt < attempts && sandboxed.getNumSamples() == 0; ++attempt)
        sandboxed = render (c, true);

    ASSERT_GT (sandboxed.getNumSamples(), 0) << "a child was late in every attempt";
    ASSERT_EQ (sandboxed.getNumChannels(), inProcess.getNumChannels());

    for (int k = 0; k < inProcess.getNumChannels(); ++k)
    {
        for (int b = 0; b < blocks; ++b)
        {
            float worst = 0.0f;

            for (int i = b * block; i < (b + 1) * block; ++i)
                worst = juce::jmax (worst, std::abs (sandboxed.getSample (k, i) - inProcess.getSample (k, i)));

            EXPECT_EQ (worst, 0.0f) << "output " << k << ", block " << b;
        }
    }

    // Not silence that matches silence.
    EXPECT_GT (inProcess.getMagnitude (0, 0, inProcess.getNumSamples()), 0.1f);
}

TEST_F (SandboxedBlocks, aSessionLoadsEverySandboxedPluginInItsChainsOrderAndReportsTheMissingOne)
{
    constexpr int channelCount = 6;
    const juce::StringArray order { "OrvelTestStereoGain", "OrvelTestLatency", "OrvelTestProcessState" };
    juce::ValueTree session;
    {
        AudioEngine maker;
        maker.sandboxThirdParty = false;
        maker.channelCount = channelCount;
        maker.prepare (rate, block, channelCount, 2);

        for (int ch = 0; ch < channelCount; ++ch)
            for (int k = 0; k < order.size(); ++k)
                insert (maker, ch, order[(k + ch) % order.size()], 0);

        session = maker.session().createSessionTree();

        for (int ch = 0; ch < channelCount; ++ch)
            maker.mixer().getChain (ch)->clear();
    }

    // One insert of a plug-in this machine does not have, in the middle.
    auto missing = session.getChildWithProperty ("index", 2).getChild (0).createCopy();
    missing.getChild (0).setProperty ("name", "Nowhere", nullptr).setProperty ("fileOrIdentifier", "/nowhere/Nowhere.vst3", nullptr)
        .setProperty ("uniqueId", "12345", nullptr).setProperty ("uid", "12345", nullptr);
    session.getChildWithProperty ("index", 2).addChild (missing, 1, nullptr);

    AudioEngine engine;
    engine.sandboxThirdParty = true;
    engine.prepare (rate, block, channelCount, 2);

    for (const auto& name : order)
        scan (engine, name);

    const auto problems = engine.session().loadSessionTree (session, false);
    ASSERT_EQ (problems.size(), 1) << problems.joinIntoString ("\n");
    EXPECT_TRUE (problems[0].contains ("Nowhere")) << problems[0];
    std::set<int> children;

    for (int ch = 0; ch < channelCount; ++ch)
    {
        auto* chain = engine.mixer().getChain (ch);
        juce::StringArray names;

        for (int k = 0; auto* slot = chain->getSlot (k); ++k)
        {
            names.add (slot->description.name);

            if (slot->processor != nullptr)
            {
                ASSERT_NE (slot->sandboxed, nullptr);
                EXPECT_TRUE (children.insert (slot->sandboxed->getProcessIdForTests()).second) << "a child serves two slots";
            }
        }

        juce::StringArray expected;

        for (int k = 0; k < order.size(); ++k)
            expected.add (order[(k + ch) % order.size()]);

        if (ch == 2)
            expected.insert (1, "Nowhere");

        EXPECT_EQ (names, expected) << "channel " << ch;
    }

    EXPECT_EQ ((int) children.size(), channelCount * order.size());

    for (int ch = 0; ch < channelCount; ++ch)
        engine.mixer().getChain (ch)->clear();
}

INSTANTIATE_TEST_SUITE_P (
    Chains, SandboxedBlocks,
    testing::Values (
        ChainCase { "oneSlotOnEachOfFourChannels", 4, { { "OrvelTestStereoGain" } }, {}, false },
        ChainCase { "sandboxedSlotsBetweenOthers", 3,
                    { { "OrvelTestStereoGain", "OrvelTestGain", "OrvelTestLatency", "OrvelTestStereoGain" },
                      { "OrvelTestGain" },
                      { "OrvelTestLatency", "OrvelTestStereoGain" } },
                    {}, false },
        ChainCase { "busChainAfterSandboxedChannels", 3, { { "OrvelTestStereoGain", "OrvelTestStereoGain" } },
                    { "OrvelTestStereoGain", "OrvelTestLatency" }, false },
        ChainCase { "sideChainKeyedFromAnotherChannel", 2,
                    { { "OrvelTestSidechain", "OrvelTestStereoGain" }, { "OrvelTestStereoGain" } }, {}, true }),
    [] (const testing::TestParamInfo<ChainCase>& info) { return std::string (info.param.name); });

} // namespace
} // namespace tarvik
