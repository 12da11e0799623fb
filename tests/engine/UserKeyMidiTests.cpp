/*
 * Covers the two ways a user key deals with MIDI: learnMidi stores a message as a key's trigger,
 * and matchMidi finds the key that a message fires and whether it counts as a press or a release.
 * Both work on a bare UserKeys, without an engine. A trigger is a type (1 note, 2 controller, 3
 * program change), a number and a channel. Matching also depends on earlier messages, so the order
 * and the times of the calls within a test matter.
 */
#include "engine/userkeys/UserKeys.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using Midi = juce::MidiMessage;

struct LearnCase
{
    const char* what;
    Midi message;
    bool learned;
    int midi, number, channel;
};

class LearnMidi : public testing::TestWithParam<LearnCase> {};

TEST_P (LearnMidi, learnsNoteOnsControllersAboveZeroAndProgramChangesOnly)
{
    UserKeys keys;
    auto& key = keys.keys[1];
    // Starting values that differ from what each learned case expects. The refused cases expect
    // exactly 3, 9 and 4, which shows that a refused message leaves the old trigger whole.
    key.midi = 3;
    key.midiNumber = 9;
    key.midiChannel = 4;
    key.selfSwitching = true;
    int changes = 0;
    keys.onChange = [&] { ++changes; };

    const auto& c = GetParam();
    EXPECT_EQ (keys.learnMidi (1, c.message), c.learned) << c.what;
    EXPECT_EQ (key.midi, c.midi) << c.what;
    EXPECT_EQ (key.midiNumber, c.number) << c.what;
    EXPECT_EQ (key.midiChannel, c.channel) << c.what;
    EXPECT_EQ (changes, c.learned ? 1 : 0) << c.what;

    // Learning a controller clears the flag set above, so the key has to find out afresh how the
    // new control behaves.
    if (c.learned && c.midi == 2)
    {
        EXPECT_FALSE (key.selfSwitching) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Messages, LearnMidi,
    testing::Values (LearnCase { "note on", Midi::noteOn (10, 36, (juce::uint8) 100), true, 1, 36, 10 },
                     LearnCase { "controller", Midi::controllerEvent (1, 64, 127), true, 2, 64, 1 },
                     LearnCase { "program", Midi::programChange (16, 0), true, 3, 0, 16 },
                     LearnCase { "controller at 0", Midi::controllerEvent (1, 64, 0), false, 3, 9, 4 },
                     LearnCase { "note off", Midi::noteOff (1, 36), false, 3, 9, 4 },
                     LearnCase { "note on at 0", Midi::noteOn (1, 36, (juce::uint8) 0), false, 3, 9, 4 },
                     LearnCase { "clock", Midi::midiClock(), false, 3, 9, 4 }));

/** Keys with one trigger each, matched with times the test gives. */
class MatchMidi : public testing::Test
{
protected:
    UserKey& trigger (int k, int midi, int number, int channel = 1)
    {
        auto& key = keys.keys[k];
        key.midi = midi;
        key.midiNumber = number;
        key.midiChannel = channel;
        return key;
    }

    /** The key fired and, when one fired, 1 for a press and 0 for a release. */
    std::pair<int, int> match (const Midi& message, double ms)
    {
        bool pressed = false;
        const auto key = keys.matchMidi (message, pressed, ms);
        // When no key fired, the second value is -1 whatever pressed holds, so such a result
        // equals neither a press nor a release.
        return { key, key < 0 ? -1 : (pressed ? 1 : 0) };
    }

    UserKeys keys;
};

TEST_F (MatchMidi, aNoteKeyIgnoresSoftHitsAndDoubleHitsButAlwaysLetsItsReleaseThrough)
{
    // Velocity 20 is under the minimum of 30. The hit at 150 comes 50 ms after the accepted one at
    // 100 and is dropped, without starting the 80 ms again: 181 is only 31 ms after it, but 81 ms
    // after 100, and fires. Releases at 151 and 152 pass, the second being a note on with velocity
    // 0.
    trigger (2, 1, 36).minVelocity = 30;

    EXPECT_EQ (match (Midi::noteOn (1, 36, (juce::uint8) 20), 0.0).first, -1);
    EXPECT_EQ (match (Midi::noteOn (1, 36, (juce::uint8) 90), 100.0), std::make_pair (2, 1));
    EXPECT_EQ (match (Midi::noteOn (1, 36, (juce::uint8) 90), 150.0).first, -1) << "within 80 ms";
    EXPECT_EQ (match (Midi::noteOff (1, 36), 151.0), std::make_pair (2, 0));
    EXPECT_EQ (match (Midi::noteOn (1, 36, (juce::uint8) 0), 152.0), std::make_pair (2, 0));
    EXPECT_EQ (match (Midi::noteOn (1, 36, (juce::uint8) 90), 181.0), std::make_pair (2, 1));
    EXPECT_EQ (match (Midi::noteOn (1, 37, (juce::uint8) 90), 500.0).first, -1);
}

TEST_F (MatchMidi, aMessageOnAnotherChannelDoesNotFireTheKey)
{
    trigger (0, 1, 36, 1);
    trigger (1, 3, 4, 1);
    EXPECT_EQ (match (Midi::noteOn (2, 36, (juce::uint8) 100), 0.0).first, -1);
    EXPECT_EQ (match (Midi::programChange (2, 4), 0.0).first, -1);
    EXPECT_EQ (match (Midi::programChange (1, 4), 0.0), std::make_pair (1, 1));
}

TEST_F (MatchMidi, theFirstMatchingKeyWinsAndAnotherTypeGoesOnToTheNextKey)
{
    trigger (0, 2, 36); // a controller 36 does not take a note 36
    trigger (3, 1, 36);
    trigger (5, 1, 36);
    EXPECT_EQ (match (Midi::noteOn (1, 36, (juce::uint8) 100), 0.0), std::make_pair (3, 1));
}

// A let-go after 300 ms is a release, while one after 1000 ms shows a control that sends its two
// values on alternate pushes. From then on each value counts as a press, so even the 0 sent 100 ms
// after 7000 is one. The switch-over is reported through onChange once.
TEST_F (MatchMidi, aControllerHeldLongerThanAMomentBecomesSelfSwitching)
{
    auto& key = trigger (4, 2, 64);
    int changes = 0;
    keys.onChange = [&] { ++changes; };

    EXPECT_EQ (match (Midi::controllerEvent (1, 64, 127), 1000.0), std::make_pair (4, 1));
    EXPECT_EQ (match (Midi::controllerEvent (1, 64, 0), 1300.0), std::make_pair (4, 0)) << "a quick let-go is a release";
    EXPECT_FALSE (key.selfSwitching);

    EXPECT_EQ (match (Midi::controllerEvent (1, 64, 127), 5000.0), std::make_pair (4, 1));
    EXPECT_EQ (match (Midi::controllerEvent (1, 64, 0), 6000.0), std::make_pair (4, 1)) << "held 1 s: the release is a press";
    EXPECT_TRUE (key.selfSwitching);
    EXPECT_EQ (changes, 1);

    EXPECT_EQ (match (Midi::controllerEvent (1, 64, 127), 7000.0), std::make_pair (4, 1));
    EXPECT_EQ (match (Midi::controllerEvent (1, 64, 0), 7100.0), std::make_pair (4, 1));
}

TEST_F (MatchMidi, aHeldControllerKeyNeverSwitchesItself)
{
    auto& key = trigger (4, 2, 64);
    // With hold set, the release has to stay a release, even 5 s after the press, or the key would
    // never let go.
    key.hold = true;
    EXPECT_EQ (match (Midi::controllerEvent (1, 64, 127), 0.0), std::make_pair (4, 1));
    EXPECT_EQ (match (Midi::controllerEvent (1, 64, 0), 5000.0), std::make_pair (4, 0));
    EXPECT_FALSE (key.selfSwitching);
}

TEST_F (MatchMidi, aNegativeTimeMeansNow)
{
    auto& key = trigger (0, 3, 1);
    const auto before = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (match (Midi::programChange (1, 1), -1.0).first, 0);
    // The stored time comes from the same millisecond counter, not from the -1 passed in.
    EXPECT_GE (key.lastHitMs, before);
}
} // namespace
} // namespace tarvik
