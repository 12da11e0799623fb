#pragma once

#include <juce_graphics/juce_graphics.h>

/** The design colours the scene bar and the running-order list share; each
    is drawn through the current skin (orvelui::shown). */
namespace tarvik::scenecolours
{
constexpr juce::uint32 background = 0xff171614;
constexpr juce::uint32 panel = 0xff0b0b0a;
constexpr juce::uint32 outline = 0x0fffffff;
constexpr juce::uint32 row = 0xff1a1917;
constexpr juce::uint32 selectedRow = 0xff24221f;
constexpr juce::uint32 currentRow = 0xff221c10;
constexpr juce::uint32 dimText = 0xff6e685e;
constexpr juce::uint32 midText = 0xffa9a296;
constexpr juce::uint32 brightText = 0xffeee9e0;
constexpr juce::uint32 accent = 0xffddb66e;
constexpr juce::uint32 lightAccent = 0xfff5dda2;
constexpr juce::uint32 green = 0xff52d3a3;
} // namespace tarvik::scenecolours
