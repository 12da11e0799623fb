/*
 * Checks a level meter from the linear level it is given, through its motion in dB, down to the
 * pixels it draws. Setting a level gives the motion a new target; a rise shows at once, while a
 * fall needs frames, which the tests step by hand, so no real time passes for it. Bar and peak
 * line fall by different rules, and reduced motion replaces both falls with jumps.
 */
#include "views/MeterBar.h"

#include "support/TestSupport.h"
#include "ui/FrameTicks.h"
#include "ui/ReduceMotion.h"
#include "ui/Theme.h"
#include "ui/UiTestHelpers.h"
#include "views/LevelLaws.h"

#include <cmath>

namespace tarvik
{
namespace
{
using orvelui::SkinPalette;
using orvelui::shown;
using orvelui::test::closeColour;

// The drawn lengths count pixels up from the bottom while image rows count down from the top, so a
// length n ends at row 210 - n.
constexpr int meterHeight = 210;

// The inverse of 20 * log10, since setLevel takes a linear level: -20 dB gives 0.1.
float linear (float dB) { return std::pow (10.0f, dB / 20.0f); }

/** A meter of 10 x 210 with frames stepped by hand, motion on unless a test says. */
class MeterTest : public orvelui::test::UiKitTest
{
protected:
    void SetUp() override
    {
        UiKitTest::SetUp();
        // The reduced motion answer is remembered once asked. Forgetting it makes the meter see
        // the variable that the motion member has set to 0.
        orvelui::forgetReducedMotionAnswer();
        meter = std::make_unique<MeterBar>();
        meter->setSize (10, meterHeight);
    }

    void TearDown() override
    {
        // The meter goes while the hand-stepped ticks it may be attached to still exist. The
        // answer is forgotten after it, so the next test asks again.
        meter.reset();
        orvelui::forgetReducedMotionAnswer();
        UiKitTest::TearDown();
    }

    /** Runs frames of 1/60 s for about the given time. */
    void runFor (double seconds)
    {
        // Rounded to whole frames: 0.1 s is 6 frames and 0.35 s is 21.
        for (int i = 0; i < juce::roundToInt (seconds * 60.0); ++i)
            ticks.advance (1.0 / 60.0);
    }

    // Column 5 is the middle of the 10 px width. Each call renders the meter anew.
    juce::Colour pixel (int y) { return tarvik::test::renderComponent (*meter).getPixelAt (5, y); }

