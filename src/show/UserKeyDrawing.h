#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvik
{

/** What a tick box shows. */
enum class TickState
{
    none,
    some,
    all
};

/** Colours of the user key editor's lists (design values, drawn through the skin). */
namespace keycolours
{
constexpr juce::uint32 gold = 0xffddb66e;       // ticks, the Main L/R group, the current kind's bar
constexpr juce::uint32 busGreen = 0xff52d3a3;
constexpr juce::uint32 dim = 0xff6e685e;
constexpr juce::uint32 mid = 0xffa9a296;
constexpr juce::uint32 text = 0xffeee9e0;
constexpr juce::uint32 row = 0xffd9d3c8;        // plug-in and kind names
constexpr juce::uint32 goldText = 0xfff5dda2;
constexpr juce::uint32 goldWell = 0xff2a2213;   // the current kind, a badge with ticks
constexpr juce::uint32 chip = 0xff24221f;
constexpr juce::uint32 tickOutline = 0x1affffff;
constexpr juce::uint32 tickMark = 0xff111110;
constexpr juce::uint32 openRow = 0xff0f0f0e;
constexpr juce::uint32 openHeader = 0xff171716;
constexpr juce::uint32 faintLine = 0x0effffff;
constexpr juce::uint32 accent = 0xffe7a33e;     // warnings and "listening"
constexpr juce::uint32 editor = 0xff171614;     // the editor's background
constexpr juce::uint32 well = 0xff0b0b0a;       // the trigger status
} // namespace keycolours

/** A tick box with corner radius 3: an outline when none, filled in gold
    with a dash (some) or a tick (all). */
void drawTickBox (juce::Graphics& g, juce::Rectangle<float> box, TickState state);

} // namespace tarvik
