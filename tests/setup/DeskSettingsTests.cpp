// The desk pages' settings keys and the switch's own record of its desk.
#include "setup/DeskSettings.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
TEST (DeskSettings, keysJoinTheDeskKeyAndTheSerialWithTheirFixedMiddle)
{
    EXPECT_EQ (originalRoutingKey ("wingcard", "S2345-67"), "wingcard.original2.S2345-67");
    EXPECT_EQ (lastChannelKey ("wingcard", "S2345-67"), "wingcard.lastChannel2.S2345-67");
    EXPECT_EQ (originalRoutingKey ("x32", "M32R-FOH desk"), "x32.original2.M32R-FOH desk");
    EXPECT_EQ (originalRoutingKey ("wing", ""), "wing.original2.");
}

TEST (DeskSettings, aSerialWithDotsOrControlCharactersNeverYieldsAnotherKey)
{
    // Serials come from the network: each must keep to its own key, and two
    // serials never share one.
    const juce::StringArray serials { "S1", "S1.", ".S1", "S1%2E", "S1%", "S1\n", "S1\x01", "S1_",
                                      "lastChannel2.S1", "S1 ", juce::String::fromUTF8 ("S1\xc2\x85") };
    juce::StringArray keys;

    for (const auto& s : serials)
    {
        const auto key = originalRoutingKey ("wing", s);
        EXPECT_TRUE (key.startsWith ("wing.original2.")) << key;
        EXPECT_FALSE (key.fromFirstOccurrenceOf ("wing.original2.", false, false).containsChar ('.')) << key;
        EXPECT_FALSE (key.containsAnyOf ("\r\n\x01")) << key;
        keys.addIfNotAlreadyThere (key);
        keys.addIfNotAlreadyThere (lastChannelKey ("wing", s));
    }

    EXPECT_EQ (keys.size(), 2 * serials.size()) << keys.joinIntoString ("\n");
    EXPECT_EQ (serialKeyPart ("S1.2"), "S1%2E2");
}

TEST (DeskSettings, theFamilyReadsWingWhenUnset)
{
    juce::PropertySet settings;
    EXPECT_EQ (getDeskFamily (settings), "WING");
    settings.setValue ("remote.family", "X32");
    EXPECT_EQ (getDeskFamily (settings), "X32");
}

TEST (DeskSettings, theSwitchRecordOutlivesBrowsingAndOnlyASoundOneCounts)
{
    juce::PropertySet settings;
    writeSwitchDesk (settings, { "WING card", "wingcard", " 127.0.0.1 ", "S9\x07", "FOH\r\nWING" });

    auto record = readSwitchDesk (settings);
    ASSERT_TRUE (record.isValid());
    EXPECT_EQ (record.family, "WING card");
    EXPECT_EQ (record.ip, "127.0.0.1");
    EXPECT_EQ (record.id, "S9") << "what came from a desk is stored cleaned";
    EXPECT_FALSE (record.name.containsAnyOf ("\r\n"));

    // The desk pages browse another family and read another desk.
    settings.setValue ("remote.family", "X32");
    settings.setValue ("x32.ip", "127.0.0.2");
    settings.setValue ("wingcard.serial", "OTHER");
    EXPECT_EQ (findSwitchDesk (settings).id, "S9");
    EXPECT_EQ (findSwitchDesk (settings).family, "WING card");

    struct Damaged
    {
        const char* what;
        const char* value;
    };

    for (const auto& d : { Damaged { "not XML", "<SwitchDesk family=" },
                           Damaged { "another tag", "<Desk family=\"X32\" key=\"x32\" ip=\"127.0.0.1\"/>" },
                           Damaged { "a key of another family", "<SwitchDesk family=\"X32\" key=\"wing\" ip=\"127.0.0.1\"/>" },
                           Damaged { "no address", "<SwitchDesk family=\"X32\" key=\"x32\" ip=\"\"/>" } })
    {
        settings.setValue ("remote.switchDesk", d.value);
        EXPECT_FALSE (readSwitchDesk (settings).isValid()) << d.what;
        EXPECT_EQ (findSwitchDesk (settings).ip, "127.0.0.2") << d.what << ": the desk last read counts";
    }

    clearSwitchDesk (settings);
    EXPECT_FALSE (settings.containsKey ("remote.switchDesk"));
}

TEST (DeskSettings, withoutARecordTheDeskLastReadForTheFamilyCountsWithTheDriversName)
{
    juce::PropertySet settings;
    auto desk = findSwitchDesk (settings);
    EXPECT_EQ (desk.family, "WING");
    EXPECT_EQ (desk.key, "wing");
    EXPECT_EQ (desk.name, "WING");
    EXPECT_TRUE (desk.ip.isEmpty());

    settings.setValue ("remote.family", "X32");
    settings.setValue ("x32.name", "\x01\x02");
    settings.setValue ("x32.ip", "127.0.0.1");
    desk = findSwitchDesk (settings);
    EXPECT_EQ (desk.key, "x32");
    EXPECT_EQ (desk.name, "X32") << "a name of nothing but control characters falls back";
}
} // namespace
} // namespace tarvik
