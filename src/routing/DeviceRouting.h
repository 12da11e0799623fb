#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tarvik
{

/** The per-device routing store: a "DeviceRouting" tree of at most 24
    "Device" children, oldest first, each with its device key in "device"
    and a copy of the "Routing" tree used with that device as its only
    child. The main window owns the one store and keeps it in the settings
    key "deviceRouting" as XML text. Free functions on a juce::ValueTree
    handle (changes are seen by the owner); message thread. */
namespace devicerouting
{
constexpr int maxDevices = 24;
} // namespace devicerouting

/** typeName + "|" + deviceName: the driver family, then the interface's name. */
juce::String makeDeviceKey (const juce::String& typeName, const juce::String& deviceName);

/** The text after the first "|", empty when the key holds none. */
juce::String deviceNameOfKey (const juce::String& key);

/** Remembers a routing for a device: an older entry for the key goes, the new
    one (with a deep copy of the routing when it is valid) is appended, and
    the oldest entries go while there are more than 24. */
void storeDeviceRouting (juce::ValueTree& store, const juce::String& key, const juce::ValueTree& routing);

/** A deep copy of the routing remembered for the key (exact comparison), or
    an invalid tree when there is none or the entry holds no routing. */
juce::ValueTree findDeviceRouting (const juce::ValueTree& store, const juce::String& key);

/** Whether an entry for the key exists (even one without a routing). */
bool hasDeviceRouting (const juce::ValueTree& store, const juce::String& key);

/** Removes the first entry for the key; nothing when there is none. */
void removeDeviceRouting (juce::ValueTree& store, const juce::String& key);

/** The store as XML text (declaration, "\r\n" line ends, lines wrapped at 60
    characters); empty for an invalid tree. */
juce::String routingStoreToXml (const juce::ValueTree& store);

/** Reads the store from the setting's text. Text that is empty, does not
    parse or has another root gives a new empty store, without a message. A
    damaged store keeps what is sound: children that are not "Device" or
    carry no key go, a key stored twice keeps its newest (last) entry, and
    only the newest 24 stay. */
void loadRoutingStore (juce::ValueTree& store, const juce::String& xmlText);

} // namespace tarvik
