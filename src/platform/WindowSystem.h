#pragma once

namespace tarvik::platform
{

/** Makes sure the window-manager atoms that JUCE looks up "only if they
    exist" are there on the X server. On a display with no window manager
    (a virtual display for screenshots and tests) they are missing, and JUCE
    then sets a property named by atom 0, which the server answers with a
    fatal BadAtom error. Call before JUCE opens its display; does nothing when
    there is no display or no X library. */
void prepareWindowSystem();

} // namespace tarvik::platform
