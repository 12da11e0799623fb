/*
 * Checks the ids, labels and trigger texts of user keys, and how a set of keys is written to a
 * ValueTree section and read back. Apart from the invalid tree, whatever readFrom() gets has first
 * been through XML text, so numbers and flags arrive as strings, as they would from a saved
 * session. Keys are filled in by plain assignment to their fields, which does not call onChange;
 * reset() and readFrom() do. The section tests together fix the stored form: which keys are
 * written, in what attribute order, and what damaged or absent values turn into.
 */
#include "engine/userkeys/UserKeyIds.h"
#include "engine/userkeys/UserKeys.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
namespace ids = userkeyids;

/** The section as the session file holds it: through XML text and back, so
    every attribute comes back as text. */
juce::ValueTree throughXml (const juce::ValueTree& section)
{
    // A tree kept in memory would hand readFrom() typed ints, bools and doubles, and its reading
    // of text would go untested.
    return juce::ValueTree::fromXml (section.toXmlString());
}

/** Keys with onChange counted. */
struct CountedKeys
{
    // The callback holds the address of this object, so a copy would go on counting in the
    // original. Tests keep the struct as a local and never copy it.
    CountedKeys()
    {
        keys.onChange = [this] { ++changes; };
    }

    UserKeys keys;
    int changes = 0;
};

// An id that the lookup does not know reads back as plugins, so a kind missing from the lookup
// fails the read-back check, and two kinds sharing an id fail the check against the ids seen so
// far.
TEST (UserKeyKinds, everyKindHasItsOwnIdThatReadsBackAndALabel)
{
    juce::StringArray seen;

    // The kinds are walked by number, from 0 to numKinds - 1, so a kind added to the enum is
    // tested without a change here.
    for (int k = 0; k < UserKey::numKinds; ++k)
    {
        const auto kind = (UserKey::Kind) k;
        const auto id = userKeyKindId (kind);
        EXPECT_EQ (userKeyKindFromId (id), kind) << id;
        EXPECT_TRUE (userKeyKindLabel (kind).isNotEmpty()) << id;
        EXPECT_FALSE (seen.contains (id)) << id;
        seen.add (id);
    }

    // These exact texts are fixed as well: the id is what the session stores, so changing it would
    // make saved keys read back as plugins.
    EXPECT_EQ (userKeyKindId (UserKey::Kind::sceneGo), "sceneGo");
    EXPECT_EQ (userKeyKindLabel (UserKey::Kind::sceneGo), "Next scene (GO)");
    EXPECT_EQ (userKeyKindLabel (UserKey::Kind::mainOnOff), "Main L/R on / off");
}

TEST (UserKeyKinds, idsAreCaseSensitiveAndUnknownOnesReadAsPlugins)
{
    EXPECT_EQ (userKeyKindFromId ("mute"), UserKey::Kind::mute);
    EXPECT_EQ (userKeyKindFromId ("Mute"), UserKey::Kind::plugins);
    EXPECT_EQ (userKeyKindFromId (""), UserKey::Kind::plugins);
    // 21 and -1 lie outside the enum: the id falls back to "plugins", while the label stays empty.
    // Should the enum ever grow to include 21, these lines need a higher number.
    EXPECT_EQ (userKeyKindId ((UserKey::Kind) 21), "plugins");
    EXPECT_EQ (userKeyKindId ((UserKey::Kind) -1), "plugins");
    EXPECT_TRUE (userKeyKindLabel ((UserKey::Kind) 21).isEmpty());
}

// One trigger and its expected text. In the cases below midi 1 gives a note name, 2 a "CC" text
// and 3 a "PC" text, while 0 and 9 give no text.
struct TriggerCase
{
    int midi, number, channel;
    const char* text;
};

class MidiTriggerText : public testing::TestWithParam<TriggerCase> {};

TEST_P (MidiTriggerText, showsTheTriggerAsThePanelDoes)
{
    UserKey key;
    key.midi = GetParam().midi;
    key.midiNumber = GetParam().number;
    key.midiChannel = GetParam().channel;
    EXPECT_EQ (key.midiTriggerText(), juce::String::fromUTF8 (GetParam().text));
}

