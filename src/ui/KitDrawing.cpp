#include "ui/KitDrawing.h"

#include "ui/Skins.h"

#include <cmath>

namespace orvelui
{
namespace
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    /** A point at angle (radians clockwise from 12 o'clock) and radius. */
    juce::Point<float> onCircle (float cx, float cy, float radius, float angle)
    {
        return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
    }

    juce::Colour shownWithAlpha (juce::uint32 design, int alpha)
    {
        return shown (design).withAlpha ((juce::uint8) alpha);
    }

    void drawDotRing (juce::Graphics& g, const KnobGeometry& k, float proportion, float startAngle, float endAngle,
                      bool enabled, bool hover, bool bipolar, juce::Colour dotColour)
    {
        const auto lit = ! dotColour.isTransparent() ? dotColour : shown (hover ? 0xffffffff : 0xffe9e4d8);
        const auto unlit = shown (0xff6a6c72);

        for (int i = 0; i <= 10; ++i)
        {
            const auto q = (float) i / 10.0f;
            const auto large = i == 0 || i == 10 || (bipolar && i == 5);
            const auto size = (large ? 4.2f : 3.0f) * k.dotScale;
            const auto centre = onCircle (k.cx, k.cy, k.dotRadius, startAngle + q * (endAngle - startAngle));

            g.setColour (! enabled ? unlit.withAlpha ((juce::uint8) 128)
                                   : (knobDotLit (q, proportion, bipolar) ? lit : unlit));
            g.fillEllipse (juce::Rectangle<float> (size, size).withCentre (centre));
        }
    }

    void drawKnobBody (juce::Graphics& g, const KnobGeometry& k, float valueAngle)
    {
        const auto r = k.bodyRadius;
        const auto shadowAlpha = isBrightSkin() ? 0.25f : 0.55f;
        g.setColour (juce::Colours::black.withAlpha (shadowAlpha));
        g.fillEllipse (juce::Rectangle<float> (2.1f * r, 2.1f * r).withCentre ({ k.cx, k.cy + 0.12f * r }));

        // 18 scallops that turn with the value.
        juce::Path body;
        constexpr int points = 216;

        for (int j = 0; j < points; ++j)
        {
            const auto theta = twoPi * (float) j / (float) points;
            const auto radius = r * (1.0f + 0.045f * std::cos (18.0f * (theta - valueAngle)));
            const auto p = onCircle (k.cx, k.cy, radius, theta);

            if (j == 0)
                body.startNewSubPath (p);
            else
                body.lineTo (p);
        }

        body.closeSubPath();
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3b3c40), k.cx - 0.6f * r, k.cy - 0.8f * r,
                                                 juce::Colour (0xff050506), k.cx + 0.7f * r, k.cy + 0.9f * r, false));
        g.fillPath (body);
        g.setColour (juce::Colours::black);
        g.strokePath (body, juce::PathStrokeType (1.0f));

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 13));

        for (int j = 0; j < 18; ++j)
        {
            const auto angle = valueAngle + ((float) j + 0.5f) * twoPi / 18.0f;
            g.drawLine ({ onCircle (k.cx, k.cy, 0.8f * r, angle), onCircle (k.cx, k.cy, 0.98f * r, angle) }, 1.0f);
        }
    }

    void drawKnobCap (juce::Graphics& g, const KnobGeometry& k)
    {
        const auto c = 0.78f * k.bodyRadius;
        const auto cap = juce::Rectangle<float> (2.0f * c, 2.0f * c).withCentre ({ k.cx, k.cy });

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2c2d31), k.cx, k.cy - c,
                                                 juce::Colour (0xff0b0b0d), k.cx, k.cy + c, false));
        g.fillEllipse (cap);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xcc));
        g.drawEllipse (cap, 1.2f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x12));
        g.drawEllipse (cap.reduced (1.2f), 1.0f);

        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 0x29), k.cx - 0.2f * c, k.cy - 0.9f * c,
                                                 juce::Colours::white.withAlpha ((juce::uint8) 0), k.cx, k.cy - 0.05f * c, false));
        g.fillEllipse (k.cx - 0.88f * c, k.cy - 0.88f * c, 1.76f * c, 1.01f * c);
    }

    void drawKnobPointer (juce::Graphics& g, const KnobGeometry& k, float valueAngle, bool enabled)
    {
        juce::Path pointer;
        pointer.startNewSubPath (onCircle (k.cx, k.cy, 0.3f * k.bodyRadius, valueAngle));
        pointer.lineTo (onCircle (k.cx, k.cy, 0.97f * k.bodyRadius, valueAngle));

        const auto stroke = [&] (float width)
        {
            g.strokePath (pointer, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        };

        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
        stroke (k.pointerShadowWidth);
        g.setColour (juce::Colour (enabled ? 0xfff2efe8 : 0xff8b8d92));
        stroke (k.pointerWidth);
    }
}

