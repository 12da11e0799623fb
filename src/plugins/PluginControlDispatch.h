#pragma once

#include "plugins/PluginControls.h"

namespace tarvik
{

/** The control calls for any processor in a chain: a sandboxed plug-in's
    own requests to its child, else the in-process functions. Same results
    and failures as those; a failed, hung or silent sandbox gives an empty
    list and false. Message thread. */
std::vector<PluginControl> getPluginControls (juce::AudioProcessor& processor);
bool setPluginControl (juce::AudioProcessor& processor, int index, float value, juce::String& text);
bool setPluginControlTo (juce::AudioProcessor& processor, int index, double target, bool milliseconds, juce::String& text);

} // namespace tarvik
