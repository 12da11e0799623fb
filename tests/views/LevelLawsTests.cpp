/*
 * Checks the conversions between levels, positions and text that a mixer strip shows: the meter
 * and fader laws, the dB and pan texts and their parsers, the fader's slider range, output names
 * and the latency of a chain. Most of it is table-driven, with a small struct for each kind of
 * case and a test that runs every row. The slider tests then combine both directions of the fader
 * law with the slider's own snapping. The last two tests use an AudioEngine with no device opened.
 */
#include "views/LevelLaws.h"

#include "engine/AudioEngine.h"
#include "engine/kit/FakePlugins.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
// Built from its code point, U+2212, because it is a different character from the ASCII hyphen.
// The tables use both, so they show which one is written and that the parsers read either.
const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);
const juce::String infinity = juce::String::charToString ((juce::juce_wchar) 0x221e);

//==============================================================================
struct LawCase
{
    const char* law;
    double input;
    double expected;
};

class Laws : public ::testing::TestWithParam<LawCase> {};

TEST_P (Laws, mapTheirPointsAndInterpolateBetweenThem)
{
    const auto& c = GetParam();
    const juce::String law (c.law);
    // The name in the table selects the function; whatever is neither meter nor toDb goes to
    // faderDbToPosition.
    const auto result = law == "meter"   ? (double) meterPosition ((float) c.input)
                      : law == "toDb"    ? faderPositionToDb (c.input)
                                         : faderDbToPosition (c.input);
    EXPECT_NEAR (result, c.expected, 1.0e-6) << c.law << " of " << c.input;
}

// Between two points the laws are straight lines, and beyond the ends they clamp. The meter at
// -1.5 dB lies halfway between 0.88 and 1.0, so it gives 0.94; fader position 0.89 lies halfway
// between 0.78 and 1.0, so it gives 5 dB. The toPosition rows are the inverse of the fader points.
INSTANTIATE_TEST_SUITE_P (Points, Laws, ::testing::Values (
    LawCase { "meter", -80.0, 0.0 }, LawCase { "meter", -60.0, 0.0 }, LawCase { "meter", -50.0, 0.1 },
    LawCase { "meter", -3.0, 0.88 }, LawCase { "meter", -1.5, 0.94 }, LawCase { "meter", 0.0, 1.0 },
    LawCase { "meter", 6.0, 1.0 },
    LawCase { "toDb", -0.5, -60.0 }, LawCase { "toDb", 0.0, -60.0 }, LawCase { "toDb", 0.09, -50.0 },
    LawCase { "toDb", 0.78, 0.0 }, LawCase { "toDb", 0.89, 5.0 }, LawCase { "toDb", 1.0, 10.0 },
    LawCase { "toDb", 2.0, 10.0 },
    LawCase { "toPosition", -70.0, 0.0 }, LawCase { "toPosition", -50.0, 0.09 },
    LawCase { "toPosition", -10.0, 0.58 }, LawCase { "toPosition", 0.0, 0.78 },
    LawCase { "toPosition", 10.0, 1.0 }, LawCase { "toPosition", 12.0, 1.0 }));

//==============================================================================
struct TextCase
{
    float dB;
    juce::String expected;
};

class LevelText : public ::testing::TestWithParam<TextCase> {};

TEST_P (LevelText, showsOneDecimalWithATypographicSign)
{
    EXPECT_EQ (dbText (GetParam().dB), GetParam().expected) << GetParam().dB;
}

// Just above the bottom of the range, -59.95 still reads as minus infinity while -59.9 is a
// number. Values that round to zero lose their sign, so -0.04 reads 0.0, and positive values get a
// plus.
INSTANTIATE_TEST_SUITE_P (Levels, LevelText, ::testing::Values (
    TextCase { -80.0f, minus + infinity }, TextCase { -59.95f, minus + infinity },
    TextCase { -59.9f, minus + "59.9" }, TextCase { -6.0f, minus + "6.0" }, TextCase { -0.04f, "0.0" },
    TextCase { 0.0f, "0.0" }, TextCase { 0.04f, "0.0" }, TextCase { 6.0f, "+6.0" }, TextCase { 10.0f, "+10.0" }));

