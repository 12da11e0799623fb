/*
 * Drives the interface's moving parts with time under the test's control: slider thumbs that glide
 * to a new value, meters that fall back, a plain value glide and the frame clock. The fixture
 * supplies a hand-stepped tick source and switches motion on through ORVEL_REDUCE_MOTION, so a
 * test sets a value, advances frames and compares what is shown. Slider glides take their frames
 * from that shared source, while meters and value glides are advanced directly. The reduced-motion
 * answer is cached, so a test that changes the variable must drop the answer or step past its
 * lifetime. A clock whose step says stop detaches through a posted message, so the order of
 * stepping and pumping messages matters.
 */
#include "UiTestHelpers.h"

#include "ui/FrameClock.h"
#include "ui/LevelMotion.h"
#include "ui/ReduceMotion.h"
#include "ui/SliderMotion.h"
#include "support/TestSupport.h"

#include <cmath>
#include <optional>

namespace orvelui
{
namespace
{
constexpr double frame = 1.0 / 60.0;

/** Motion on, frames stepped by hand, the cached motion answer dropped
    before and after. */
class MotionTest : public ::testing::Test
{
protected:
    // Members are built before this body runs, so the variable already reads "0" when the old
    // answer is dropped.
    MotionTest() { forgetReducedMotionAnswer(); }
    ~MotionTest() override { forgetReducedMotionAnswer(); }

    /** Steps frames until the time has passed (at most 2 s). */
    void stepFor (double seconds, double dt = frame)
    {
        // The small margin keeps rounding in the summed time from adding a frame: 0.1 s at 1/60 s
        // gives exactly 6 steps, even if six additions end a hair below 0.1.
        for (double t = 0; t < seconds - 1.0e-9; t += dt)
            ticks.advance (dt);
    }

    // Runs the message loop for 20 ms of real time. Advancing the ticks delivers no posted
    // messages, so a clock's delayed detach needs this call.
    void pumpMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