// A note's octave is number / 12 - 2 and its name comes from number % 12: 60 gives 5 - 2 = 3 and
// remainder 0, so C3; 127 gives 10 - 2 = 8 and remainder 7, so G8. Program changes are shown one
// higher than stored, so 0 becomes "PC 1". The channel is added only when it is not 1. In C++ -13
// % 12 is -1, which is why negative numbers have to be turned away before the name is looked up.
INSTANTIATE_TEST_SUITE_P (Triggers, MidiTriggerText,
                          testing::Values (TriggerCase { 1, 60, 1, "C3" },
                                           TriggerCase { 1, 61, 10, "C#3 ch 10" },
                                           TriggerCase { 1, 0, 1, "C-2" },
                                           TriggerCase { 1, 127, 1, "G8" },
                                           TriggerCase { 1, 128, 1, "" },
                                           TriggerCase { 1, -1, 1, "" },      // a damaged session: no negative index
                                           TriggerCase { 1, -13, 5, "" },
                                           TriggerCase { 2, 64, 1, "CC 64" },
                                           TriggerCase { 2, 7, 16, "CC 7 ch 16" },
                                           TriggerCase { 2, -4, 1, "" },
                                           TriggerCase { 3, 0, 1, "PC 1" },
                                           TriggerCase { 0, 60, 3, "" },
                                           TriggerCase { 9, 60, 1, "" }));

// The name is assigned directly and reports nothing, so the single change counted comes from
// reset(). The section still has its type when no key is written, so an empty set is stored as an
// empty element and not as an invalid tree.
TEST (UserKeysSection, aResetEngineWritesAnEmptySectionAndResetCallsOnChange)
{
    CountedKeys k;
    k.keys.keys[3].name = "Pads";
    k.keys.reset();

    EXPECT_EQ (k.changes, 1);
    const auto section = k.keys.writeTo();
    EXPECT_TRUE (section.hasType (ids::UserKeys));
    EXPECT_EQ (section.getNumChildren(), 0);
    EXPECT_EQ (section.getNumProperties(), 0);
}

// Each key differs from a new one in a single field, which shows what counts as content. A colour
// alone does not, so key 2 is left out and the stored indices jump from 1 to 3.
TEST (UserKeysSection, onlyKeysThatAreNotEmptyAreWritten)
{
    UserKeys keys;
    keys.keys[0].name = "Tuner";          // name only: written
    keys.keys[1].midi = 1;                // MIDI trigger only: written
    keys.keys[2].colour = 0xff336699;     // colour only: still empty
    keys.keys[3].kind = UserKey::Kind::mute;    // another kind: written
    keys.keys[4].fKey = 5;                // function key: written
    keys.keys[5].plugins.add ("abc");     // a plug-in: written

    const auto section = keys.writeTo();
    juce::Array<int> written;

    for (const auto& element : section)
        written.add ((int) element[ids::index]);

    EXPECT_EQ (written, (juce::Array<int> { 0, 1, 3, 4, 5 }));
}

