#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace tarvik
{

/** What the welcome page knows of the last mix (the main window fills it). */
struct WelcomeLastSession
{
    bool available = false;       // there is a last mix to continue
    juce::String title;           // "Your last mix", or the session file's name without extension
    juce::String sceneName;       // the current scene, empty when there is none
    int channelCount = 0;         // channels in use
    int sceneCount = 0;           // number of scenes
    juce::int64 modifiedMs = 0;   // last write of the session or autosave (ms since 1970); 0 when unknown
};

/** The welcome page's texts and numbers that depend on nothing but their
    arguments. Local times use the process's time zone. Any thread. */

/** The part of the day for a local hour 0..23: "MORNING" for 5-11,
    "AFTERNOON" for 12-16, "EVENING" for 17-21, "NIGHT" otherwise. */
juce::String greetingForHour (int hour);

/** The date line over the greeting, e.g. "TUESDAY EVENING · 14 MAY". */
juce::String dateLineText (juce::Time localNow);

/** When a session was last written, as the page words it relative to now
    (both in ms since 1970): empty for 0; "Today at 9:05 PM"; "Yesterday";
    the weekday within the last 7 days; "5 Mar" this year; "Mar 2024" before. */
juce::String formatSessionDate (juce::int64 ms, juce::int64 nowMs);

/** "Scene: Intro · 12 channels · 3 scenes": the scene part only with a
    scene name, the scene count only when there are scenes. */
juce::String describeLastSession (const WelcomeLastSession& session);

/** The Continue pill's text: "Continue " and the title ("Your ..." written
    with a lower-case "your"), or "Go to the mixer" with no last mix. */
juce::String continueText (const WelcomeLastSession& session);

/** The greeting: "Welcome back" with a last mix, else "Welcome". */
juce::String greetingWord (bool lastMixAvailable);

/** What a total latency means for a live show, and the colour of its number. */
struct LatencyVerdict
{
    juce::String text;
    juce::Colour colour;
};

/** "no audio device" at 0 ms or less, "great for live" below 4 ms (green),
    "fine for speech" below 8 ms (amber), else "too slow for in-ears" (red).
    Colours are the current skin's. */
LatencyVerdict latencyVerdict (double latencyMs);

/** The eased entrance of a part that starts delaySeconds after the page
    was shown: 1 - (1 - t)^3 over 0.7 s; 1 at once under reduced motion. */
float entranceProgress (double secondsSinceShown, double delaySeconds, bool reducedMotion);

/** The 32-bit hash of a recent tile's file name (h = 31 h + code point,
    wrapping as unsigned and read as two's complement). */
std::int32_t tileNameHash (const juce::String& fileName);

/** The phase of a recent tile's waveform sketch: (hash rem 97) x 0.1, the
    remainder keeping the hash's sign. */
float tilePhase (const juce::String& fileName);

/** A sample rate as the rate picker lists it: "48 kHz", "44.1 kHz". */
juce::String sampleRateText (double rate);

/** The first letter in upper case. */
juce::String withCapital (const juce::String& text);

/** How the meter strip splits its width between level bars: count bars of
    width each, 3 px apart. No bars (count 0) when there are no levels or the
    width leaves no positive bar. */
struct MeterBarLayout
{
    int count = 0;
    float width = 0.0f;
};

MeterBarLayout meterBarLayout (float availableWidth, int levelCount, int maxBars = 32);

} // namespace tarvik
