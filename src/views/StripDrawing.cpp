/*
 * Paints in layers, background first and outline or highlight last, so the order of calls within
 * each function matters. Colours are read from the theme at each call, and the small helpers
 * derive the shades and outline rectangles the larger functions share. The two setup functions
 * configure a control once instead of drawing it.
 */
#include "views/StripDrawing.h"

#include "ui/Skins.h"
#include "ui/Theme.h"
#include "ui/Typefaces.h"
#include "views/LiveSlider.h"

namespace tarvik
{
namespace
{
    // Moves each channel a little under 5% of its distance to 255, so 55 becomes 65 and white
    // stays white; alpha is kept.
    juce::Colour lightened (juce::Colour c)
    {
        const auto up = [] (juce::uint8 v) { return (juce::uint8) juce::roundToInt (255.0 - (255.0 - v) * 0.952381); };
        return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
    }

    juce::Colour darkened (juce::Colour c)
    {
        const auto down = [] (juce::uint8 v) { return (juce::uint8) juce::roundToInt (v * 0.9433963); };
        return juce::Colour (down (c.getRed()), down (c.getGreen()), down (c.getBlue()), c.getAlpha());
    }

    /** The rectangle inset by half a pixel for a 1 px outline, never negative. */
    juce::Rectangle<float> outlineOf (juce::Rectangle<float> area)
    {
        return { area.getX() + 0.5f, area.getY() + 0.5f, juce::jmax (0.0f, area.getWidth() - 1.0f),
                 juce::jmax (0.0f, area.getHeight() - 1.0f) };
    }

    juce::Colour faintWhite() { return orvelui::shown (0xffffffff).withAlpha ((juce::uint8) 13); }
}

void drawStripCard (juce::Graphics& g, juce::Rectangle<float> area, bool highlighted)
{
    // Comes first so that the corners outside the rounded card show the panel colour.
    g.fillAll (Theme::panel);
    g.setColour (highlighted ? Theme::control : Theme::panelHigh);
    g.fillRoundedRectangle (area, 11.0f);
    g.setColour (highlighted ? Theme::accent.withAlpha ((juce::uint8) 140) : faintWhite());
    g.drawRoundedRectangle (outlineOf (area), 11.0f, 1.0f);
}

void drawWell (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto r = area.toFloat();
    g.setColour (Theme::well);
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (faintWhite());
    g.drawRoundedRectangle (outlineOf (r), 6.0f, 1.0f);
}

void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill, bool raised)
{
    const auto r = juce::jmin (corner, 10.0f);

    g.setColour (orvelui::shown (0xff000000).withAlpha (raised ? 0.45f : 0.3f));
    // Drawn before the panel, which with an opaque fill leaves just the shifted lower edge
    // visible.
    g.fillRoundedRectangle (area.translated (0.0f, raised ? 2.0f : 1.0f), r);

    g.setGradientFill (juce::ColourGradient (lightened (fill), 0.0f, area.getY(), darkened (fill), 0.0f, area.getBottom(), false));
    g.fillRoundedRectangle (area, r);

    g.setColour (Theme::hairline);
    g.drawRoundedRectangle (area.reduced (0.5f), r, 1.0f);

    g.setColour (orvelui::shown (0xffffffff).withAlpha ((juce::uint8) 9));
    // Starts half a radius in and is one radius narrower, to stay off the rounded corners: 190 px
    // of 200 at radius 10.
    g.fillRoundedRectangle ({ area.getX() + r / 2.0f, area.getY() + 0.5f, area.getWidth() - r, 1.0f }, 0.5f);
}

juce::String faderScaleText (float dB)
{
    if (dB <= -60.0f)
        return juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92\xe2\x88\x9e"));

    const auto whole = juce::roundToInt (dB);
    return whole > 0 ? "+" + juce::String (whole) : juce::String (whole);
}

void drawFaderScale (juce::Graphics& g, const juce::Slider& fader, juce::Rectangle<int> area)
{
    g.setFont (orvelui::skinFont (1, 9.0f));
    g.setColour (Theme::textMuted);

    for (const auto dB : faderScaleLevels)
    {
        // The slider reports positions in its own coordinates; adding its y moves them to its
        // parent's, so g and area must use those too.
        const auto y = fader.getY() + juce::roundToInt (fader.getPositionOfValue (dB));
        g.drawText (faderScaleText (dB), juce::Rectangle<int> (area.getX() - 4, y - 6, area.getWidth() + 4, 12),
                    juce::Justification::centredRight, true);
    }
}

void styleToggle (juce::TextButton& button, juce::Colour onFill, juce::Colour onText)
{
    button.setClickingTogglesState (true);
    button.setColour (juce::TextButton::buttonOnColourId, onFill);
    button.setColour (juce::TextButton::textColourOnId, onText);
    button.setColour (juce::TextButton::textColourOffId, Theme::textQuiet);
}

void setupKnob (LiveSlider& knob, double min, double max, double step, juce::Component& parent)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setRange (min, max, step);
    // The reset target is the constant 0, so the range passed in has to contain it.
    knob.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
    knob.setMouseDragSensitivity (220);
    // A plain component property, which takes effect only through drawing code that looks it up.
    knob.getProperties().set ("bipolar", true);
    parent.addAndMakeVisible (knob);
}

} // namespace tarvik