// The numbers differ from the defaults checked further down, such as outChannel 16 against 1 and
// bpm 123.5 against 120, so an attribute lost on the way cannot pass by falling back to its
// default.
TEST (UserKeysSection, aFullKeyRoundTripsThroughTheFileForm)
{
    UserKeys keys;
    auto& key = keys.keys[6];
    key.name = "Delay ✓";
    key.kind = UserKey::Kind::tap;
    key.hold = true;
    key.plugins = { "a1b2c3d4e5f6", "0123456789ab" };
    // The values are uid, param, paramName, ms and note. Targets are stored as child elements of
    // the key, which is why they have no name in the attribute list below.
    key.tempoTargets = { { "a1b2c3d4e5f6", 3, "Delay Time", true, 0.75 }, { "0123456789ab", 0, "Tempo", false, 1.0 } };
    key.channels = { 3, 5, 127 };
    key.target = 2;
    key.pluginUid = "ffeeddccbbaa";
    key.fixedBpm = 96.5;
    key.colour = 0xff336699;
    key.fKey = 8;
    key.outDevice = "USB MIDI";
    key.outType = 1;
    key.outChannel = 16;
    key.outNumber = 20;
    key.outValue = 64;
    key.ignoreRepeatMs = 150;
    key.minVelocity = 30;
    key.selfSwitching = true;
    key.midi = 2;
    key.midiChannel = 10;
    key.midiNumber = 64;
    key.off = true;
    key.bpm = 123.5;
    // The last hit and the tap times belong to the running session. They are set here to show that
    // writing leaves them out.
    key.lastHitMs = 5.0;
    key.tapTimes = { 1.0, 2.0 };

    const auto section = keys.writeTo();
    ASSERT_EQ (section.getNumChildren(), 1);
    const auto element = section.getChild (0);
    // The colour is stored as eight hex digits, alpha first and without a prefix.
    EXPECT_EQ (element[ids::colour].toString(), "ff336699");
    EXPECT_EQ (element[ids::channels].toString(), "3,5,127");
    EXPECT_EQ (element[ids::kind].toString(), "tap");
    // Lists are joined with commas and split at commas on reading, so an item must not contain
    // one.
    EXPECT_EQ (element[ids::plugins].toString(), "a1b2c3d4e5f6,0123456789ab");

    // Attributes in the writing order of the file.
    const char* order[] = { "index", "name", "kind", "channels", "target", "pluginUid", "fixedBpm", "colour", "fKey",
                            "outDevice", "outType", "outChannel", "outNumber", "outValue", "ignoreRepeatMs",
                            "minVelocity", "selfSwitching", "hold", "plugins", "off", "bpm", "midi", "midiChannel",
                            "midiNumber" };
    // The count is asserted first because the loop uses the property number as an index into the
    // expected names: a 25th attribute would read past the 24 listed. A new attribute has to be
    // added to the list at its place in the writing order.
    ASSERT_EQ (element.getNumProperties(), (int) std::size (order));
    for (int i = 0; i < element.getNumProperties(); ++i)
        EXPECT_EQ (element.getPropertyName (i).toString(), order[i]);

    UserKeys back;
    back.readFrom (throughXml (section));
    const auto& r = back.keys[6];
    EXPECT_EQ (r.name, key.name);
    EXPECT_EQ (r.kind, UserKey::Kind::tap);
    EXPECT_TRUE (r.hold);
    EXPECT_EQ (r.plugins, key.plugins);
    // This stops the test before the elements are used when fewer targets came back.
    ASSERT_EQ (r.tempoTargets.size(), 2u);
    EXPECT_EQ (r.tempoTargets[0].uid, "a1b2c3d4e5f6");
    EXPECT_EQ (r.tempoTargets[0].param, 3);
    EXPECT_EQ (r.tempoTargets[0].paramName, "Delay Time");
    EXPECT_TRUE (r.tempoTargets[0].ms);
    EXPECT_DOUBLE_EQ (r.tempoTargets[0].note, 0.75);
    EXPECT_FALSE (r.tempoTargets[1].ms);
    EXPECT_EQ (r.channels, key.channels);
    EXPECT_EQ (r.target, 2);
    EXPECT_EQ (r.pluginUid, key.pluginUid);
    EXPECT_DOUBLE_EQ (r.fixedBpm, 96.5);
    EXPECT_EQ (r.colour, 0xff336699u);
    EXPECT_EQ (r.fKey, 8);
    EXPECT_EQ (r.outDevice, "USB MIDI");
    EXPECT_EQ (r.outType, 1);
    EXPECT_EQ (r.outChannel, 16);
    EXPECT_EQ (r.outNumber, 20);
    EXPECT_EQ (r.outValue, 64);
    EXPECT_EQ (r.ignoreRepeatMs, 150);
    EXPECT_EQ (r.minVelocity, 30);
    EXPECT_TRUE (r.selfSwitching);
    EXPECT_EQ (r.midi, 2);
    EXPECT_EQ (r.midiChannel, 10);
    EXPECT_EQ (r.midiNumber, 64);
    EXPECT_TRUE (r.off);
    EXPECT_DOUBLE_EQ (r.bpm, 123.5);

    // What is not stored comes back as for a new key.
    EXPECT_DOUBLE_EQ (r.lastHitMs, -1.0e9);
    EXPECT_TRUE (r.tapTimes.empty());

    // And the other keys are default keys.
    EXPECT_TRUE (back.keys[0].isEmpty());
}

