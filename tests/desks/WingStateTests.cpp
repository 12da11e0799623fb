/*
 * Checks how a WingState is turned into a tree and back, which defaults fill a tree with gaps, and
 * how labels and desk addresses are built. Several helpers, such as isWingDeskInput() and
 * WingChannel::isSetUp(), depend on a current link group. That group belongs to the thread, is USB
 * unless a ScopedWingIo says otherwise, and goes back to its earlier value when that object is
 * destroyed.
 */
#include "desks/WingIds.h"
#include "desks/WingState.h"

#include <gtest/gtest.h>

#include <thread>

namespace tarvik::remote
{
namespace
{
WingState sampleState()
{
    WingState s;
    s.altsw = 1;
    s.io = "MOD";
    s.module = "WSG";
    WingChannel kick;
    kick.name = "Kick";
    kick.main = { "LCL", 1 };
    kick.alt = { "MOD", 1 };
    kick.srcauto = 1;
    kick.altsrc = 1;
    WingChannel keys;
    keys.name = "Keys";
    keys.main = { "A", 7 };
    keys.stereo = true;
    // Differs from stereo on purpose of the check below: if one flag were stored in place of the
    // other, the round trip would show it.
    keys.sourceStereo = false;
    s.channels = { kick, keys };
    s.outputs = { { "LCL", 1 }, { "OFF", 1 }, { "A", 7 } };
    s.inModes = { "M", "ST", "ST" };
    return s;
}

TEST (WingTree, aStateGoesToATreeAndBackUnchangedButForTheModule)
{
    const auto s = sampleState();
    const auto tree = wingStateToTree (s);
    EXPECT_EQ (tree.getType(), wingids::WingRouting);
    // Two channels come first, then three outputs. Numbers in the tree start at 1 within each
    // kind, so child 1 is channel 2 and child 4 is output 3.
    EXPECT_EQ (tree.getNumChildren(), 5);
    EXPECT_EQ ((int) tree.getChild (1).getProperty (wingids::n), 2);
    EXPECT_EQ ((int) tree.getChild (4).getProperty (wingids::n), 3);

    auto back = wingStateFromTree (tree);
    EXPECT_TRUE (back.module.isEmpty());
    // Put back by hand, since the tree doesn't return it, before the two states are compared.
    back.module = s.module;
    EXPECT_TRUE (wingStateToTree (back).isEquivalentTo (tree));
    EXPECT_EQ (back.channels[1].main, (WingSource { "A", 7 }));
    EXPECT_TRUE (back.channels[1].stereo);
    EXPECT_FALSE (back.channels[1].sourceStereo);
}

TEST (WingTree, survivesTheSettingsAsXml)
{
    const auto tree = wingStateToTree (sampleState());
    const auto xml = tree.toXmlString();
    EXPECT_TRUE (juce::ValueTree::fromXml (xml).isEquivalentTo (tree));
}

TEST (WingTree, missingPartsTakeTheirDefaults)
{
    juce::ValueTree root (wingids::WingRouting);
    for (int i = 0; i < 3; ++i)
        root.appendChild (juce::ValueTree (wingids::Ch), nullptr);
    root.getChild (1).setProperty (wingids::stereo, true, nullptr);
    // A child of an unknown type is passed over: it adds neither a channel nor an output.
    root.appendChild (juce::ValueTree ("Other"), nullptr);
    auto usb = juce::ValueTree (wingids::Usb);
    // Only the group is given, so the number falls back to 1 and the mode to "M".
    usb.setProperty (wingids::grp, "LCL", nullptr);
    root.appendChild (usb, nullptr);

    const auto s = wingStateFromTree (root);
    EXPECT_EQ (s.altsw, 0);
    EXPECT_EQ (s.io, "USB");
    ASSERT_EQ (s.channels.size(), 3u);
    EXPECT_EQ (s.channels[0].main, (WingSource { "OFF", 1 }));
    EXPECT_EQ (s.channels[0].alt, (WingSource { "OFF", 1 }));
    EXPECT_TRUE (s.channels[1].sourceStereo); // takes its stereo value
    EXPECT_FALSE (s.channels[2].sourceStereo);
    ASSERT_EQ (s.outputs.size(), 1u);
    EXPECT_EQ (s.outputs[0], (WingSource { "LCL", 1 }));
    EXPECT_EQ (s.inModes, juce::StringArray { "M" });

    // An invalid tree gives an empty state with the default link, not an error.
    const auto none = wingStateFromTree (juce::ValueTree());
    EXPECT_TRUE (none.channels.empty());
    EXPECT_EQ (none.io, "USB");
}

TEST (WingTree, aHandEditedNameIsCleanedLikeOneFromTheDesk)
{
    juce::ValueTree root (wingids::WingRouting);
    juce::ValueTree ch (wingids::Ch);
    // A tree can come from edited settings, so names are cleaned on this way in as well as when
    // read from the desk.
    ch.setProperty (wingids::name, "Vox\n\x07", nullptr);
    root.appendChild (ch, nullptr);
    EXPECT_EQ (wingStateFromTree (root).channels.at (0).name, "Vox");
}

TEST (WingLabels, channelAndPairLabels)
{
    WingChannel c;
    c.name = "Kick";
    EXPECT_EQ (wingChannelLabel (3, c), "3  Kick");
    c.name = {};
    EXPECT_EQ (wingChannelLabel (3, c), "3");
    // The second number is the first plus one: 5 gives "5/6".
    EXPECT_EQ (wingPairLabel (5, true), "5/6");
    EXPECT_EQ (wingPairLabel (5, false), "5");
    EXPECT_EQ ((WingSource { "LCL", 3 }).describe(), "LCL 3");
    EXPECT_EQ (WingSource().describe(), "Off");
}

TEST (WingIo, theLinkGroupDecidesAddressesAndWhichGroupsAreDeskInputs)
{
    EXPECT_EQ (wingIo(), "USB");
    EXPECT_TRUE (isWingDeskInput ("MOD"));
    EXPECT_FALSE (isWingDeskInput ("USB"));
    EXPECT_FALSE (isWingDeskInput ("OFF"));
    EXPECT_EQ (wingOutPath (3, "/grp"), "/io/out/USB/3/grp");
    EXPECT_EQ (wingLinkWord(), "USB");
    {
        const ScopedWingIo card ("MOD");
        EXPECT_FALSE (isWingDeskInput ("MOD"));
        // With the card as link, MOD is still a group a channel can listen to, but no longer one
        // of the desk's own inputs.
        EXPECT_TRUE (isWingSourceGroup ("MOD"));
        EXPECT_TRUE (isWingDeskInput ("LCL"));
        EXPECT_EQ (wingInPath (7, "/mode"), "/io/in/MOD/7/mode");
        EXPECT_EQ (wingLinkWord(), "card");
        {
            // An empty group means USB and hides the outer MOD until this block ends.
            const ScopedWingIo empty ("");
            EXPECT_EQ (wingIo(), "USB");
        }
        EXPECT_EQ (wingIo(), "MOD");

        // Another thread keeps its own link group.
        juce::String seen;
        // Code handed to another thread doesn't inherit the link group and needs its own
        // ScopedWingIo. The join makes sure the thread has written seen before it is read.
        std::thread other ([&seen] { seen = wingIo(); });
        other.join();
        EXPECT_EQ (seen, "USB");
    }
    EXPECT_EQ (wingIo(), "USB");
    EXPECT_EQ (wingChannelPath (12, "/in/conn/altin"), "/ch/12/in/conn/altin");
}

TEST (WingChannelSetUp, needsTheLinkAsAltAutoSourceAndADeskInputAsMain)
{
    WingChannel c;
    c.main = { "LCL", 1 };
    c.alt = { "USB", 1 };
    c.srcauto = 1;
    EXPECT_TRUE (c.isSetUp());
    c.srcauto = 0;
    EXPECT_FALSE (c.isSetUp());
    // Put back to 1 so that the main source is the only thing wrong in the next check.
    c.srcauto = 1;
    c.main = { "USB", 4 };
    EXPECT_FALSE (c.isSetUp());
    // Now MOD is the link, while the alternative source still names USB. The main source is a desk
    // input again, so the alternative alone makes the answer false.
    const ScopedWingIo card ("MOD");
    c.main = { "LCL", 1 };
    EXPECT_FALSE (c.isSetUp());
}

} // namespace
} // namespace tarvik::remote
