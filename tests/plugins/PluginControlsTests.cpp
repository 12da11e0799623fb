/*
 * Checks how the controls of a JUCE processor are listed, named, shown, set and written as JSON,
 * without running audio. The tests that need a processor fill a bare one with parameters, and the
 * order of adding gives the index by which a control is later set. Listing picks the useful
 * parameters and marks some as main. Setting takes either a value from 0 to 1 or the number a
 * person would read on the display, and the second way relies on the same text parsing that is
 * tested separately near the end.
 */
#include "plugins/PluginControls.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvik
{
namespace
{
using Range = juce::NormalisableRange<float>;

/** A processor that is nothing but the parameters a test gives it. */
class FixtureProcessor final : public juce::AudioProcessor
{
public:
    // The processor takes ownership, so the returned pointer is valid only as long as the
    // processor lives. It keeps the concrete type, which lets a test call get() or getIndex() on
    // it.
    template <typename Parameter>
    Parameter* add (std::unique_ptr<Parameter> parameter)
    {
        // Read before release(), which leaves the unique_ptr empty.
        auto* raw = parameter.get();
        addParameter (parameter.release());
        return raw;
    }

    // The ID comes from the number of parameters already there ("p0", "p1" and so on), so repeated
    // calls never clash. The initial value is in the units of the range, not from 0 to 1.
    juce::AudioParameterFloat* addFloat (const juce::String& name, Range range = Range (0.0f, 1.0f), float initial = 0.0f,
                                         juce::AudioParameterFloatAttributes attributes = {})
    {
        return add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "p" + juce::String (getParameters().size()), 1 },
                                                                 name, range, initial, attributes));
    }

    void addNames (std::initializer_list<const char*> names)
    {
        for (auto* name : names)
            addFloat (name);
    }

    const juce::String getName() const override { return "Fixture"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    // JUCE asks for at least one program even where programs are not supported, as some hosts cope
    // badly with none.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

juce::StringArray choices (int count)
{
    juce::StringArray names;

    for (int i = 0; i < count; ++i)
        names.add ("Choice " + juce::String (i + 1));

    return names;
}

/** Shows a value with one decimal, as many plug-ins do. */
juce::AudioParameterFloatAttributes oneDecimal (const juce::String& label = {})
{
    return juce::AudioParameterFloatAttributes().withLabel (label).withStringFromValueFunction (
        [] (float v, int) { return juce::String (v, 1); });
}

// Returns the names in list order, so it shows which controls were chosen as main but not how they
// ranked.
juce::StringArray mainNames (const std::vector<PluginControl>& controls)
{
    juce::StringArray names;

    for (const auto& control : controls)
        if (control.main)
            names.add (control.name);

    return names;
}

/** A delay time as a real plug-in shows it: "250 ms", from 1000 ms "1.20 s". */
juce::AudioParameterFloatAttributes delayTimeText()
{
    return juce::AudioParameterFloatAttributes().withStringFromValueFunction ([] (float v, int) {
        // The steps get coarser at the switch: 0.1 ms below 1000, but 10 ms above it, where 1500
        // reads "1.50 s". A search by text therefore meets stretches of values that look the same.
        return v >= 1000.0f ? juce::String (v / 1000.0f, 2) + " s" : juce::String (v, 1) + " ms";
    });
}

// Mix comes after Knee in the list and is still main, so a control without a keyword does not use
// up one of the six places.
TEST (MainControls, aCompressorGetsSixMainControlsInKeywordOrderAndKneeIsNotOne)
{
    FixtureProcessor processor;
    processor.addNames ({ "Threshold", "Ratio", "Attack", "Release", "Makeup", "Knee", "Mix" });

    const auto controls = listControls (processor);

    ASSERT_EQ (controls.size(), 7u);
    EXPECT_EQ (mainNames (controls), (juce::StringArray { "Threshold", "Ratio", "Attack", "Release", "Makeup", "Mix" }));
    // Knee is still listed, in its own place at index 5; it just lacks the main mark.
    EXPECT_FALSE (controls[5].main) << "Knee";
}

TEST (MainControls, withoutAnyKeywordTheFirstFourControlsAreMain)
{
    FixtureProcessor processor;
    processor.addNames ({ "Colour", "Character", "Width", "Spread", "Tone" });

    EXPECT_EQ (mainNames (listControls (processor)), (juce::StringArray { "Colour", "Character", "Width", "Spread" }));
}

// Threshold is a keyword match and Colour is not. Filling up towards four takes Colour too and
// then stops at the end of the list.
TEST (MainControls, fewerThanFourControlsAreAllMain)
{
    FixtureProcessor processor;
    processor.addNames ({ "Colour", "Threshold" });

    EXPECT_EQ (mainNames (listControls (processor)).size(), 2);
}

// Quality stands first on purpose: if the matches were too few and the list were filled up, it
// would be the first one taken and the test would fail.
TEST (MainControls, theShortKeywordQMatchesAWholeTokenOnly)
{
    FixtureProcessor processor;
    // Four keyword matches, so nothing is filled up in list order.
    processor.addNames ({ "Quality", "Gain", "Band 1 Q", "Mix", "Drive" });

    EXPECT_EQ (mainNames (listControls (processor)), (juce::StringArray { "Gain", "Band 1 Q", "Mix", "Drive" }));
}

// Release and Attack stand first in the list and still lose their places, so the rank of the
// keyword decides who is main, not the position. The chosen six are then reported in list order.
TEST (MainControls, moreThanSixKeywordMatchesStopAtSix)
{
    FixtureProcessor processor;
    processor.addNames ({ "Release", "Attack", "Input", "Output", "Wet", "Mix", "Gain", "Ratio" });

    // Keyword order: ratio, gain, mix, wet, output, input; attack and release miss out.
    EXPECT_EQ (mainNames (listControls (processor)), (juce::StringArray { "Input", "Output", "Wet", "Mix", "Gain", "Ratio" }));
}

struct NameCase
{
    const char* name;
    bool useful;
};

class UsefulControlName : public testing::TestWithParam<NameCase> {};

TEST_P (UsefulControlName, dropsNamesThatSayNothingToAPerson)
{
    // The quotes make an empty or blank name visible in a failure message.
    EXPECT_EQ (isUsefulControlName (GetParam().name), GetParam().useful) << "\"" << GetParam().name << "\"";
}

// Several cases sit in pairs on either side of a rule: "P12" is dropped but "P0" and "P-1" stay,
// "pre delay 250" is dropped but "Pre-Delay" stays, and a name of 41 characters is dropped where
// one of 40 stays. A number alone does no harm, as "Band 3 Gain" shows.
INSTANTIATE_TEST_SUITE_P (Names, UsefulControlName, testing::Values (
    NameCase { "Param 7", false }, NameCase { "P12", false }, NameCase { "parameter 100", false },
    NameCase { "pre delay 250", false }, NameCase { "Pan", true }, NameCase { "Pre-Delay", true },
    NameCase { "P-1", true }, NameCase { "P0", true }, NameCase { "Param 1234567890", true },
    NameCase { "", false }, NameCase { "   ", false }, NameCase { " - ", false },
    NameCase { "Bypass", false }, NameCase { "MIDI CC 74", false }, NameCase { "Unused 3", false },
    NameCase { "Preset", false }, NameCase { "A/B Compare", false }, NameCase { "Oversampling", false },
    NameCase { "Band 3 Gain", true }, NameCase { "  Gain  ", true },
    NameCase { "Forty-one characters long name of control", false },
    NameCase { "Forty characters long name of a control!", true }));

TEST (ListControls, keepsTheFirst48UsefulAutomatableParametersWithTheirOwnIndexes)
{
    FixtureProcessor processor;

    for (int i = 0; i < 200; ++i)
    {
        // In every ten parameters, the one ending in 3 cannot be automated and the one ending in 7
        // has a name that says nothing. Each must be left out for its own reason.
        if (i % 10 == 3)
            processor.addFloat ("Hidden " + juce::String (i), Range (0.0f, 1.0f), 0.0f,
                                juce::AudioParameterFloatAttributes().withAutomatable (false));
        else if (i % 10 == 7)
            processor.addFloat ("Param " + juce::String (i));
        else
            processor.addFloat ("Band " + juce::String (i) + " Colour");
    }

    const auto controls = listControls (processor);

    ASSERT_EQ (controls.size(), (size_t) maxPluginControls);
    // 8 of every 10 parameters are listed, so the 48th is parameter 59.
    EXPECT_EQ (controls.front().index, 0);
    // Parameter 3 is hidden, so the fourth entry is parameter 4. The index must be the processor's
    // own and not the place in the list, because setControl addresses the parameter by it.
    EXPECT_EQ (controls[3].index, 4);
    // Parameters 0 to 49 give 40 entries; 50, 51, 52, 54, 55, 56, 58 and 59 give the last eight.
    EXPECT_EQ (controls.back().index, 59);
    EXPECT_EQ (controls.back().name, "Band 59 Colour");
}

// A name of 41 characters counts as useless when judged whole, yet this longer one must be listed,
// so length alone may not drop a parameter here. The leading space stays and counts towards the
// 40.
TEST (ListControls, cutsNamesAtFortyCharactersAndKeepsThemUntrimmed)
{
    FixtureProcessor processor;
    processor.addFloat (" Output level of the second channel strip, after the fader");

    const auto controls = listControls (processor);

    ASSERT_EQ (controls.size(), 1u);
    EXPECT_EQ (controls[0].name, juce::String (" Output level of the second channel strip, after the fader").substring (0, 40));
}

// Zero steps means that the control is treated as continuous. 32 choices still report their count,
// while 100 are too many and report 0.
TEST (ListControls, reportsStepsForSwitchesAndSmallDiscreteParametersOnly)
{
    FixtureProcessor processor;
    processor.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "on", 1 }, "Enabled", true));
    processor.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode",
                                                                 juce::StringArray { "A", "B", "C", "D", "E" }, 2));
    processor.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "wide", 1 }, "Voices", choices (100), 4));
    processor.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "small", 1 }, "Slots", choices (32), 4));
    processor.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "count", 1 }, "Count", 1, 8, 4));

    const auto controls = listControls (processor);

    ASSERT_EQ (controls.size(), 5u);
    EXPECT_EQ (controls[0].steps, 2);
    EXPECT_EQ (controls[1].steps, 5);
    EXPECT_EQ (controls[2].steps, 0);
    EXPECT_EQ (controls[3].steps, 32);
    EXPECT_EQ (controls[4].steps, 0) << "JUCE's integer parameter is not discrete";
    EXPECT_EQ (controls[1].text, "C");
    // The value is the position from 0 to 1: choice 2 of 5 is 2 / (5 - 1) = 0.5.
    EXPECT_FLOAT_EQ (controls[1].value, 0.5f);
}

