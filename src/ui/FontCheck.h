#pragma once

#include <cstddef>

namespace orvelui
{

/** True when FreeType opens the bytes as a font face with at least one
    character map. JUCE 7 on Linux dereferences the face of bytes FreeType
    rejects, so the kit asks this before it hands bytes to the framework.
    Any thread; it keeps nothing. */
bool fontBytesLoad (const void* data, size_t size);

} // namespace orvelui
