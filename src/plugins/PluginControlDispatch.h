#pragma once

#include "plugins/PluginControls.h"
#include "plugins/SandboxMessages.h"

namespace tarvik
{

/** The control calls for any processor in a chain: a sandboxed plug-in's
    own requests to its child, else the in-process functions. Same results
    and failures as those; a failed, hung or silent sandbox gives an empty
    list and false. timeoutMs bounds the wait for a sandbox's child (an
    in-process plug-in answers at once). Message thread. */
std::vector<PluginControl> getPluginControls (juce::AudioProcessor& processor,
                                              int timeoutMs = sandbox::requestTimeoutMs);
bool setPluginControl (juce::AudioProcessor& processor, int index, float value, juce::String& text,
                       int timeoutMs = sandbox::requestTimeoutMs);
bool setPluginControlTo (juce::AudioProcessor& processor, int index, double target, bool milliseconds, juce::String& text);

} // namespace tarvik
