#pragma once

#include <cstddef>

namespace orvelui
{

/** True when FreeType opens the bytes as a font face with at least one
    character map. JUCE 7 on Linux dereferences the face of bytes FreeType
    rejects, so the kit asks this before it hands bytes to the framework.
    Any thread; it keeps nothing. */
bool fontBytesLoad (const void* data, size_t size);

/** True when the character map of the font in the bytes gives the character
    (a Unicode code point) a glyph of its own; false when it does not or the
    bytes are no font FreeType opens. Any thread; it keeps nothing. */
bool fontHasCharacter (const void* data, size_t size, unsigned long character);

} // namespace orvelui
