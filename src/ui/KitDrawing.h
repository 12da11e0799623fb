#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvelui
{

/*  The kit's free drawing primitives and the measures the look and feel
    draws with. All take design colours through the current skin at the time
    they draw. Message thread (they paint). */

/** Where a knob's parts go inside its area. */
struct KnobGeometry
{
    float cx = 0, cy = 0;
    /** The smaller side of the area inset by 2. */
    float diameter = 0;
    /** The body's radius R = 0.37 d. */
    float bodyRadius = 0;
    /** The dot ring's radius d / 2 - 2. */
    float dotRadius = 0;
    /** Dot sizes are scaled by d / 80, clamped to 0.6..1.3. */
    float dotScale = 0;
    /** Pointer widths: 4 and 2.2 above R = 30, else 3.2 and 1.8. */
    float pointerShadowWidth = 0, pointerWidth = 0;
};

KnobGeometry knobGeometry (juce::Rectangle<float> area);

/** Whether the ring's dot at proportion q (0, 0.1 .. 1) is lit for a knob at
    proportion: from the start up to it, or for a bipolar knob from the
    centre (always lit) to it. */
bool knobDotLit (float q, float proportion, bool bipolar);

/** Draws a knob: a ring of 11 dots, a scalloped body that turns with the
    value, a cap and a pointer. Angles in radians clockwise from 12 o'clock;
    a transparent dotColour means the kit's own lit colour. */
void drawKnob (juce::Graphics& g, juce::Rectangle<float> area, float proportion,
               float startAngle, float endAngle, bool enabled, bool hover, bool bipolar,
               juce::Colour dotColour = {});

/** Accent light at the top, accent deep at the bottom, with a mid gold at 0.45. */
juce::ColourGradient accentGradient (juce::Rectangle<float> area);

/** Green at the bottom, then yellow, then red at the top. */
juce::ColourGradient meterGradient (juce::Rectangle<float> area);

/** The program's mark: a gold rounded square with four bars. */
void drawLogoMark (juce::Graphics& g, juce::Rectangle<float> area);

/** A dark recessed surface with a faint rim and a hairline below it. */
void drawInsetWell (juce::Graphics& g, juce::Rectangle<float> area, float radius);

/** A card with its shadow, gradient fill, hairline outline and top highlight. */
void drawCard (juce::Graphics& g, juce::Rectangle<float> area, float radius, bool raised);

/** A toggle button's box side for a button of that height: min(h - 4, 16). */
float toggleBoxSize (float height);

/** A vertical fader cap for a slider of that width, as (width, height):
    width min(w - 2, 26), height min(max(1.2 w, 18), 36). */
juce::Point<float> faderCapSize (float width);

/** A button's corner radius for h = height - 1: min(h / 2, 8). */
float buttonCornerRadius (float h);

/** Whether a component's property of that name is set true. */
bool hasFlag (const juce::Component& component, const juce::Identifier& name);

} // namespace orvelui
