#pragma once

#include <juce_core/juce_core.h>

namespace tarvik::wing
{

/** One application strip that carries a desk channel. Across the desk
    interface input and output are 1-based computer channel numbers (the
    routing model fills them from its 0-based device indexes). A plain value. */
struct Strip
{
    int deskChannel = 0; // 1-based
    juce::String name;
    int input = 0;
    bool inputStereo = false; // input and input + 1
    int output = 0;
    bool outputStereo = false; // output and output + 1
};

} // namespace tarvik::wing
