#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvik
{

/** Where a bus strip's parts go, as a pure function of its size and the
    shown-slot count. Every size is at least 0, down to a strip of no size.
    Rectangles in the strip's coordinates. */
struct BusStripLayout
{
    static constexpr int numSlots = 10;
    static constexpr int margin = 8;
    static constexpr int emptyBand = 69; // between the insert rows and the meters

    juce::Rectangle<int> header, pluginsCaption, fxButton;
    juce::Rectangle<int> slots[numSlots];
    int visibleSlots = 0;
    juce::Rectangle<int> inButton, outButton, muteButton, levelWell;
    juce::Rectangle<int> meterArea, meterLeft, meterRight, fader;

    static BusStripLayout compute (int width, int height, int shownSlots);
};

} // namespace tarvik
