#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tarvik
{

/** The colour swatches above the strips: the label "COLOUR", then one
    square per palette colour, the hovered one larger and the one of the
    current colour ringed. A click reports the colour through onColourChosen;
    the current colour comes from currentColour. It holds only the palette it
    draws and the hovered index. Owned by the main component, which gives it
    the palette and both callbacks when it is built. Message thread only. */
class Swatches final : public juce::Component,
                       public juce::SettableTooltipClient
{
public:
    static constexpr int firstX = 54, step = 21;
    static constexpr float size = 16.0f, hoverSize = 19.0f;

    /** One colour as the swatches show it: name, group (may be empty), ARGB. */
    struct Entry
    {
        juce::String name, group;
        juce::uint32 argb = 0;
    };

    Swatches();

    void setPalette (std::vector<Entry> entries);
    const std::vector<Entry>& getPalette() const noexcept { return palette; }

    /** The swatch under x: none (-1) left of firstX, else (x - firstX) / step
        while that is below paletteSize. No gaps: a point between two
        squares belongs to the left one. */
    static int indexAt (int x, int paletteSize) noexcept;

    /** The tooltip over swatch index, or the general one for -1. */
    juce::String tooltipFor (int index) const;

    int getHoverIndex() const noexcept { return hoverIndex; }

    std::function<void (juce::uint32 argb)> onColourChosen;
    std::function<juce::uint32()> currentColour;

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    void setHover (int index);

    std::vector<Entry> palette;
    int hoverIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Swatches)
};

} // namespace tarvik
