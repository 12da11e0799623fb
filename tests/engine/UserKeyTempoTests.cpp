#include "engine/AudioEngine.h"
#include "platform/ChildProcessWatch.h"
#include "plugins/PluginControlDispatch.h"
#include "plugins/SandboxedPlugin.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>

namespace tarvik
{
namespace
{
using Range = juce::NormalisableRange<float>;
using Kind = UserKey::Kind;

/** How far a set-to-display value may land from its target on a parameter
    that cannot show it exactly. */
constexpr double closeEnough = 2.0;

/** A plug-in that is nothing but the parameters a test gives it, each shown
    with the text function given. */
class ParameterPlugin final : public juce::AudioPluginInstance
{
public:
    using TextFunction = std::function<juce::String (float)>;

    void add (const juce::String& name, Range range, float initial, TextFunction text)
    {
        asProcessor().addParameter (new juce::AudioParameterFloat (
            juce::ParameterID { "p" + juce::String (getParameters().size()), 1 }, name, range, initial,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction ([text] (float v, int) { return text (v); })));
    }

    void addSwitch (const juce::String& name)
    {
        asProcessor().addParameter (new juce::AudioParameterBool ({ "p" + juce::String (getParameters().size()), 1 }, name, false));
    }

    // A plug-in instance hides addParameter for hosted parameters; these are
    // plain ones, which is all the control list reads.
    juce::AudioProcessor& asProcessor() { return *this; }

    juce::String textOf (int index) const { return getParameters()[index]->getCurrentValueAsText(); }

    /** The number the parameter's display shows now. */
    double shown (int index) const { return parseDisplayNumber (textOf (index), false); }

    void fillInPluginDescription (juce::PluginDescription& d) const override { d.name = "Parameters"; }
    const juce::String getName() const override { return "Parameters"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

juce::String msText (float v) { return juce::String (juce::roundToInt (v)) + " ms"; }
juce::String bpmText (float v) { return juce::String (v, 1) + " BPM"; }
juce::String plainText (float v) { return juce::String (v, 1); }
juce::String divisionText (float v) { return "1/" + juce::String (juce::roundToInt (v)); }

struct FindCase
{
    std::vector<std::tuple<const char*, ParameterPlugin::TextFunction>> parameters;
    int index;
    bool isMs;
};

class FindTempoParameter : public testing::TestWithParam<FindCase> {};

TEST_P (FindTempoParameter, picksTheTimeOrTempoControlAKeyShouldDrive)
{
    ParameterPlugin plugin;

    for (const auto& [name, text] : GetParam().parameters)
        plugin.add (name, Range (1.0f, 2000.0f), 350.0f, text);

    juce::String name = "untouched";
    bool isMs = ! GetParam().isMs;
    const auto index = findTempoParameter (plugin, name, isMs);

    EXPECT_EQ (index, GetParam().index);

    if (GetParam().index >= 0)
    {
        EXPECT_EQ (name, plugin.getParameters()[index]->getName (64));
        EXPECT_EQ (isMs, GetParam().isMs);
    }
    else
    {
        EXPECT_EQ (name, "untouched");
    }
}

INSTANTIATE_TEST_SUITE_P (
    Controls, FindTempoParameter,
    testing::Values (FindCase { { { "Delay Time", msText } }, 0, true },
                     FindCase { { { "Delay Time", msText }, { "Tempo", bpmText } }, 1, false },   // 6 beats 5
                     FindCase { { { "Tempo", bpmText }, { "Delay Time", msText } }, 0, false },
                     FindCase { { { "Delay Time", divisionText } }, -1, true },                     // a note division
                     FindCase { { { "Feedback", msText }, { "Delay Mix", msText } }, -1, true },
                     FindCase { { { "Delay", plainText }, { "Time", msText } }, 1, true },          // 5 beats 4
                     FindCase { { { "Time", msText }, { "Delay", msText } }, 0, true },             // an equal score does not replace
                     FindCase { { { "Decay", msText }, { "Width", msText } }, -1, true }));

TEST (FindTempoParameterSwitches, switchesAreNeverPicked)
{
    ParameterPlugin plugin;
    plugin.addSwitch ("Tempo Sync");
    plugin.add ("Delay", Range (1.0f, 2000.0f), 350.0f, plainText);

    juce::String name;
    bool isMs = false;
    EXPECT_EQ (findTempoParameter (plugin, name, isMs), 1);
}

/** An engine with plug-ins whose tempo parameters a key drives. */
class TempoKeys : public testing::Test
{
protected:
    TempoKeys()
    {
        engine.channelCount = 4;
        engine.prepare (48000.0, 512, 4, 4);
    }

    /** Puts a plug-in into channel 1's chain and returns its slot. */
    PluginSlot& addToChain (std::unique_ptr<juce::AudioPluginInstance> plugin)
    {
        auto slot = std::make_unique<PluginSlot>();
        plugin->fillInPluginDescription (slot->description);
        slot->processor = std::move (plugin);
        auto& chain = engine.channels[1]->chain;
        chain.insertSlot (std::move (slot), -1);
        return *chain.getSlot (chain.getNumSlots() - 1);
    }

    /** The test plug-in bundle's description. */
    static juce::PluginDescription describe (const juce::String& name)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, test::testPluginBundle (name).getFullPathName());
        return types.isEmpty() ? juce::PluginDescription() : *types[0];
    }