// The label " dB " is trimmed before it is joined with one space. The label "MS" matches the end
// of " 250 ms " once case and outer blanks are ignored, so the result is not "250 ms MS".
TEST (ControlText, appendsTheLabelUnlessTheTextEndsWithIt)
{
    FixtureProcessor processor;
    auto* withLabel = processor.addFloat ("Gain", Range (-10.0f, 10.0f), -3.0f, oneDecimal (" dB "));
    auto* alreadyThere = processor.addFloat ("Time", Range (0.0f, 500.0f), 250.0f,
                                             juce::AudioParameterFloatAttributes().withLabel ("MS").withStringFromValueFunction (
                                                 [] (float v, int) { return " " + juce::String (juce::roundToInt (v)) + " ms "; }));

    EXPECT_EQ (controlText (*withLabel), "-3.0 dB");
    EXPECT_EQ (controlText (*alreadyThere), "250 ms");
}

TEST (SetControl, clampsTheValueNotifiesListenersAndReturnsTheNewText)
{
    struct Counter final : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++changes; }
        // Counts only the start of a gesture, so a begin and end pair adds one.
        void parameterGestureChanged (int, bool starting) override { gestures += starting ? 1 : 0; }
        int changes = 0, gestures = 0;
    };

    FixtureProcessor processor;
    processor.addFloat ("Colour");
    auto* level = processor.addFloat ("Level", Range (0.0f, 10.0f), 0.0f, oneDecimal());
    Counter counter;
    level->addListener (&counter);

    juce::String text;
    // 1.5 is cut to 1.0, the top of the 0 to 10 range, hence "10.0". Colour at index 0 is there so
    // that the index has to be honoured.
    EXPECT_TRUE (setControl (processor, 1, 1.5f, text));
    EXPECT_FLOAT_EQ (level->get(), 10.0f);
    EXPECT_EQ (text, "10.0");
    EXPECT_EQ (counter.changes, 1);
    EXPECT_EQ (counter.gestures, 1);

    EXPECT_TRUE (setControl (processor, 1, -2.0f, text));
    EXPECT_FLOAT_EQ (level->get(), 0.0f);
    // The counter is declared after the processor and so is destroyed first; without this the
    // parameter would keep a pointer to a dead listener.
    level->removeListener (&counter);
}

