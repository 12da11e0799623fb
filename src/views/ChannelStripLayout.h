#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvik
{

/** Where a channel strip's parts go, as a pure function of its size, its
    width (mono or stereo), the shown-slot count and the two measured button
    texts, so it is tested without a window. Every size is at least 0, down
    to a strip of no size at all. Rectangles in the strip's coordinates. */
struct ChannelStripLayout
{
    static constexpr int numSlots = 10;
    static constexpr int margin = 8;
    static constexpr int nameHeight = 46;
    static constexpr int slotHeight = 24, slotGap = 3;

    struct Input
    {
        int width = 0, height = 0;
        bool stereo = false;
        int shownSlots = 6;
        int widthTextWidth = 0; // "MONO" or "STEREO" in the small button font
        int inputTextWidth = 0; // the input button's text in that font
    };

    juce::Rectangle<int> name, nameLabel, widthButton, inputButton;
    juce::Rectangle<int> pluginsCaption, fxButton;
    juce::Rectangle<int> slots[numSlots];
    int visibleSlots = 0;
    juce::Rectangle<int> trimKnob, panKnob, trimCaption, panCaption, trimValue, panValue;
    juce::Rectangle<int> focusButton, outputButton, muteButton, soloButton, armButton;
    juce::Rectangle<int> level, faderArea, scale, meter, meterLeft, meterRight, fader, overlay;

    static ChannelStripLayout compute (const Input& input);
};

} // namespace tarvik
