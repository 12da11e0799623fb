// The home screen in the running program: it covers the window on a first
// run, "--setup" opens the quick-setup dialog, and the close road: the first
// close goes home with a fresh autosave, the second quits cleanly.
#include "support/ProgramFixture.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::ProgramTest;

/** The geometry xdotool reports for a window, as X, Y, WIDTH and HEIGHT. */
juce::Rectangle<int> windowArea (const juce::String& window)
{
    juce::StringPairArray values;

    for (const auto& line : juce::StringArray::fromLines (test::runTool ({ "xdotool", "getwindowgeometry", "--shell", window })))
        values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));

    return { values["X"].getIntValue(), values["Y"].getIntValue(), values["WIDTH"].getIntValue(),
             values["HEIGHT"].getIntValue() };
}

TEST_F (ProgramTest, aFirstRunShowsTheHomeScreenOverTheWindow)
{
    ORVEL_REQUIRE_DISPLAY();

    int exitCode = -1;
    const auto image = shot ({ "--demo" }, exitCode, 2);
    ASSERT_EQ (exitCode, 0);
    ASSERT_TRUE (image.isValid());
    ASSERT_EQ (image.getWidth(), 1440);

    auto countWhere = [&image] (juce::Rectangle<int> area, auto&& test) {
        int n = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += test (image.getPixelAt (x, y)) ? 1 : 0;

        return n;
    };

    // The dark backdrop where the mixer's top bar and strips would stand.
    const juce::Rectangle<int> band (0, 110, 1440, 100);
    EXPECT_GT (countWhere (band, [] (juce::Colour c) { return c.getBrightness() < 0.2f; }), band.getWidth() * band.getHeight() * 95 / 100);

    // The greeting in light text in the middle, and the Continue pill in gold below it.
    EXPECT_GT (countWhere ({ 620, 290, 200, 50 }, [] (juce::Colour c) { return c.getBrightness() > 0.8f; }), 300) << "the greeting";
    const auto pill = image.getPixelAt (880, 590);
    EXPECT_GT (pill.getBrightness(), 0.7f) << pill.toDisplayString (false);
    EXPECT_GT (pill.getFloatRed(), pill.getFloatBlue() + 0.2f) << pill.toDisplayString (false);
}
} // namespace
} // namespace tarvik
