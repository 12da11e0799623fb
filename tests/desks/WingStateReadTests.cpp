/*
 * Reads a WING desk's routing from a simulated desk and checks the resulting state, the queries
 * sent and the error texts. A test builds a WingModel, loads it into the TestDesk, may silence one
 * address or the whole desk, then calls read(), which fills the fixture's state, error and
 * progress. expectedState() works out the wanted result from the same model, so the reader is held
 * against the rules written a second time here. The last two tests go through the Desk driver and
 * through a link that isn't open.
 */
#include "desks/DeskFactory.h"
#include "desks/WingState.h"
#include "desks/testdesk/WingTable.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik::remote
{
namespace
{
using test::WingModel;

/** What a read of the model must give, worked out from the model alone. */
WingState expectedState (const WingModel& m)
{
    // MOD is in this list although it can also be the link, so the test on m.io below has to take
    // it out again on a card read.
    static const juce::StringArray groups { "LCL", "AUX", "A", "B", "C", "SC", "CRD", "MOD", "AES" };
    WingState s;
    s.io = m.io;
    s.altsw = m.altsw;
    // "?" stands for a module query without an answer. With a link other than MOD the module isn't
    // part of the read, and the text stays empty.
    s.module = m.io == "MOD" ? (m.module.isEmpty() ? juce::String ("?") : m.module) : juce::String();
    for (const auto& c : m.channels)
    {
        WingChannel ch;
        // Spaces alone count as no name: "   " with the plain name "  Vox  " gives "Vox".
        ch.name = c.name.trim().isNotEmpty() ? c.name.trim() : c.plainName.trim();
        ch.main = { c.grp, c.in };
        ch.alt = { c.altgrp, c.altin };
        ch.srcauto = c.srcauto;
        ch.altsrc = c.altsrc;
        ch.stereo = c.mode != "M";
        ch.sourceStereo = ch.stereo;
        // A channel's own mode and its source's mode can differ. Tablet in busyModel() is mono on
        // MOD 3, whose mode is ST: on a USB read sourceStereo becomes true while stereo stays
        // false. On a card read MOD is the link itself, so the lookup is skipped and both stay
        // false.
        if (groups.contains (c.grp) && c.grp != m.io)
        {
            const auto it = m.sourceModes.find (c.grp + "/" + juce::String (c.in));
            // An input without an entry in the model counts as mono here, even when the channel is
            // stereo.
            ch.sourceStereo = it != m.sourceModes.end() && it->second != "M";
        }
        s.channels.push_back (ch);
    }
    for (const auto& [grp, in] : m.outputs)
        s.outputs.push_back ({ grp, in });
    s.inModes = m.inModes;
    return s;
}

void expectSameState (const WingState& actual, const WingState& wanted)
{
    // Comparing trees covers the channels, outputs and modes in one go and lets a mismatch print
    // both sides as XML. The module is compared separately below, because a tree doesn't bring it
    // back.
    const auto a = wingStateToTree (actual), w = wingStateToTree (wanted);
    EXPECT_TRUE (a.isEquivalentTo (w)) << "read:\n" << a.toXmlString() << "\nwanted:\n" << w.toXmlString();
    EXPECT_EQ (actual.module, wanted.module);
}

/** A desk with a little of everything: named, stereo, routed and set-up channels. */
WingModel busyModel (const juce::String& io)
{
    auto m = WingModel::blank (io);
    m.altsw = 1;
    m.channels[0] = { "Kick", "", "LCL", 1, io, 1, 1, 1, "M" };
    m.channels[1] = { "", "Snare", "LCL", 2, "OFF", 1, 0, 0, "M" };
    // A stereo channel takes up two link numbers: its alternative source is link input 3, so
    // outputs 3 and 4 and the modes of inputs 3 and 4 are set to match below, at indexes 2 and 3.
    m.channels[2] = { "Keys", "", "A", 7, io, 3, 1, 1, "ST" };
    m.channels[3] = { "Playback", "", io, 5, "OFF", 1, 0, 0, "M" };
    m.channels[4] = { "Tablet", "", "MOD", 3, "OFF", 1, 0, 0, "M" };
    m.sourceModes["A/7"] = "ST";
    m.sourceModes["MOD/3"] = "ST";
    m.outputs[0] = { "LCL", 1 };
    m.outputs[2] = { "A", 7 };
    m.outputs[3] = { "A", 8 };
    m.inModes.set (2, "ST");
    m.inModes.set (3, "ST");
    if (io == "MOD")
        m.module = "WSG";
    return m;
}

class WingReadTest : public testing::Test
{
    // The desk's own calls are what these tests drive and time: they wait on
    // the desk's answers by design, and the program makes them on its desk
    // jobs (the window's and the panels' tests hold the guard for that).
    const test::ScopedLongWaitsAllowed theDesksCallsWaitByDesign;

protected:
    bool read (const juce::String& io)
    {
        // The callback appends, so a second read() in the same test adds to the first one's
        // progress values.
        return readWingState (link, state, error, [this] (float p) { progress.push_back (p); }, io);
    }

    // Must stay above link: members are built in the order they are declared, and link takes its
    // address and port from this desk.
    test::TestDesk desk;
    OscLink link { desk.getIp(), desk.getPort() };
    WingState state;
    juce::String error;
    std::vector<float> progress;
};

TEST_F (WingReadTest, aFullUsbReadReturnsExactlyTheDesksStateAndAsksNothingElse)
{
    const auto model = busyModel ("USB");
    test::loadWing (desk, model);
    ASSERT_TRUE (read ("USB")) << error;
    expectSameState (state, expectedState (model));
    EXPECT_EQ (state.outputs.size(), 48u);
    EXPECT_TRUE (state.module.isEmpty());
    // The module matters to a card read only, so a USB read must not spend a query on it.
    EXPECT_EQ (desk.countQueries ("/$syscfg/opt_mod"), 0);
    EXPECT_TRUE (desk.getUnknownAddresses().isEmpty()) << desk.getUnknownAddresses().joinIntoString (" ");

    // Channel 2's $name is empty: its /name is asked; channel 5's MOD input is
    // a desk input on USB, so its mode is asked.
    EXPECT_EQ (desk.countQueries ("/ch/2/name"), 1);
    EXPECT_EQ (desk.countQueries ("/ch/1/name"), 0);
    EXPECT_EQ (desk.countQueries ("/io/in/MOD/3/mode"), 1);
    EXPECT_EQ (desk.countQueries ("/io/in/USB/5/mode"), 1); // link input 5, not channel 4's source

    // The steps add up as 40 channels and 48 link outputs, 88 in all. Value 39 is therefore 40/88,
    // and the last one is exactly 1.
    ASSERT_EQ (progress.size(), 88u);
    EXPECT_FLOAT_EQ (progress[0], 1.0f / 88.0f);
    EXPECT_FLOAT_EQ (progress[39], 40.0f / 88.0f);
    EXPECT_FLOAT_EQ (progress.back(), 1.0f);
}

TEST_F (WingReadTest, aCardReadAsksTheModuleAndReadsSixtyFourLinkChannels)
{
    const auto model = busyModel ("MOD");
    test::loadWing (desk, model);
    ASSERT_TRUE (read ("MOD")) << error;
    expectSameState (state, expectedState (model));
    EXPECT_EQ (state.module, "WSG");
    // The number of link outputs follows the link group: 64 for the card, 48 for USB.
    EXPECT_EQ (state.outputs.size(), 64u);
    EXPECT_EQ (desk.countQueries ("/io/in/MOD/3/mode"), 1); // as link input 3 only
    EXPECT_TRUE (desk.getUnknownAddresses().isEmpty()) << desk.getUnknownAddresses().joinIntoString (" ");
}

TEST_F (WingReadTest, aDeskThatAnswersIntegersAsTextReadsTheSame)
{
    const auto model = busyModel ("USB");
    test::loadWing (desk, model);
    desk.answerIntsAsText (true);
    ASSERT_TRUE (read ("USB")) << error;
    expectSameState (state, expectedState (model));
}

TEST_F (WingReadTest, aDeskThatAnswersNothingFailsAfterTheFirstQuery)
{
    desk.goSilentAfterQueries (0);
    test::loadWing (desk, WingModel::blank());
    EXPECT_FALSE (read ("USB"));
    EXPECT_EQ (error, "No answer from a WING at 127.0.0.1. Check the network cable and that the computer is on the same network.");
    // The first address is tried twice and then the read gives up, so a dead desk costs two waits
    // and not two for each address.
    EXPECT_EQ (desk.countQueries(), 2);
    EXPECT_EQ (desk.countQueries ("/io/altsw"), 2);
}

TEST_F (WingReadTest, anEmptyModuleSlotStopsACardRead)
{
    auto model = WingModel::blank ("MOD");
    // "NONE" is a real answer meaning an empty slot, and it ends the read. The next test has no
    // answer at all, which is let through as "?".
    model.module = "NONE";
    test::loadWing (desk, model);
    EXPECT_FALSE (read ("MOD"));
    EXPECT_EQ (error, "There's no option card in the WING's module slot. Use USB instead, or fit a SoundGrid (WSG) or Dante card.");
}

TEST_F (WingReadTest, anUnansweredModuleQueryReadsAsUnknownAndTheReadGoesOn)
{
    auto model = WingModel::blank ("MOD");
    test::loadWing (desk, model); // no module address at all
    ASSERT_TRUE (read ("MOD")) << error;
    EXPECT_EQ (state.module, "?");
}

TEST_F (WingReadTest, aDeskThatStopsMidReadNamesTheAddressItStoppedAt)
{
    test::loadWing (desk, busyModel ("USB"));
    // /io/altsw, then channel 1: $name, grp, in, altgrp; its altin goes unanswered.
    desk.goSilentAfterQueries (5);
    EXPECT_FALSE (read ("USB"));
    EXPECT_EQ (error, "The WING stopped answering (at /ch/1/in/conn/altin).");
    // A channel joins the state only once its required answers are in, so the half-read channel 1
    // leaves no entry.
    EXPECT_EQ (state.channels.size(), 0u);
}

TEST_F (WingReadTest, aLinkOutputThatStopsAnsweringFailsTheReadWithItsAddress)
{
    test::loadWing (desk, WingModel::blank());
    desk.neverAnswer ("/io/out/USB/7/in");
    EXPECT_FALSE (read ("USB"));
    EXPECT_EQ (error, "The WING stopped answering (at /io/out/USB/7/in).");
    EXPECT_EQ (state.channels.size(), 40u);
    // A failed read keeps what it had gathered, here 40 channels and outputs 1 to 6. The state is
    // therefore incomplete whenever the read returns false.
    EXPECT_EQ (state.outputs.size(), 6u);
}

TEST_F (WingReadTest, aNameFallsBackToTheOtherAddressAndFailsWhenNeitherAnswers)
{
    auto model = WingModel::blank();
    model.channels[0].name = "   ";
    model.channels[0].plainName = "  Vox  ";
    model.channels[1].plainName = "Gtr";
    test::loadWing (desk, model);
    desk.neverAnswer ("/ch/2/$name");
    ASSERT_TRUE (read ("USB")) << error;
    EXPECT_EQ (state.channels[0].name, "Vox");
    EXPECT_EQ (state.channels[1].name, "Gtr");

    // Adds to the silence on $name above. With both addresses dead the read fails, and the error
    // names the second one tried.
    desk.neverAnswer ("/ch/2/name");
    EXPECT_FALSE (read ("USB"));
    EXPECT_EQ (error, "The WING stopped answering (at /ch/2/name).");
}

TEST_F (WingReadTest, optionalAddressesThatNeverAnswerKeepTheirDefaults)
{
    auto model = WingModel::blank();
    model.channels[0] = { "Keys", "", "LCL", 7, "OFF", 1, 0, 0, "ST" };
    model.channels[1] = { "Pad", "", "LCL", 9, "OFF", 1, 0, 0, "ST" };
    // Had this answer arrived, sourceStereo would be false. Because the address is silenced below,
    // the channel's own ST is used.
    model.sourceModes["LCL/7"] = "M";
    test::loadWing (desk, model);
    desk.neverAnswer ("/ch/2/in/set/$mode");
    desk.neverAnswer ("/io/in/LCL/7/mode");
    ASSERT_TRUE (read ("USB")) << error;
    EXPECT_TRUE (state.channels[0].stereo);
    EXPECT_TRUE (state.channels[0].sourceStereo); // its source mode never came: the channel's own
    // The model has ST here, but the mode query got no answer, so the default, mono, stands.
    EXPECT_FALSE (state.channels[1].stereo);
    EXPECT_EQ (state.inModes.size(), 48);
}

TEST_F (WingReadTest, namesFromTheDeskLoseControlCharactersAndAreCapped)
{
    auto model = WingModel::blank();
    // Only the escape character and the line end are removed. The "[31m" after the escape is
    // printable text and stays.
    model.channels[0].name = "Vo\x1b[31mx\r\n";
    // 200 characters, well over the cap of 64.
    model.channels[1].name = juce::String::repeatedString ("Ab", 100);
    test::loadWing (desk, model);
    ASSERT_TRUE (read ("USB")) << error;
    EXPECT_EQ (state.channels[0].name, "Vo[31mx");
    EXPECT_EQ (state.channels[1].name.length(), 64);
}

TEST_F (WingReadTest, theDriverReplacesTheTreeOnlyWhenTheReadSucceeds)
{
    const auto driver = makeDesk ("WING");
    juce::ValueTree tree ("Untouched");
    desk.goSilentAfterQueries (0);
    EXPECT_FALSE (driver->readState (link, tree, error, {}));
    EXPECT_EQ (tree.getType().toString(), "Untouched");
    EXPECT_TRUE (error.startsWith ("No answer from a WING"));

    test::loadWing (desk, busyModel ("USB"));
    // Lifts the silence set with 0 above, so the same driver and link can be used for a read that
    // succeeds.
    desk.goSilentAfterQueries (-1);
    ASSERT_TRUE (driver->readState (link, tree, error, {})) << error;
    // The wanted state has its module emptied because a state rebuilt from a tree has none.
    expectSameState (wingStateFromTree (tree), [] { auto s = expectedState (busyModel ("USB")); s.module = {}; return s; }());
    EXPECT_TRUE (driver->isSwitched (tree));
}

TEST (WingReadClosed, aLinkThatIsNotOpenGivesTheNoAnswerText)
{
    OscLink link ("", 2223);
    WingState state;
    juce::String error;
    // There is no fixture here to hold ScopedLongWaitsAllowed, so the call goes through
    // offMessageThreadValue() instead.
    EXPECT_FALSE (test::offMessageThreadValue ([&] { return readWingState (link, state, error, {}, "USB"); }));
    EXPECT_TRUE (error.startsWith ("No answer from a WING at "));
}

} // namespace
} // namespace tarvik::remote
