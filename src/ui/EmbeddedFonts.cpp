#include "ui/EmbeddedFonts.h"

#include <OrvelFonts.h>

namespace orvelui
{

FontBytes embeddedFont (int style) noexcept
{
    switch (style)
    {
        case 0: return { OrvelFonts::InterRegular_otf, (size_t) OrvelFonts::InterRegular_otfSize };
        case 1: return { OrvelFonts::InterMedium_otf, (size_t) OrvelFonts::InterMedium_otfSize };
        case 2: return { OrvelFonts::InterSemiBold_otf, (size_t) OrvelFonts::InterSemiBold_otfSize };
        case 3: return { OrvelFonts::InterDisplayLight_otf, (size_t) OrvelFonts::InterDisplayLight_otfSize };
        case 4: return { OrvelFonts::InterDisplaySemiBold_otf, (size_t) OrvelFonts::InterDisplaySemiBold_otfSize };
        default: return {};
    }
}

} // namespace orvelui
