#pragma once

#include "plugins/ChainPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

namespace tarvik::test
{

/** A known-plug-in entry as a scan would leave it; the file and id follow
    the name, so entries of different names have different identifiers. */
inline juce::PluginDescription searchType (const juce::String& name, const juce::String& maker, const juce::String& category,
                                           const juce::String& format = "VST3", const juce::String& descriptive = {})
{
    juce::PluginDescription d;
    d.name = name;
    d.descriptiveName = descriptive;
    d.manufacturerName = maker;
    d.category = category;
    d.pluginFormatName = format;
    d.fileOrIdentifier = "/usr/lib/vst3/" + name + ".vst3";
    d.uniqueId = d.deprecatedUid = name.hashCode();
    d.numInputChannels = d.numOutputChannels = 2;
    return d;
}

inline chainpresets::Preset searchPreset (const juce::String& name, const juce::String& from, const juce::StringArray& plugins)
{
    chainpresets::Preset p;
    p.name = name;
    p.from = from;
    p.numPlugins = plugins.size();
    p.pluginNames = plugins;
    p.file = juce::File ("/tmp/" + name + chainpresets::fileExtension);
    return p;
}

/** A small known list in scan order: two of the maker's (in two spellings),
    the sibling brand, one maker in two spellings, one without a maker and
    one whose words are in its descriptive name. */
struct SearchWorld
{
    juce::PluginDescription liveComp = searchType ("Live Comp", "Orvel Audio", "Fx|Dynamics");
    juce::PluginDescription liveEq = searchType ("Live EQ", "orvel audio", "Fx|EQ");
    juce::PluginDescription verrinGate = searchType ("Verrin Gate", "Verrin", "Fx|Dynamics");
    juce::PluginDescription acmeVerb = searchType ("Acme Verb", "ACME", "Fx|Reverb");
    juce::PluginDescription proComp = searchType ("ProComp EQ", "Acme", "Fx|Dynamics");
    juce::PluginDescription nameless = searchType ("Nameless", "", "Fx");
    juce::PluginDescription zeta = searchType ("Zeta Channel", "Zeta", "Effect", "VST3", "compressor and eq");

    /** The list as scanned (not sorted). */
    juce::Array<juce::PluginDescription> scanned() const
    {
        return { verrinGate, acmeVerb, zeta, nameless, liveComp, proComp, liveEq };
    }

    /** Newest first. */
    juce::Array<juce::PluginDescription> recents() const { return { zeta, liveComp }; }

    std::vector<chainpresets::Preset> presets() const
    {
        return { searchPreset ("Kick", "Kick In", { "Acme Gate" }),
                 searchPreset ("Vocal chain", "Lead Vox", { "Live Comp", "Live EQ" }) };
    }
};

} // namespace tarvik::test
