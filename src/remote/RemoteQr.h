#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvik
{

/** Pixels per QR module and the white margin (two modules) on each side. */
constexpr int qrModulePixels = 8;
constexpr int qrQuietPixels = 16;

/** The QR code of text at error-correction level Medium or higher (raised
    where it fits in the same version): an opaque RGB image of 8 n + 32
    pixels square for a code of n modules, white, with every dark module a
    black 8 by 8 square from 16 pixels in. Returns a null image when the text
    is too long for any QR code. Any thread. */
juce::Image makeQrImage (const juce::String& text);

} // namespace tarvik
