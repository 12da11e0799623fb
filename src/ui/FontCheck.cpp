#include "ui/FontCheck.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace orvelui
{

bool fontBytesLoad (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return false;

    FT_Library library = nullptr;

    if (FT_Init_FreeType (&library) != 0)
        return false;

    FT_Face face = nullptr;
    const auto opened = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) == 0;
    const auto usable = opened && face != nullptr && face->num_charmaps > 0 && face->family_name != nullptr;

    if (opened)
        FT_Done_Face (face);

    FT_Done_FreeType (library);
    return usable;
}

bool fontHasCharacter (const void* data, size_t size, unsigned long character)
{
    if (! fontBytesLoad (data, size))
        return false;

    FT_Library library = nullptr;

    if (FT_Init_FreeType (&library) != 0)
        return false;

    FT_Face face = nullptr;
    auto found = false;

    if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) == 0)
    {
        // FreeType picks the face's Unicode map when it has one; glyph 0 is
        // the missing-glyph box every font carries.
        found = face->charmap != nullptr && FT_Get_Char_Index (face, (FT_ULong) character) != 0;
        FT_Done_Face (face);
    }

    FT_Done_FreeType (library);
    return found;
}

} // namespace orvelui
