#pragma once

namespace orvelui
{

/** Meter ballistics in dB: the shown level rises at once and falls with a
    time constant of 0.1 s; the peak line holds for 1.2 s, then falls 60 dB
    per second towards the level. A value owned by one meter; message thread. */
class LevelMotion
{
public:
    /** A new level measured at time now (seconds). */
    void setLevel (float levelDb, double now);

    /** Moves the shown level and the peak on by dt seconds (clamped to
        0..0.1 s). Returns true while either is still above the level. */
    bool advance (double dt, double now);

    float getShown() const noexcept { return shown; }
    float getTarget() const noexcept { return target; }
    float getPeak() const noexcept { return peak; }

    static constexpr float silenceDb = -100.0f;
    static constexpr double timeConstant = 0.1;
    static constexpr float snapDb = 0.05f;
    static constexpr float floorDb = -99.0f;
    static constexpr double peakHoldSeconds = 1.2;
    static constexpr float peakFallDbPerSecond = 60.0f;

private:
    float shown = silenceDb;
    float target = silenceDb;
    float peak = silenceDb;
    double peakTime = 0.0;
};

/** A value that glides to its target with a time constant of 0.03 s and
    snaps within 0.0015. A value owned by one view; message thread. */
class ValueGlide
{
public:
    /** Returns whether the value now animates (never with reduced motion). */
    bool setTarget (float value);

    /** Moves the value on by dt seconds; returns whether it still animates. */
    bool advance (double dt);

    /** Puts the value there at once. */
    void jumpTo (float value) noexcept { shown = target = value; animating = false; }

    float getShown() const noexcept { return shown; }
    float getTarget() const noexcept { return target; }
    bool isAnimating() const noexcept { return animating; }

private:
    float shown = 0.0f;
    float target = 0.0f;
    bool animating = false;
};

} // namespace orvelui
