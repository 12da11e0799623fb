#pragma once

#include "ui/SkinPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <unordered_map>

namespace orvelui
{

class LookAndFeel;

/*  Skins: five ways of showing the design colours of the dark look (0 "Dark",
    1 "Bright", 2 "Grey", 3 "Slate", 4 "Black"). The kit owns the current
    skin (one int, 0 at start), the palette, the skin-changed callback and the
    registry of design colours that have been shown. Everything here runs on
    the message thread, except that skinColour and remapColour may be called
    from any thread that paints; the registry has its own mutex. */

constexpr int numSkins = 5;

/** Most design colours the registry remembers. */
constexpr size_t maxRegisteredColours = 200000;

/** The pure mapping of one design colour by one skin (clamped to 0..4). */
juce::uint32 remapColour (int skin, juce::uint32 design);

/** The design colour as the current skin shows it; remembers the design
    colour in the registry while it holds fewer than maxRegisteredColours. */
juce::uint32 skinColour (juce::uint32 design);

/** Same as skinColour, as a colour value. */
inline juce::Colour shown (juce::uint32 design) { return juce::Colour (skinColour (design)); }

/** Stores the index clamped to 0..4, recomputes the palette and calls the
    skin-changed callback when one is installed. Repaints nothing. */
void setSkin (int index);

/** Switches the whole program to another skin (clamped to 0..4): the palette,
    the look and feel's colours and the colour overrides of every component
    on the desktop. Does nothing at all when the index is the current skin. */
void applySkin (int index, LookAndFeel& lookAndFeel);

/** Same as applySkin, for the given top-level components instead of the ones
    on the desktop (for trees that are not on screen). */
void applySkin (int index, LookAndFeel& lookAndFeel, const juce::Array<juce::Component*>& topLevel);

int currentSkin() noexcept;
bool isBrightSkin() noexcept;

/** "Dark", "Bright", "Grey", "Slate" or "Black"; "Dark" below 0, "Black" above 4. */
juce::String skinName (int index);

/** The holder of the skin-changed callback (empty until initUiKit installs
    the application's theme refresh). Message thread only. */
std::function<void()>& skinCallbacks();

/** Shown colour before a switch to shown colour after it. */
using ColourMap = std::unordered_map<juce::uint32, juce::uint32>;

/** Rewrites the colour overrides of component and of all its children whose
    values are keys of map and map to another colour. */
void remapComponentColours (juce::Component& component, const ColourMap& map);

/** How many design colours the registry holds (for tests and benchmarks). */
size_t registeredColourCount();

} // namespace orvelui
