// Sandboxed plug-ins end to end: the real program runs each test plug-in in
// a child process, audio passes through the shared block.
#include "platform/ChildProcessWatch.h"
#include "plugins/PluginControlDispatch.h"
#include "plugins/SandboxedPlugin.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <thread>

namespace tarvik
{
namespace
{
using sandbox::SandboxedPlugin;

// The format each plug-in is created with. One block lasts 256 / 48000 s, about 5.3 ms; the tests
// that depend on chunks being on time or late prepare longer blocks, because the deadline grows
// with the block.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// Scans the bundle in the test's own process, so it must not be used for a plug-in that crashes or
// stalls its scan. If no type is found, the result is an empty description, and create then
// reports the failure.
juce::PluginDescription describe (const juce::String& name)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, test::testPluginBundle (name).getFullPathName());
    return types.isEmpty() ? juce::PluginDescription() : *types[0];
}

// A saw from -0.1 to 0.099 that repeats every 200 samples and is shifted by 7 samples per channel.
// Sample 0 is -0.1 on channel 0 and -0.093 on channel 1, so swapped channels or chunks put in the
// wrong place show up as wrong values.
float ramp (int channel, int i) { return 0.001f * (float) ((i + 7 * channel) % 200) - 0.1f; }

void fillRamp (juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, ramp (c, i));
}

// Finds a control by its shown name and returns the index the plug-in gave it, or -1 if there is
// none. It asks the plug-in for its controls, so it needs a child that still answers.
int controlIndex (SandboxedPlugin& plugin, const juce::String& name)
{
    for (const auto& control : plugin.getControls())
        if (control.name == name)
            return control.index;

    return -1;
}

// Fixture for plug-ins that run in a child of the real program. Each test has its own runtime
// directory, which lets TearDown check for leftover files without seeing those of other tests.
// Plug-ins must be locals of the test body so that they are gone by then.
class SandboxedPluginTest : public testing::Test
{
    // The calls that wait on a sandbox child are what these tests drive and
    // time, on the test's own thread; the program makes them on its slot and
    // load jobs (the window's tests hold the guard for that).
    const test::ScopedLongWaitsAllowed theChildsCallsWaitByDesign;

protected:
    void SetUp() override { sandbox::SandboxProcess::setDefaultExecutable (test::buildFolder().getChildFile ("bin/Orvel Rack")); }

    void TearDown() override
    {
        sandbox::SandboxProcess::setDefaultExecutable ({});
        EXPECT_TRUE (platform::ChildProcessWatch::getInstance().waitUntilAllReaped (10000)) << "a child is left";
        // Counted only after the wait for the children, so that files belonging to a child that is
        // still ending aren't taken for leftovers.
        EXPECT_EQ (privateFolder().getNumberOfChildFiles (juce::File::findFiles), 0) << "a block or event is left";
    }

    // Makes a plug-in and expects both a result and an empty error. ASSERT macros need a function
    // returning void, so this one can only use EXPECT; callers must check for null themselves
    // before using the pointer.
    std::unique_ptr<SandboxedPlugin> create (const juce::String& name, int outputs = 2)
    {
        juce::String error;
        auto plugin = SandboxedPlugin::create (describe (name), sampleRate, blockSize, outputs, error);
        EXPECT_NE (plugin, nullptr) << error;
        EXPECT_TRUE (error.isEmpty()) << error;
        return plugin;
    }

    // The counterpart of create for plug-ins that must not load: it expects null and hands back
    // the error text for an exact comparison.
    juce::String failureOf (const juce::String& name)
    {
        juce::String error;
        auto plugin = SandboxedPlugin::create (describe (name), sampleRate, blockSize, 2, error);
        EXPECT_EQ (plugin, nullptr);
        return error;
    }

    juce::File privateFolder() const { return runtime.file ("orvel-rack"); }

    // runtime comes first because both runtimeDir and privateFolder take their path from it.
    test::ScopedTempFolder runtime;
    test::ScopedEnvironment runtimeDir { "XDG_RUNTIME_DIR", runtime.get().getFullPathName() };
};

