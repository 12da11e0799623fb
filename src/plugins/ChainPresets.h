#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <vector>

namespace tarvik
{

class AudioEngine;

/** Chain presets: files that hold the plug-ins of one chain (description,
    settings and bypass of each) so that the chain can be put on any
    channel, bus or Main L/R later. The folder and the format are shared
    with the maker's sibling product "Orvel Kestra Pro".

    Free functions and plain records; they own nothing. Message thread
    only: chains change only through the engine's chain operations, which
    take the chain locks. */
namespace chainpresets
{
constexpr const char* fileExtension = ".orvelchain";

/** What a preset without an `app` attribute was made by. */
constexpr const char* siblingApp = "Orvel Kestra Pro";

/** What our own presets say they were made by. */
constexpr const char* ownApp = "Orvel Rack";

/** Files above this size are not presets (a chain of ten plug-ins with
    large states stays far below it); they are never read into memory. */
constexpr juce::int64 maxFileBytes = 64 * 1024 * 1024;

/** One preset file as listed. Copyable value. */
struct Preset
{
    juce::File file;
    juce::String name;             // the file name without its extension
    juce::String kind;             // "channel", "bus", "master" or empty (trimmed, lower case)
    juce::String from;             // the channel or bus it was saved from
    juce::String app;              // siblingApp when the file does not say
    int numPlugins = 0;            // plug-ins with a readable, named description
    juce::StringArray pluginNames; // their names, in file order
};

/** What one load onto one target did. */
struct LoadResult
{
    int loaded = 0;             // plug-ins that now run in the chain
    juce::StringArray offline;  // plug-ins added offline (not installed or failed to load)
    juce::String error;         // one sentence for the user, empty when there is none
};

/** "master" for Main L/R, "bus" for a bus, "channel" for anything else. */
juce::String kindForTarget (int targetId);

/** The shared presets folder (not created). */
juce::File presetsFolder();

/** The file a preset name is saved as inside folder: the name trimmed, made
    a legal file name, with fileExtension. None when nothing is left of the
    name or the result would not lie directly inside folder. */
std::optional<juce::File> fileForName (const juce::File& folder, const juce::String& name);

/** Writes the target's chain to folder / (legal name + fileExtension),
    creating the folder and replacing a file of that name. False with one
    sentence in error when there is nothing to save, no usable name, or the
    file cannot be written (the old file is then left as it was). */
bool savePreset (AudioEngine& engine, int targetId, const juce::String& name, juce::String& error,
                 const juce::File& folder);

/** The record of a preset file; nothing for a file that is missing, too
    large, not XML or not a preset. When xmlOut is given the parsed
    document is handed over through it. */
std::optional<Preset> readPreset (const juce::File& file, std::unique_ptr<juce::XmlElement>* xmlOut = nullptr);

/** The presets directly inside folder, sorted by name in natural order
    ignoring case; files that do not read are left out. */
std::vector<Preset> findPresets (const juce::File& folder);

/** The presets offered on a target, in input order: those without a kind,
    "channel" ones on channels, "bus" and "master" ones on buses and Main. */
std::vector<Preset> presetsForTarget (const std::vector<Preset>& presets, int targetId);

/** Puts the preset's plug-ins onto the target's chain, after the slots
    there or (replace) in their place. Each plug-in loads through the
    engine's trusted path; one that does not load becomes an offline slot
    that keeps its description and settings. A preset that does not read,
    a target that is gone or a preset without a usable plug-in changes
    nothing and gives a sentence in the result's error. */
LoadResult loadPreset (AudioEngine& engine, const Preset& preset, int targetId, bool replace);

/** An installed stand-in for a description that did not load: a scanned
    plug-in of the same format, id and name at another place, else one of
    the same name and maker in another format. Case-sensitive. */
std::optional<juce::PluginDescription> findKnownPlugin (AudioEngine& engine, const juce::PluginDescription& description);

/** The description child of a preset's PLUGIN element: the first child
    named "PLUGINDESC", else the first named "PLUGIN" (ignoring case); null
    when there is neither. */
juce::XmlElement* findDescriptionElement (const juce::XmlElement& pluginElement);

} // namespace chainpresets
} // namespace tarvik
