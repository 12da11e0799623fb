#include "plugins/SandboxMessages.h"

namespace tarvik::sandbox
{

bool isSandboxCommandLine (const juce::String& commandLine)
{
    return commandLine.contains (sandboxCommandWord);
}

juce::MemoryBlock writeMessage (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out (256);
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

juce::ValueTree readMessage (const juce::MemoryBlock& block)
{
    juce::MemoryInputStream in (block, false);
    return juce::ValueTree::readFromStream (in);
}

juce::ValueTree makeReply (const juce::ValueTree& request)
{
    juce::ValueTree reply (ids::reply);
    reply.setProperty (ids::id, request[ids::id], nullptr);
    return reply;
}

juce::String encodeState (const juce::MemoryBlock& state)
{
    return state.toBase64Encoding();
}

bool decodeState (const juce::String& text, juce::MemoryBlock& state)
{
    state.reset();
    return state.fromBase64Encoding (text);
}

juce::ValueTree descriptionToTree (const juce::PluginDescription& description)
{
    if (auto xml = description.createXml())
        return juce::ValueTree::fromXml (*xml);

    return {};
}

bool treeToDescription (const juce::ValueTree& tree, juce::PluginDescription& description)
{
    if (! tree.isValid())
        return false;

    auto xml = tree.createXml();
    return xml != nullptr && description.loadFromXml (*xml);
}

} // namespace tarvik::sandbox
