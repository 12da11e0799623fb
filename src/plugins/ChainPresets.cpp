// Chain preset files: writing a chain in the session file's slot forms,
// reading and listing presets, and loading one onto a chain. Message
// thread. A description from a file is only a request: every plug-in loads
// through the engine, which takes the scanned entry it stands for.
#include "plugins/ChainPresets.h"

#include "engine/AudioEngine.h"
#include "engine/session/SessionFile.h"
#include "platform/ChainPresetsFolder.h"
#include "platform/PlainXml.h"
#include "plugins/SandboxStarts.h"

#include <algorithm>

namespace tarvik::chainpresets
{

namespace
{
constexpr const char* rootTag = "ORVELCHAIN";
constexpr const char* pluginTag = "PLUGIN";
constexpr const char* siblingDescriptionTag = "PLUGINDESC";
constexpr const char* stateTag = "STATE";

// Our presets nest three deep and hold 1 + 3 per plug-in elements; the
// bounds leave the sibling product's files plenty of room.
constexpr platform::XmlLimits presetLimits { maxFileBytes, 32, 10000 };

bool hasTag (const juce::XmlElement& element, const char* tag)
{
    return element.getTagName().equalsIgnoreCase (tag);
}

juce::XmlElement* firstChildTagged (const juce::XmlElement& parent, const char* tag)
{
    for (auto* child : parent.getChildIterator())
        if (hasTag (*child, tag))
            return child;

    return nullptr;
}

/** One PLUGIN element that names a plug-in, read before the chain is touched. */
struct Entry
{
    juce::PluginDescription description;
    juce::ValueTree element;  // the description element, named PLUGIN, for an offline slot
    juce::MemoryBlock state;
    bool stateDamaged = false;
    bool bypassed = false;
};

/** The description of a PLUGIN element and, when element is given, the
    description element renamed PLUGIN (what loadFromXml and the session
    reader take); nothing when it does not read or has no name. */
std::optional<juce::PluginDescription> readDescription (const juce::XmlElement& plugin, juce::ValueTree* element)
{
    const auto* found = findDescriptionElement (plugin);

    if (found == nullptr)
        return std::nullopt;

    juce::XmlElement copy (*found);
    copy.setTagName (pluginTag);
    juce::PluginDescription description;

    if (! description.loadFromXml (copy) || description.name.isEmpty())
        return std::nullopt;

    if (element != nullptr)
        *element = juce::ValueTree::fromXml (copy);

    return description;
}

juce::String quoted (const juce::String& name)
{
    return "\"" + name + "\"";
}

/** A slot for one entry: the plug-in the engine trusts for it, an installed
    stand-in, or an offline slot that keeps the entry. */
std::unique_ptr<PluginSlot> makeSlot (AudioEngine& engine, const Entry& entry, int channelMode, LoadResult& result)
{
    juce::String error;
    auto slot = engine.chains().instantiatePlugin (entry.description, error, channelMode);

    if (slot == nullptr)
    {
        if (const auto standIn = findKnownPlugin (engine, entry.description))
        {
            juce::String ignored;
            slot = engine.chains().instantiatePlugin (*standIn, ignored, channelMode);
        }
    }

    if (slot == nullptr)
    {
        slot = session::makeOfflineSlot (entry.description, entry.element, entry.state,
                                         error.isNotEmpty() ? error : juce::String (Chains::notInstalledMessage));
        result.offline.add (entry.description.name);
    }
    else
    {
        if (entry.state.getSize() > 0)
            slot->processor->setStateInformation (entry.state.getData(), (int) entry.state.getSize());

        ++result.loaded;
    }

    slot->bypassed.store (entry.bypassed);
    return slot;
}

juce::String fitMessage()
{
    return "Some plugins didn't fit: a chain holds " + juce::String (engine::maxSlotsPerChain) + ".";
}
} // namespace

juce::String kindForTarget (int targetId)
{
    if (targetId == engine::mainTarget)
        return "master";

    return isBusTarget (targetId) ? "bus" : "channel";
}

juce::File presetsFolder()
{
    return platform::sharedChainPresetsFolder();
}

std::optional<juce::File> fileForName (const juce::File& folder, const juce::String& name)
{
    const auto legal = juce::File::createLegalFileName (name.trim());

    if (legal.isEmpty())
        return std::nullopt;

    // Joined by hand: File::getChildFile reads a name that starts with '~'
    // as a path of its own (a user's home folder).
    const auto fileName = legal + fileExtension;
    const juce::File file (juce::File::addTrailingSeparator (folder.getFullPathName()) + fileName);

    if (file.getParentDirectory() != folder || file.getFileName() != fileName)
        return std::nullopt;

    return file;
}

bool savePreset (AudioEngine& engine, int targetId, const juce::String& name, juce::String& error,
                 const juce::File& folder)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* chain = engine.mixer().getChain (targetId);