    AudioEngine engine;
};

/** Tempo keys on a plug-in that runs in a sandbox child (the real program).
    What waits on the child (its start, the control list) runs off the
    test's thread, as the program does; a key press runs on it, as it does
    in the program (the keyboard, MIDI, the phone, the volunteer view), where
    the guard fails a test whose press waits on a child. */
class SandboxedTempoKeys : public TempoKeys
{
protected:
    SandboxedTempoKeys()
    {
        sandbox::SandboxProcess::setDefaultExecutable (test::buildFolder().getChildFile ("bin/Orvel Rack"));
    }

    ~SandboxedTempoKeys() override
    {
        for (auto target : allTargetIds())
            engine.mixer().getChain (target)->clear();

        sandbox::SandboxProcess::setDefaultExecutable ({});
        EXPECT_TRUE (platform::ChildProcessWatch::getInstance().waitUntilAllReaped (10000)) << "a child is left";
    }

    /** Starts the test plug-in bundle in a child and puts it into channel 1's
        chain, off the test's thread; null with the failure when it did not start. */
    sandbox::SandboxedPlugin* addSandboxed (const juce::String& name, juce::String& error)
    {
        sandbox::SandboxedPlugin* plugin = nullptr;
        test::offMessageThread ([&] {
            auto sandboxed = sandbox::SandboxedPlugin::create (describe (name), 48000.0, 512, 2, error);

            if (sandboxed == nullptr)
                return;

            plugin = sandboxed.get();
            addToChain (std::move (sandboxed)).sandboxed = plugin;
        });
        return plugin;
    }

    /** The number the child's display of the control shows, asked off the test's thread. */
    static double shownByChild (sandbox::SandboxedPlugin& plugin, int index)
    {
        return test::offMessageThreadValue ([&] {
            for (const auto& control : plugin.getControls())
                if (control.index == index)
                    return parseDisplayNumber (control.text, true);

            return 0.0;
        });
    }

