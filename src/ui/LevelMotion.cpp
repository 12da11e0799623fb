/*
 * Moves meter levels and gliding values towards a target that is stored first and then approached
 * by repeated advance calls. Their result tells the caller whether movement remains. With reduced
 * motion the values jump instead of gliding.
 */
#include "ui/LevelMotion.h"

#include "ui/ReduceMotion.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace orvelui
{

void LevelMotion::setLevel (float levelDb, double now)
{
    target = levelDb;

    if (levelDb > shown)
        shown = levelDb;

    // A level equal to the peak starts its hold again.
    if (levelDb >= peak)
    {
        peak = levelDb;
        peakTime = now;
    }
}

bool LevelMotion::advance (double dt, double now)
{
    const auto step = juce::jlimit (0.0, maxFrameStep, dt);
    const auto reduced = reduceMotion();

    if (shown > target)
    {
        if (reduced)
        {
            shown = target;
        }
        else
        {
            shown = approach (shown, target, step, timeConstant);

            if (shown - target <= snapDb || shown < floorDb)
                shown = target;
        }
    }

    // After the hold, a step of 0.016 s lowers the peak by 0.96 dB, and jmax stops it at the
    // target.
    if (target < peak && now - peakTime > peakHoldSeconds)
        peak = reduced ? target : juce::jmax (target, peak - peakFallDbPerSecond * (float) step);

    return shown > target || peak > target;
}

bool ValueGlide::setTarget (float value)
{
    target = value;

    if (reduceMotion())
    {
        shown = value;
        animating = false;
        return false;
    }

    animating = std::abs (shown - value) > 1.0e-4f;

    if (! animating)
        shown = value;

    return animating;
}

bool ValueGlide::advance (double dt)
{
    if (! animating)
        return false;

    shown = approach (shown, target, dt, 0.03);

    if (std::abs (target - shown) < 0.0015f)
    {
        shown = target;
        animating = false;
    }

    return animating;
}

} // namespace orvelui
