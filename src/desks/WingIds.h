#pragma once

#include <juce_core/juce_core.h>

// The element and property names of the saved WING routing tree, defined once.
namespace tarvik::remote::wingids
{
#define TARVIK_WING_ID(name) inline const juce::Identifier name { #name };
TARVIK_WING_ID (WingRouting)
TARVIK_WING_ID (Ch)
TARVIK_WING_ID (Usb)
TARVIK_WING_ID (Main)
TARVIK_WING_ID (Alt)
TARVIK_WING_ID (altsw)
TARVIK_WING_ID (io)
TARVIK_WING_ID (n)
TARVIK_WING_ID (name)
TARVIK_WING_ID (srcauto)
TARVIK_WING_ID (altsrc)
TARVIK_WING_ID (stereo)
TARVIK_WING_ID (sourceStereo)
TARVIK_WING_ID (grp)
TARVIK_WING_ID (in)
TARVIK_WING_ID (inMode)
#undef TARVIK_WING_ID
} // namespace tarvik::remote::wingids