// With one parameter, index 1 is just past the end and -1 just before the start. Neither the
// parameter nor the caller's text may change.
TEST (SetControl, aBadIndexChangesNothing)
{
    FixtureProcessor processor;
    auto* colour = processor.addFloat ("Colour", Range (0.0f, 1.0f), 0.25f);
    juce::String text = "untouched";

    EXPECT_FALSE (setControl (processor, 1, 0.5f, text));
    EXPECT_FALSE (setControl (processor, -1, 0.5f, text));
    EXPECT_EQ (text, "untouched");
    EXPECT_FLOAT_EQ (colour->get(), 0.25f);
}

struct TargetCase
{
    double target;
    // In milliseconds: the larger of 5 % of the target and 2. So 120 gives 6, while 20 gives 2
    // because 5 % would be only 1.
    double tolerance;
};

class SetControlTo : public testing::TestWithParam<TargetCase> {};

TEST_P (SetControlTo, bringsASkewedDelayTimeWithinToleranceOfTheTarget)
{
    FixtureProcessor processor;
    // With a skew of 0.3 the middle of the travel is near 200 ms, not 1000, so a target cannot be
    // reached by simple proportion. The targets also cover both ends of the range and both units
    // of the display.
    auto* delay = processor.addFloat ("Delay Time", Range (1.0f, 2000.0f, 0.0f, 0.3f), 500.0f, delayTimeText());
    juce::String text;

    ASSERT_TRUE (setControlTo (processor, 0, GetParam().target, true, text));
    EXPECT_NEAR (delay->get(), GetParam().target, GetParam().tolerance);
    EXPECT_NEAR (parseDisplayNumber (text, true), GetParam().target, GetParam().tolerance) << text;
}

