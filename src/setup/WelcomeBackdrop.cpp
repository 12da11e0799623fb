/*
 * Paints an animated backdrop by caching the slow gradients and drawing the small moving shapes
 * directly. A size change makes paint call rebuild, which renders base and vignette at half size;
 * a moved clock makes it call recompose, which renews the glow rows of composite and doubles them
 * into shown. Stars and sparks then go on top at full size, computed from the clock alone, so they
 * keep no state between paints. The order matters: rebuild clears composed, so a recompose follows
 * before shown is drawn.
 */
#include "setup/WelcomeBackdrop.h"

#include "ui/SkinPalette.h"

#include <cmath>
#include <cstring>

namespace tarvik
{
namespace
{
using orvelui::SkinPalette;

constexpr double twoPi = juce::MathConstants<double>::twoPi;

double fract (double x)
{
    // Flooring, unlike truncating, also keeps negative input in 0..1: -0.25 gives 0.75. scatter
    // needs this because its sine is negative for some k.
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

void WelcomeBackdrop::doubleInto (const juce::Image& half, juce::Image& full, int firstHalfRow)
{
    // Each pixel of the half-size image becomes a 2 x 2 block, as the
    // framework's low resampling quality draws it at twice the size, once
    // per composite instead of once per paint.
    const juce::Image::BitmapData source (half, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData target (full, juce::Image::BitmapData::readWrite);

    // The first row is even, so an odd row can copy the row above it, which this loop has just
    // written.
    for (int y = juce::jmax (0, firstHalfRow * 2); y < target.height; ++y)
    {
        auto* to = target.getLinePointer (y);

        if ((y & 1) != 0)
        {
            std::memcpy (to, target.getLinePointer (y - 1), (size_t) (target.width * target.pixelStride));
            continue;
        }

        const auto* from = reinterpret_cast<const juce::PixelARGB*> (source.getLinePointer (juce::jmin (y / 2, source.height - 1)));

        // The step is the bitmap's own pixelStride, since a platform image may pad its RGB pixels.
        // The jmin keeps the read inside the source row.
        for (int x = 0; x < target.width; ++x)
            reinterpret_cast<juce::PixelRGB*> (to + x * target.pixelStride)->set (from[juce::jmin (x / 2, source.width - 1)]);
    }
}

void WelcomeBackdrop::rebuild (int width, int height)
{
    // Halves are rounded up so that an odd size is still covered: width 801 gives 401 columns, and
    // full-size column 800 reads half column 400.
    const auto w = juce::jmax (1, (width + 1) / 2), h = juce::jmax (1, (height + 1) / 2);
    base = juce::Image (juce::Image::ARGB, w, h, true);
    vignette = juce::Image (juce::Image::ARGB, w, h, true);
    composite = juce::Image (juce::Image::ARGB, w, h, true);
    shown = juce::Image (juce::Image::RGB, juce::jmax (1, width), juce::jmax (1, height), true);
    builtWidth = width;
    builtHeight = height;
    // The new composite has no glow yet, so this makes paint call recompose even when the clock
    // has not moved.
    composed = false;

    const auto W = (float) width, H = (float) height;

    {
        juce::Graphics g (base);
        g.addTransform (juce::AffineTransform::scale (0.5f));
        const auto reach = juce::jmax (W, H) * 0.62f;
        juce::ColourGradient gradient (juce::Colour (0xff1f1b15), W * 0.5f, 0.0f, SkinPalette::bgDeep, W * 0.5f, reach, true);
        gradient.addColour (0.62, juce::Colour (0xff0d0c0b));
        g.setGradientFill (gradient);
        g.fillRect (-2.0f, -2.0f, W + 4.0f, H + 4.0f); // whole pixels also where the half size rounded up
    }

    {
        juce::Graphics g (vignette);
        g.addTransform (juce::AffineTransform::scale (0.5f));
        const auto cy = H * 0.45f;
        // The radius reaches past the bottom corners, which lie 0.55 H below the centre. At 800 x
        // 600 it is about 538, and the stop at 0.55 leaves roughly the inner 296 pixels clear.
        const auto radius = std::hypot (W * 0.5f, H * 0.6f);
        juce::ColourGradient gradient (juce::Colours::transparentBlack, W * 0.5f, cy,
                                       SkinPalette::bgDeep.withAlpha ((juce::uint8) 178), W * 0.5f, cy + radius, true);
        gradient.addColour (0.55, juce::Colours::transparentBlack);
        g.setGradientFill (gradient);
        g.fillRect (-2.0f, -2.0f, W + 4.0f, H + 4.0f); // whole pixels also where the half size rounded up
    }

    // Above the glow the composite never changes: base and vignette, once.
    {
        juce::Graphics g (composite);
        g.drawImageAt (base, 0, 0);
        g.drawImageAt (vignette, 0, 0);
    }

    // The whole image is doubled here because recompose later refreshes only the rows from the
    // glow down; the rows above keep what is written now.
    doubleInto (composite, shown, 0);
}

void WelcomeBackdrop::recompose (int width, int height, double t)
{
    const auto W = (float) width, H = (float) height;

    // The breathing glow: an ellipse centred below the bottom edge. Only the
    // rows it reaches are composed again: base, glow, vignette.
    const auto ellipse = juce::Rectangle<float> (W * 0.8f, 220.0f).withCentre ({ W * 0.5f, H + 30.0f });
    // The ellipse top is H - 80. With H = 600 that is 520, or half row 260, and one row more for
    // the soft edge gives 259. The limit keeps a window shorter than the glow at row 0.
    const auto firstRow = juce::jlimit (0, composite.getHeight(), (int) std::floor (ellipse.getY() * 0.5f) - 1);
    const juce::Rectangle<int> band (0, firstRow, composite.getWidth(), composite.getHeight() - firstRow);

    if (! band.isEmpty())
    {
        juce::Graphics g (composite);
        g.reduceClipRegion (band);
        // Drawing base first covers the previous glow within the clip; without it, successive
        // glows would add up.
        g.drawImageAt (base, 0, 0);
        g.saveState();
        g.addTransform (juce::AffineTransform::scale (0.5f));

        // The breath swings between 0.5 and 0.8 over 6 seconds, so the accent's alpha is
        // multiplied by 0.055 to 0.088. The peak comes at t = 1.5.
        const auto breath = (std::sin (twoPi * t / 6.0) * 0.5 + 0.5) * 0.3 + 0.5;
        juce::ColourGradient glow (SkinPalette::accent.withMultipliedAlpha ((float) (breath * 0.11)), 0.0f, 0.0f,
                                   SkinPalette::accent.withAlpha (0.0f), 1.0f, 0.0f, true);
        // A radial gradient is circular, so glow and disc are defined on a unit circle and
        // stretched into the ellipse. The half scale added before still applies after this one.
        g.addTransform (juce::AffineTransform::scale (ellipse.getWidth() * 0.5f, ellipse.getHeight() * 0.5f)
                            .translated (ellipse.getCentreX(), ellipse.getCentreY()));
        g.setGradientFill (glow);
        g.fillEllipse (-1.0f, -1.0f, 2.0f, 2.0f);
        // The images are already half size, so both transforms must be gone before vignette is
        // drawn.
        g.restoreState();
        g.drawImageAt (vignette, 0, 0);
        doubleInto (composite, shown, firstRow);
    }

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

    // Several paints at the same clock value reuse shown. After forget, the size test above fails
    // first, and rebuild resets composed.
    if (! composed || std::abs (t - composedAt) > 0.0001)
        recompose (width, height, t);

    g.drawImageAt (shown, 0, 0);

    paintStars (g, width, height, t);
    paintSparks (g, width, height, t);
}

void WelcomeBackdrop::paintStars (juce::Graphics& g, int width, int height, double t)
{
    for (int i = 0; i < starCount; ++i)
    {
        // The offsets 1, 101, 201, 301 and 401 give position, size, period and phase separate
        // inputs to scatter. They stay apart while starCount is at most 100.
        const auto cx = (float) (scatter (i + 1) * width), cy = (float) (scatter (i + 101) * height);
        // q runs from 0 to 1 with a period of 2.5 to 6.5 seconds per star, shifted by up to 6
        // seconds so the stars don't pulse together.
        const auto q = std::sin (twoPi * (scatter (i + 401) * 6.0 + t) / (scatter (i + 301) * 4.0 + 2.5)) * 0.5 + 0.5;
        // Rounding 0..1.4 gives 0 or 1, so ordinary stars are 1 or 2 pixels wide before the
        // twinkle shrinks them by up to a fifth.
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
        // f is the spark's progress through an 11 second climb, with starts 0.53 seconds apart. At
        // f = 1 it wraps to the bottom.
        const auto f = std::fmod (0.53 * k + t, 11.0) / 11.0;
        // Brightness rises to 0.6 during the first 15% of the climb, then falls to 0 at the end,
        // which hides the jump back to the start.
        const auto envelope = (float) ((f < 0.15 ? f / 0.15 : 1.0 - (f - 0.15) / 0.85) * 0.6);
        const auto z = (float) (k % 3 + 2);
        // 61 shares no factor with 100, so the sparks get distinct columns between 0.08 and 0.92
        // of the width: k = 1 lands at 0.60, k = 2 at 0.27.
        const auto x = (float) (((61 * k) % 100) / 118.0 + 0.08) * (float) width;
        // With height 600 a spark climbs from 610, just below the edge, to 160.
        const auto y = (float) (height + 10 - 0.75 * height * f);
        const auto colour = (k % 4 == 0) ? SkinPalette::good : SkinPalette::accentPale;

        // This holds at the very start of a climb, and also for a negative clock that makes f
        // negative.
        if (envelope <= 0.0f)
            continue;

        const auto cx = x + z * 0.5f, cy = y + z * 0.5f;
        fillDisc (g, cx, cy, 4.0f * z, colour.withMultipliedAlpha (0.16f * envelope));
        fillDisc (g, cx, cy, z, colour.withMultipliedAlpha (envelope));
    }
}

} // namespace tarvik
