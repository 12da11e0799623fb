#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvik
{

/** The welcome page's moving night sky: a warm radial base, a breathing
    accent glow along the bottom and a vignette, kept at half resolution and
    recomposed only when the clock moved, with 70 twinkling stars and 24
    rising sparks drawn over it on every paint. Owned by the welcome page;
    message thread only. */
class WelcomeBackdrop
{
public:
    /** Draws the backdrop over (0, 0, width, height) at clock t (seconds). */
    void paint (juce::Graphics& g, int width, int height, double t);

    /** Drops the cached images, so the next paint builds them in the current colours. */
    void forget() noexcept { builtWidth = builtHeight = -1; }

    /** How often the half-size composite was redrawn (for the benchmark and tests). */
    int getCompositeCount() const noexcept { return composites; }

    static constexpr int starCount = 70;
    static constexpr int sparkCount = 24;

private:
    void rebuild (int width, int height);
    static void doubleInto (const juce::Image& half, juce::Image& full, int firstHalfRow);
    void recompose (int width, int height, double t);
    static void paintStars (juce::Graphics& g, int width, int height, double t);
    static void paintSparks (juce::Graphics& g, int width, int height, double t);

    juce::Image base, vignette, composite;
    juce::Image shown; // the composite at full size, as each paint draws it
    int builtWidth = -1, builtHeight = -1;
    double composedAt = 0.0;
    bool composed = false;
    int composites = 0;
};

} // namespace tarvik