    tarvik::test::ScopedEnvironment motion { "ORVEL_REDUCE_MOTION", "0" };
    orvelui::ManualFrameTicks ticks;
    orvelui::ScopedFrameTicks useTicks { ticks };
    std::unique_ptr<MeterBar> meter;
};

// Silence has no finite level in dB, so the target stops at -100. A drawn peak of -1 means no line
// at all. 1.0e-9 would be -180 dB and stops at the same floor.
TEST_F (MeterTest, silenceIsAnEmptyBarAndFullScaleAFullBarWithARedPeakLine)
{
    meter->setLevel (0.0f);
    EXPECT_FLOAT_EQ (meter->getMotion().getTarget(), -100.0f);
    EXPECT_EQ (meter->getDrawnLength(), 0);
    EXPECT_EQ (meter->getDrawnPeak(), -1);
    EXPECT_TRUE (closeColour (pixel (100), shown (0xff0a0a09), 1)) << "only the track";

    meter->setLevel (1.0e-9f);
    EXPECT_FLOAT_EQ (meter->getMotion().getTarget(), -100.0f) << "not below -100 dB";

    meter->setLevel (1.0f);
    EXPECT_EQ (meter->getDrawnLength(), meterHeight);
    EXPECT_EQ (meter->getDrawnPeak(), meterHeight);
    EXPECT_TRUE (closeColour (pixel (0), SkinPalette::danger, 1)) << "the peak line at the top";
}

// The separators sit on rows divisible by 3. The stops fall at 210 * 0.38 = 79.8 and 210 * 0.16 =
// 33.6, so rows 79 and 34 are next to them and clear of a separator.
TEST_F (MeterTest, theBarIsTheGradientOverTheWholeHeightCutByDarkSeparators)
{
    meter->setLevel (1.0f);
    const auto image = tarvik::test::renderComponent (*meter);

    // Rows next to the gradient's stops (0.62 and 0.84 of the height up), away from separators.
    EXPECT_TRUE (closeColour (image.getPixelAt (5, 79), SkinPalette::good, 4));
    EXPECT_TRUE (closeColour (image.getPixelAt (5, 34), shown (0xffe7c04e), 6));
    EXPECT_TRUE (closeColour (image.getPixelAt (5, meterHeight - 2), shown (0xff2fae7f), 4));
    for (int y : { meterHeight - 3, meterHeight - 6, meterHeight - 99 })
        EXPECT_TRUE (closeColour (image.getPixelAt (5, y), image.getPixelAt (5, y + 1).overlaidWith (shown (0xe60a0a09)), 3))
            << "a separator every 3 px, row " << y;

    // At -20 dB the bar reaches 0.45 of the height and the amber peak line sits on it.
    meter.reset();
    // A fresh meter, because the old one still holds its peak line at full scale.
    meter = std::make_unique<MeterBar>();
    meter->setSize (10, meterHeight);
    meter->setLevel (linear (-20.0f));
    const auto length = juce::roundToInt (0.45f * meterHeight);
    EXPECT_EQ (meter->getDrawnLength(), length);
    const auto lower = tarvik::test::renderComponent (*meter);
    EXPECT_TRUE (closeColour (lower.getPixelAt (5, meterHeight - length), shown (0xffe7c04e), 1)) << "peak line below the top";
    EXPECT_TRUE (closeColour (lower.getPixelAt (5, meterHeight - length - 2), shown (0xff0a0a09), 1)) << "above the bar";
}

TEST_F (MeterTest, aLevelJustAboveSixtyBelowDrawsNothingAndTheSameLevelTwiceDoesNotRepaint)
{
    meter->setLevel (linear (-59.95f));
    EXPECT_EQ (meter->getDrawnLength(), 0);
    EXPECT_LT (meter->getDrawnPeak(), 1);

    meter->setLevel (0.5f);
    const auto requests = meter->getRepaintRequests();
    meter->setLevel (0.5f);
    EXPECT_EQ (meter->getRepaintRequests(), requests);
}

TEST_F (MeterTest, afterAPeakTheBarFallsTheLineHoldsThenFallsAndTheClockDetaches)
{
    meter->setLevel (linear (-30.0f));
    meter->setLevel (0.0f);
    EXPECT_TRUE (meter->isAnimating());

    runFor (0.1);
    EXPECT_NEAR (meter->getMotion().getShown(), -100.0f + 70.0f * std::exp (-1.0f), 1.0f) << "time constant 0.1 s";
    EXPECT_FLOAT_EQ (meter->getMotion().getPeak(), -30.0f);

    runFor (1.0);
    EXPECT_FLOAT_EQ (meter->getMotion().getPeak(), -30.0f) << "held for 1.2 s";
    EXPECT_EQ (meter->getDrawnPeak(), meter->lengthFor (-30.0f));

    runFor (0.35); // 0.25 s past the hold
    EXPECT_NEAR (meter->getMotion().getPeak(), -45.0f, 1.5f) << "60 dB per second";
    EXPECT_EQ (meter->getDrawnPeak(), meter->lengthFor (meter->getMotion().getPeak()));

    runFor (1.2);
    EXPECT_EQ (meter->getDrawnLength(), 0);
    EXPECT_EQ (meter->getDrawnPeak(), -1);
    // Detaching may need the message loop, so it is pumped for at most 2 s instead of being
    // expected right after the last frame.
    EXPECT_TRUE (tarvik::test::pumpUntil ([this] { return ! meter->isAnimating(); }, 2000));
    EXPECT_EQ (ticks.attachedCount(), 0);
}

TEST_F (MeterTest, withReducedMotionTheBarDropsAtTheNextFrameAndTheLineAtTheFirstFrameAfterItsHold)
{
    tarvik::test::ScopedEnvironment reduced ("ORVEL_REDUCE_MOTION", "1");
    // Needed once more, or an answer remembered from the fixture's 0 could still be in use.
    orvelui::forgetReducedMotionAnswer();

    meter->setLevel (linear (-30.0f));
    meter->setLevel (0.0f);
    ticks.advance (1.0 / 60.0);
    EXPECT_EQ (meter->getDrawnLength(), 0);
    EXPECT_EQ (meter->getDrawnPeak(), meter->lengthFor (-30.0f));

    // With the frame above this makes about 1.217 s, just past the hold. A normal fall would be
    // only 1 dB down by now, so a missing line proves the jump.
    runFor (1.2);
    EXPECT_EQ (meter->getDrawnPeak(), -1) << "no fall at 60 dB/s";
}

TEST_F (MeterTest, isOpaqueDeafToClicksAndTakesTheBackgroundItIsGiven)
{
    EXPECT_TRUE (meter->isOpaque());
    bool self = true, children = true;
    meter->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_EQ (meter->findColour (MeterBar::backgroundColourId), Theme::panelHigh);

    // Giving the colour it already has must cost no repaint, and a new colour exactly one.
    const auto requests = meter->getRepaintRequests();
    meter->setBackground (Theme::panelHigh);
    EXPECT_EQ (meter->getRepaintRequests(), requests);
    meter->setBackground (Theme::raised);
    EXPECT_EQ (meter->getRepaintRequests(), requests + 1);
}

} // namespace
} // namespace tarvik