    tarvik::test::ScopedEnvironment motionOn { "ORVEL_REDUCE_MOTION", "0" };
    ManualFrameTicks ticks;
    // Declared after ticks because it refers to it: it is built later and destroyed first.
    ScopedFrameTicks useTicks { ticks };
};

// Over the range 0 to 1 a value equals its own proportion, so tests can compare shownProportion
// with the value they set. The starting value is set without notification, so no listener hears of
// it.
void makeUnitSlider (juce::Slider& slider, double value)
{
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setRange (0.0, 1.0);
    slider.setValue (value, juce::dontSendNotification);
    slider.setSize (40, 200);
}

TEST (ReduceMotion, followsTheVariableAndKeepsItsAnswerForTwoSeconds)
{
    // This test runs without the fixture, so it drops the cached answer itself, here and at the
    // end.
    forgetReducedMotionAnswer();
    {
        tarvik::test::ScopedEnvironment variable ("ORVEL_REDUCE_MOTION", "1");
        EXPECT_TRUE (reduceMotionAt (100.0));
    }
    {
        tarvik::test::ScopedEnvironment variable ("ORVEL_REDUCE_MOTION", "0");
        EXPECT_TRUE (reduceMotionAt (101.9)) << "the answer of 100.0 still holds";
        // 2.1 s after the answer of 100.0 the variable is read again. The later times, 104.5 and
        // 107.0, are also more than 2 s after the reading before them, so each block sees its own
        // value.
        EXPECT_FALSE (reduceMotionAt (102.1));
    }
    {
        tarvik::test::ScopedEnvironment variable ("ORVEL_REDUCE_MOTION", "yes");
        EXPECT_TRUE (reduceMotionAt (104.5));
    }
    {
        // Unset or empty: the desktop decides, and this platform has no setting.
        tarvik::test::ScopedEnvironment variable ("ORVEL_REDUCE_MOTION", "");
        EXPECT_FALSE (reduceMotionAt (107.0));
    }
    forgetReducedMotionAnswer();
}

TEST_F (MotionTest, aJumpGlidesAboutNinetySixPercentInATenthOfASecondThenLandsExactly)
{
    juce::Slider slider;
    makeUnitSlider (slider, 0.2);
    // This query comes before the value changes, so 0.2 is the position the glide sets out from.
    EXPECT_FLOAT_EQ (SliderMotion::shownProportion (slider), 0.2f);

    slider.setValue (0.8, juce::sendNotificationSync);
    auto* motion = SliderMotion::find (slider);
    ASSERT_NE (motion, nullptr);
    EXPECT_TRUE (motion->isAnimating());
    EXPECT_FLOAT_EQ (SliderMotion::shownProportion (slider), 0.2f) << "no frame yet";

    stepFor (0.1);
    // The share of the way from 0.2 to 0.8 already travelled. With a time constant of 0.03 s it is
    // 1 - e^-3.33, about 0.964, after 0.1 s, which puts the thumb near 0.779.
    const auto covered = (SliderMotion::shownProportion (slider) - 0.2f) / 0.6f;
    EXPECT_NEAR (covered, 1.0 - std::exp (-0.1 / 0.03), 0.01);

    // After 0.3 s in all, a pure exponential would still be 0.6 * e^-10, about 0.00003, short of
    // the target. The exact comparison below therefore needs a final step that lands on the value.
    stepFor (0.2);
    EXPECT_FALSE (motion->isAnimating());
    EXPECT_EQ (SliderMotion::shownProportion (slider), 0.8f);

    // The clock lets go one message after its step said stop.
    EXPECT_EQ (ticks.attachedCount(), 1);
    pumpMessages();
    EXPECT_EQ (ticks.attachedCount(), 0);
}

TEST_F (MotionTest, aStalledFrameCountsAsATenthOfASecond)
{
    juce::Slider slider;
    makeUnitSlider (slider, 0.2);
    SliderMotion::shownProportion (slider);
    slider.setValue (0.8, juce::sendNotificationSync);

    // One frame of 0.5 s must move the thumb only as far as 0.1 s would, about 0.964 of the way.
    // Uncapped, the step would cover practically all of it and fail the 0.99 limit.
    ticks.advance (0.5);
    const auto covered = (SliderMotion::shownProportion (slider) - 0.2f) / 0.6f;
    EXPECT_NEAR (covered, 1.0 - std::exp (-0.1 / 0.03), 0.002);
    EXPECT_LT (covered, 0.99f);
}

TEST_F (MotionTest, theThumbFollowsADragAtOnceAndGlidesAgainAfterRelease)
{
    juce::Slider slider;
    makeUnitSlider (slider, 0.2);
    SliderMotion::shownProportion (slider);
    auto* motion = SliderMotion::find (slider);
    ASSERT_NE (motion, nullptr);

    // There is no mouse here, so the test reports the drag itself. This has to come before the
    // value change, which would otherwise start a glide.
    motion->dragged();
    slider.setValue (0.7, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (SliderMotion::shownProportion (slider), 0.7f);
    EXPECT_FALSE (motion->isAnimating());

    motion->released();
    slider.setValue (0.0, juce::sendNotificationSync); // a double-click reset
    EXPECT_TRUE (motion->isAnimating());
    EXPECT_FLOAT_EQ (SliderMotion::shownProportion (slider), 0.7f);
}

TEST_F (MotionTest, aValueThatReturnsBeforeAnyFrameStopsTheGlide)
{
    juce::Slider slider;
    makeUnitSlider (slider, 0.2);
    SliderMotion::shownProportion (slider);

    // No frame runs between the two changes, so the thumb still stands at 0.2 when the target
    // returns there. The second change has to cancel the glide towards 0.8, although nothing is
    // left to travel.
    slider.setValue (0.8, juce::sendNotificationSync);
    slider.setValue (0.2, juce::sendNotificationSync);
    stepFor (0.1);

    EXPECT_FLOAT_EQ (SliderMotion::shownProportion (slider), 0.2f) << "the thumb shows the value, not the value before";
    EXPECT_FALSE (SliderMotion::find (slider)->isAnimating());
}

TEST_F (MotionTest, aDeletedSliderWhoseAddressIsReusedGetsAFreshEntry)
{
    // The optional builds both sliders in the same storage, which is how the second one gets the
    // address of the first.
    std::optional<juce::Slider> slot;
    slot.emplace();
    makeUnitSlider (*slot, 0.2);
    SliderMotion::shownProportion (*slot);
    slot->setValue (0.9, juce::sendNotificationSync);
    auto* address = &*slot;

    slot.reset();
    ASSERT_NE (SliderMotion::find (*address), nullptr);
    EXPECT_TRUE (SliderMotion::find (*address)->isDetached());
    EXPECT_EQ (ticks.attachedCount(), 0) << "the clock stops with its slider";

    // The new slider is created before messages are pumped, so the clean-up for the old one is
    // still pending when the entry at this address is taken over.
    slot.emplace();
    ASSERT_EQ (&*slot, address);
    makeUnitSlider (*slot, 0.6);
    EXPECT_FLOAT_EQ (SliderMotion::shownProportion (*slot), 0.6f);
    EXPECT_FALSE (SliderMotion::find (*slot)->isDetached());

    // The old slider's late clean-up leaves the new entry alone.
    pumpMessages();
    ASSERT_NE (SliderMotion::find (*slot), nullptr);
    EXPECT_FLOAT_EQ (SliderMotion::shownProportion (*slot), 0.6f);
}

TEST_F (MotionTest, aMeterRisesAtOnceHoldsItsPeakThenLetsItFall)
{
    LevelMotion meter;
    double now = 10.0;
    meter.setLevel (-6.0f, now);
    EXPECT_FLOAT_EQ (meter.getShown(), -6.0f);
    EXPECT_FLOAT_EQ (meter.getPeak(), -6.0f);

    meter.setLevel (-40.0f, now);
    constexpr double dt = 0.05;

    for (int i = 0; i < 2; ++i)
        meter.advance (dt, now += dt);

    // Two steps of 0.05 s make one time constant, so 1/e of the 34 between -6 and -40 remains:
    // about -27.5.
    EXPECT_NEAR (meter.getShown(), -40.0f + 34.0f * std::exp (-1.0f), 0.05f) << "0.1 s time constant";

    // The peak is checked before each step, up to 11.15, because it may begin to fall once 1.2 s
    // have passed since it was set at 10.0.
    while (now < 10.0 + 1.2 - 1.0e-9)
    {
        EXPECT_FLOAT_EQ (meter.getPeak(), -6.0f) << "held at " << now - 10.0 << " s";
        meter.advance (dt, now += dt);
    }

    for (int i = 0; i < 6; ++i)
        meter.advance (dt, now += dt);

    // Six more steps bring the time to 11.5. At 60 per second from 11.2 the peak has dropped 18,
    // to -24; the tolerance allows one step's fall of 3 either way.
    EXPECT_NEAR (meter.getPeak(), -6.0f - 60.0f * (float) (now - 11.2), 60.0f * (float) dt + 0.01f);

    bool moving = true;
    // advance returns whether anything still moves. The limit of 100 steps makes a meter that does
    // not settle fail the test instead of hanging it.
    for (int i = 0; i < 100 && moving; ++i)
        moving = meter.advance (dt, now += dt);

    EXPECT_FALSE (moving);
    EXPECT_FLOAT_EQ (meter.getShown(), -40.0f);
    EXPECT_FLOAT_EQ (meter.getPeak(), -40.0f);
}

TEST_F (MotionTest, aLevelBelowMinus99SnapsInsteadOfCreeping)
{
    LevelMotion meter;
    meter.setLevel (-98.0f, 0.0);
    meter.setLevel (-140.0f, 0.0);
    // With the usual 0.1 s time constant one frame would reach only about -104.4, so showing -140
    // here proves the jump.
    meter.advance (frame, frame);
    EXPECT_FLOAT_EQ (meter.getShown(), -140.0f);
}

TEST_F (MotionTest, aValueGlideLandsOnItsTarget)
{
    ValueGlide glide;
    // setTarget tells whether frames are needed. A new glide stands at 0, so a target of 0 needs
    // none.
    EXPECT_FALSE (glide.setTarget (0.0f));
    EXPECT_TRUE (glide.setTarget (1.0f));

    int frames = 0;
    while (glide.advance (frame) && frames < 200)
        ++frames;

    EXPECT_EQ (glide.getShown(), 1.0f);
    EXPECT_GT (frames, 5);
}

struct ReducedCase
{
    const char* value;
    bool jumps;
};

class MotionSetting : public MotionTest, public ::testing::WithParamInterface<ReducedCase> {};

TEST_P (MotionSetting, reducedMotionMakesFadersAndMetersJump)
{
    // Nested inside the fixture's "0" and undone before it. The cached answer is dropped again
    // after the change, so that this value is the one read.
    tarvik::test::ScopedEnvironment variable ("ORVEL_REDUCE_MOTION", GetParam().value);
    forgetReducedMotionAnswer();
    const auto jumps = GetParam().jumps;

    juce::Slider slider;
    makeUnitSlider (slider, 0.2);
    SliderMotion::shownProportion (slider);
    slider.setValue (0.8, juce::sendNotificationSync);
    EXPECT_EQ (SliderMotion::shownProportion (slider) == 0.8f, jumps);

    LevelMotion meter;
    meter.setLevel (-6.0f, 0.0);
    meter.setLevel (-60.0f, 0.0);
    // At 2.0 the peak's hold is over, so a jumping meter can bring both readings to -60 in this
    // one frame. With motion on, the level only gets to about -14.3.
    meter.advance (frame, 2.0);
    EXPECT_EQ (meter.getShown() == -60.0f, jumps);
    EXPECT_EQ (meter.getPeak() == -60.0f, jumps);

    ValueGlide glide;
    EXPECT_EQ (glide.setTarget (5.0f), ! jumps);
    EXPECT_EQ (glide.getShown() == 5.0f, jumps);
}

INSTANTIATE_TEST_SUITE_P (Values, MotionSetting, ::testing::Values (
    ReducedCase { "1", true }, ReducedCase { "yes", true }, ReducedCase { "0", false }));

TEST_F (MotionTest, aClockStartedAgainBeforeItsStopMessageKeepsRunning)
{
    juce::Component component;
    int steps = 0;
    bool keepGoing = false;
    // The step reads keepGoing by reference, so the test can change its answer between frames.
    FrameClock clock (component, [&] (double) { ++steps; return keepGoing; });

    clock.start();
    ticks.advance (frame);
    EXPECT_EQ (steps, 1);
    EXPECT_TRUE (clock.isAttached()) << "the stop waits for the next message";

    keepGoing = true;
    // The stop message from the first frame is still queued here. Starting again has to cancel its
    // effect, or the pump below would detach a running clock.
    clock.start();
    pumpMessages();
    EXPECT_TRUE (clock.isAttached());
    ticks.advance (frame);
    EXPECT_EQ (steps, 2);
}

TEST_F (MotionTest, aClockGoneBeforeItsStopMessageLeavesTheMessageHarmless)
{
    juce::Component component;
    {
        // The clock is destroyed at the end of this block with its stop message still queued, so
        // the pump delivers a message whose clock is gone.
        FrameClock clock (component, [] (double) { return false; });
        clock.start();
        ticks.advance (frame);
    }
    pumpMessages();
    EXPECT_EQ (ticks.attachedCount(), 0);

    auto doomed = std::make_unique<juce::Component>();
    FrameClock clock (*doomed, [] (double) { return true; });
    clock.start();
    EXPECT_EQ (ticks.attachedCount(), 1);
    doomed.reset();
    EXPECT_FALSE (clock.isAttached()) << "a deleted component stops its clock at once";
    EXPECT_EQ (ticks.attachedCount(), 0);
}

TEST (FrameClockOnAWindow, ticksFromTheDisplayAndDetachesAfterItsStepSaysStop)
{
    ORVEL_REQUIRE_DISPLAY();

    juce::Component content;
    content.setBounds (0, 0, 100, 100);
    content.addToDesktop (0);
    content.setVisible (true);

    int steps = 0;
    double longestGap = 0.0;
    FrameClock clock (content, [&] (double seconds)
    {
        // Keeps the largest gap only, so a step that reports zero seconds does not fail the test.
        longestGap = juce::jmax (longestGap, seconds);
        return ++steps < 3;
    });

    clock.start();
    ASSERT_TRUE (tarvik::test::pumpUntil ([&] { return ! clock.isAttached(); }, 5000));
    // More than 3 steps are allowed, because further frames can arrive between the step that says
    // stop and the message that detaches.
    EXPECT_GE (steps, 3);
    EXPECT_GT (longestGap, 0.0);

    const auto stepsWhenDetached = steps;
    tarvik::test::pumpFor (100);
    EXPECT_EQ (steps, stepsWhenDetached) << "no frames after detaching";

    clock.start();
    // One more step is enough: the counter is already past 3, so the step says stop again at once.
    EXPECT_TRUE (tarvik::test::pumpUntil ([&] { return steps > stepsWhenDetached; }, 5000));
    content.removeFromDesktop();
}
} // namespace
} // namespace orvelui
