/*
 * Tells callers whether to skip animation, and supplies the clock and easing step for glides; the
 * cached answer is one static without a lock, so its callers must share a thread.
 */
#include "ui/ReduceMotion.h"

#include "platform/ClientAreaAnimation.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace orvelui
{
namespace
{
    constexpr double answerLifetime = 2.0;

    struct Answer
    {
        bool reduced = false;
        double computedAt = -10.0;
    };

    Answer& cachedAnswer()
    {
        static Answer answer;
        return answer;
    }
}

double nowSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

bool reduceMotion()
{
    return reduceMotionAt (nowSeconds());
}

bool reduceMotionAt (double now)
{
    auto& answer = cachedAnswer();

    // A time before the stored one also forces a new read; its negative difference would otherwise
    // pass as fresh.
    if (now - answer.computedAt < answerLifetime && now >= answer.computedAt)
        return answer.reduced;

    const auto setting = juce::SystemStats::getEnvironmentVariable ("ORVEL_REDUCE_MOTION", {});

    if (setting.isNotEmpty())
        answer.reduced = setting != "0";
    else
        answer.reduced = tarvik::platform::clientAreaAnimationOff().value_or (false);

    answer.computedAt = now;
    return answer.reduced;
}

void forgetReducedMotionAnswer()
{
    cachedAnswer() = {};
}

float approach (float shown, float target, double dt, double tau)
{
    const auto step = juce::jlimit (0.0, maxFrameStep, dt);
    // With tau 0.05, a gap of 0.5 s counts as 0.1 and covers 1 - e^-2, about 86 percent.
    return shown + (float) (1.0 - std::exp (-step / tau)) * (target - shown);
}

} // namespace orvelui
