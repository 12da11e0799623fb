#pragma once

#include "desks/DeskPlan.h"
#include "desks/OscLink.h"

#include <functional>

namespace tarvik::remote
{

/** Sends every message of the plan (pausing 2 ms after each sixteenth), reads
    every address back once, resends once what did not take (verifying again
    20 ms later) and lists what still differs in failures, one line per
    address: address + " (wanted " + value + ", the desk has " + actual + ")".
    True when failures is empty. Blocks the calling thread (the "Desk remote"
    worker); progress, when set, is called there with 0..1, last with 1. */
bool applyDeskPlan (OscLink& link, const DeskPlan& plan, juce::StringArray& failures,
                    const std::function<void (float)>& progress);

/** Asks the desk for one address (250 ms a try) and says whether it holds the
    wanted value; actual receives the desk's value as text, or "no answer". */
bool verifyDeskValue (OscLink& link, const juce::String& address, const OscArg& wanted, juce::String& actual);

} // namespace tarvik::remote
