#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace tarvik::test
{

/** The first plug-in type of a test VST3 bundle, scanned in this process;
    nothing, with a test failure, when the bundle is not built. */
std::optional<juce::PluginDescription> scanTestPlugin (const juce::String& name);

} // namespace tarvik::test
