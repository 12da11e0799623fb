#pragma once

#include "desks/Desk.h"

#include <memory>

namespace tarvik::remote
{

/** The driver for a desk family as the desk views keep it in "remote.family":
    "X32" an X32/M32 over its card, "WING card" a WING over its option card,
    any other text (the empty one included) a WING over USB. Exact and
    case-sensitive. Any thread; never fails. */
std::unique_ptr<Desk> makeDesk (const juce::String& family);

/** The family word the views show for a found desk: "WING" for a WING
    driver; for the X32 driver "M32" when the model contains M32, "X32" for
    another model, "X32 / M32" when the desk gave none. */
juce::String deskFamilyName (const Desk& desk, const DeskFound& found);

} // namespace tarvik::remote
