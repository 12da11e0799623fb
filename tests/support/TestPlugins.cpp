#include "support/TestPlugins.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik::test
{

std::optional<juce::PluginDescription> scanTestPlugin (const juce::String& name)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, testPluginBundle (name).getFullPathName());

    if (types.isEmpty())
    {
        ADD_FAILURE() << name << " is not built";
        return std::nullopt;
    }

    return *types[0];
}

} // namespace tarvik::test
