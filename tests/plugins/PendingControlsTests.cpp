// A control set on a plug-in that the audio thread does not run (bypassed, or
// no block yet) must be in every state read from it next. The plug-in here is
// OrvelTestDpfLevel, built on DPF: its VST3 wrapper reads control changes only
// in a process call that has samples, as plug-ins built on DPF do.
#include "engine/AudioEngine.h"
#include "engine/session/SessionFile.h"
#include "platform/ChildProcessWatch.h"
#include "plugins/ChainPresets.h"
#include "plugins/PluginControlDispatch.h"
#include "plugins/SandboxProcess.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
enum class Idle { bypassed, neverRun };
enum class Road { chainPreset, session, copy };

struct PendingCase
{
    const char* name;
    Idle idle;
    Road road;
    bool sandboxed;
};

void PrintTo (const PendingCase& c, std::ostream* os) { *os << c.name; }

class PendingControls : public testing::TestWithParam<PendingCase>
{
    // The calls that wait on a sandbox child are what these tests drive and
    // time, on the test's own thread; the program makes them on its slot and
    // load jobs (the window's tests hold the guard for that).
    const test::ScopedLongWaitsAllowed theChildsCallsWaitByDesign;

protected:
    PendingControls()
    {
        sandbox::SandboxProcess::setDefaultExecutable (test::buildFolder().getChildFile ("bin/Orvel Rack"));
        engine.channelCount = 2;
        engine.prepare (48000.0, 256, 2, 2);
    }

    ~PendingControls() override
    {
        for (auto target : allTargetIds())
            engine.mixer().getChain (target)->clear();

        sandbox::SandboxProcess::setDefaultExecutable ({});
        EXPECT_TRUE (platform::ChildProcessWatch::getInstance().waitUntilAllReaped (10000)) << "a child is left";
    }

    PluginSlot* insertDpfLevel()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, test::testPluginBundle ("OrvelTestDpfLevel").getFullPathName());

        if (types.isEmpty())
        {
            ADD_FAILURE() << "OrvelTestDpfLevel is not built";
            return nullptr;
        }

        engine.knownPlugins.addType (*types[0]);
        juce::String error;

        if (! engine.chains().insertPlugin (0, *types[0], -1, error))
        {
            ADD_FAILURE() << error;
            return nullptr;
        }

        return engine.mixer().getChain (0)->getSlot (0);
    }

    void runBlocks (int count)
    {
        juce::AudioBuffer<float> in (2, 256), out (2, 256);
        in.clear();

        for (int b = 0; b < count; ++b)
            engine.processBlock (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2, 256);
    }

    /** The plug-in that the road brings back: a preset loaded onto channel 2,
        the session loaded again, or a copy on channel 2. */
    PluginSlot* takeRoad (Road road)
    {
        juce::String error;

        switch (road)
        {
            case Road::chainPreset:
            {
                if (! chainpresets::savePreset (engine, 0, "Pending", error, folder.get()))
                    break;

                const auto presets = chainpresets::findPresets (folder.get());

                if (presets.size() != 1 || chainpresets::loadPreset (engine, presets[0], 1, true).loaded != 1)
                    break;

                return engine.mixer().getChain (1)->getSlot (0);
            }

            case Road::session:
            {
                const auto file = folder.file ("Pending.orvelrack");

                if (! writeSessionFile (engine.session().createSessionTree(), file))
                    break;

                const auto problems = engine.session().loadSessionTree (readSessionFile (file), false);

                if (! problems.isEmpty())
                    error = problems.joinIntoString (" ");

                return engine.mixer().getChain (0)->getSlot (0);
            }

            case Road::copy:
                if (! engine.chains().copyPlugin (0, 0, 1, 0, error))
                    break;

                return engine.mixer().getChain (1)->getSlot (0);
        }

        ADD_FAILURE() << "the road failed: " << error;
        return nullptr;
    }

    test::ScopedTempFolder folder;
    AudioEngine engine;
};

TEST_P (PendingControls, aControlSetWhileThePluginIsNotRunIsInTheStateReadNext)
{
    constexpr int level = 0;        // OrvelTestDpfLevel's only control
    constexpr float wanted = 0.8f;  // its default is 0.5
    const auto& c = GetParam();
    engine.sandboxThirdParty = c.sandboxed;
    auto* slot = insertDpfLevel();
    ASSERT_NE (slot, nullptr);
    ASSERT_EQ (slot->sandboxed != nullptr, c.sandboxed);

    if (c.idle == Idle::bypassed)
    {
        runBlocks (8);
        slot->bypassed = true;
    }

    juce::String text;
    ASSERT_TRUE (setPluginControl (*slot->processor, level, wanted, text));

    auto* back = takeRoad (c.road);
    ASSERT_NE (back, nullptr);
    ASSERT_NE (back->processor, nullptr) << back->message;
    EXPECT_EQ (back->sandboxed != nullptr, c.sandboxed);
    const auto controls = getPluginControls (*back->processor);
    ASSERT_GT (controls.size(), (size_t) level);
    EXPECT_NEAR (controls[(size_t) level].value, wanted, 0.001f) << controls[(size_t) level].text;
}

INSTANTIATE_TEST_SUITE_P (
    Roads, PendingControls,
    testing::Values (
        PendingCase { "BypassedPresetInProcess", Idle::bypassed, Road::chainPreset, false },
        PendingCase { "BypassedPresetSandboxed", Idle::bypassed, Road::chainPreset, true },
        PendingCase { "BypassedSessionInProcess", Idle::bypassed, Road::session, false },
        PendingCase { "BypassedSessionSandboxed", Idle::bypassed, Road::session, true },
        PendingCase { "BypassedCopyInProcess", Idle::bypassed, Road::copy, false },
        PendingCase { "BypassedCopySandboxed", Idle::bypassed, Road::copy, true },
        PendingCase { "NeverRunPresetInProcess", Idle::neverRun, Road::chainPreset, false },
        PendingCase { "NeverRunPresetSandboxed", Idle::neverRun, Road::chainPreset, true },
        PendingCase { "NeverRunSessionInProcess", Idle::neverRun, Road::session, false },
        PendingCase { "NeverRunSessionSandboxed", Idle::neverRun, Road::session, true },
        PendingCase { "NeverRunCopyInProcess", Idle::neverRun, Road::copy, false },
        PendingCase { "NeverRunCopySandboxed", Idle::neverRun, Road::copy, true }),
    [] (const auto& info) { return std::string (info.param.name); });

} // namespace
} // namespace tarvik