INSTANTIATE_TEST_SUITE_P (Targets, SetControlTo, testing::Values (
    TargetCase { 120.0, 6.0 }, TargetCase { 20.0, 2.0 }, TargetCase { 1.0, 2.0 }, TargetCase { 1500.0, 75.0 },
    TargetCase { 2000.0, 100.0 }));

TEST (SetControlTo, readsTheTargetInMillisecondsFromTextsInSeconds)
{
    FixtureProcessor processor;
    auto* seconds = processor.addFloat ("Time", Range (0.0f, 4.0f), 1.0f,
                                        juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                                            [] (float v, int) { return juce::String (v, 3) + " s"; }));
    juce::String text;

    // The target is 2500 ms while the parameter counts in seconds, so "2.500 s" has to be read as
    // 2500 for the two to meet.
    ASSERT_TRUE (setControlTo (processor, 0, 2500.0, true, text));
    EXPECT_NEAR (seconds->get(), 2.5f, 0.01f);
    EXPECT_TRUE (text.endsWith (" s")) << text;
}

// The display runs from 300 at value 0 down to 0 at value 1, so 120 is at 0.6. A search that
// assumes rising numbers would go the wrong way. The tight tolerance also asks for the close
// match, not just one within 5 %.
TEST (SetControlTo, findsTheTargetOnAFallingDisplay)
{
    FixtureProcessor processor;
    auto* falling = processor.addFloat ("Speed", Range (0.0f, 1.0f), 0.0f,
                                        juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                                            [] (float v, int) { return juce::String ((1.0f - v) * 300.0f, 3) + " bpm"; }));
    juce::String text;

    ASSERT_TRUE (setControlTo (processor, 0, 120.0, false, text));
    EXPECT_NEAR ((1.0f - falling->get()) * 300.0f, 120.0f, 0.01f);
}

TEST (SetControlTo, acceptsACoarseDisplayWithinFivePercentAndRefusesAMissedTarget)
{
    FixtureProcessor processor;
    // Shows whole tens of milliseconds only, 0 to 100.
    auto* coarse = processor.addFloat ("Delay", Range (0.0f, 100.0f), 0.0f,
                                       juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                                           [] (float v, int) { return juce::String (juce::roundToInt (v / 10.0f) * 10) + " ms"; }));
    juce::String text;

    // "60 ms" is 1 off, inside the allowance of about 3.
    EXPECT_TRUE (setControlTo (processor, 0, 61.0, true, text));
    EXPECT_EQ (text, "60 ms");

    // 40 is the nearest, but 4 off is more than 5 % of 44 and more than 2.
    coarse->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (setControlTo (processor, 0, 44.0, true, text));
    // A refused target must leave the control where it was, at 0, and not at the nearest value
    // tried.
    EXPECT_FLOAT_EQ (coarse->get(), 0.0f);

    coarse->setValueNotifyingHost (0.0f);
    text = "untouched";
    // The display ends at 100, so 500 is out of reach and the caller's text must stay as it was.
    EXPECT_FALSE (setControlTo (processor, 0, 500.0, true, text));
    EXPECT_EQ (text, "untouched");
    EXPECT_FLOAT_EQ (coarse->get(), 0.0f);
}