    if (chain == nullptr || chain->getNumSlots() == 0)
    {
        error = "There are no plugins here to save.";
        return false;
    }

    const auto file = fileForName (folder, name);

    if (! file)
    {
        error = "Give the preset a name.";
        return false;
    }

    juce::XmlElement root (rootTag);
    root.setAttribute ("version", "1");
    root.setAttribute ("kind", kindForTarget (targetId));
    root.setAttribute ("from", engine.mixer().getTargetName (targetId));
    root.setAttribute ("app", ownApp);

    // As the session writer walks a chain: the count and each slot are read
    // under the chain lock, the state outside it.
    for (int i = 0; i < chain->getNumSlots(); ++i)
    {
        auto* slot = chain->getSlot (i);

        if (slot == nullptr)
            continue;

        auto* plugin = root.createNewChildElement (pluginTag);
        plugin->setAttribute ("bypassed", slot->bypassed.load() ? "1" : "0");

        if (auto description = session::slotDescription (*slot).createXml())
            plugin->addChildElement (description.release());

        plugin->createNewChildElement (stateTag)->addTextElement (session::slotState (*slot).toBase64Encoding());
    }

    // JUCE writes a temporary file beside the target and moves it over the
    // target only once it is whole.
    if (! folder.createDirectory().wasOk() || ! root.writeTo (*file, juce::XmlElement::TextFormat()))
    {
        error = "Couldn't write the preset in " + folder.getFullPathName();
        return false;
    }

    return true;
}

std::optional<Preset> readPreset (const juce::File& file, std::unique_ptr<juce::XmlElement>* xmlOut)
{
    auto xml = platform::parseXmlFile (file, presetLimits);

    if (xml == nullptr || ! hasTag (*xml, rootTag))
        return std::nullopt;

    Preset preset;
    preset.file = file;
    preset.name = file.getFileNameWithoutExtension();
    preset.kind = xml->getStringAttribute ("kind").trim().toLowerCase();
    preset.from = xml->getStringAttribute ("from");
    preset.app = xml->hasAttribute ("app") ? xml->getStringAttribute ("app") : juce::String (siblingApp);

    for (auto* child : xml->getChildIterator())
    {
        if (! hasTag (*child, pluginTag))
            continue;

        if (const auto description = readDescription (*child, nullptr))
        {
            ++preset.numPlugins;
            preset.pluginNames.add (description->name);
        }
    }

    if (xmlOut != nullptr)
        *xmlOut = std::move (xml);

    return preset;
}

std::vector<Preset> findPresets (const juce::File& folder)
{
    std::vector<Preset> presets;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + fileExtension))
        if (auto preset = readPreset (file))
            presets.push_back (std::move (*preset));

    std::sort (presets.begin(), presets.end(),
               [] (const Preset& a, const Preset& b) { return a.name.compareNatural (b.name, false) < 0; });
    return presets;
}

std::vector<Preset> presetsForTarget (const std::vector<Preset>& presets, int targetId)
{
    const auto onChannel = kindForTarget (targetId) == "channel";
    std::vector<Preset> offered;

    for (const auto& preset : presets)
    {
        const auto fits = preset.kind.isEmpty()
                          || (onChannel ? preset.kind == "channel" : (preset.kind == "bus" || preset.kind == "master"));

        if (fits)
            offered.push_back (preset);
    }

    return offered;
}

