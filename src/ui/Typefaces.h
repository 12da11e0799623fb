#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>

namespace orvelui
{

/** The bytes of one font file: not owned, they must outlive the typeface
    table (the embedded files live for the whole run). */
struct FontBytes
{
    const void* data = nullptr;
    size_t size = 0;
};

/** Number of typeface styles: 0 Inter Regular, 1 Inter Medium, 2 Inter
    SemiBold, 3 Inter Display Light, 4 Inter Display SemiBold. */
constexpr int numTypefaceStyles = 5;

/*  The kit's typeface table: five slots, one per style, each the bytes of one
    font file and a typeface made from them on first use. The table is
    kit-wide; it is filled by initUiKit and used from the message thread only
    (no lock). */

/** Replaces the five slots (given in style order) and drops the typefaces
    made from the old bytes, so the next request builds them anew. */
void setTypefaceData (FontBytes regular, FontBytes medium, FontBytes semiBold,
                      FontBytes displayLight, FontBytes displaySemiBold);

/** Drops the five cached typefaces; the bytes stay. Called at shutdown once
    every window and the look and feel are gone. */
void releaseTypefaces();

/** The typeface of a style (0..4), made from the slot's bytes on the first
    call and cached. Returns nullptr when the style is out of range, the slot
    has no bytes or the bytes could not be loaded (a later call tries again). */
juce::Typeface::Ptr skinTypeface (int style);

/** The one way views get a font: the style's typeface at the given height
    (no extra letter spacing, horizontal scale 1); when that typeface is
    missing, the default sans-serif family at that height, bold for the bold
    styles 2 and 4. */
juce::Font skinFont (int style, float size);

/** Style 2 for a weight of 600 or more, 1 for 500..599, 0 below 500. */
juce::Font textFont (float size, int weight);

/** Style 4 for a weight of 500 or more, style 1 below. */
juce::Font displayFont (float size, int weight);

/** Draws one line in a copy of font with the extra letter spacing tracking
    (a proportion of the font height), in the context's colour, clipped to
    area and never with an ellipsis. */
void drawTrackedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                      juce::Font font, float tracking, juce::Justification justification);

/** Draws text in upper case in style 2 at size with a tracking of 0.16, in
    colour, clipped to area and without an ellipsis. */
void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                  juce::Colour colour, float size, juce::Justification justification);

/** text laid out top-left in font and colour, wrapped by word to width,
    its lines lineSpacing times the font height apart. */
juce::TextLayout wrappedTextLayout (const juce::String& text, const juce::Font& font, juce::Colour colour,
                                    float width, float lineSpacing);

/** The width of text in font, rounded up. */
int textWidth (const juce::String& text, const juce::Font& font);

} // namespace orvelui
