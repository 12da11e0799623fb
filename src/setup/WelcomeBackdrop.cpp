#include "setup/WelcomeBackdrop.h"

#include "ui/SkinPalette.h"

#include <cmath>

namespace tarvik
{
namespace
{
using orvelui::SkinPalette;

constexpr double twoPi = juce::MathConstants<double>::twoPi;

double fract (double x)
{
    return x - std::floor (x);
}

/** A fixed pseudo-random number 0..1 for each k, the same on every paint. */
double scatter (double k)
{
    return fract (std::sin (k * 12.9898) * 43758.5453);
}

void fillDisc (juce::Graphics& g, float cx, float cy, float diameter, juce::Colour colour)
{
    g.setColour (colour);
    g.fillEllipse (cx - diameter * 0.5f, cy - diameter * 0.5f, diameter, diameter);
}
} // namespace

void WelcomeBackdrop::rebuild (int width, int height)
{
    const auto w = juce::jmax (1, (width + 1) / 2), h = juce::jmax (1, (height + 1) / 2);
    base = juce::Image (juce::Image::ARGB, w, h, true);
    vignette = juce::Image (juce::Image::ARGB, w, h, true);
    composite = juce::Image (juce::Image::ARGB, w, h, true);
    builtWidth = width;
    builtHeight = height;
    composed = false;

    const auto W = (float) width, H = (float) height;

    {
        juce::Graphics g (base);
        g.addTransform (juce::AffineTransform::scale (0.5f));
        const auto reach = juce::jmax (W, H) * 0.62f;
        juce::ColourGradient gradient (juce::Colour (0xff1f1b15), W * 0.5f, 0.0f, SkinPalette::bgDeep, W * 0.5f, reach, true);
        gradient.addColour (0.62, juce::Colour (0xff0d0c0b));
        g.setGradientFill (gradient);
        g.fillRect (0.0f, 0.0f, W, H);
    }

    {
        juce::Graphics g (vignette);
        g.addTransform (juce::AffineTransform::scale (0.5f));
        const auto cy = H * 0.45f;
        const auto radius = std::hypot (W * 0.5f, H * 0.6f);
        juce::ColourGradient gradient (juce::Colours::transparentBlack, W * 0.5f, cy,
                                       SkinPalette::bgDeep.withAlpha ((juce::uint8) 178), W * 0.5f, cy + radius, true);
        gradient.addColour (0.55, juce::Colours::transparentBlack);
        g.setGradientFill (gradient);
        g.fillRect (0.0f, 0.0f, W, H);
    }
}

void WelcomeBackdrop::recompose (int width, int height, double t)
{
    const auto W = (float) width, H = (float) height;
    juce::Graphics g (composite);
    g.drawImageAt (base, 0, 0);
    g.addTransform (juce::AffineTransform::scale (0.5f));

    // The breathing glow: an ellipse below the bottom edge, its gradient scaled with it.
    const auto breath = (std::sin (twoPi * t / 6.0) * 0.5 + 0.5) * 0.3 + 0.5;
    const auto ellipse = juce::Rectangle<float> (W * 0.8f, 220.0f).withCentre ({ W * 0.5f, H + 30.0f });
    juce::ColourGradient glow (SkinPalette::accent.withMultipliedAlpha ((float) (breath * 0.11)), 0.0f, 0.0f,
                               SkinPalette::accent.withAlpha (0.0f), 1.0f, 0.0f, true);
    g.saveState();
    g.addTransform (juce::AffineTransform::scale (ellipse.getWidth() * 0.5f, ellipse.getHeight() * 0.5f)
                        .translated (ellipse.getCentreX(), ellipse.getCentreY()));
    g.setGradientFill (glow);
    g.fillEllipse (-1.0f, -1.0f, 2.0f, 2.0f);
    g.restoreState();

    g.addTransform (juce::AffineTransform::scale (2.0f));
    g.drawImageAt (vignette, 0, 0);
    composedAt = t;
    composed = true;
    ++composites;
}

void WelcomeBackdrop::paint (juce::Graphics& g, int width, int height, double t)
{
    if (width <= 0 || height <= 0)
        return;

    if (width != builtWidth || height != builtHeight)
        rebuild (width, height);

    if (! composed || std::abs (t - composedAt) > 0.0001)
        recompose (width, height, t);

    g.saveState();
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (composite, juce::AffineTransform::scale (2.0f));
    g.restoreState();

    paintStars (g, width, height, t);
    paintSparks (g, width, height, t);
}

void WelcomeBackdrop::paintStars (juce::Graphics& g, int width, int height, double t)
{
    for (int i = 0; i < starCount; ++i)
    {
        const auto cx = (float) (scatter (i + 1) * width), cy = (float) (scatter (i + 101) * height);
        const auto q = std::sin (twoPi * (scatter (i + 401) * 6.0 + t) / (scatter (i + 301) * 4.0 + 2.5)) * 0.5 + 0.5;
        auto size = (i % 9 == 0) ? 3.0 : (double) juce::roundToInt (scatter (i + 201) * 1.4) + 1.0;
        size *= 0.8 + 0.2 * q;
        const auto colour = (i % 5 == 0) ? juce::Colour (0xff9fe9cf) : SkinPalette::accentLight;
        const auto brightness = (float) (0.25 + 0.3 * q);
        const auto glowSize = (i % 9 == 0) ? 5.0f : 2.0f;

        fillDisc (g, cx, cy, 2.0f * glowSize + (float) size, colour.withMultipliedAlpha (0.25f * brightness));
        fillDisc (g, cx, cy, (float) size, colour.withMultipliedAlpha (brightness));
    }
}

void WelcomeBackdrop::paintSparks (juce::Graphics& g, int width, int height, double t)
{
    for (int k = 0; k < sparkCount; ++k)
    {
        const auto f = std::fmod (0.53 * k + t, 11.0) / 11.0;
        const auto envelope = (float) ((f < 0.15 ? f / 0.15 : 1.0 - (f - 0.15) / 0.85) * 0.6);
        const auto z = (float) (k % 3 + 2);
        const auto x = (float) (((61 * k) % 100) / 118.0 + 0.08) * (float) width;
        const auto y = (float) (height + 10 - 0.75 * height * f);
        const auto colour = (k % 4 == 0) ? SkinPalette::good : SkinPalette::accentPale;

        if (envelope <= 0.0f)
            continue;

        const auto cx = x + z * 0.5f, cy = y + z * 0.5f;
        fillDisc (g, cx, cy, 4.0f * z, colour.withMultipliedAlpha (0.16f * envelope));
        fillDisc (g, cx, cy, z, colour.withMultipliedAlpha (envelope));
    }
}

} // namespace tarvik