// Only the alpha decides whether there is a colour. 0x00123456 has alpha 0, so its red, green and
// blue are lost: it is written as an empty text and comes back as plain 0.
TEST (UserKeysSection, aColourOfZeroWritesTheEmptyTextAndReadsBackAsZero)
{
    UserKeys keys;
    keys.keys[0].name = "Plain";
    keys.keys[0].colour = 0x00123456; // alpha 0 counts as none

    const auto section = keys.writeTo();
    EXPECT_EQ (section.getChild (0)[ids::colour].toString(), "");

    UserKeys back;
    // An opaque colour is put in first, so the result can be 0 only if reading replaces what the
    // key held before.
    back.keys[0].colour = 0xffffffff;
    back.readFrom (throughXml (section));
    EXPECT_EQ (back.keys[0].colour, 0u);
}

// Reading starts from default keys even when there is nothing to read, so the old name and channel
// may not survive. Listeners are told once, as after any other load of the whole set.
TEST (UserKeysSection, anInvalidTreeLeavesEightDefaultKeysAndCallsOnChange)
{
    CountedKeys k;
    k.keys.keys[2].name = "Old";
    k.keys.keys[2].channels.add (4);

    k.keys.readFrom (juce::ValueTree());

    EXPECT_EQ (k.changes, 1);
    for (const auto& key : k.keys.keys)
        EXPECT_TRUE (key.isEmpty() && key.channels.isEmpty());
}

/** A section of one Key element with the attributes given. */
juce::ValueTree sectionWith (std::initializer_list<std::pair<const char*, juce::var>> attributes)
{
    // The caller picks the attributes, so a test can leave some out or give values that writeTo()
    // would not produce.
    juce::ValueTree section (ids::UserKeys);
    juce::ValueTree element (ids::Key);

    for (const auto& [name, value] : attributes)
        element.setProperty (juce::Identifier (name), value, nullptr);

    section.appendChild (element, nullptr);
    return throughXml (section);
}

// A stored channel list and the channels it should give, in order.
struct ChannelsCase
{
    const char* text;
    std::vector<int> channels;
};

class UserKeyChannels : public testing::TestWithParam<ChannelsCase> {};

TEST_P (UserKeyChannels, onlyWholeDecimalItemsBecomeChannels)
{
    UserKeys keys;
    // Key 1 is used, so a key that was found by its index differs from one that fell back to 0.
    keys.readFrom (sectionWith ({ { "index", 1 }, { "kind", "mute" }, { "channels", GetParam().text } }));

    juce::Array<int> expected;
    for (auto c : GetParam().channels)
        expected.add (c);

    EXPECT_EQ (keys.keys[1].channels, expected) << GetParam().text;
}

// Spaces around an item are ignored, but the rest must be a whole number that fits: "2a" does not
// become 2, "1.5" does not become 1, and a number too large for an int is dropped instead of
// wrapping round. Channels run from 0 to 127. A repeated channel keeps its first place and the
// list is not sorted, so "5,3,5,3,0" gives 5, 3, 0.
INSTANTIATE_TEST_SUITE_P (Texts, UserKeyChannels,
                          testing::Values (ChannelsCase { "3,,5", { 3, 5 } },
                                           ChannelsCase { "", {} },
                                           ChannelsCase { "0,1,2", { 0, 1, 2 } },
                                           ChannelsCase { " 4 , 7", { 4, 7 } },
                                           // Damaged items are dropped, never read as channel 0.
                                           ChannelsCase { "3,x,5", { 3, 5 } },
                                           ChannelsCase { "2a,6", { 6 } },
                                           ChannelsCase { "1.5,8", { 8 } },
                                           ChannelsCase { "-,9", { 9 } },
                                           ChannelsCase { "99999999999999,10", { 10 } },
                                           // Numbers that name no channel, and repeats, are dropped.
                                           ChannelsCase { "-1,2", { 2 } },
                                           ChannelsCase { "200,128,127", { 127 } },
                                           ChannelsCase { "5,3,5,3,0", { 5, 3, 0 } }));

// A type out of range moves to the nearest end instead of being dropped: 7 becomes 3 and -2
// becomes 0, while 2 stays as it is.
TEST (UserKeysSection, midiIsClampedToTheFourTriggerTypes)
{
    for (auto [stored, expected] : { std::pair { 7, 3 }, std::pair { -2, 0 }, std::pair { 2, 2 } })
    {
        UserKeys keys;
        keys.readFrom (sectionWith ({ { "index", 0 }, { "midi", stored } }));
        EXPECT_EQ (keys.keys[0].midi, expected) << stored;
    }
}

