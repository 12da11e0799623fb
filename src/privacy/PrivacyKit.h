#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvel::privacy
{

/** The consent cards' fixed colours (ARGB). The card kit is shared by every
    product of the maker, so it takes nothing from skins or look and feel. */
namespace colours
{
    constexpr juce::uint32 cardPanel        = 0xff14171c;
    constexpr juce::uint32 cardOutline      = 0xff3a3222;
    constexpr juce::uint32 innerBox         = 0xff13161b;
    constexpr juce::uint32 divider          = 0xff23272e; // also the inner box outline
    constexpr juce::uint32 brightText       = 0xffece7dd;
    constexpr juce::uint32 bodyText         = 0xffc9c4ba;
    constexpr juce::uint32 mutedText        = 0xffa9a59c;
    constexpr juce::uint32 accent           = 0xffd9b97a;
    constexpr juce::uint32 accentHover      = 0xfff0d49a; // also the focus ring
    constexpr juce::uint32 accentPressed    = 0xffbca06a;
    constexpr juce::uint32 onAccent         = 0xff17130b;
    constexpr juce::uint32 controlOutline   = 0xff3b3f47; // also the switch track when off
    constexpr juce::uint32 switchOffHover   = 0xff54585f;
    constexpr juce::uint32 secondaryPressed = 0xffa9a59c;
}

inline juce::Colour colour (juce::uint32 argb) { return juce::Colour (argb); }

/** The framework's default sans-serif face, "Bold" or "Regular", at a height in pixels. */
juce::Font privacyFont (float height, bool bold);

/** The height in whole pixels (rounded up) of text laid out in font,
    word-wrapped to width, top-left, with (factor - 1) x the font height
    between lines: the union of the laid-out lines, so the last line carries
    no spacing after it. 0 for an empty text. */
int wrappedTextHeight (const juce::String& text, const juce::Font& font, float width, float factor);

/** Lays text out as wrappedTextHeight does, at the area's width, and draws
    it there, clipped to the area. */
void drawWrappedText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                      juce::Colour colour, juce::Rectangle<float> area, float factor);

/** Draws one line of text in the area, cut with an ellipsis when too long. */
void drawTextLine (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                   juce::Rectangle<int> area, juce::Justification justification);

/** A card's running layout from the top down: each block starts at the
    running y, and its height is cut to the space left above the bottom
    margin, so a card cut short keeps every row where it was and the rows that
    do not fit get no height. */
class CardColumn
{
public:
    CardColumn (int top, int bottomLimit) noexcept : y (top), bottom (juce::jmax (top, bottomLimit)) {}

    /** The next block, height cut to what is left. */
    juce::Rectangle<int> take (int x, int width, int height) noexcept;

    /** Moves the running y down by gap (never below the limit). */
    void gap (int gapHeight) noexcept;

    int getY() const noexcept { return y; }
    int remaining() const noexcept { return bottom - y; }

private:
    int y, bottom;
};

} // namespace orvel::privacy
