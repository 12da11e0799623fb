#pragma once

namespace orvelui
{

/** Seconds on a monotonic high-resolution clock (the framework's
    high-resolution millisecond counter / 1000). Any thread. */
double nowSeconds();

/** True when animation must be skipped: "ORVEL_REDUCE_MOTION" set to anything
    but "" or "0"; "0" keeps motion on; unset or empty leaves it to the
    desktop's setting (motion on when the desktop has none). The answer is
    computed at most once every 2 seconds. Message thread. */
bool reduceMotion();

/** Same as reduceMotion, at a given time on the nowSeconds clock. */
bool reduceMotionAt (double now);

/** Drops the cached answer, so the next call reads the setting again. */
void forgetReducedMotionAnswer();

/** Seconds a glide's time step may cover: frame gaps are clamped to 0..0.1 s. */
constexpr double maxFrameStep = 0.1;

/** One step of an exponential approach: shown moves by 1 - e^(-dt/tau) of the
    way to target, with dt clamped to 0..maxFrameStep. */
float approach (float shown, float target, double dt, double tau);

} // namespace orvelui
