/*
 * Plays constant inputs or an impulse through the mixer and reads back what fake plug-ins
 * received, to pin down which source keys a plug-in, when it is heard and at what level. A list of
 * key codes goes through setKeySources, which resolves it at once into the slot's keyCodes, delays
 * and side-chain bus and into the keyed and lateMix flags of strips. The audio blocks then act on
 * that state, and the fake's lastInput shows the result. Tests that write fields such as group or
 * keys directly have to call resolveKeySources before the change counts. A second fixture covers
 * codes in a stored session and codes that move with inserted or deleted channels.
 */
#include "engine/kit/AllocationCounter.h"
#include "engine/kit/FakePlugins.h"
#include "engine/MixerTestSupport.h"
#include "engine/SessionTestSupport.h"
#include "support/TestSupport.h"

namespace tarvik
{
namespace
{
using test::FakeKind;
using test::fakeOf;

/** A mixer with fake side-chain plug-ins put straight into the chains. The
    fake records its last input, so the key channels show what it heard.
    Inputs hold their constants (input k is 0.1 x (k + 1)). */
class SideChain : public test::MixerFixture
{
protected:
    // Targets are numbers: a channel is its own index, a bus is 1000 plus its index and Main is
    // 2000. Inserting at -1 appends, so the last slot is the new one. As the slot goes in past
    // engine.chains(), the latency update is called here by hand.
    PluginSlot* addKeyed (int target, FakeKind kind = FakeKind::sideChain)
    {
        auto* chain = engine.mixer().getChain (target);
        chain->insertSlot (test::makeFakeSlot (kind), -1);
        engine.mixer().updateLatencyCompensation();
        return chain->getSlot (chain->getNumSlots() - 1);
    }

    // The order of calls matters: only latent plug-ins that sit ahead of the keyed one count
    // towards its key delay, so tests call this before addKeyed.
    PluginSlot* addLatent (int target, int samples)
    {
        auto* chain = engine.mixer().getChain (target);
        chain->insertSlot (test::makeFakeSlot (FakeKind::latency, samples), -1);
        engine.mixer().updateLatencyCompensation();
        return chain->getSlot (chain->getNumSlots() - 1);
    }

    // Replaces the slot's whole list of sources; an empty list removes its keys. setKeySources
    // wants a slot index, so the pointer is looked up in the chain first, and a slot from another
    // target's chain leaves everything unchanged.
    void key (int target, PluginSlot* slot, std::vector<int> codes)
    {
        auto* chain = engine.mixer().getChain (target);

        for (int i = 0; i < chain->getNumSlots(); ++i)
            if (chain->getSlot (i) == slot)
                engine.chains().setKeySources (target, i, codes);
    }

    /** What the fake heard on key channel c (after its main channels) at the
        last sample of the last block. */
    static float heardKey (PluginSlot* slot, int c = 0)
    {
        auto* fake = fakeOf (slot);
        const auto keyChannel = fake->getMainBusNumInputChannels() + c;
        // The last sample is found through lastSamples, not the buffer's size, because a block can
        // be shorter than the buffer. A block must have run before, as a count of 0 would give
        // index -1.
        return fake->lastInput.getSample (keyChannel, fake->lastSamples.load() - 1);
    }

