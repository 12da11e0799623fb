// Chain presets with the real test VST3 plug-ins: the maker's own loads in
// the process, a third party's in a sandbox child (the real program as the
// child), and both come back from a preset with their settings.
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
class PresetsWithTestPlugins : public testing::Test
{
    // The calls that wait on a sandbox child are what these tests drive and
    // time, on the test's own thread; the program makes them on its slot and
    // load jobs (the window's tests hold the guard for that).
    const test::ScopedLongWaitsAllowed theChildsCallsWaitByDesign;

protected:
    PresetsWithTestPlugins()
    {
        sandbox::SandboxProcess::setDefaultExecutable (test::buildFolder().getChildFile ("bin/Orvel Rack"));
        engine.channelCount = 2;
        engine.prepare (48000.0, 256, 2, 2);
    }

    ~PresetsWithTestPlugins() override
    {
        for (auto target : allTargetIds())
            engine.mixer().getChain (target)->clear();

        sandbox::SandboxProcess::setDefaultExecutable ({});
        EXPECT_TRUE (platform::ChildProcessWatch::getInstance().waitUntilAllReaped (10000)) << "a child is left";
    }

    PluginSlot* insert (int target, const juce::String& name)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, test::testPluginBundle (name).getFullPathName());

        if (types.isEmpty())
        {
            ADD_FAILURE() << name << " is not built";
            return nullptr;
        }

        engine.knownPlugins.addType (*types[0]);
        juce::String error;

        if (! engine.chains().insertPlugin (target, *types[0], -1, error))
        {
            ADD_FAILURE() << error;
            return nullptr;
        }

        auto* chain = engine.mixer().getChain (target);
        return chain->getSlot (chain->getNumSlots() - 1);
    }

    juce::StringArray states (int target)
    {
        juce::StringArray texts;
        auto* chain = engine.mixer().getChain (target);

        for (int i = 0; i < chain->getNumSlots(); ++i)
            texts.add (session::slotState (*chain->getSlot (i)).toBase64Encoding());

        return texts;
    }

    test::ScopedTempFolder folder;
    AudioEngine engine;
};

TEST_F (PresetsWithTestPlugins, realPluginsInTheProcessAndInASandboxComeBackWithTheirSettings)
{
    // A stereo gain state with its makeup moved, taken from an instance in the process.
    engine.sandboxThirdParty = false;
    auto* scratch = insert (1, "OrvelTestStereoGain");
    ASSERT_NE (scratch, nullptr);
    scratch->processor->getParameters()[5]->setValue (0.9f);
    const auto stereoState = session::slotState (*scratch);
    engine.chains().removePlugin (1, 0);
    engine.sandboxThirdParty = true;

    auto* own = insert (0, "OrvelTestGain");
    auto* other = insert (0, "OrvelTestStereoGain");
    ASSERT_TRUE (own != nullptr && other != nullptr);
    ASSERT_NE (other->sandboxed, nullptr);
    own->processor->getParameters()[0]->setValue (0.2f);
    other->processor->setStateInformation (stereoState.getData(), (int) stereoState.getSize());
    other->bypassed = true;
    const auto saved = states (0);
    const auto fresh = insert (1, "OrvelTestStereoGain");
    ASSERT_NE (fresh, nullptr);
    ASSERT_NE (session::slotState (*fresh).toBase64Encoding(), saved[1]) << "the settings must differ from the defaults";
    engine.chains().removePlugin (1, 0);

    juce::String error;
    ASSERT_TRUE (chainpresets::savePreset (engine, 0, "Real", error, folder.get())) << error;
    const auto presets = chainpresets::findPresets (folder.get());
    ASSERT_EQ (presets.size(), 1u);
    EXPECT_EQ (presets[0].pluginNames, juce::StringArray ({ "OrvelTestGain", "OrvelTestStereoGain" }));

    insert (1, "OrvelTestGain");
    const auto result = chainpresets::loadPreset (engine, presets[0], 1, true);
    EXPECT_EQ (result.error, "");
    EXPECT_EQ (result.loaded, 2);
    ASSERT_EQ (engine.mixer().getChain (1)->getNumSlots(), 2);
    EXPECT_EQ (engine.mixer().getChain (1)->getSlot (0)->sandboxed, nullptr);
    EXPECT_NE (engine.mixer().getChain (1)->getSlot (1)->sandboxed, nullptr);
    EXPECT_TRUE (engine.mixer().getChain (1)->getSlot (1)->bypassed.load());
    EXPECT_EQ (states (1), saved);
    EXPECT_FLOAT_EQ (engine.mixer().getChain (1)->getSlot (0)->processor->getParameters()[0]->getValue(), 0.2f);
}

class BypassedControl : public PresetsWithTestPlugins, public testing::WithParamInterface<bool> {};

TEST_P (BypassedControl, aControlSetOnABypassedPluginIsInThePresetWrittenNext)
{
    constexpr int level = 0;           // OrvelTestProcessState's "Level"
    constexpr float wanted = 0.75f;
    engine.sandboxThirdParty = GetParam();
    auto* slot = insert (0, "OrvelTestProcessState");
    ASSERT_NE (slot, nullptr);
    ASSERT_EQ (slot->sandboxed != nullptr, GetParam());

    // A VST3 host hands control changes to the plug-in's processing side
    // only inside a process call, and a bypassed slot gets none.
    juce::AudioBuffer<float> in (2, 256), out (2, 256);
    in.clear();

    for (int b = 0; b < 8; ++b)
        engine.processBlock (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2, 256);

    slot->bypassed = true;
    juce::String text;
    ASSERT_TRUE (setPluginControl (*slot->processor, level, wanted, text));

    juce::String error;
    ASSERT_TRUE (chainpresets::savePreset (engine, 0, "Bypassed", error, folder.get())) << error;
    const auto presets = chainpresets::findPresets (folder.get());
    ASSERT_EQ (presets.size(), 1u);
    const auto result = chainpresets::loadPreset (engine, presets[0], 1, true);
    ASSERT_EQ (result.loaded, 1) << result.error;

    auto* loaded = engine.mixer().getChain (1)->getSlot (0);
    ASSERT_NE (loaded, nullptr);
    const auto controls = getPluginControls (*loaded->processor);
    ASSERT_GT (controls.size(), (size_t) level);
    EXPECT_NEAR (controls[(size_t) level].value, wanted, 0.001f) << controls[(size_t) level].text;
}

INSTANTIATE_TEST_SUITE_P (InProcessAndSandboxed, BypassedControl, testing::Values (false, true));

} // namespace
} // namespace tarvik
