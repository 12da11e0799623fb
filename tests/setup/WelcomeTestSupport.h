#pragma once

#include "setup/WelcomeView.h"
#include "support/TestSupport.h"
#include "ui/ReduceMotion.h"
#include "ui/UiTestHelpers.h"
#include "views/TarvikLookAndFeel.h"

#include <gtest/gtest.h>

#include <clocale>
#include <ctime>
#include <memory>

namespace tarvik::test
{

using orvelui::test::closeColour;

/** The local time zone and the time names pinned for a scope: a zone two
    hours east of UTC without daylight saving, so that local days differ
    from UTC days, and the C locale's English names. */
class ScopedLocalTime
{
public:
    ScopedLocalTime() : zone (std::make_unique<ScopedEnvironment> ("TZ", "XYZ-2"))
    {
        tzset();

        if (const auto* old = std::setlocale (LC_TIME, nullptr))
            oldLocale = old;

        std::setlocale (LC_TIME, "C");
    }

    ~ScopedLocalTime()
    {
        std::setlocale (LC_TIME, oldLocale.toRawUTF8());
        zone.reset();
        tzset();
    }

private:
    std::unique_ptr<ScopedEnvironment> zone;
    juce::String oldLocale { "C" };

    JUCE_DECLARE_NON_COPYABLE (ScopedLocalTime)
};

/** A local time in the pinned zone, in ms since 1970. */
inline juce::int64 localMs (int year, int month1, int day, int hour, int minute)
{
    return juce::Time (year, month1 - 1, day, hour, minute, 0, 0, true).toMilliseconds();
}

/** Clocks a test moves by hand. */
struct ManualClock
{
    double monotonic = 1000000.0;
    juce::int64 wall = 0;

    WelcomeView::Clock make()
    {
        return { [this] { return monotonic; }, [this] { return wall; } };
    }
};

/** The kit and the application's look and feel as the program has them,
    motion on unless a test asks otherwise, the local time pinned, and a
    welcome page on a manual clock made on demand. */
class WelcomeTest : public orvelui::test::UiKitTest
{
protected:
    void SetUp() override
    {
        UiKitTest::SetUp();
        lookAndFeel = std::make_unique<TarvikLookAndFeel>();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
        setReducedMotion (false);
        clock.wall = localMs (2026, 5, 14, 21, 5);
    }

    void TearDown() override
    {
        view.reset();
        motion.reset();
        orvelui::forgetReducedMotionAnswer();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();
        UiKitTest::TearDown();
    }

    void setReducedMotion (bool reduced)
    {
        motion.reset();
        motion = std::make_unique<ScopedEnvironment> ("ORVEL_REDUCE_MOTION", reduced ? "1" : "0");
        orvelui::forgetReducedMotionAnswer();
    }

    /** A page of the size on the manual clock, not on the desktop. */
    WelcomeView& make (int width = 1440, int height = 900)
    {
        view = std::make_unique<WelcomeView> (clock.make());
        view->setSize (width, height);
        return *view;
    }

    /** An open device that works: 48 kHz, 128 samples, 2.9 ms. */
    static WelcomeView::AudioStatus readyStatus()
    {
        WelcomeView::AudioStatus status;
        status.deviceKeys = { "ALSA|Studio 18", "JACK|system" };
        status.deviceNames = { "Studio 18", "JACK system" };
        status.currentDeviceKey = "ALSA|Studio 18";
        status.sampleRates = { 44100.0, 48000.0, 96000.0 };
        status.currentSampleRate = 48000.0;
        status.bufferSizes = { 64, 128, 256 };
        status.currentBufferSize = 128;
        status.inputCount = 18;
        status.outputCount = 8;
        status.latencyMs = 2.9;
        return status;
    }

    ScopedLocalTime localTime;
    ManualClock clock;
    std::unique_ptr<ScopedEnvironment> motion;
    std::unique_ptr<TarvikLookAndFeel> lookAndFeel;
    std::unique_ptr<WelcomeView> view;
};

} // namespace tarvik::test