    // The same reading for the plug-in's own input, whose channels come first in the buffer.
    static float heardMain (PluginSlot* slot, int c = 0)
    {
        auto* fake = fakeOf (slot);
        return fake->lastInput.getSample (c, fake->lastSamples.load() - 1);
    }
};

TEST_F (SideChain, aKeyedPluginHearsTheChosenChannelsInputAfterTrim)
{
    auto* slot = addKeyed (3);
    channel (1).trimDb = -6.0f;
    channel (1).faderDb = -20.0f; // before the fader: no effect
    key (3, slot, { keycode::ofChannel (1) });

    // These hold before any audio runs, since setKeySources resolves the codes itself. A channel's
    // code is its index plus one, so channel 1 is stored as 2 and 0 is left to mean no key.
    EXPECT_TRUE (slot->sideChainOn);
    EXPECT_EQ (slot->sideChainChannels, 2);
    EXPECT_TRUE (channel (1).keyed.load());
    EXPECT_EQ (slot->keyCodes[0].load(), 2);
    settleAndRun();

    // -6 dB is a factor of about 0.501, so input 1 at 0.2 arrives as about 0.1002. Had the fader
    // counted too, it would be a tenth of that.
    const auto trimmed = 0.2f * std::pow (10.0f, -6.0f / 20.0f);
    EXPECT_NEAR (heardKey (slot, 0), trimmed, 1.0e-5f);
    EXPECT_NEAR (heardKey (slot, 1), trimmed, 1.0e-5f) << "a mono channel keys both sides";
    EXPECT_NEAR (heardMain (slot), 0.4f, 1.0e-6f) << "the plug-in's own input is untouched";
}

TEST_F (SideChain, aDeviceInputKeysUntrimmed)
{
    auto* slot = addKeyed (0);
    channel (0).trimDb = -12.0f;
    // Device inputs count from firstDeviceInput, so + 6 is the seventh input, which holds 0.1 x 7
    // = 0.7. The trim of the channel that carries the plug-in plays no part.
    key (0, slot, { keycode::firstDeviceInput + 6 });
    settleAndRun();
    EXPECT_NEAR (heardKey (slot), 0.7f, 1.0e-6f);
}

TEST_F (SideChain, theOwnInputKeysWithoutDelayEvenBehindLatentPlugins)
{
    addLatent (2, 64);
    auto* slot = addKeyed (2);
    key (2, slot, { keycode::ofChannel (2) });
    // A key from another channel would be held back by the 64 samples ahead of the plug-in; the
    // strip's own input is not.
    EXPECT_EQ (slot->keyDelays[0].load(), 0);
    settleAndRun();

    auto* fake = fakeOf (slot);

    // The main bus has two channels, so buffer channel 2 is the first key channel.
    for (int i = 0; i < fake->lastSamples.load(); ++i)
        ASSERT_EQ (fake->lastInput.getSample (2, i), fake->lastInput.getSample (0, i)) << i;
}

TEST_F (SideChain, aChannelKeyIsDelayedByTheLatencyAheadOfThePlugin)
{
    // The music channel 2 holds two latent plug-ins (64 and 32) ahead of a
    // ducker keyed by channel 0; an impulse on both inputs at once reaches
    // the ducker's main and key inputs at the same sample.
    addLatent (2, 64);
    addLatent (2, 32);
    auto* slot = addKeyed (2);
    key (2, slot, { keycode::ofChannel (0) });
    EXPECT_EQ (slot->keyDelays[0].load(), 96);
    ASSERT_NE (slot->keyDelayMemory, nullptr);

    // The constants are silenced and flushed out first. Otherwise the latent plug-ins and the
    // key's delay memory would still hold 0.1 and 0.3, and the exact comparison with 0 below would
    // fail.
    setInput (0, 0.0f);
    setInput (2, 0.0f);
    settleAndRun();

    juce::AudioBuffer<float> impulse (ios, block);
    impulse.clear();
    impulse.setSample (0, 10, 1.0f);
    impulse.setSample (2, 10, 1.0f);
    engine.processBlock (impulse.getArrayOfReadPointers(), ios, outputs.getArrayOfWritePointers(), ios, block);

    auto* fake = fakeOf (slot);

    for (int i = 0; i < block; ++i)
    {
        // The impulse enters at sample 10 and passes 64 + 32 = 96 samples of latency, so it comes
        // out at 106. The block has to be longer than that for it to show up here.
        ASSERT_EQ (fake->lastInput.getSample (0, i), i == 106 ? 1.0f : 0.0f) << i;
        ASSERT_EQ (fake->lastInput.getSample (2, i), fake->lastInput.getSample (0, i)) << i;
    }
}

struct ModeCase
{
    int mode;
    bool muted;
    // expectedGain is the factor on input 4, which holds 0.5.
    float faderDb, expectedGain;
};

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second testing::Test
// base beside the fixture's.
class KeyModes : public SideChain, public testing::WithParamInterface<ModeCase> {};

TEST_P (KeyModes, afterTheFaderAndFollowingTheMuteAsTheModeBitsSay)
{
    auto* slot = addKeyed (0);
    channel (4).mute = GetParam().muted;
    channel (4).faderDb = GetParam().faderDb;
    // The mode sits above the source in the same code, as a multiple of modeUnit.
    key (0, slot, { GetParam().mode * keycode::modeUnit + keycode::ofChannel (4) });
    settleAndRun();
    EXPECT_NEAR (heardKey (slot), 0.5f * GetParam().expectedGain, 1.0e-5f);
}

// Mode 0 ignores mute and fader. Mode 1 takes the key after the fader, where a mute silences it as
// well. Mode 2 follows the mute but not the fader: -6 dB still gives 1.0 when unmuted. Mode 3 has
// both bits, and -6 dB gives 0.5011872.
INSTANTIATE_TEST_SUITE_P (Modes, KeyModes, testing::Values (
    ModeCase { 0, true, 0.0f, 1.0f }, ModeCase { 0, false, -6.0f, 1.0f },
    ModeCase { 1, true, 0.0f, 0.0f }, ModeCase { 1, false, -6.0f, 0.5011872f },
    ModeCase { 2, true, -6.0f, 0.0f }, ModeCase { 2, false, -6.0f, 1.0f },
    ModeCase { 3, false, -6.0f, 0.5011872f }));

TEST_F (SideChain, aReplacedSourceFadesOutWithinTenMillisecondsBeforeTheNewOneFadesIn)
{
    auto* slot = addKeyed (0);
    key (0, slot, { keycode::ofChannel (1) });
    settleAndRun();
    ASSERT_EQ (slot->keyGains[0], 1.0f);

    // The slot now asks for channel 2, but keyPlaying names what is really heard and stays on
    // channel 1 until its gain is down. After half of the 480-sample fade the gain is 0.5, so 0.2
    // is heard as 0.1.
    key (0, slot, { keycode::ofChannel (2) });
    run (240); // 5 ms: channel 1 on its way out
    EXPECT_EQ (slot->keyPlaying[0], keycode::ofChannel (1));
    EXPECT_NEAR (slot->keyGains[0], 0.5f, 1.0e-3f);
    EXPECT_NEAR (heardKey (slot), 0.2f * 0.5f, 1.0e-3f);

    run (240); // 10 ms: silent, the new source takes over at the next block
    EXPECT_LE (slot->keyGains[0], 1.0e-4f);
    // One more full fade brings channel 2 up to its whole 0.3.
    run (480);
    EXPECT_EQ (slot->keyPlaying[0], keycode::ofChannel (2));
    EXPECT_NEAR (slot->keyGains[0], 1.0f, 1.0e-3f);
    EXPECT_NEAR (heardKey (slot), 0.3f, 1.0e-3f);
}

TEST_F (SideChain, removingTheLastSourceFadesItAndSwitchesTheBusOffAfterHalfASecond)
{
    auto* slot = addKeyed (0);
    key (0, slot, { keycode::ofChannel (1) });
    settleAndRun();

    // The channel's keyed flag drops at once, while the slot's gain needs the 480 samples to reach
    // silence.
    key (0, slot, {});
    run (480);
    EXPECT_LE (slot->keyGains[0], 1.0e-4f);
    EXPECT_TRUE (slot->sideChainOn) << "the bus stays on for 0.5 s";
    EXPECT_FALSE (channel (1).keyed.load());

    // Waiting alone is not what the test relies on: the resolve after more than 0.5 s is the step
    // that finds the bus idle and disables it. Input bus 1 is the side chain, bus 0 the main
    // input.
    test::pumpFor (600);
    engine.chains().resolveKeySources();
    EXPECT_FALSE (slot->sideChainOn);
    EXPECT_EQ (slot->sideChainChannels, 0);
    EXPECT_TRUE (fakeOf (slot)->getBusesLayout().getChannelSet (true, 1).isDisabled());
}

TEST_F (SideChain, aBusKeyedByMainIsMixedAfterMainUnlessItIsAGroup)
{
    useBus (2, 4, 5);
    auto* slot = addKeyed (1002);
    key (1002, slot, { keycode::main });
    EXPECT_EQ (slot->keyCodes[0].load(), keycode::main);
    EXPECT_TRUE (bus (2).lateMix.load());
    EXPECT_TRUE (engine.main.keySource.load());
    // With channel 0 alone in Main, the key is 0.1 times the centre pan factor of 0.7071.
    onlyChannelsToMain ({ 0 });
    settleAndRun();
    EXPECT_NEAR (heardKey (slot), 0.1f * 0.70710677f, 1.0e-5f) << "Main's mix of this very block";

    // A group feeds Main, so keying it by Main would be a loop. The key resolves to 0 and the bus
    // returns to its place before Main; the picker still lists Main, but disabled with a reason.
    bus (2).group = true;
    engine.chains().resolveKeySources();
    EXPECT_EQ (slot->keyCodes[0].load(), 0);
    EXPECT_FALSE (bus (2).lateMix.load());

    const auto choices = engine.chains().getKeySourceChoices (1002);
    const auto mainChoice = std::find_if (choices.begin(), choices.end(), [] (auto& c) { return c.code == keycode::main; });
    ASSERT_NE (mainChoice, choices.end());
    EXPECT_TRUE (mainChoice->disabled);
    EXPECT_EQ (mainChoice->reason, "This would feed back into itself");
}

TEST_F (SideChain, aBusKeyedFromAChannelIsMixedAfterMainOnlyWhenItIsNoGroup)
{
    auto& wedges = useBus (0, 4, 5);
    auto& band = useBus (1, 6, 7);
    band.group = true;
    key (1000, addKeyed (1000), { keycode::ofChannel (2) });
    key (1001, addKeyed (1001), { keycode::ofChannel (2) });
    EXPECT_TRUE (wedges.lateMix.load());
    EXPECT_FALSE (band.lateMix.load());

    // The group still feeds Main in the same block; the late bus still
    // reaches its outputs.
    onlyChannelsToMain ({});
    // Channel 3 takes both paths: through group 1 into Main, heard on output 0, and through a 0 dB
    // send to bus 0, heard on output 4. Each gives 0.4 x 0.7071.
    channel (3).group = 1;
    channel (3).toMain = true;
    channel (3).sends[0] = 0.0f;
    settleAndRun();
    EXPECT_NEAR (out (0), 0.4f * 0.70710677f, 1.0e-5f);
    EXPECT_NEAR (out (4), 0.4f * 0.70710677f, 1.0e-5f);

    engine.chains().setKeySources (1000, 0, {});
    EXPECT_FALSE (wedges.lateMix.load());
}

TEST_F (SideChain, aBusCanBeKeyedOnlyByWhatIsMixedBeforeIt)
{
    useBus (1, 4, 5);
    auto& four = useBus (4, 6, 7);
    four.group = true;
    auto* slot = addKeyed (1001);
    key (1001, slot, { keycode::ofBus (4) });
    // A source must have a lower rank than the bus it keys. A group here keeps its bare index, 4,
    // while the late buses come out as 200 plus their index.
    EXPECT_EQ (engine.chains().busProcessingRank (4, false), 4);
    EXPECT_EQ (engine.chains().busProcessingRank (1, true), 201);
    EXPECT_EQ (slot->keyCodes[0].load(), keycode::ofBus (4)) << "rank 4 is below 201";

    four.group = false;
    auto* other = addKeyed (1004);
    // Keying bus 4 makes it a late bus, which also changes what bus 1 may use: the same call
    // resolves bus 1's key again and drops it.
    key (1004, other, { keycode::ofChannel (0) });
    EXPECT_EQ (engine.chains().busProcessingRank (4, false), 204);
    EXPECT_EQ (slot->keyCodes[0].load(), 0) << "rank 204 is not below 201";

    const auto choices = engine.chains().getKeySourceChoices (1001);
    const auto busFour = std::find_if (choices.begin(), choices.end(), [] (auto& c) { return c.code == keycode::ofBus (4); });
    ASSERT_NE (busFour, choices.end());
    EXPECT_EQ (busFour->reason, "This is mixed after it, so it can't key it in time");
    EXPECT_EQ (busFour->shortLabel, "MIX");
}

TEST_F (SideChain, thePickerListsChannelsBusesMainAndInputsWithTheirReasons)
{
    // Six choices result: channels 0 and 1, as channel 2 is hidden, then the group, Main and the
    // two device inputs.
    engine.channelCount = 3;
    engine.prepare (rate, block, 2, ios);
    channel (1).stereo = true;
    channel (2).hidden = true;
    channel (0).name = "Pastor";
    channel (1).name = "";
    auto& group = useBus (3, 4, 5);
    group.group = true;
    group.name = "Band";

    const auto choices = engine.chains().getKeySourceChoices (0);
    ASSERT_EQ (choices.size(), 6u);
    EXPECT_EQ (choices[0].name, "Pastor");
    EXPECT_TRUE (choices[0].current);
    EXPECT_EQ (choices[1].name, "Channel 2");
    EXPECT_EQ (choices[1].shortLabel, "2");
    EXPECT_EQ (choices[1].colour, (int) channel (1).colour);
    EXPECT_EQ (choices[2].shortLabel, "GRP");
    EXPECT_EQ (choices[2].name, "Band");
    EXPECT_EQ (choices[2].reason, "A plug-in on a channel can be keyed by channels and inputs");
    EXPECT_EQ (choices[3].shortLabel, "MAIN");
    EXPECT_EQ (choices[3].name, "Main L/R");
    EXPECT_TRUE (choices[3].disabled);
    EXPECT_EQ (choices[4].shortLabel, "In 1");
    EXPECT_EQ (choices[5].name, "Input 2");
    EXPECT_EQ (choices[5].code, 100002);
    EXPECT_FALSE (choices[5].disabled);

    // Seen from Main, the current strip is Main itself, which may be its own key.
    const auto onMain = engine.chains().getKeySourceChoices (2000);
    EXPECT_TRUE (onMain[3].current);
    EXPECT_FALSE (onMain[3].disabled);
    EXPECT_FALSE (onMain[2].disabled) << "a group is mixed before Main";
}

TEST_F (SideChain, setKeepsTheFirstFourNonZeroCodesAndUsersAndForgettingFollowThem)
{
    channel (5).name = "Bass";
    auto* slot = addKeyed (5);
    slot->description.name = "Comp";
    // Zeros take no place, so 5, 6, 7 and 100001 fill the four and 8 and 9 are left out.
    key (5, slot, { 0, 5, 0, 6, 7, 100001, 8, 9 });
    EXPECT_EQ (engine.chains().getKeySources (5, 0), (std::vector<int> { 5, 6, 7, 100001 }));
    EXPECT_TRUE (engine.chains().slotAcceptsKey (5, 0));
    EXPECT_TRUE (engine.chains().getKeySources (5, 3).empty());

    // The argument is a key code, so 5 means channel 4. The target 5 in the result is the channel
    // that holds the plug-in; the two numbers only happen to match.
    const auto users = engine.chains().getKeyUsers (5);
    ASSERT_EQ (users.size(), 1u);
    EXPECT_EQ (users[0].target, 5);
    // The arrow is given as UTF-8 bytes, so it needs CharPointer_UTF8; juce::String takes a plain
    // char pointer as ASCII.
    EXPECT_EQ (users[0].label, juce::String (juce::CharPointer_UTF8 ("SC \xe2\x86\x92 Comp on Bass")));

    engine.chains().forgetKeySource (6);
    EXPECT_EQ (engine.chains().getKeySources (5, 0), (std::vector<int> { 5, 7, 100001 }));
    EXPECT_TRUE (engine.chains().getKeyUsers (6).empty());
}

/** A side-chain fake on channel 0 of a session, 127 channels in use, so that
    one more fits. */
class KeyCodes : public test::SessionFixture
{
protected:
    // The description has to be known to the engine before insert can use it.
    KeyCodes()
    {
        engine.knownPlugins.addType (description);
        engine.mixer().setChannelCount (127);
        insert (0, description);
    }

