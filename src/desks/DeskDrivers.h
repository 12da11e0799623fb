#pragma once

#include "desks/Desk.h"

#include <memory>

// The desk drivers are private to the desk module: only makeDesk calls these.
namespace tarvik::remote::drivers
{

/** The X32/M32 driver. */
std::unique_ptr<Desk> makeX32Desk();

/** The WING driver over the link group "USB" or "MOD" (its option card). */
std::unique_ptr<Desk> makeWingDesk (juce::String link);

} // namespace tarvik::remote::drivers
