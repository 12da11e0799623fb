#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvik
{

/** The application's 25 colours as the current skin shows them. Application-
    wide; all zero until the first skin change, then recomputed by
    refreshTheme, which the kit calls after every skin change (initUiKit
    installs it). Written and read on the message thread. */
struct Theme
{
    static inline juce::Colour window;
    static inline juce::Colour panelLow;
    static inline juce::Colour panel;
    static inline juce::Colour panelHigh;
    static inline juce::Colour control;
    static inline juce::Colour controlHigh;
    static inline juce::Colour raised;
    static inline juce::Colour raisedHigh;
    static inline juce::Colour well;
    static inline juce::Colour wellHigh;
    static inline juce::Colour hairline;
    static inline juce::Colour outline;
    static inline juce::Colour text;
    static inline juce::Colour textSoft;
    static inline juce::Colour textDim;
    /** Names of other makers' plug-ins. */
    static inline juce::Colour textQuiet;
    static inline juce::Colour textMuted;
    static inline juce::Colour accent;
    static inline juce::Colour accentLight;
    static inline juce::Colour onAccent;
    /** The maker's own plug-ins, the plug-ins-on state. */
    static inline juce::Colour green;
    /** Good status and good notices. */
    static inline juce::Colour ok;
    static inline juce::Colour greenLight;
    static inline juce::Colour warn;
    static inline juce::Colour danger;
};

/** Recomputes the 25 theme colours from the kit's palette and skinColour. */
void refreshTheme();

} // namespace tarvik
