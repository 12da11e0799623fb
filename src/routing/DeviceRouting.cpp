/*
 * Keeps the routings remembered per device as keyed children of one tree whose child order is
 * their age, and turns that tree into XML text and back. Storing removes the key's old entry and
 * appends a new one at the end, so index 0 is the one to drop when the limit is passed. Routings
 * are deep-copied on the way in and out, so later edits to a caller's tree don't reach the store.
 * Text that is read back is repaired before it replaces the caller's tree.
 */
#include "routing/DeviceRouting.h"

#include "routing/RoutingIds.h"

namespace tarvik
{
namespace
{
int indexOfKey (const juce::ValueTree& store, const juce::String& key)
{
    for (int i = 0; i < store.getNumChildren(); ++i)
    {
        const auto child = store.getChild (i);

        if (child.hasType (routingids::Device) && child.getProperty (routingids::device).toString() == key)
            return i;
    }

    return -1;
}

void dropOldest (juce::ValueTree& store)
{
    while (store.getNumChildren() > devicerouting::maxDevices)
        store.removeChild (0, nullptr);
}

/** Puts the store's invariants back after reading a file someone may have
    edited: only keyed Device children, one per key (the newest), 24 at most. */
void keepSoundEntries (juce::ValueTree& store)
{
    // Runs from the newest entry to the oldest, so the first holder of a key that it meets is the
    // one to keep, and removing a child doesn't shift those still to be checked.
    for (int i = store.getNumChildren(); --i >= 0;)
    {
        const auto child = store.getChild (i);
        const auto key = child.getProperty (routingids::device);

        if (! child.hasType (routingids::Device) || ! key.isString() || key.toString().isEmpty())
        {
            store.removeChild (i, nullptr);
            continue;
        }

        // Blanks the key of each older duplicate; a void value fails the isString test above once
        // the loop gets there. Keys A, B, A become void, B, A, and end as B, A.
        for (int j = i; --j >= 0;)
            if (store.getChild (j).getProperty (routingids::device).toString() == key.toString())
                store.getChild (j).setProperty (routingids::device, juce::var(), nullptr); // removed when reached
    }

    dropOldest (store);
}
} // namespace

juce::String makeDeviceKey (const juce::String& typeName, const juce::String& deviceName)
{
    return typeName + "|" + deviceName;
}

juce::String deviceNameOfKey (const juce::String& key)
{
    // Splitting at the first bar keeps later bars in the name: "T|A|B" gives "A|B".
    const auto bar = key.indexOfChar ('|');
    return bar < 0 ? juce::String() : key.substring (bar + 1);
}

void storeDeviceRouting (juce::ValueTree& store, const juce::String& key, const juce::ValueTree& routing)
{
    removeDeviceRouting (store, key);

    juce::ValueTree entry (routingids::Device);
    entry.setProperty (routingids::device, key, nullptr);

    // An invalid routing still leaves an entry, so hasDeviceRouting answers true while
    // findDeviceRouting returns an invalid tree.
    if (routing.isValid())
        entry.appendChild (routing.createCopy(), nullptr);

    store.appendChild (entry, nullptr);
    dropOldest (store);
}

juce::ValueTree findDeviceRouting (const juce::ValueTree& store, const juce::String& key)
{
    const auto index = indexOfKey (store, key);

    if (index < 0)
        return {};

    const auto entry = store.getChild (index);
    return entry.getNumChildren() > 0 ? entry.getChild (0).createCopy() : juce::ValueTree();
}

bool hasDeviceRouting (const juce::ValueTree& store, const juce::String& key)
{
    return indexOfKey (store, key) >= 0;
}

void removeDeviceRouting (juce::ValueTree& store, const juce::String& key)
{
    const auto index = indexOfKey (store, key);

    if (index >= 0)
        store.removeChild (index, nullptr);
}

juce::String routingStoreToXml (const juce::ValueTree& store)
{
    if (! store.isValid())
        return {};

    if (auto xml = store.createXml())
        return xml->toString();

    return {};
}

void loadRoutingStore (juce::ValueTree& store, const juce::String& xmlText)
{
    juce::ValueTree loaded;

    if (xmlText.isNotEmpty())
        if (auto xml = juce::parseXML (xmlText))
            loaded = juce::ValueTree::fromXml (*xml);

    if (loaded.isValid() && loaded.hasType (routingids::DeviceRouting))
        keepSoundEntries (loaded);
    else
        loaded = juce::ValueTree (routingids::DeviceRouting);

    // Assignment points the caller's handle at the loaded tree; handles copied from it earlier
    // still refer to the old one.
    store = loaded;
}

} // namespace tarvik
