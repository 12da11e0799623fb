#pragma once

#include "engine/kit/FakePlugins.h"

namespace tarvik::test
{

/** A plug-in format that makes FakePlugins from their descriptions
    ("orveltest:..." identifiers), so that engine code that goes through a
    juce::AudioPluginFormatManager can be tested without real bundles. */
class TestPluginFormat : public juce::AudioPluginFormat
{
public:
    static constexpr const char* formatName = "OrvelTest";

    /** The error text of a description that names no fake plug-in. */
    static constexpr const char* unknownError = "No fake plug-in has that identifier.";

    juce::String getName() const override { return formatName; }
    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>& results, const juce::String& identifier) override;
    bool fileMightContainThisPluginType (const juce::String& identifier) override;
    juce::String getNameOfPluginFromIdentifier (const juce::String& identifier) override { return identifier; }
    bool pluginNeedsRescanning (const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist (const juce::PluginDescription& d) override { return fileMightContainThisPluginType (d.fileOrIdentifier); }
    bool canScanForPlugins() const override { return false; }
    bool isTrivialToScan() const override { return true; }
    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool, bool) override { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }

    /** Makes the fake plug-in of an "orveltest:" identifier, or null with
        unknownError. */
    static std::unique_ptr<FakePlugin> make (const juce::PluginDescription& description, juce::String& error);

private:
    bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override { return false; }
    void createPluginInstance (const juce::PluginDescription& description, double rate, int block,
                               PluginCreationCallback callback) override;
};

} // namespace tarvik::test