TEST (PanText, namesTheSideAndThePercent)
{
    EXPECT_EQ (panText (0.0f), "C");
    // 0.4 percent rounds to 0, which must read as the centre and not as R0.
    EXPECT_EQ (panText (0.004f), "C");
    EXPECT_EQ (panText (-0.3f), "L30");
    EXPECT_EQ (panText (1.0f), "R100");
    EXPECT_EQ (panText (-1.0f), "L100");
}

//==============================================================================
struct ParseCase
{
    juce::String text;
    bool parses;
    // Looked at only when the text parses; in the failing rows it is just a filler.
    float expected;
};

class LevelEntry : public ::testing::TestWithParam<ParseCase> {};

TEST_P (LevelEntry, readsNumbersAndSilenceAndLeavesTheValueOnFailure)
{
    const auto& c = GetParam();
    // A start value that no row expects, so a parser that writes to it before failing is noticed.
    float dB = 3.25f;
    EXPECT_EQ (parseDbText (c.text, dB), c.parses) << c.text;
    EXPECT_FLOAT_EQ (dB, c.parses ? c.expected : 3.25f) << c.text;
}

// The words for silence give the bottom of the fader, -60, in upper or lower case. A number is not
// clamped here: -80 stays -80, and it is the slider's range that limits it. A decimal comma is
// accepted, as is a unit after the number, but other words after it make the text fail.
INSTANTIATE_TEST_SUITE_P (Texts, LevelEntry, ::testing::Values (
    ParseCase { "off", true, -60.0f }, ParseCase { " Off ", true, -60.0f }, ParseCase { "-", true, -60.0f },
    ParseCase { "-inf", true, -60.0f }, ParseCase { "-INF dB", true, -60.0f },
    ParseCase { minus + "6,5", true, -6.5f }, ParseCase { "-6 dB", true, -6.0f }, ParseCase { "+3", true, 3.0f },
    ParseCase { "-80", true, -80.0f }, ParseCase { "4.5.1", true, 4.5f },
    ParseCase { "", false, 0.0f }, ParseCase { "   ", false, 0.0f }, ParseCase { "abc", false, 0.0f },
    ParseCase { "6 dB louder", false, 0.0f }, ParseCase { minus + infinity, false, 0.0f }));

class PanEntry : public ::testing::TestWithParam<ParseCase> {};

TEST_P (PanEntry, readsSidesAndPercentsClampedToTheEnds)
{
    const auto& c = GetParam();
    float pan = 0.25f;
    EXPECT_EQ (parsePanText (c.text, pan), c.parses) << c.text;
    EXPECT_FLOAT_EQ (pan, c.parses ? c.expected : 0.25f) << c.text;
}

// A bare number is a signed percentage, so -50 means half left, and a leading L or R gives the
// side instead. Results are clamped: 150 becomes 1.0 and L200 becomes -1.0. A letter alone means
// zero, but a space between the letter and the number fails.
INSTANTIATE_TEST_SUITE_P (Texts, PanEntry, ::testing::Values (
    ParseCase { "c", true, 0.0f }, ParseCase { "0", true, 0.0f }, ParseCase { "R", true, 0.0f },
    ParseCase { "L30", true, -0.3f }, ParseCase { "l30", true, -0.3f }, ParseCase { "R100", true, 1.0f },
    ParseCase { "-50", true, -0.5f }, ParseCase { minus + "50", true, -0.5f }, ParseCase { "150", true, 1.0f },
    ParseCase { "L200", true, -1.0f },
    ParseCase { "", false, 0.0f }, ParseCase { "left", false, 0.0f }, ParseCase { "R 20", false, 0.0f }));