TEST (UserKeysSection, keysWithoutAnIndexOrOutsideZeroToSevenAreIgnored)
{
    juce::ValueTree section (ids::UserKeys);

    // The void entry stands for an element with no index attribute.
    for (auto index : { juce::var (8), juce::var (-1), juce::var() })
    {
        juce::ValueTree element ("Key");
        element.setProperty (ids::name, "Ignored", nullptr);
        // The attribute is left out altogether here. A missing value converts to 0, so without a
        // check for its presence such an element would overwrite key 0.
        if (! index.isVoid())
            element.setProperty (ids::index, index, nullptr);
        section.appendChild (element, nullptr);
    }

    UserKeys keys;
    keys.readFrom (throughXml (section));

    for (const auto& key : keys.keys)
        EXPECT_TRUE (key.name.isEmpty());
}

// The element carries nothing but its index, so the values below are the ones an older or
// shortened session gets. Its two children have different types and no attributes, yet both become
// targets with param -1, ms on and note 1.0.
TEST (UserKeysSection, absentAttributesTakeTheirDefaultsAndEveryChildIsATempoTarget)
{
    juce::ValueTree section (ids::UserKeys);
    juce::ValueTree element ("Anything"); // the element's type is not looked at
    element.setProperty (ids::index, 4, nullptr);
    element.appendChild (juce::ValueTree ("Delay"), nullptr);
    element.appendChild (juce::ValueTree ("Other"), nullptr);
    section.appendChild (element, nullptr);

    UserKeys keys;
    keys.readFrom (throughXml (section));
    const auto& key = keys.keys[4];
    const UserKey fresh;

    EXPECT_EQ (key.kind, UserKey::Kind::plugins);
    EXPECT_EQ (key.target, -1);
    EXPECT_DOUBLE_EQ (key.fixedBpm, 120.0);
    EXPECT_EQ (key.outType, 2);
    EXPECT_EQ (key.outChannel, 1);
    EXPECT_EQ (key.outValue, 127);
    EXPECT_EQ (key.ignoreRepeatMs, 80);
    EXPECT_EQ (key.minVelocity, 1);
    EXPECT_EQ (key.midiChannel, 1);
    EXPECT_DOUBLE_EQ (key.bpm, 120.0);
    ASSERT_EQ (key.tempoTargets.size(), 2u);
    EXPECT_EQ (key.tempoTargets[1].param, -1);
    EXPECT_TRUE (key.tempoTargets[1].ms);
    EXPECT_DOUBLE_EQ (key.tempoTargets[1].note, 1.0);
}

// Elements are applied in file order to the same key. The name ends as "Second", the channels grow
// from 1, 2 to 1, 2, 3, and the one child in each element adds up to two targets.
TEST (UserKeysSection, aSecondElementForOneKeyAddsChannelsAndTargetsAndOverwritesTheRest)
{
    juce::ValueTree section (ids::UserKeys);

    for (auto [name, channels] : { std::pair { "First", "1,2" }, std::pair { "Second", "3" } })
    {
        juce::ValueTree element (ids::Key);
        element.setProperty (ids::index, 2, nullptr);
        element.setProperty (ids::name, name, nullptr);
        element.setProperty (ids::channels, channels, nullptr);
        element.appendChild (juce::ValueTree (ids::Delay), nullptr);
        section.appendChild (element, nullptr);
    }

    UserKeys keys;
    keys.readFrom (throughXml (section));
    EXPECT_EQ (keys.keys[2].name, "Second");
    EXPECT_EQ (keys.keys[2].channels, (juce::Array<int> { 1, 2, 3 }));
    EXPECT_EQ (keys.keys[2].tempoTargets.size(), 2u);
}

// Splitting ",abc,,def," at the commas gives five items, three of them empty. Those must not be
// kept as plug-ins with an empty uid.
TEST (UserKeysSection, emptyPluginItemsAreDropped)
{
    UserKeys keys;
    keys.readFrom (sectionWith ({ { "index", 0 }, { "plugins", ",abc,,def," } }));
    EXPECT_EQ (keys.keys[0].plugins, (juce::StringArray { "abc", "def" }));
}
} // namespace
} // namespace tarvik
