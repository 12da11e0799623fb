#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvik
{

/** Where the master panel's parts go, as a pure function of its size and
    whether Main is off (the notice takes a row then). Every size is at
    least 0. Rectangles in the panel's coordinates. */
struct MasterPanelLayout
{
    static constexpr int numSlots = 10;
    static constexpr int inset = 14;
    static constexpr int slotPitch = 27;

    juce::Rectangle<int> routingButton, audioButton, pluginsButton;
    juce::Rectangle<int> chainArea, mainArea;
    juce::Rectangle<int> ioCaptionArea, inButton, outButton, messageArea, fxButton, fxCaptionArea;
    juce::Rectangle<int> slots[numSlots];
    juce::Rectangle<int> levelLabel, meterLeft, meterRight, fader;

    static MasterPanelLayout compute (int width, int height, bool mainOff);

    /** The chain card's inner rows (14 in from its edges): the caption, the
        channel name, the routing line when there is one, the plug-in rows
        (21 px each) and the latency footer along the bottom. */
    struct ChainCard
    {
        static constexpr int rowHeight = 21;
        juce::Rectangle<int> caption, name, routing, rows, footer;

        ChainCard (juce::Rectangle<int> chainArea, bool withRouting);
    };
};

} // namespace tarvik