//==============================================================================
TEST (FaderRange, storesTenthsOfADbClampedToTheRangeAndResetsToZero)
{
    juce::Slider fader;
    setupFaderRange (fader);
    EXPECT_EQ (fader.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (fader.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_DOUBLE_EQ (fader.getMinimum(), -60.0);
    EXPECT_DOUBLE_EQ (fader.getMaximum(), 10.0);

    // The value takes the same path as a drag on the screen: -6.04 dB becomes a position, the
    // slider turns that back into dB, and setValue snaps it to -6.0.
    fader.setValue (fader.proportionOfLengthToValue (faderDbToPosition (-6.04)));
    EXPECT_DOUBLE_EQ (fader.getValue(), -6.0);
    fader.setValue (-0.05);
    EXPECT_DOUBLE_EQ (fader.getValue(), -0.1) << "halves go away from zero";
    fader.setValue (-75.0);
    EXPECT_DOUBLE_EQ (fader.getValue(), -60.0);
    fader.setValue (14.0);
    EXPECT_DOUBLE_EQ (fader.getValue(), 10.0);
    EXPECT_NEAR (fader.valueToProportionOfLength (0.0), 0.78, 1.0e-9) << "the screen follows the fader law";

    EXPECT_TRUE (fader.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (fader.getDoubleClickReturnValue(), 0.0);
}

TEST (FaderRange, aPositionToDbToPositionRoundTripStaysWithinOneSnap)
{
    juce::Slider fader;
    setupFaderRange (fader);

    for (int i = 0; i <= 1000; ++i)
    {
        const auto position = i / 1000.0;
        fader.setValue (fader.proportionOfLengthToValue (position));
        // The position is taken from the stored value, so it includes the snap. Both checks allow
        // half of the 0.1 dB step, plus a little for floating-point error.
        const auto back = fader.valueToProportionOfLength (fader.getValue());
        const auto stored = fader.getValue();
        EXPECT_NEAR (stored, faderPositionToDb (position), 0.05 + 1.0e-9) << position;
        EXPECT_NEAR (faderPositionToDb (back), faderPositionToDb (position), 0.05 + 1.0e-9) << position;
    }
}

//==============================================================================
TEST (OutputLabel, namesOutputsInTheDevicesNumbering)
{
    // The arguments after the engine are the left output, the right output and whether the pair is
    // used. A left output of -1 means none, whatever the right one is. The right one counts only
    // for a pair: neighbours are joined with a dash, as in 3-4, and others with a slash, as in
    // 3/8.
    AudioEngine engine; // no device: output n is physical n + 1
    EXPECT_EQ (outputLabel (engine, -1, -1, false), "No output");
    EXPECT_EQ (outputLabel (engine, -1, 3, true), "No output");
    EXPECT_EQ (outputLabel (engine, 4, -1, false), "Out 5");
    EXPECT_EQ (outputLabel (engine, 4, 5, false), "Out 5");
    EXPECT_EQ (outputLabel (engine, 4, -1, true), "Out 5");
    EXPECT_EQ (outputLabel (engine, 2, 3, true), "Out 3-4");
    EXPECT_EQ (outputLabel (engine, 2, 7, true), "Out 3/8");
}

TEST (ChainLatency, sumsThePluginsThatRunAndIsZeroWhileTheyAreOff)
{
    AudioEngine engine;
    auto& channel = *engine.channels[0];
    channel.chain.prepare (48000.0, 256);
    channel.chain.insertSlot (test::makeFakeSlot (test::FakeKind::latency, 100), -1);
    channel.chain.insertSlot (test::makeFakeSlot (test::FakeKind::latency, 28), -1);
    channel.chain.insertSlot (test::makeFakeSlot (test::FakeKind::latency, 7), -1);
    channel.chain.getSlot (1)->bypassed = true;
    channel.chain.getSlot (2)->setAutoBypass (autoBypassTooSlow);
    // Only the first plug-in counts: 28 is bypassed by the user and 7 automatically, so the sum is
    // 100 and not 135.
    EXPECT_EQ (chainLatencySamples (channel), 100);

    channel.chain.fxOff = true;
    EXPECT_EQ (chainLatencySamples (channel), 0);
}

} // namespace
} // namespace tarvik
