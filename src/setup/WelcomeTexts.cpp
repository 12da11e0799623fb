/*
 * Turns plain values into the wording, colours and layout numbers that a page shows. The functions
 * keep no state and the clock is passed in, so a caller decides what "now" means. Most are
 * independent; dateLineText builds on greetingForHour, and tilePhase on tileNameHash. Colours come
 * from the palette at the moment of the call, so a stored verdict keeps its old colour after a
 * skin change.
 */
#include "setup/WelcomeTexts.h"

#include "ui/ReduceMotion.h"
#include "ui/SkinPalette.h"

#include <cmath>

namespace tarvik
{
namespace
{
constexpr juce::int64 dayMs = 86400000;

juce::String withoutLeadingZero (const juce::String& text)
{
    return text.startsWithChar ('0') ? text.substring (1) : text;
}

bool sameLocalDay (juce::Time a, juce::Time b)
{
    // The day of the year alone would also match the same day in another year.
    return a.getYear() == b.getYear() && a.getDayOfYear() == b.getDayOfYear();
}
} // namespace

juce::String greetingForHour (int hour)
{
    if (hour >= 5 && hour <= 11)
        return "MORNING";

    if (hour >= 12 && hour <= 16)
        return "AFTERNOON";

    if (hour >= 17 && hour <= 21)
        return "EVENING";

    return "NIGHT";
}

juce::String dateLineText (juce::Time localNow)
{
    // The separator is given as UTF-8 bytes through CharPointer_UTF8, because a String made from a
    // plain literal expects ASCII.
    return localNow.formatted ("%A").toUpperCase() + " " + greetingForHour (localNow.getHours())
           + juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "))
           + withoutLeadingZero (localNow.formatted ("%d %B")).toUpperCase();
}

juce::String formatSessionDate (juce::int64 ms, juce::int64 nowMs)
{
    if (ms == 0)
        return {};

    const juce::Time when (ms), now (nowMs);

    if (sameLocalDay (when, now))
        return "Today at " + withoutLeadingZero (when.formatted ("%I:%M %p"));

    // This must come before the weekday test, which yesterday would also pass.
    if (sameLocalDay (when, juce::Time (nowMs - dayMs)))
        return "Yesterday";

    // A file dated in the future (a clock set wrong) is no "days ago".
    if (nowMs - ms >= 0 && nowMs - ms < 7 * dayMs)
        return when.formatted ("%A");

    if (when.getYear() == now.getYear())
        return withoutLeadingZero (when.formatted ("%d %b"));

    return when.formatted ("%b %Y");
}

juce::String describeLastSession (const WelcomeLastSession& session)
{
    juce::StringArray parts;

    if (session.sceneName.isNotEmpty())
        parts.add ("Scene: " + session.sceneName);

    // The channel part is added even for 0, so the line is never empty.
    parts.add (juce::String (session.channelCount) + (session.channelCount == 1 ? " channel" : " channels"));

    if (session.sceneCount > 0)
        parts.add (juce::String (session.sceneCount) + (session.sceneCount == 1 ? " scene" : " scenes"));

    return parts.joinIntoString (juce::CharPointer_UTF8 (" \xc2\xb7 "));
}

juce::String continueText (const WelcomeLastSession& session)
{
    if (! session.available)
        return "Go to the mixer";

    auto title = session.title;

    // Five characters are dropped, the space included: "Your last mix" becomes "Continue your last
    // mix".
    if (title.startsWith ("Your "))
        title = "your " + title.substring (5);

    return "Continue " + title;
}

juce::String greetingWord (bool lastMixAvailable)
{
    return lastMixAvailable ? "Welcome back" : "Welcome";
}

LatencyVerdict latencyVerdict (double latencyMs)
{
    using orvelui::SkinPalette;

    if (latencyMs <= 0.0)
        return { "no audio device", SkinPalette::textDim };

    if (latencyMs < 4.0)
        return { "great for live", SkinPalette::good };

    if (latencyMs < 8.0)
        return { "fine for speech", SkinPalette::warn };

    return { "too slow for in-ears", SkinPalette::danger };
}

float entranceProgress (double secondsSinceShown, double delaySeconds, bool reducedMotion)
{
    if (reducedMotion)
        return 1.0f;

    // The limit holds the result at 0 before the delay and at 1 after the end. Halfway, at 0.35
    // seconds, t = 0.5 gives 0.875.
    const auto t = juce::jlimit (0.0, 1.0, (secondsSinceShown - delaySeconds) / 0.7);
    return (float) (1.0 - std::pow (1.0 - t, 3.0));
}

std::int32_t tileNameHash (const juce::String& fileName)
{
    // Unsigned arithmetic makes the wrap on long names well defined; signed overflow would not be.
    // "ab" gives 31 * 97 + 98 = 3105.
    std::uint32_t h = 0;

    for (auto p = fileName.getCharPointer(); ! p.isEmpty();)
        h = 31u * h + (std::uint32_t) p.getAndAdvance();

    // Two's complement, as a signed 32-bit hash would read it.
    return (std::int32_t) h;
}

float tilePhase (const juce::String& fileName)
{
    // The result lies between -9.6 and 9.6. For "ab", 3105 % 97 is 1, so the phase is 0.1.
    return (float) (tileNameHash (fileName) % 97) * 0.1f;
}

juce::String sampleRateText (double rate)
{
    // A remainder under half a hertz counts as whole kilohertz: 48000 leaves 0, while 44100 leaves
    // 100 and gets a decimal.
    if (std::abs (std::fmod (rate, 1000.0)) < 0.5)
        return juce::String (juce::roundToInt (rate / 1000.0)) + " kHz";

    return juce::String (rate / 1000.0, 1) + " kHz";
}

juce::String withCapital (const juce::String& text)
{
    if (text.isEmpty())
        return text;

    return juce::String::charToString (juce::CharacterFunctions::toUpperCase (text[0])) + text.substring (1);
}

MeterBarLayout meterBarLayout (float availableWidth, int levelCount, int maxBars)
{
    const auto n = juce::jmin (levelCount, maxBars);

    // Returning here also keeps the division below from dividing by zero.
    if (n <= 0)
        return {};

    // n bars have n - 1 gaps: 200 pixels for 32 bars leave 107 after the gaps, about 3.3 each.
    const auto width = (availableWidth - (float) (n - 1) * 3.0f) / (float) n;

    // Written as a negation so that a width that is not a number is rejected too.
    if (! (width > 0.0f))
        return {};

    return { n, width };
}

} // namespace tarvik