    test::ScopedTempFolder runtime;
    test::ScopedEnvironment runtimeDir { "XDG_RUNTIME_DIR", runtime.get().getFullPathName() };
};

TEST_F (TempoKeys, aTimeTargetGetsSixtyThousandOverTheTempoTimesItsNoteAndATempoTargetTheTempo)
{
    auto owned = std::make_unique<ParameterPlugin>();
    auto* plugin = owned.get();
    plugin->add ("Delay Time", Range (1.0f, 2000.0f), 250.0f, msText);
    plugin->add ("Tempo", Range (40.0f, 240.0f), 100.0f, bpmText);
    auto& slot = addToChain (std::move (owned));

    auto& key = engine.userKeys.keys[0];
    key.kind = Kind::setTempo;
    key.fixedBpm = 120.0;
    key.tempoTargets = { { slot.uid, 0, "Delay Time", true, 0.75 }, { slot.uid, 1, "Tempo", false, 1.0 } };

    // Set to the display as closely as the parameter's steps allow.
    engine.userKeys.press (engine, 0, 0.0);
    EXPECT_NEAR (plugin->shown (0), 375.0, closeEnough);
    EXPECT_NEAR (plugin->shown (1), 120.0, closeEnough);
    EXPECT_EQ (engine.userKeys.setTempo (engine, 0, 100.0), 2);
    EXPECT_NEAR (plugin->shown (0), 450.0, closeEnough);
}

TEST_F (TempoKeys, tapsDriveTheDelayTimeOfTheTestPlugInBundle)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (describe ("OrvelTestStereoGain"), 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    auto* plugin = instance.get();
    auto& slot = addToChain (std::move (instance));

    juce::String name;
    bool isMs = false;
    const auto param = findTempoParameter (*plugin, name, isMs);
    ASSERT_GE (param, 0);
    EXPECT_EQ (name, "Delay Time");
    EXPECT_TRUE (isMs);

    auto& key = engine.userKeys.keys[2];
    key.kind = Kind::tap;
    key.tempoTargets = { { slot.uid, param, name, isMs, 1.0 } };
    int changes = 0;
    engine.userKeys.onChange = [&] { ++changes; };

    for (auto ms : { 0.0, 500.0, 1000.0, 1500.0 })
        engine.userKeys.press (engine, 2, ms);

    EXPECT_DOUBLE_EQ (key.bpm, 120.0);
    EXPECT_NEAR (parseDisplayNumber (plugin->getParameters()[param]->getCurrentValueAsText(), true), 500.0, closeEnough);
    EXPECT_EQ (changes, 4);
}
/** A tempo key pressed while its sandboxed plug-in's child answers nothing:
    the presses, the tempo they make and the note of the set. */
struct StoppedChildCase
{
    const char* name;
    Kind kind;
    std::vector<double> pressesMs;
    double note;
    double bpm;
};

class TempoKeyOnStoppedChild : public SandboxedTempoKeys, public testing::WithParamInterface<StoppedChildCase> {};

TEST_P (TempoKeyOnStoppedChild, aPressReturnsAtOnceAndTheChildTakesTheNewestTempoWhenItAnswers)
{
    const auto& c = GetParam();
    juce::String error;
    auto* plugin = addSandboxed ("OrvelTestStereoGain", error);
    ASSERT_NE (plugin, nullptr) << error;

    juce::String name;
    bool isMs = false;
    const auto param = test::offMessageThreadValue ([&] { return findTempoParameter (*plugin, name, isMs); });
    ASSERT_GE (param, 0);
    EXPECT_EQ (name, "Delay Time");
    EXPECT_TRUE (isMs);

    auto& key = engine.userKeys.keys[0];
    key.kind = c.kind;
    key.fixedBpm = c.bpm;
    key.tempoTargets = { { engine.channels[1]->chain.getSlot (0)->uid, param, name, true, c.note } };
    int changes = 0;
    engine.userKeys.onChange = [&] { ++changes; };

    // Stopped, the child answers no request until it goes on.
    const auto child = plugin->getProcessIdForTests();
    ASSERT_GT (child, 0);
    ASSERT_EQ (::kill (child, SIGSTOP), 0);

    for (auto ms : c.pressesMs)
        engine.userKeys.press (engine, 0, ms);

    const auto count = engine.userKeys.setTempo (engine, 0, key.bpm);
    ASSERT_EQ (::kill (child, SIGCONT), 0);

    EXPECT_DOUBLE_EQ (key.bpm, c.bpm) << "the key shows its tempo at once";
    EXPECT_EQ (changes, (int) c.pressesMs.size() + 1);
    EXPECT_EQ (count, 1) << "a set handed to its child counts";

    ASSERT_TRUE (test::pumpUntil ([this] { return engine.userKeys.getNumTempoSetsPending() == 0; }, 20000));
    EXPECT_NEAR (shownByChild (*plugin, param), 60000.0 / c.bpm * c.note, closeEnough)
        << "the sets reach the child in the order given, the newest last";
    EXPECT_FALSE (plugin->isHung()) << "a child that answers late is not hung";
}

INSTANTIATE_TEST_SUITE_P (
    Keys, TempoKeyOnStoppedChild,
    testing::Values (StoppedChildCase { "setTempo", Kind::setTempo, { 0.0 }, 0.5, 100.0 },               // 300 ms
                     StoppedChildCase { "tap", Kind::tap, { 0.0, 500.0, 1000.0, 1250.0 }, 1.0, 144.0 }), // 120, then 144
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
} // namespace tarvik