LoadResult loadPreset (AudioEngine& engine, const Preset& preset, int targetId, bool replace)
{
    JUCE_ASSERT_MESSAGE_THREAD

    LoadResult result;
    const auto name = preset.name.isNotEmpty() ? preset.name : preset.file.getFileNameWithoutExtension();
    std::unique_ptr<juce::XmlElement> xml;

    if (! readPreset (preset.file, &xml) || xml == nullptr)
    {
        result.error = "The preset " + quoted (name) + " couldn't be read.";
        return result;
    }

    auto* chain = engine.mixer().targetExists (targetId) ? engine.mixer().getChain (targetId) : nullptr;

    if (chain == nullptr)
    {
        result.error = "That channel or bus isn't there any more.";
        return result;
    }

    // Every entry is read before the chain is touched, so that a preset with
    // nothing usable in it leaves the old slots where they are.
    const auto room = replace ? engine::maxSlotsPerChain : engine::maxSlotsPerChain - chain->getNumSlots();
    std::vector<Entry> entries;
    auto overflow = false;

    for (auto* child : xml->getChildIterator())
    {
        if (! hasTag (*child, pluginTag))
            continue;

        Entry entry;
        const auto description = readDescription (*child, &entry.element);

        if (! description)
            continue;

        if ((int) entries.size() >= room)
        {
            overflow = true;
            break;
        }

        entry.description = *description;

        if (const auto* state = firstChildTagged (*child, stateTag))
            entry.stateDamaged = ! session::decodeState (state->getAllSubText().trim(), entry.state);

        entry.bypassed = child->getBoolAttribute ("bypassed", false);
        entries.push_back (std::move (entry));
    }

    if (entries.empty())
    {
        result.error = overflow ? fitMessage() : "The preset " + quoted (name) + " has no plugins.";
        return result;
    }

    // The new plug-ins are made while the old ones still play; their sandbox
    // children start side by side.
    std::vector<std::unique_ptr<PluginSlot>> slots;
    juce::String damaged;
    const sandbox::ScopedSandboxStarts starts ((int) std::count_if (entries.begin(), entries.end(), [&] (const Entry& entry) {
        return engine.chains().wouldSandbox (entry.description);
    }));

    for (const auto& entry : entries)
    {
        slots.push_back (makeSlot (engine, entry, chain->channelMode.load(), result));

        if (entry.stateDamaged && damaged.isEmpty())
            damaged = "The settings of " + entry.description.name + " in the preset are damaged and were not restored.";
    }

    if (replace)
        for (auto i = chain->getNumSlots(); --i >= 0;)
            engine.chains().removePlugin (targetId, i);

    for (auto& slot : slots)
        chain->insertSlot (std::move (slot), -1);

    result.error = overflow ? fitMessage() : damaged;
    engine.mixer().updateLatencyCompensation();
    engine.sendChangeMessage();
    return result;
}

std::optional<juce::PluginDescription> findKnownPlugin (AudioEngine& engine, const juce::PluginDescription& description)
{
    // getTypes copies the list under its lock.
    const auto known = engine.knownPlugins.getTypes();

    for (const auto& type : known)
        if (type.pluginFormatName == description.pluginFormatName && type.uniqueId == description.uniqueId
            && type.name == description.name && type.fileOrIdentifier != description.fileOrIdentifier)
            return type;

    for (const auto& type : known)
        if (type.name == description.name && type.manufacturerName == description.manufacturerName
            && type.pluginFormatName != description.pluginFormatName)
            return type;

    return std::nullopt;
}

juce::XmlElement* findDescriptionElement (const juce::XmlElement& pluginElement)
{
    if (auto* sibling = firstChildTagged (pluginElement, siblingDescriptionTag))
        return sibling;

    return firstChildTagged (pluginElement, pluginTag);
}

} // namespace tarvik::chainpresets
