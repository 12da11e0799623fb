#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace orvelui
{

/** The kit's 20 named colours as the current skin shows them. Kit-wide;
    written only by setSkin on the message thread and read while painting.
    Before the first setSkin they hold their design values (the Dark look). */
struct SkinPalette
{
    static inline juce::Colour bgDeep      { 0xff09090a };
    static inline juce::Colour bgWindow    { 0xff111110 };
    static inline juce::Colour bgPanel     { 0xff171614 };
    static inline juce::Colour bgControl   { 0xff1f1d1a };
    static inline juce::Colour bgRaised    { 0xff2a2824 };
    static inline juce::Colour hairline    { 0x0effffff };
    static inline juce::Colour outline     { 0x1affffff };
    static inline juce::Colour text        { 0xffeee9e0 };
    static inline juce::Colour textDim     { 0xffa9a296 };
    static inline juce::Colour textMuted   { 0xff6e685e };
    static inline juce::Colour accent      { 0xffddb66e };
    static inline juce::Colour accentLight { 0xfff5dda2 };
    static inline juce::Colour accentDeep  { 0xffa97a31 };
    static inline juce::Colour accentPale  { 0xfff3e2b8 };
    static inline juce::Colour good        { 0xff52d3a3 };
    static inline juce::Colour textQuiet   { 0xff9d978d };
    static inline juce::Colour warn        { 0xffe7a33e };
    static inline juce::Colour danger      { 0xfff05a52 };
    /** Text and marks on accent fills; never passed through the skin. */
    static inline juce::Colour onAccent    { 0xff1b160d };
    static inline juce::Colour bgInset     { 0xff0b0b0a };

    /** One palette entry: where it lives and its design colour. */
    struct Entry
    {
        juce::Colour* colour;
        juce::uint32 design;
    };

    /** The 20 entries in palette order (the order setSkin fills them in). */
    static const std::array<Entry, 20>& entries();
};

} // namespace orvelui
