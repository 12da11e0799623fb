/*
 * Checks the wording and the small calculations behind the welcome page as plain function calls,
 * without building the page. Tables of cases put values close to the limits on both sides, so
 * moving a limit means changing its rows too. Tests that word dates pin the time zone and the
 * locale first, because both change the text.
 */
#include "setup/WelcomeTestSupport.h"
#include "setup/WelcomeTexts.h"
#include "ui/SkinPalette.h"

namespace tarvik::test
{
namespace
{
using orvelui::SkinPalette;

// Built from UTF-8 explicitly, because juce::String takes a plain char literal as ASCII and the
// middle dot is two bytes.
const juce::String dot (juce::CharPointer_UTF8 (" \xc2\xb7 "));

TEST (WelcomeTexts, sessionDatesAreWordedRelativeToTheLocalDay)
{
    // Must exist before the first localMs call: the zone it pins decides which instant a local
    // date means.
    ScopedLocalTime localTime;
    const auto thursdayEvening = localMs (2026, 5, 14, 21, 5);
    const auto justAfterMidnight = localMs (2026, 5, 14, 0, 10);

    struct Case { juce::int64 when, now; const char* expected; };
    // Yesterday goes by the calendar: 23:50 seen at 0:10 is only 20 minutes old. Weekday names end
    // by elapsed time: 7 May 22:00 lies 6 days 23:05 before the evening and reads Thursday, 20:00
    // that day lies 7 days 1:05 before it and reads 7 May.
    const Case cases[] = {
        { 0, thursdayEvening, "" },
        { localMs (2026, 5, 14, 21, 5), thursdayEvening, "Today at 9:05 PM" },
        { localMs (2026, 5, 14, 9, 5), thursdayEvening, "Today at 9:05 AM" },
        { localMs (2026, 5, 14, 12, 30), thursdayEvening, "Today at 12:30 PM" },
        // 01:00 here is still the day before in UTC: the local day counts.
        { localMs (2026, 5, 14, 1, 0), thursdayEvening, "Today at 1:00 AM" },
        { localMs (2026, 5, 13, 23, 50), justAfterMidnight, "Yesterday" },
        { localMs (2026, 5, 13, 0, 5), thursdayEvening, "Yesterday" },
        { localMs (2026, 5, 12, 23, 0), justAfterMidnight, "Tuesday" },
        { localMs (2026, 5, 8, 10, 0), thursdayEvening, "Friday" },
        { localMs (2026, 5, 7, 22, 0), thursdayEvening, "Thursday" },
        { localMs (2026, 5, 7, 20, 0), thursdayEvening, "7 May" },
        { localMs (2026, 3, 5, 18, 0), thursdayEvening, "5 Mar" },
        { localMs (2026, 1, 1, 0, 30), thursdayEvening, "1 Jan" },
        { localMs (2025, 12, 31, 23, 0), thursdayEvening, "Dec 2025" },
        { localMs (2019, 6, 2, 12, 0), thursdayEvening, "Jun 2019" },
        // A file dated ahead of the clock is no weekday of the past week.
        { localMs (2026, 5, 16, 12, 0), thursdayEvening, "16 May" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatSessionDate (c.when, c.now), c.expected) << juce::Time (c.when).toString (true, true);
}

TEST (WelcomeTexts, theDateLineNamesTheDayItsPartAndTheDateWithoutALeadingZero)
{
    ScopedLocalTime localTime;

    EXPECT_EQ (dateLineText (juce::Time (localMs (2026, 5, 14, 21, 5))), "THURSDAY EVENING" + dot + "14 MAY");
    EXPECT_EQ (dateLineText (juce::Time (localMs (2026, 3, 5, 8, 0))), "THURSDAY MORNING" + dot + "5 MARCH");

    struct Case { int hour; const char* part; };

    // Each part is tried at its first and last hour: morning from 5, afternoon from 12, evening
    // from 17, night from 22 and on past midnight to 4.
    for (const auto& c : { Case { 0, "NIGHT" }, Case { 4, "NIGHT" }, Case { 5, "MORNING" }, Case { 11, "MORNING" },
                           Case { 12, "AFTERNOON" }, Case { 16, "AFTERNOON" }, Case { 17, "EVENING" },
                           Case { 21, "EVENING" }, Case { 22, "NIGHT" }, Case { 23, "NIGHT" } })
        EXPECT_EQ (greetingForHour (c.hour), c.part) << c.hour;
}

TEST (WelcomeTexts, latencyVerdictsChangeAtFourAndEightMilliseconds)
{
    struct Case { double ms; const char* text; juce::Colour colour; };
    // A limit belongs to the slower verdict: 4.0 is no longer great, 8.0 is already too slow. Zero
    // and negative latencies mean no device, not a very fast one.
    const Case cases[] = {
        { 3.9, "great for live", SkinPalette::good },
        { 4.0, "fine for speech", SkinPalette::warn },
        { 7.99, "fine for speech", SkinPalette::warn },
        { 8.0, "too slow for in-ears", SkinPalette::danger },
        { 42.0, "too slow for in-ears", SkinPalette::danger },
        { 0.0, "no audio device", SkinPalette::textDim },
        { -3.0, "no audio device", SkinPalette::textDim },
    };

    for (const auto& c : cases)
    {
        const auto verdict = latencyVerdict (c.ms);
        EXPECT_EQ (verdict.text, c.text) << c.ms;
        EXPECT_EQ (verdict.colour, c.colour) << c.ms;
    }
}

TEST (WelcomeTexts, theLastSessionIsDescribedWithSingularsAndPlurals)
{
    WelcomeLastSession session;
    session.available = true;

    struct Case { const char* scene; int channels, scenes; juce::String expected; };
    // An empty scene name and a scene count of 0 drop their part with its dot, but the channel
    // part stays even at 0.
    const Case cases[] = {
        { "Intro", 1, 1, "Scene: Intro" + dot + "1 channel" + dot + "1 scene" },
        { "", 12, 0, "12 channels" },
        { "", 0, 3, "0 channels" + dot + "3 scenes" },
        { "Sermon", 24, 2, "Scene: Sermon" + dot + "24 channels" + dot + "2 scenes" },
    };

    for (const auto& c : cases)
    {
        session.sceneName = c.scene;
        session.channelCount = c.channels;
        session.sceneCount = c.scenes;
        EXPECT_EQ (describeLastSession (session), c.expected);
    }
}

TEST (WelcomeTexts, theContinueTextFollowsTheLastMix)
{
    struct Case { bool available; const char* title; const char* expected; };

    // Your last mix loses its capital in mid-sentence while Yours truly keeps it, so testing for
    // the letters Your alone would be too wide. An unavailable session's title is ignored.
    for (const auto& c : { Case { true, "Your last mix", "Continue your last mix" }, Case { true, "Sunday", "Continue Sunday" },
                           Case { true, "Yours truly", "Continue Yours truly" }, Case { false, "Sunday", "Go to the mixer" } })
    {
        WelcomeLastSession session;
        session.available = c.available;
        session.title = c.title;
        EXPECT_EQ (continueText (session), c.expected);
    }

    EXPECT_EQ (greetingWord (true), "Welcome back");
    EXPECT_EQ (greetingWord (false), "Welcome");
}

TEST (WelcomeTexts, theEntranceEasesOutOverSevenTenthsOfASecondAfterItsDelay)
{
    struct Case { double since, delay; bool reduced; float expected; };
    // The values fit a cubic ease-out, 1 - (1 - p)^3 with p the time after the delay over 0.7: at
    // 0.35 it gives 1 - 0.125 = 0.875. Before the delay it stays 0, but reduced motion answers 1
    // even then.
    const Case cases[] = {
        { 0.0, 0.0, false, 0.0f },   { 0.35, 0.0, false, 0.875f }, { 0.7, 0.0, false, 1.0f },
        { 9.0, 0.0, false, 1.0f },   { 0.3, 0.3, false, 0.0f },    { 0.65, 0.3, false, 0.875f },
        { 0.1, 0.3, false, 0.0f },   { 0.0, 0.3, true, 1.0f },     { -5.0, 0.0, false, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (entranceProgress (c.since, c.delay, c.reduced), c.expected, 1.0e-5f) << c.since << " " << c.delay;
}

TEST (WelcomeTexts, tilePhasesWrapTheHashAsThirtyTwoBitsAndKeepItsSign)
{
    struct Case { const char* name; std::int32_t hash; float phase; };
    // The phases equal the hash's remainder by 97, divided by ten: 98 leaves 1 and gives 0.1,
    // -1484390215 leaves -88 and gives -8.8. The last literal is split because the b of bung would
    // otherwise be read as part of the hex escape.
    const Case cases[] = {
        { "", 0, 0.0f },
        { "b", 98, 0.1f },
        { "Talk.orvelrack", 2092467727, 2.3f },
        { "Sunday service.orvelrack", 1320434312, 8.4f },
        // Past 2^31: negative hashes, and a remainder that stays negative.
        { "Christmas Eve.orvelrack", -1484390215, -8.8f },
        { "Jugendgottesdienst \xc3\x9c" "bung.orvelrack", -701676241, -6.6f },
    };

    for (const auto& c : cases)
    {
        const auto name = juce::String (juce::CharPointer_UTF8 (c.name));
        EXPECT_EQ (tileNameHash (name), c.hash) << c.name;
        EXPECT_NEAR (tilePhase (name), c.phase, 1.0e-5f) << c.name;
    }
}

TEST (WelcomeTexts, ratesAreListedInKilohertz)
{
    EXPECT_EQ (sampleRateText (48000.0), "48 kHz");
    EXPECT_EQ (sampleRateText (44100.0), "44.1 kHz");
    EXPECT_EQ (sampleRateText (96000.0), "96 kHz");
    EXPECT_EQ (sampleRateText (88200.0), "88.2 kHz");
    // Rounded to a tenth of a kilohertz, with a zero tenth left out.
    EXPECT_EQ (sampleRateText (48000.3), "48 kHz");
}

TEST (WelcomeTexts, meterBarsNeverGetANegativeOrUndefinedWidth)
{
    struct Case { float width; int levels; int count; float barWidth; };
    // Gaps are 3 wide and one fewer than the bars, which stop at 32: 8 bars share 270 - 21 = 249,
    // 31.125 each. At width 93 the 31 gaps of 32 bars take everything, so the count drops to 0
    // instead of giving bars without width.
    const Case cases[] = {
        { 270.0f, 0, 0, 0.0f },             // no levels: no bars, no division by zero
        { 270.0f, 1, 1, 270.0f },
        { 270.0f, 8, 8, (270.0f - 21.0f) / 8.0f },
        { 279.0f, 40, 32, (279.0f - 93.0f) / 32.0f },
        { 60.0f, 32, 0, 0.0f },             // a narrow strip: the gaps alone do not fit
        { 93.0f, 32, 0, 0.0f },
        { -10.0f, 4, 0, 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto bars = meterBarLayout (c.width, c.levels);
        EXPECT_EQ (bars.count, c.count) << c.width << " " << c.levels;
        EXPECT_FLOAT_EQ (bars.width, c.barWidth) << c.width << " " << c.levels;
    }
}
} // namespace
} // namespace tarvik::test
