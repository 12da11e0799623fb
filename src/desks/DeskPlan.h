#pragma once

#include "desks/OscMessage.h"

#include <vector>

namespace tarvik::remote
{

/** One step of a desk plan: an OSC address and the one value to set there
    (the planners make 'i' and 's' values). */
struct DeskMessage
{
    juce::String address;
    OscArg value;
};

/** One desk channel that a plan routes through the computer. Numbers are
    1-based; a stereo input or output occupies its number and the next. */
struct DeskRoute
{
    int channel = 0; // the desk channel
    int input = 0;   // the computer input that receives it
    int output = 0;  // the computer output the desk plays it back from
    bool inputStereo = false;
    bool outputStereo = false;
};

/** What a desk planner returns: the messages to send, in order, with the texts
    that explain them to the user. A plain value, moved rather than shared;
    used by one thread at a time. */
struct DeskPlan
{
    std::vector<DeskMessage> messages;
    juce::StringArray lines;   // one text per routed channel
    juce::StringArray skipped; // what was left out, with the reason
    juce::StringArray notes;   // further remarks
    std::vector<DeskRoute> routes;
    int changeCount = 0;

    /** Appends the message (address, 'i' wanted) when current differs from
        wanted. Leaves changeCount alone. */
    void addIntIfChanged (const juce::String& address, int current, int wanted);

    /** Appends (address, wanted) unless current and wanted have the same type
        and value ('f' within the smallest normal float, or a relative float
        epsilon). Leaves changeCount alone. */
    void addIfChanged (const juce::String& address, const OscArg& current, const OscArg& wanted);

    void add (const juce::String& address, const OscArg& value) { messages.push_back ({ address, value }); }
};

} // namespace tarvik::remote