    // Looked up anew at each call, so no test holds a reference across a session load or a change
    // of channels. Slot 0 must exist.
    PluginSlot& slot() { return *engine.channels[0]->getSlot (0); }

    /** The key codes the audio thread was given, in order. */
    std::vector<int> playing()
    {
        std::vector<int> codes;

        for (auto& code : slot().keyCodes)
            codes.push_back (code.load());

        return codes;
    }

    // Declared last, yet initialised before the constructor's body runs, which uses it.
    const juce::PluginDescription description = test::makeFakeDescription (FakeKind::sideChain);
};

// Codes that name no channel, bus, Main or device input: 0, past the 128
// channels, and a bus past the eighth.
constexpr int noSources[] = { 0, 129, 500, 99999, -9 };

TEST_F (KeyCodes, aSessionsCodesThatNameNoSourceAreSkippedOnReading)
{
    auto tree = engine.session().createSessionTree();
    juce::StringArray text;

    for (auto code : noSources)
        text.add (juce::String (code));

    // Code 3 is channel 2 and comes sixth in the text, so it survives only if the codes before it
    // are dropped before the limit of four applies.
    text.add ("3");
    // A ValueTree is a handle to shared data, so this changes the tree that is loaded below.
    test::SessionFixture::channelOf (tree, 0).getChildWithName (sessionids::Insert)
        .setProperty (sessionids::keys, text.joinIntoString (","), nullptr);

    engine.session().loadSessionTree (tree, false);
    ASSERT_NE (engine.channels[0]->getSlot (0), nullptr);
    EXPECT_EQ (slot().keys, (std::vector<int> { 3 })) << "five codes that name nothing take no place of the four";
    EXPECT_EQ (playing(), (std::vector<int> { 3, 0, 0, 0 }));
    EXPECT_TRUE (engine.channels[2]->keyed.load());
}

TEST_F (KeyCodes, codesThatNameNoSourceAreNoKeyWhenResolvedAndAfterAnInsertOrDeleteAtTheLastChannel)
{
    // Codes put straight into the slot, as no reader or picker would.
    for (auto code : noSources)
    {
        // Unlike reading a session, resolving keeps positions: the bad code becomes 0 in place and
        // channel 4 stays second, as 5.
        slot().keys = { code, keycode::ofChannel (4) };
        engine.chains().resolveKeySources();
        EXPECT_EQ (playing(), (std::vector<int> { 0, 5, 0, 0 })) << code;

        for (int c = 0; c < engine::numChannels; ++c)
            EXPECT_EQ (engine.channels[c]->keyed.load(), c == 4) << code << ", channel " << c;
    }

    // The last channel's key moves past the 128 channels when one is
    // inserted before it: that key is gone, as the channel is.
    slot().keys = { keycode::ofChannel (126), keycode::ofChannel (127) + keycode::modeFollowMute * keycode::modeUnit,
                    129, -9 };
    juce::String error;
    // Channels from 5 on move up by one. Code 127 becomes 128, the last channel; 128 would become
    // 129 and is dropped in spite of its mode bits, together with 129 and -9.
    ASSERT_EQ (engine.mixer().insertChannels (5, false, error), 5) << error;
    EXPECT_EQ (slot().keys, (std::vector<int> { keycode::ofChannel (127) }));
    EXPECT_EQ (engine.channelsInUse.load(), 128);

    slot().keys = { keycode::ofChannel (127), 500, 99999 };
    // This is the zero-based index, the same channel as code 128 in the keys.
    juce::Array<int> last { 127 };
    ASSERT_TRUE (engine.mixer().deleteChannels (last, error)) << error;
    EXPECT_TRUE (slot().keys.empty());
    EXPECT_EQ (playing(), (std::vector<int> { 0, 0, 0, 0 }));
}

TEST_F (SideChain, aPluginThatRefusesEverySideChainLayoutIsNeverKeyed)
{
    auto* slot = addKeyed (0, FakeKind::sideChainRefusing);
    key (0, slot, { keycode::ofChannel (1) });
    // The flag alone does not mean that a key can be heard; with 0 side-chain channels the source
    // resolves to 0.
    EXPECT_TRUE (slot->sideChainOn);
    EXPECT_EQ (slot->sideChainChannels, 0);
    EXPECT_EQ (slot->keyCodes[0].load(), 0);
}

TEST_F (SideChain, thePluginIsToldWhichStripItIsOn)
{
    channel (2).name = "Lead Vox";
    auto* slot = addKeyed (2);
    // The slot was put straight into the chain, so the test makes the call that hands the strip's
    // name and colour to the plug-in.
    engine.chains().resolveKeySources();
    EXPECT_EQ (fakeOf (slot)->trackName, "Lead Vox");
    EXPECT_EQ (fakeOf (slot)->trackColour.getARGB(), channel (2).colour);
    EXPECT_EQ (slot->trackInfo, "Lead Vox|" + juce::String::toHexString ((juce::int64) channel (2).colour));
}

TEST_F (SideChain, mixingFourKeyedSourcesWithDelaysNeverAllocates)
{
    useBus (0, 4, 5);
    addLatent (3, 40);
    auto* slot = addKeyed (3);
    // One source of each kind: another channel, a channel after its fader, a device input and the
    // plug-in's own channel. The 40 samples of latency ahead make delay memory necessary, and it
    // is there before audio runs.
    key (3, slot, { keycode::ofChannel (0), keycode::modeUnit + keycode::ofChannel (1), keycode::firstDeviceInput + 7,
                    keycode::ofChannel (3) });
    auto* onBus = addKeyed (1000);
    key (1000, onBus, { keycode::main, keycode::ofChannel (2) });
    ASSERT_NE (slot->keyDelayMemory, nullptr);
    // Blocks run before counting starts, so the new keys are already playing when it does.
    run (1000);

    int allocations;
    {
        const test::ScopedAllocationCounter counter;

        for (int i = 0; i < 10; ++i)
            run (1000);

        allocations = counter.count();
    }

    EXPECT_EQ (allocations, 0);
    // Shows that a key was really being mixed, as a silent side chain could also pass the check
    // for zero allocations.
    EXPECT_GT (std::abs (heardKey (slot)), 0.0f);
}
} // namespace
} // namespace tarvik
