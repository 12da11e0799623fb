#pragma once

#include "ui/Typefaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace orvelui
{

/*  A few symbols the program's texts use are missing from the embedded Inter
    faces: the small down triangle that ends a menu button's text, the
    midline ellipsis of the scene list's row menu and the replacement
    character that stands for bytes a desk sent that were no text. The
    framework would draw each of them as an empty box. The kit gives every
    embedded typeface these glyphs, built from the face's own shapes so that
    they keep its weight and size. Message thread only, like the typeface
    table. */

/** The characters addDrawnSymbols can add, in order: U+25BE small down
    triangle, U+22EF midline ellipsis, U+FFFD replacement character. */
const std::vector<juce::juce_wchar>& drawnSymbolCharacters();

/** Adds to typeface (a typeface the kit made from bytes, which the framework
    loads glyph by glyph) a glyph for each drawn symbol the font's character
    map lacks, unless the glyph it is built from is missing as well. Call it
    once, before the typeface draws any text. Returns how many glyphs it
    added; 0 when the typeface is not one whose glyphs can be added to. */
int addDrawnSymbols (juce::Typeface& typeface, FontBytes bytes);

} // namespace orvelui