TEST_F (SandboxedPluginTest, theGainIsAppliedThroughTheSandboxOverChunksAndSixteenChannels)
{
    auto plugin = create ("OrvelTestStereoGain");
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "OrvelTestStereoGain");
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 2);

    juce::String text;
    // The text is the plug-in's own wording for the new value, so "6.0 dB" shows that the control
    // reached the child and that its answer came back.
    ASSERT_TRUE (setPluginControl (*plugin, controlIndex (*plugin, "Makeup"), 0.625f, text)); // +6 dB
    EXPECT_EQ (text, "6.0 dB");
    // The plug-in was created for blocks of 256, so it has to be prepared for 10000 before a block
    // that long may be processed.
    plugin->prepareToPlay (sampleRate, 10000);

    // 10000 samples go as chunks of 4096, 4096 and 1808; channels beyond 16 pass untouched.
    juce::AudioBuffer<float> buffer (20, 10000);
    juce::MidiBuffer midi;
    fillRamp (buffer);
    plugin->processBlock (buffer, midi);
    const auto gain = juce::Decibels::decibelsToGain (6.0f);

    // These are the first and last samples of each chunk: 0 and 4095, 4096 and 8191, 8192 and
    // 9999. A gain of about 1.995 turns the -0.1 at sample 0 into about -0.2. Channel 17 is
    // compared exactly because it must come back untouched.
    for (const auto i : { 0, 4095, 4096, 8191, 8192, 9999 })
    {
        EXPECT_NEAR (buffer.getSample (0, i), gain * ramp (0, i), 1.0e-5f) << i;
        EXPECT_NEAR (buffer.getSample (1, i), gain * ramp (1, i), 1.0e-5f) << i;
        EXPECT_EQ (buffer.getSample (17, i), ramp (17, i)) << i;
    }

    EXPECT_FALSE (plugin->hasFailed());
    // A late chunk passes unprocessed and counts as a miss, so zero confirms that the last chunk
    // was answered in time.
    EXPECT_EQ (plugin->getMisses(), 0);
}

TEST_F (SandboxedPluginTest, stateAndControlsRoundTripToAnotherSandbox)
{
    auto first = create ("OrvelTestStereoGain");
    ASSERT_NE (first, nullptr);
    juce::String text;
    // Here the control is set by the number it displays, not by its 0 to 1 value. The result
    // needn't hit 120 exactly; anything from 114 to 126 passes.
    ASSERT_TRUE (setPluginControlTo (*first, controlIndex (*first, "Delay Time"), 120.0, true, text));
    EXPECT_NEAR (tarvik::parseDisplayNumber (text, true), 120.0, 6.0) << text;
    EXPECT_FALSE (setPluginControl (*first, 999, 0.5f, text));

    const auto controls = getPluginControls (*first);
    // Entries up to index 9 are read below, so a shorter list has to stop the test here.
    ASSERT_GE (controls.size(), 10u);
    EXPECT_TRUE (controls[0].main) << "Threshold";
    EXPECT_EQ (controls[8].name, "Mode");
    EXPECT_EQ (controls[8].steps, 5);

    juce::MemoryBlock state;
    // A state fetched from a live child also becomes the cached one, which is why the two are
    // equal and nothing is stale.
    first->getStateInformation (state);
    EXPECT_FALSE (first->stateMayBeStale());
    EXPECT_EQ (first->getCachedState(), state);

    auto second = create ("OrvelTestStereoGain");
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    const auto restored = second->getControls();
    ASSERT_EQ (restored.size(), controls.size());
    // The second plug-in never had its Delay Time set, so an equal text can only have come through
    // the state.
    EXPECT_EQ (restored[9].text, controls[9].text) << "Delay Time";
}

TEST_F (SandboxedPluginTest, theCachedStateOutlivesACrashAndRestoresARestartedPlugin)
{
    auto first = create ("OrvelTestStereoGain");
    ASSERT_NE (first, nullptr);
    juce::String text;
    ASSERT_TRUE (first->setControl (controlIndex (*first, "Makeup"), 0.75f, text));
    juce::MemoryBlock state;
    // The state has to be read after the control is set and before the kill; this read is what
    // puts the 0.75 into the cache.
    first->getStateInformation (state);

    // SIGKILL can't be caught, so the child gets no chance to say goodbye or tidy up. Its death is
    // noticed a little later, hence the wait.
    ASSERT_EQ (::kill (first->getProcessIdForTests(), SIGKILL), 0);
    ASSERT_TRUE (test::pumpUntil ([&] { return first->hasFailed(); }, 5000));

    juce::MemoryBlock afterCrash;
    // With the child dead, the call returns the cached bytes instead of an empty block, and the
    // stale flag tells the caller so. Controls aren't cached in this way: their list is empty.
    first->getStateInformation (afterCrash);
    EXPECT_EQ (afterCrash, state);
    EXPECT_TRUE (first->stateMayBeStale());
    EXPECT_TRUE (first->getControls().empty());

    auto restarted = create ("OrvelTestStereoGain");
    ASSERT_NE (restarted, nullptr);
    const auto cached = first->getCachedState();
    restarted->setStateInformation (cached.getData(), (int) cached.getSize());
    // 0.75 on Makeup reads as 12.0 dB, so the restarted child took over the value set before the
    // crash.
    EXPECT_EQ (restarted->getControls()[4].text, "12.0 dB") << "Makeup";
}

