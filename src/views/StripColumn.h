#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvik
{

/** The free height of a strip being laid out: taken from the top down
    (y, left) and, once the top rows are placed, from the bottom up. Every
    take and gap is at most what is left, so no row gets a negative size.
    Used by the strips' pure layouts. */
struct StripColumn
{
    int y = 0, left = 0;

    /** Up to wanted from the top; returns the height taken. */
    int take (int wanted)
    {
        const auto h = juce::jlimit (0, left, wanted);
        y += h;
        left -= h;
        return h;
    }

    void gap (int g) { take (g); }

    /** A row of up to wanted at the bottom of what is left. */
    juce::Rectangle<int> takeBottom (int x, int w, int wanted)
    {
        const auto h = juce::jlimit (0, left, wanted);
        left -= h;
        return { x, y + left, w, h };
    }

    void gapBottom (int g) { left -= juce::jlimit (0, left, g); }

    /** Cuts up to wanted off a row of width rest; returns the width cut. */
    static int cut (int& rest, int wanted)
    {
        const auto w = juce::jlimit (0, rest, wanted);
        rest -= w;
        return w;
    }
};

} // namespace tarvik
