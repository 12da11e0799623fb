#pragma once

#include "ui/Typefaces.h"

namespace orvelui
{

/** The font file of one style (0 Inter Regular, 1 Inter Medium, 2 Inter
    SemiBold, 3 Inter Display Light, 4 Inter Display SemiBold) as it is
    carried in the program; empty for any other style. The bytes live for the
    whole run. */
FontBytes embeddedFont (int style) noexcept;

} // namespace orvelui