TEST_F (SandboxedPluginTest, aSlowChildHandsOutTheCachedStateAndSaysItMayBeStale)
{
    auto plugin = create ("OrvelTestSlowState");
    ASSERT_NE (plugin, nullptr);
    // create has already read the state once, so the cache is filled before the control makes
    // reading slow.
    const auto cached = plugin->getCachedState();
    juce::String text;
    ASSERT_TRUE (plugin->setControl (controlIndex (*plugin, "State Delay"), 0.3f, text)); // 6000 ms

    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    // The 6 s answer isn't waited for. The caller gets the state cached before State Delay was
    // changed, so the flag matters: the bytes really are behind the plug-in.
    EXPECT_EQ (state, cached);
    EXPECT_TRUE (plugin->stateMayBeStale());
    EXPECT_FALSE (plugin->hasFailed()) << "a slow answer marks nothing";
}

TEST_F (SandboxedPluginTest, aPluginThatHangsInItsProcessingIsMarkedHungByItsChildsAnswer)
{
    // The first state read hands the plug-in its controls in a process call,
    // where it hangs for good with the child's audio lock held. The child
    // still answers, within its bound, that the plug-in hangs; nothing waits
    // on it again.
    auto plugin = create ("OrvelTestHang");
    ASSERT_NE (plugin, nullptr);

    EXPECT_TRUE (plugin->isHung());
    EXPECT_FALSE (plugin->hasFailed()) << "its child still runs";
    EXPECT_TRUE (plugin->getControls().empty()) << "no request goes to a hung child";
    // The fetch converts to false when there is nothing to call, so a caller must test it before
    // running it.
    EXPECT_FALSE ((bool) plugin->makeStateFetch());
}

TEST_F (SandboxedPluginTest, requestsThatHoldTheChildsAudioLockCountNoMisses)
{
    auto plugin = create ("OrvelTestSlowState");
    ASSERT_NE (plugin, nullptr);
    juce::String text;
    ASSERT_TRUE (plugin->setControl (controlIndex (*plugin, "State Delay"), 0.02f, text)); // 400 ms
    // Long blocks give each chunk a wide deadline (about 21 ms), so only the
    // child's lock, not a busy machine, could make them late.
    constexpr int longBlock = 2048;
    plugin->prepareToPlay (sampleRate, longBlock);

    // Both values are shared between the audio thread and the test's thread, so they must be
    // atomic.
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, longBlock);
        juce::MidiBuffer midi;

        while (! stop)
        {
            fillRamp (buffer);
            plugin->processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    });

    // 400 ms in the child's setState and getState, about 80 blocks each.
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    // The thread must be joined before the test can return, as destroying a running std::thread
    // ends the program. For that reason no ASSERT may stand between its start and this join.
    stop = true;
    audio.join();

    // About 160 blocks are expected over both calls. More than 20 is enough to show that audio
    // kept running meanwhile, even on a slow machine.
    EXPECT_GT (blocks.load(), 20);
    // Eight late chunks in a row would mark the child hung, and 400 ms of held lock covers far
    // more than eight blocks, so those chunks must not have been counted.
    EXPECT_FALSE (plugin->isHung());
    EXPECT_FALSE (plugin->hasFailed());
}