TEST (SetControlTo, refusesABadIndexATargetNotAboveZeroAndTextsWithoutNumbers)
{
    FixtureProcessor processor;
    processor.addFloat ("Delay", Range (0.0f, 100.0f), 10.0f);
    auto* words = processor.add (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { "words", 1 }, "Shape", juce::StringArray { "Soft", "Hard", "Warm" }, 1));
    juce::String text;

    EXPECT_FALSE (setControlTo (processor, 0, 0.0, false, text));
    EXPECT_FALSE (setControlTo (processor, 0, -5.0, false, text));
    // NaN compares false with everything, so a check for "zero or less" would let it through; the
    // target has to be proved above zero.
    EXPECT_FALSE (setControlTo (processor, 0, std::nan (""), false, text));
    EXPECT_FALSE (setControlTo (processor, 5, 10.0, false, text));
    // The index and the target are valid here, but "Soft", "Hard" and "Warm" hold no number to
    // compare with, so the choice must stay at 1.
    EXPECT_FALSE (setControlTo (processor, 1, 1.0, false, text));
    EXPECT_EQ (words->getIndex(), 1);
}

struct DisplayCase
{
    const char* text;
    // Asks for times in milliseconds: "1.2 s" gives 1200 with it and 1.2 without.
    bool milliseconds;
    double expected; // NaN for no number
};

class ParseDisplayNumber : public testing::TestWithParam<DisplayCase> {};

TEST_P (ParseDisplayNumber, readsTheFirstNumberAndOnlySecondsAsATimeUnit)
{
    const auto result = parseDisplayNumber (GetParam().text, GetParam().milliseconds);

    // NaN is not equal even to itself, so the cases without a number need a check of their own.
    if (std::isnan (GetParam().expected))
        EXPECT_TRUE (std::isnan (result)) << GetParam().text << " gave " << result;
    else
        EXPECT_DOUBLE_EQ (result, GetParam().expected) << GetParam().text;
}

// Words that merely begin with s, such as "samples", "semitones" and "steps", must not multiply by
// 1000, while "s", "Sec", "secs" and "seconds" do, with or without a space. Letters before the
// number are skipped, and a minus sign without digits is no number.
INSTANTIATE_TEST_SUITE_P (Texts, ParseDisplayNumber, testing::Values (
    DisplayCase { "-12.5 dB", false, -12.5 }, DisplayCase { "1.2 s", true, 1200.0 }, DisplayCase { "1.2 s", false, 1.2 },
    DisplayCase { "350 ms", true, 350.0 }, DisplayCase { ".5", false, 0.5 }, DisplayCase { "Off", true, std::nan ("") },
    DisplayCase { "", false, std::nan ("") }, DisplayCase { "- dB", false, std::nan ("") },
    DisplayCase { "512 samples", true, 512.0 }, DisplayCase { "2 Sec", true, 2000.0 },
    DisplayCase { "1.5s", true, 1500.0 }, DisplayCase { "3 seconds", true, 3000.0 }, DisplayCase { "1 second", true, 1000.0 },
    DisplayCase { "4 secs", true, 4000.0 }, DisplayCase { "2 semitones", true, 2.0 }, DisplayCase { "5 steps", true, 5.0 },
    DisplayCase { "  L 30 %", false, 30.0 }, DisplayCase { "120.0 BPM", true, 120.0 }));

TEST (ControlsToJson, writesEveryFieldInOrderWithAtMostFourDecimals)
{
    std::vector<PluginControl> controls (2);
    // The values are index, name, text, value, steps and main, in that order; the index is written
    // as "id".
    controls[0] = { 3, "Threshold", "-20.0 dB", 0.123456f, 0, true };
    controls[1] = { 7, "Mode", "Warm", 0.25f, 5, false };

    const auto json = controlsToJson (controls);

    ASSERT_TRUE (json.isArray());
    ASSERT_EQ (json.size(), 2);
    // Comparing the whole text on one line also pins the order of the fields, which reading them
    // by name would not show. 0.123456 is rounded to 0.1235.
    EXPECT_EQ (juce::JSON::toString (json[0], true),
               R"({"id": 3, "name": "Threshold", "text": "-20.0 dB", "value": 0.1235, "steps": 0, "main": true})");
    EXPECT_EQ ((int) json[1]["steps"], 5);
    EXPECT_DOUBLE_EQ ((double) json[1]["value"], 0.25);
    EXPECT_FALSE ((bool) json[1]["main"]);
}

} // namespace
} // namespace tarvik
