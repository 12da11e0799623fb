#pragma once

#include "ui/EmbeddedFonts.h"
#include "ui/Skins.h"
#include "ui/Typefaces.h"
#include "ui/UiKit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace orvelui::test
{

/** The kit as the application starts it (embedded faces, theme refresh,
    Dark skin), put back to the Dark skin and the embedded faces afterwards so
    that cases stay independent when the whole program runs in one process. */
class UiKitTest : public ::testing::Test
{
protected:
    void SetUp() override { initUiKit(); }

    void TearDown() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        initUiKit();
        juce::Typeface::clearTypefaceCache();
    }
};

/** Channel by channel, within tolerance. */
inline ::testing::AssertionResult closeColour (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    if (near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen())
        && near (actual.getBlue(), expected.getBlue()) && near (actual.getAlpha(), expected.getAlpha()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not " << expected.toDisplayString (true);
}

/** The smallest rectangle holding every pixel whose alpha is above threshold
    (empty when there is none). */
inline juce::Rectangle<int> inkBounds (const juce::Image& image, int threshold = 40)
{
    int left = image.getWidth(), right = -1, top = image.getHeight(), bottom = -1;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > threshold)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }

    if (right < 0)
        return {};

    return { left, top, right - left + 1, bottom - top + 1 };
}

} // namespace orvelui::test
