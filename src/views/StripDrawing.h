#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvik
{

class LiveSlider;

/** Drawing and styling shared by the channel and bus strips, the master
    panel and the main window's own painting. Free functions; message thread
    (they read the theme). */

/** A strip's card: the whole clip filled with the panel colour, the card
    (corner 11) in the control colour when highlighted, else the high panel
    colour, outlined 1 px in the accent at alpha 140 when highlighted, else
    a faint white. */
void drawStripCard (juce::Graphics& g, juce::Rectangle<float> area, bool highlighted);

/** A value well: the well colour with corner 6 under a faint white outline. */
void drawWell (juce::Graphics& g, juce::Rectangle<int> area);

/** A rounded panel: a soft shadow (deeper when raised), a vertical gradient
    from the fill a little lighter at the top to a little darker at the
    bottom, a hairline outline and a faint highlight along the top edge.
    The corner is at most 10. */
void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill, bool raised);

/** The dB marks beside a fader (+10, 0, -10, -20, -40 and "−∞"), each right
    aligned in area at the height the fader draws that level. The fader
    must be laid out (it reads the slider's own positions). */
void drawFaderScale (juce::Graphics& g, const juce::Slider& fader, juce::Rectangle<int> area);

/** The marks' texts, in the order drawn, and their levels. */
constexpr float faderScaleLevels[] { 10.0f, 0.0f, -10.0f, -20.0f, -40.0f, -60.0f };
juce::String faderScaleText (float dB);

/** A switch: clicking toggles it; onFill and onText while on, the quiet
    text colour while off. */
void styleToggle (juce::TextButton& button, juce::Colour onFill, juce::Colour onText);

/** A rotary knob of min..max in steps of step: dragged either way over
    220 px for the whole range, no text box, double-click and Alt-click back
    to 0, drawn from the centre ("bipolar"); added to parent and shown. */
void setupKnob (LiveSlider& knob, double min, double max, double step, juce::Component& parent);

} // namespace tarvik