KnobGeometry knobGeometry (juce::Rectangle<float> area)
{
    KnobGeometry k;
    const auto inner = area.reduced (2.0f);
    k.cx = inner.getCentreX();
    k.cy = inner.getCentreY();
    k.diameter = juce::jmax (0.0f, juce::jmin (inner.getWidth(), inner.getHeight()));
    k.bodyRadius = 0.37f * k.diameter;
    k.dotRadius = k.diameter / 2.0f - 2.0f;
    k.dotScale = juce::jlimit (0.6f, 1.3f, k.diameter / 80.0f);
    const auto thick = k.bodyRadius > 30.0f;
    k.pointerShadowWidth = thick ? 4.0f : 3.2f;
    k.pointerWidth = thick ? 2.2f : 1.8f;
    return k;
}

bool knobDotLit (float q, float proportion, bool bipolar)
{
    constexpr float slack = 0.001f;

    if (! bipolar)
        return q <= proportion + slack;

    if (std::abs (q - 0.5f) < 1.0e-6f)
        return true;

    if (proportion >= 0.5f)
        return q >= 0.5f && q <= proportion + slack;

    return q <= 0.5f && q >= proportion - slack;
}

void drawKnob (juce::Graphics& g, juce::Rectangle<float> area, float proportion,
               float startAngle, float endAngle, bool enabled, bool hover, bool bipolar, juce::Colour dotColour)
{
    const auto k = knobGeometry (area);

    if (k.diameter <= 0.0f)
        return;

    const auto valueAngle = startAngle + proportion * (endAngle - startAngle);
    drawDotRing (g, k, proportion, startAngle, endAngle, enabled, hover, bipolar, dotColour);
    drawKnobBody (g, k, valueAngle);
    drawKnobCap (g, k);
    drawKnobPointer (g, k, valueAngle, enabled);
}

juce::ColourGradient accentGradient (juce::Rectangle<float> area)
{
    juce::ColourGradient gradient (SkinPalette::accentLight, area.getX(), area.getY(),
                                   SkinPalette::accentDeep, area.getX(), area.getBottom(), false);
    gradient.addColour (0.45, shown (0xffddb066));
    return gradient;
}

juce::ColourGradient meterGradient (juce::Rectangle<float> area)
{
    juce::ColourGradient gradient (shown (0xff2fae7f), area.getX(), area.getBottom(),
                                   SkinPalette::danger, area.getX(), area.getY(), false);
    gradient.addColour (0.62, SkinPalette::good);
    gradient.addColour (0.84, shown (0xffe7c04e));
    return gradient;
}

void drawLogoMark (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (area.isEmpty())
        return;

    g.setGradientFill (accentGradient (area));
    g.fillRoundedRectangle (area, area.getWidth() / 4.0f);

    const auto u = area.getWidth() / 24.0f;
    const float heights[] = { 0.35f, 0.9f, 0.55f, 0.25f };
    g.setColour (SkinPalette::onAccent);

    for (int i = 0; i < 4; ++i)
    {
        const auto h = 12.0f * u * heights[i];
        g.fillRoundedRectangle (area.getX() + (float) (4 * i + 5) * u, area.getCentreY() - h / 2.0f, 2.0f * u, h, u);
    }
}

void drawInsetWell (juce::Graphics& g, juce::Rectangle<float> area, float radius)
{
    if (area.isEmpty())
        return;

    g.setColour (shown (0xff0b0b0a));
    g.fillRoundedRectangle (area, radius);
    g.setColour (shownWithAlpha (0xff000000, 153));
    g.drawRoundedRectangle (area.reduced (0.5f), radius, 1.0f);
    g.setColour (SkinPalette::hairline);
    g.drawLine (area.getX() + radius, area.getBottom() + 0.5f, area.getRight() - radius, area.getBottom() + 0.5f, 1.0f);
}

void drawCard (juce::Graphics& g, juce::Rectangle<float> area, float radius, bool raised)
{
    if (area.isEmpty())
        return;

    g.setColour (shown (0xff000000).withAlpha (raised ? 0.45f : 0.3f));
    g.fillRoundedRectangle (area.translated (0.0f, raised ? 2.0f : 1.0f), radius);

    g.setGradientFill (juce::ColourGradient (shown (raised ? 0xff1d1c19 : 0xff1a1917), area.getX(), area.getY(),
                                             shown (raised ? 0xff171614 : 0xff141311), area.getX(), area.getBottom(), false));
    g.fillRoundedRectangle (area, radius);

    g.setColour (SkinPalette::hairline);
    g.drawRoundedRectangle (area.reduced (0.5f), radius, 1.0f);

    g.setColour (shownWithAlpha (0xffffffff, 9));
    g.drawLine (area.getX() + radius / 2.0f, area.getY() + 0.5f, area.getRight() - radius / 2.0f, area.getY() + 0.5f, 1.0f);
}

float toggleBoxSize (float height)
{
    return juce::jmax (0.0f, juce::jmin (height - 4.0f, 16.0f));
}

juce::Point<float> faderCapSize (float width)
{
    return { juce::jmax (0.0f, juce::jmin (width - 2.0f, 26.0f)),
             juce::jmin (juce::jmax (1.2f * width, 18.0f), 36.0f) };
}

float buttonCornerRadius (float h)
{
    return juce::jmax (0.0f, juce::jmin (h / 2.0f, 8.0f));
}

bool hasFlag (const juce::Component& component, const juce::Identifier& name)
{
    return (bool) component.getProperties().getWithDefault (name, false);
}

} // namespace orvelui
