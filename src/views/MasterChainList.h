#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvik
{

class AudioEngine;
struct EngineChannel;
struct PluginSlot;

/** One plug-in of the listed chain: its name, the colour of its dot and its
    state or load and latency. */
struct ChainRow
{
    juce::String name;
    juce::uint32 colour = 0;
    juce::String detail;
};

/** The master panel's chain texts, as pure functions of the engine records.
    They read the slot list without the chain lock (the message thread is
    its only writer) and take the colours from the current theme. Message
    thread. */
namespace chainlist
{
    /** The row of a slot: "offline", "crashed", "not responding",
        "auto-bypassed", "off", or the load in percent and, from 1 sample of
        latency, two spaces and the latency in ms. */
    ChainRow rowFor (const PluginSlot& slot, bool fxOff, double sampleRate);

    /** Every slot's row, in chain order. */
    std::vector<ChainRow> rowsFor (const EngineChannel& channel, double sampleRate);

    /** "In 3-4  →  Main + Out 5-6  ·  after the fader" and its kin. */
    juce::String routingLine (const AudioEngine& engine, const EngineChannel& channel);

    /** Whether the line is drawn in the direct-out colour: a direct out and not to Main. */
    bool routesAroundMain (const EngineChannel& channel);

    /** The latency as "1.33 ms" (rate at least 1). */
    juce::String latencyText (int samples, double sampleRate);

    /** 5 ms or more. */
    bool latencyWarns (int samples, double sampleRate);

    /** How many of rows fit in space (21 px a row): all when they fit,
        else one fewer than fit, never below 0. */
    int rowsShown (int rows, int space);
}

} // namespace tarvik
