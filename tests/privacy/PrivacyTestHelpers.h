#pragma once

#include "privacy/PrivacyKit.h"
#include "ui/LookAndFeel.h"
#include "ui/UiKit.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace orvel::privacy::test
{

/** The fonts as the application has them (the kit's Inter as the default
    sans-serif face), so cards measure and draw as they do in the program. */
class PrivacyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        orvelui::initUiKit();
        lookAndFeel = std::make_unique<orvelui::LookAndFeel>();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    }

    void TearDown() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();
        juce::Typeface::clearTypefaceCache();
    }

    std::unique_ptr<orvelui::LookAndFeel> lookAndFeel;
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

} // namespace orvel::privacy::test
