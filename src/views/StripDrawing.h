#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvik
{

/** Drawing shared by the strips, the master panel and the main window's own
    painting. Free functions; message thread (they read the theme). */

/** A rounded panel: a soft shadow (deeper when raised), a vertical gradient
    from the fill a little lighter at the top to a little darker at the
    bottom, a hairline outline and a faint highlight along the top edge.
    The corner is at most 10. */
void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill, bool raised);

} // namespace tarvik
