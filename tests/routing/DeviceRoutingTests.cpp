/*
 * Keeps one routing per audio device in a ValueTree and checks what is stored, found and loaded.
 * Keys join the device type and name with a bar. Storing puts the entry last, so the children run
 * from oldest to newest, and the front one goes once there are more than 24. routingStoreToXml and
 * loadRoutingStore carry the store through text, and loading keeps to the same limit and to one
 * entry per key.
 */
#include "routing/DeviceRouting.h"
#include "routing/RoutingIds.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
namespace ids = routingids;

// The count serves as a mark that tells one stored routing from another.
juce::ValueTree routingWithCount (int count)
{
    juce::ValueTree routing (ids::Routing);
    routing.setProperty (ids::channelCount, count, nullptr);
    return routing;
}

juce::ValueTree emptyStore()
{
    return juce::ValueTree (ids::DeviceRouting);
}

// Lists the keys in child order, which is the order of age. A child without the device property
// shows up as an empty string, so an entry kept by mistake is still seen.
juce::StringArray keysOf (const juce::ValueTree& store)
{
    juce::StringArray keys;
    for (const auto& child : store)
        keys.add (child[ids::device].toString());
    return keys;
}

TEST (DeviceKeys, joinTheTypeAndTheDeviceName)
{
    const auto key = makeDeviceKey ("ALSA", "Desk USB");
    EXPECT_EQ (key, "ALSA|Desk USB");
    EXPECT_EQ (deviceNameOfKey (key), "Desk USB");
    // The name starts after the first bar, so further bars stay part of it.
    EXPECT_EQ (deviceNameOfKey ("JACK|system|extra"), "system|extra");
    EXPECT_EQ (deviceNameOfKey ("no bar"), "");
    EXPECT_NE (makeDeviceKey ("ALSA", "Desk USB"), makeDeviceKey ("JACK", "Desk USB"));
}

TEST (DeviceRoutingStore, keepsTheNewest24Devices)
{
    auto store = emptyStore();
    // Devices 0 to 24 are 25, one more than the store holds, so device 0 drops out and device 1
    // comes first.
    for (int i = 0; i < 25; ++i)
        storeDeviceRouting (store, "ALSA|Device " + juce::String (i), routingWithCount (i));

    ASSERT_EQ (store.getNumChildren(), 24);
    EXPECT_FALSE (hasDeviceRouting (store, "ALSA|Device 0"));
    EXPECT_EQ (keysOf (store)[0], "ALSA|Device 1");
    EXPECT_EQ ((int) findDeviceRouting (store, "ALSA|Device 24")[ids::channelCount], 24);
}

TEST (DeviceRoutingStore, aDeviceStoredAgainMovesToTheEndWithItsNewRouting)
{
    auto store = emptyStore();
    storeDeviceRouting (store, "A", routingWithCount (1));
    storeDeviceRouting (store, "B", routingWithCount (2));
    storeDeviceRouting (store, "A", routingWithCount (3));

    EXPECT_EQ (keysOf (store), (juce::StringArray { "B", "A" }));
    EXPECT_EQ ((int) findDeviceRouting (store, "A")[ids::channelCount], 3);

    // What is found is a copy: changing it leaves the store alone.
    auto found = findDeviceRouting (store, "A");
    found.setProperty (ids::channelCount, 9, nullptr);
    EXPECT_EQ ((int) findDeviceRouting (store, "A")[ids::channelCount], 3);

    removeDeviceRouting (store, "B");
    removeDeviceRouting (store, "unknown");
    EXPECT_EQ (keysOf (store), (juce::StringArray { "A" }));
    EXPECT_FALSE (findDeviceRouting (store, "a").isValid()); // keys compare exactly
}

TEST (DeviceRoutingStore, anEntryWithoutARoutingIsKnownButFindsNothing)
{
    auto store = emptyStore();
    storeDeviceRouting (store, "X", juce::ValueTree());
    // A known key and a stored routing are separate answers, so a caller has to check isValid() on
    // what it found.
    EXPECT_TRUE (hasDeviceRouting (store, "X"));
    EXPECT_FALSE (findDeviceRouting (store, "X").isValid());
}

TEST (DeviceRoutingStore, survivesTheSettingsText)
{
    auto store = emptyStore();
    storeDeviceRouting (store, "ALSA|X-USB, USB Audio", routingWithCount (32));
    storeDeviceRouting (store, "JACK|system", routingWithCount (0));

    const auto text = routingStoreToXml (store);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_TRUE (text.contains ("\r\n"));

    // The target starts as an invalid tree, so loading has to create the store, not just fill one.
    juce::ValueTree loaded;
    loadRoutingStore (loaded, text);
    EXPECT_TRUE (loaded.isEquivalentTo (store));
    EXPECT_EQ (routingStoreToXml (juce::ValueTree()), "");
}

struct DamagedCase
{
    const char* what;
    const char* text;
    std::vector<const char*> keys;
};

class DamagedRoutingSetting : public ::testing::TestWithParam<DamagedCase> {};

TEST_P (DamagedRoutingSetting, loadsWhatIsSoundWithoutAWord)
{
    auto store = emptyStore();
    // With an entry already there, each row also shows that loading replaces the store: "old" is
    // in none of the expected lists, even when the text can't be read.
    storeDeviceRouting (store, "old", routingWithCount (1));
    loadRoutingStore (store, GetParam().text);

    // Unreadable text must still leave a tree of the right type, ready to take new entries.
    ASSERT_TRUE (store.hasType (ids::DeviceRouting)) << GetParam().what;
    juce::StringArray expected;
    for (auto* key : GetParam().keys)
        expected.add (key);
    EXPECT_EQ (keysOf (store), expected) << GetParam().what;
}

// An entry needs the right tag and a key that isn't empty. A, B, A loads as B, A, the same order
// that storing them one by one gives.
INSTANTIATE_TEST_SUITE_P (Settings, DamagedRoutingSetting, ::testing::Values (
    DamagedCase { "missing", "", {} },
    DamagedCase { "not XML", "deviceRouting = yes", {} },
    DamagedCase { "cut short", "<DeviceRouting><Device device=\"A\"><Routing", {} },
    DamagedCase { "another root", "<Session><Device device=\"A\"/></Session>", {} },
    DamagedCase { "foreign and unkeyed children",
                  "<DeviceRouting><Device device=\"A\"/><Other device=\"B\"/><Device/><Device device=\"\"/></DeviceRouting>",
                  { "A" } },
    DamagedCase { "a key twice keeps the newest",
                  "<DeviceRouting><Device device=\"A\"/><Device device=\"B\"/><Device device=\"A\"/></DeviceRouting>",
                  { "B", "A" } }));

TEST (DamagedRoutingSetting, keepsOnlyTheNewest24)
{
    juce::String text ("<DeviceRouting>");
    // D0 to D29 are 30 entries, so the first six go and D6 is the oldest left.
    for (int i = 0; i < 30; ++i)
        text << "<Device device=\"D" << i << "\"/>";
    text << "</DeviceRouting>";

    juce::ValueTree store;
    loadRoutingStore (store, text);
    ASSERT_EQ (store.getNumChildren(), 24);
    EXPECT_EQ (keysOf (store)[0], "D6");
}

} // namespace
} // namespace tarvik