TEST_F (SandboxedPluginTest, theChannelVariantsGetTheirOwnLayoutWhateverWasAsked)
{
    auto mono = create ("OrvelTestMonoOnly", 2);
    // Each plug-in is asked for the layout it doesn't have: two outputs for the mono one, one for
    // the stereo one. The plug-in's own layout wins.
    auto stereo = create ("OrvelTestStereoOnly", 1);
    ASSERT_NE (mono, nullptr);
    ASSERT_NE (stereo, nullptr);

    EXPECT_EQ (mono->getMainBusNumInputChannels(), 1);
    EXPECT_EQ (mono->getMainBusNumOutputChannels(), 1);
    EXPECT_EQ (stereo->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (stereo->getMainBusNumOutputChannels(), 2);
}

TEST_F (SandboxedPluginTest, aStereoSideChainIsOfferedOnAndTurnsOffAndOnOnce)
{
    auto plugin = create ("OrvelTestSidechain");
    ASSERT_NE (plugin, nullptr);
    // getSideChannels is what the plug-in offers and stays the same; getCurrentSideChannels
    // follows the layout and is 0 while the bus is off.
    ASSERT_EQ (plugin->getSideChannels(), 2);
    ASSERT_EQ (plugin->getBusCount (true), 2);
    EXPECT_TRUE (plugin->getBus (true, 1)->isEnabled());
    EXPECT_EQ (plugin->getCurrentSideChannels(), 2);

    auto layout = plugin->getBusesLayout();
    // Input bus 0 is the main input and bus 1 the side-chain. A stereo side-chain can be stereo or
    // off, but not mono.
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::mono();
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layout));
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::disabled();
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout));

    ASSERT_TRUE (plugin->setBusesLayout (layout));
    EXPECT_EQ (plugin->getCurrentSideChannels(), 0);
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (plugin->setBusesLayout (layout));
    EXPECT_EQ (plugin->getCurrentSideChannels(), 2);

    // The side-chain reaches the plug-in: its output is main plus side. A long
    // block gives the chunk a deadline a busy machine still meets.
    constexpr int longBlock = 4096;
    plugin->prepareToPlay (sampleRate, longBlock);
    // Channels 0 and 1 are the main input, 2 and 3 the side-chain. Sample 3 holds 0.25 on channel
    // 0 and 0.5 on channel 2, so the left output must be 0.75.
    juce::AudioBuffer<float> buffer (4, longBlock);
    juce::MidiBuffer midi;
    buffer.clear();
    buffer.setSample (0, 3, 0.25f);
    buffer.setSample (2, 3, 0.5f);
    plugin->processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 3), 0.75f);
}

TEST_F (SandboxedPluginTest, aMonoOnlySideChainReportsOneChannelAndStartsOff)
{
    auto plugin = create ("OrvelTestMonoSidechain");
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getSideChannels(), 1);
    EXPECT_FALSE (plugin->getBus (true, 1)->isEnabled());
    EXPECT_EQ (plugin->getCurrentSideChannels(), 0);

    auto layout = plugin->getBusesLayout();
    // A mono side-chain is off after loading and has to be switched on by asking for a mono bus.
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (plugin->setBusesLayout (layout));
    EXPECT_EQ (plugin->getCurrentSideChannels(), 1);
}

TEST_F (SandboxedPluginTest, theLatencyComesFromTheChild)
{
    auto plugin = create ("OrvelTestLatency");
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getLatencySamples(), 480);

    juce::String text;
    ASSERT_TRUE (plugin->setControl (controlIndex (*plugin, "Latency"), 0.25f, text)); // 2400
    // The latency is read after preparing again, which is when the changed value is sure to have
    // come over from the child.
    plugin->prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (plugin->getLatencySamples(), 2400);
}

TEST_F (SandboxedPluginTest, lateChunksPassUnprocessedAndOnlyEightInARowMarkTheChildHung)
{
    // Long blocks (a 42 ms deadline) against 100 ms late answers: only the
    // plug-in's delay, not a busy machine, makes a chunk late.
    constexpr int longBlock = 4096;
    auto plugin = create ("OrvelTestSlowProcess");
    ASSERT_NE (plugin, nullptr);
    juce::String text;
    const auto lateBlocks = controlIndex (*plugin, "Late Blocks");
    juce::AudioBuffer<float> buffer (2, longBlock);
    juce::MidiBuffer midi;

    // Runs count blocks of which the first lateOnes are late, and counts those that came back
    // unchanged. The result is an out parameter because ASSERT needs a void lambda; a failed
    // ASSERT leaves only the lambda, not the test.
    auto runBlocks = [&] (int count, int lateOnes, int& unprocessed) {
        // The control carries the number in thousandths, so 7 late blocks are sent as 0.007.
        ASSERT_TRUE (plugin->setControl (lateBlocks, (float) lateOnes / 1000.0f, text));
        plugin->prepareToPlay (sampleRate, longBlock); // the plug-in counts its late blocks from here
        unprocessed = 0;

        for (int i = 0; i < count; ++i)
        {
            fillRamp (buffer);
            plugin->processBlock (buffer, midi);
            // The input at sample 10 is -0.09, not zero, so any real processing changes it; an
            // exactly equal value means the block passed through.
            unprocessed += buffer.getSample (0, 10) == ramp (0, 10) ? 1 : 0;
            // Room for the child to finish a late block before the next one.
            juce::Thread::sleep (150);
        }
    };

    int unprocessed = 0;
    // Seven late blocks and then one in time: one short of the limit, and the eighth clears the
    // count.
    runBlocks (8, 7, unprocessed);
    EXPECT_EQ (unprocessed, 7);
    EXPECT_EQ (plugin->getMisses(), 0) << "the block in time resets the count";
    EXPECT_FALSE (plugin->isHung());

    // This run has to come last, since a hung child gets no more requests and its control could no
    // longer be set.
    runBlocks (8, 8, unprocessed);
    EXPECT_EQ (unprocessed, 8);
    EXPECT_TRUE (plugin->isHung());
}

// One plug-in that must fail to load, with the part of the message that follows its name.
struct LoadFailure
{
    const char* plugin;
    const char* error;
};

class SandboxedPluginLoadFailure : public SandboxedPluginTest,
                                   public testing::WithParamInterface<LoadFailure> {};

TEST_P (SandboxedPluginLoadFailure, endsTheChildAndSaysWhy)
{
    EXPECT_EQ (failureOf (GetParam().plugin), juce::String (GetParam().plugin) + GetParam().error);
}

// The plug-in's name becomes part of the test's name, so it must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (Plugins, SandboxedPluginLoadFailure, testing::Values (
    LoadFailure { "OrvelTestCrashOnLoad", " crashed or didn't respond while loading in its sandbox." },
    LoadFailure { "OrvelTestWide", " needs more channels than Orvel Rack supports." }),
    [] (const auto& info) { return std::string (info.param.plugin); });

TEST_F (SandboxedPluginTest, aMissingPluginFileGivesTheFormatsOwnMessage)
{
    // The description comes from a good scan and only its path is changed, so the missing file is
    // the sole cause of the failure. The wording belongs to the format, so only its presence is
    // checked.
    auto description = describe ("OrvelTestStereoGain");
    description.fileOrIdentifier = runtime.file ("Gone.vst3").getFullPathName();
    juce::String error;

    EXPECT_EQ (SandboxedPlugin::create (description, sampleRate, blockSize, 2, error), nullptr);
    EXPECT_TRUE (error.isNotEmpty());
}

TEST_F (SandboxedPluginTest, withoutTheProgramTheSandboxCannotBeStarted)
{
    sandbox::SandboxProcess::setDefaultExecutable (runtime.file ("missing program"));
    // describe scans in this process and still works without the program; it is create that fails,
    // and its message doesn't name the plug-in.
    EXPECT_EQ (failureOf ("OrvelTestStereoGain"), "The plugin sandbox couldn't be started.");
}

TEST_F (SandboxedPluginTest, theEditorOpensInTheChildsOwnWindow)
{
    ORVEL_REQUIRE_DISPLAY();
    auto plugin = create ("OrvelTestStereoGain");
    ASSERT_NE (plugin, nullptr);
    // The random number keeps a window left by another run from being taken for this one.
    const juce::String title = "Sandbox editor " + juce::String (juce::Random::getSystemRandom().nextInt (1000000));
    plugin->showEditor (title);
    plugin->showEditor (title);

    juce::ChildProcess windows;
    int found = 0;

    // The window opens in another process, so it is looked for up to 50 times with 100 ms between
    // tries, about 5 s plus the time xwininfo takes.
    for (int attempt = 0; attempt < 50 && found == 0; ++attempt)
    {
        ASSERT_TRUE (windows.start ("xwininfo -root -tree"));
        found = juce::StringArray::fromLines (windows.readAllProcessOutput())
                    .joinIntoString ("\n").indexOf (title) >= 0 ? 1 : 0;
        juce::Thread::sleep (found == 0 ? 100 : 0);
    }

    EXPECT_EQ (found, 1) << "no window titled " << title;
    EXPECT_FALSE (plugin->hasFailed());
}

} // namespace
} // namespace tarvik
