/*
 * Checks the planning functions that turn a WingState into a DeskPlan, with no desk or network
 * involved. The helpers build small states by hand, and the tests compare the resulting messages,
 * routes, notes and text lines exactly, since the order of messages is part of what a plan
 * promises. The tests go through set-up, switching, restore and the push from the computer's
 * strips, then the functions that read a state back as strips, names and a channel count. Vectors
 * start at 0 while channels and link numbers start at 1, so index 6 is output 7.
 */
#include "desks/WingPlans.h"

#include <gtest/gtest.h>

namespace tarvik::remote
{
namespace
{
// The tests compare whole lines, so the spaces inside these separators count as well.
const juce::String dot (juce::CharPointer_UTF8 ("  \xc2\xb7  "));
const juce::String arrow (juce::CharPointer_UTF8 (" \xe2\x86\x92 "));

/** 40 unrouted channels, every link output "OFF" 1, every link input "M". */
WingState blankState (const juce::String& io = "USB")
{
    WingState s;
    s.io = io;
    s.channels.resize (40);
    s.outputs.resize (io == "MOD" ? 64 : 48);
    // One mode for each link input, as many as there are outputs. StringArray::set appends when
    // the index is past the end, so on a shorter list the tests' set calls would land on the wrong
    // input.
    for (size_t i = 0; i < s.outputs.size(); ++i)
        s.inModes.add ("M");
    return s;
}

// The two flags are separate: sourceStereo widens the send to the computer, while stereo decides
// whether the return is a pair. A test can set one without the other to get a mismatch.
WingChannel mic (const juce::String& name, int in, bool stereo = false, bool sourceStereo = false)
{
    WingChannel c;
    c.name = name;
    c.main = { "LCL", in };
    c.stereo = stereo;
    c.sourceStereo = sourceStereo;
    return c;
}

/** The channel as set-up leaves it, returning on link input r. */
WingChannel setUp (WingChannel c, int r, const juce::String& io = "USB")
{
    // These are the four values a set-up plan writes to a channel, so a channel built here needs
    // no further channel messages. The channel comes in by value, and the caller's copy stays as
    // it was.
    c.alt = { io, r };
    c.srcauto = 1;
    c.altsrc = 1;
    return c;
}

// The OSC type letter goes in front of the value, so an integer sent as a string fails the
// comparison even when the digits agree.
std::vector<std::pair<juce::String, juce::String>> messagesOf (const DeskPlan& plan)
{
    std::vector<std::pair<juce::String, juce::String>> list;
    for (const auto& m : plan.messages)
        list.emplace_back (m.address, juce::String::charToString ((juce::juce_wchar) m.value.type) + " " + m.value.toString());
    return list;
}

using Messages = std::vector<std::pair<juce::String, juce::String>>;

// Only values that differ are written. A blank output and a blank return both hold number 1
// already, so channel 1 needs four messages, while channels 2 and 3 need six each. The switch
// comes last, once every route is in place: 4 + 6 + 6 + 1 = 17.
TEST (WingSetupPlan, threeMonoMicsSendAndReturnOnTheirOwnNumbers)
{
    auto s = blankState();
    for (int n = 1; n <= 3; ++n)
        s.channels[(size_t) n - 1] = mic ({}, n);
    const auto plan = planWingSetup (s, 3);
    EXPECT_EQ (messagesOf (plan), (Messages {
        { "/io/out/USB/1/grp", "s LCL" }, { "/ch/1/in/conn/altgrp", "s USB" },
        { "/ch/1/in/set/srcauto", "i 1" }, { "/ch/1/in/set/altsrc", "i 1" },
        { "/io/out/USB/2/grp", "s LCL" }, { "/io/out/USB/2/in", "i 2" }, { "/ch/2/in/conn/altgrp", "s USB" },
        { "/ch/2/in/conn/altin", "i 2" }, { "/ch/2/in/set/srcauto", "i 1" }, { "/ch/2/in/set/altsrc", "i 1" },
        { "/io/out/USB/3/grp", "s LCL" }, { "/io/out/USB/3/in", "i 3" }, { "/ch/3/in/conn/altgrp", "s USB" },
        { "/ch/3/in/conn/altin", "i 3" }, { "/ch/3/in/set/srcauto", "i 1" }, { "/ch/3/in/set/altsrc", "i 1" },
        { "/io/altsw", "i 1" } }));
    EXPECT_EQ (plan.lines.size(), 3);
    EXPECT_EQ (plan.lines[1], "2" + dot + "LCL 2" + arrow + "USB out 2" + arrow + "Orvel Rack" + arrow + "USB in 2");
    ASSERT_EQ (plan.routes.size(), 3u);
    EXPECT_EQ (plan.routes[2].input, 3);
    EXPECT_EQ (plan.routes[2].output, 3);
    EXPECT_EQ (plan.changeCount, 3);
    EXPECT_TRUE (plan.notes.isEmpty());
    EXPECT_TRUE (plan.skipped.isEmpty());
}

// With no channels to plan, even the closing switch message is left out, so the desk isn't
// switched over to nothing.
TEST (WingSetupPlan, noChannelsOrANegativeCountGiveAnEmptyPlan)
{
    auto s = blankState();
    s.channels[0] = mic ("Kick", 1);
    for (const auto count : { 0, -3 })
    {
        const auto plan = planWingSetup (s, count);
        EXPECT_TRUE (plan.messages.empty());
        EXPECT_EQ (plan.changeCount, 0);
    }
}

TEST (WingSetupPlan, moreChannelsThanTheDeskHasConsidersTheFortyItHas)
{
    auto s = blankState();
    for (int n = 1; n <= 40; ++n)
        s.channels[(size_t) n - 1] = mic ({}, n);
    // The count is cut to the state's 40 channels; running on to 50 would read past the end of the
    // vector. Forty mono mics fit in the 48 USB outputs, so none is skipped.
    const auto plan = planWingSetup (s, 50);
    EXPECT_EQ (plan.changeCount, 40);
    EXPECT_EQ (plan.routes.back().channel, 40);
}

TEST (WingSetupPlan, aStereoSourceOnAMonoChannelTakesTwoOutputsAndReturnsOnOne)
{
    auto s = blankState();
    // The source is a pair but the channel is mono, so LCL 7/8 goes out on 1/2 and one return is
    // enough.
    s.channels[0] = mic ("Keys", 7, false, true);
    const auto plan = planWingSetup (s, 1);
    ASSERT_EQ (plan.routes.size(), 1u);
    EXPECT_TRUE (plan.routes[0].inputStereo);
    EXPECT_FALSE (plan.routes[0].outputStereo);
    EXPECT_EQ (plan.lines[0], "1  Keys" + dot + "LCL 7/8" + arrow + "USB out 1/2" + arrow + "Orvel Rack" + arrow
                              + "USB in 1  (stereo in, mono out)");
    // Output 1 has taken the first two messages, so the right half starts at index 2, with LCL 7 +
    // 1 = 8 as its source.
    EXPECT_EQ (messagesOf (plan)[2], std::make_pair (juce::String ("/io/out/USB/2/grp"), juce::String ("s LCL")));
    EXPECT_EQ (messagesOf (plan)[3], std::make_pair (juce::String ("/io/out/USB/2/in"), juce::String ("i 8")));
}

TEST (WingSetupPlan, aStereoReturnOnMonoInputsMakesThemAPairFirst)
{
    auto s = blankState();
    s.channels[0] = mic ("Kick", 1);
    s.channels[1] = mic ("Snare", 2);
    s.channels[2] = mic ("Keys", 5, true, true);
    const auto plan = planWingSetup (s, 3);
    ASSERT_GE (plan.messages.size(), 2u);
    // Mode changes come before the routing of every channel, even Kick's, so the inputs are
    // already a pair when Keys starts to return on them.
    EXPECT_EQ (messagesOf (plan)[0], std::make_pair (juce::String ("/io/in/USB/3/mode"), juce::String ("s ST")));
    EXPECT_EQ (messagesOf (plan)[1], std::make_pair (juce::String ("/io/in/USB/4/mode"), juce::String ("s ST")));
    EXPECT_EQ (plan.notes, juce::StringArray { "2 USB inputs from the computer change between stereo pairs and mono" });
    EXPECT_TRUE (plan.lines[2].endsWith ("USB out 3/4" + arrow + "Orvel Rack" + arrow + "USB in 3/4  (stereo)"));
}

TEST (WingSetupPlan, aMonoReturnOnHalfAStereoPairSplitsThePair)
{
    auto s = blankState();
    // The return prefers the number of the send, so pushing the send to 4 aims the return at the
    // second half of the pair 3/4.
    for (int k = 0; k < 3; ++k)
        s.outputs[(size_t) k] = { "AUX", k + 1 }; // busy: the send goes to out 4
    s.inModes.set (2, "ST");
    s.inModes.set (3, "ST");
    s.channels[0] = mic ("Vox", 1);
    const auto plan = planWingSetup (s, 1);
    ASSERT_EQ (plan.routes.size(), 1u);
    EXPECT_EQ (plan.routes[0].input, 4);
    EXPECT_EQ (plan.routes[0].output, 4);
    // A mode belongs to the pair: freeing input 4 means writing mono to 3 as well.
    EXPECT_EQ (messagesOf (plan)[0], std::make_pair (juce::String ("/io/in/USB/3/mode"), juce::String ("s M")));
    EXPECT_EQ (messagesOf (plan)[1], std::make_pair (juce::String ("/io/in/USB/4/mode"), juce::String ("s M")));

    // With input 3 played by the desk, 4 cannot be split off: the return goes lower.
    s.channels[1].main = { "USB", 3 };
    // Only channel 1 is planned, yet channel 2 still counts, because splitting the pair would
    // change the input it plays from.
    const auto busy = planWingSetup (s, 1);
    ASSERT_EQ (busy.routes.size(), 1u);
    EXPECT_EQ (busy.routes[0].output, 1);
}

TEST (WingSetupPlan, aSourceAlreadyOnAnOutputIsNotSentAgain)
{
    auto s = blankState();
    // Output 7 already carries Kick's source. The plan uses it as it stands, and the return
    // follows to input 7 rather than starting at 1.
    s.outputs[6] = { "LCL", 1 };
    s.channels[0] = mic ("Kick", 1);
    const auto plan = planWingSetup (s, 1);
    for (const auto& m : plan.messages)
        EXPECT_FALSE (m.address.startsWith ("/io/out/")) << m.address;
    EXPECT_TRUE (plan.lines[0].contains ("USB out 7 (already)" + arrow));
    EXPECT_EQ (plan.routes[0].input, 7);
    EXPECT_EQ (plan.routes[0].output, 7);
}

TEST (WingSetupPlan, noSpareOutputSkipsTheChannel)
{
    auto s = blankState();
    for (int k = 0; k < 48; ++k)
        s.outputs[(size_t) k] = { "AUX", k + 1 };
    s.channels[0] = mic ("Kick", 1);
    // With its only channel skipped the plan has no messages at all, not even the switch.
    const auto plan = planWingSetup (s, 1);
    EXPECT_EQ (plan.skipped, juce::StringArray { "1  Kick" + dot + "no spare USB output to send it to the computer" });
    EXPECT_TRUE (plan.messages.empty());
}

TEST (WingSetupPlan, noFreeInputSkipsTheChannelAndFreesItsOutputForTheNext)
{
    auto s = blankState();
    for (int k = 0; k < 24; ++k) // playback channels hold every link input
    {
        // Each channel is stereo and holds two inputs, from 1/2 up to 47/48, so 24 of them take up
        // all 48.
        s.channels[(size_t) k + 10].main = { "USB", 2 * k + 1 };
        s.channels[(size_t) k + 10].stereo = true;
    }
    s.channels[0] = mic ("Kick", 1);
    // Snare already returns on 9 and keeps it, although no input is free for a new return.
    s.channels[1] = setUp (mic ("Snare", 2), 9);
    const auto plan = planWingSetup (s, 2);
    EXPECT_EQ (plan.skipped, juce::StringArray { "1  Kick" + dot + "no free USB input for Orvel Rack to send it back on" });
    ASSERT_EQ (plan.routes.size(), 1u);
    EXPECT_EQ (plan.routes[0].channel, 2);
    // Kick was first in line for output 1. It has to give that up when no return is found, or
    // Snare would be pushed on to output 2.
    EXPECT_EQ (plan.routes[0].input, 1);
    EXPECT_EQ (plan.routes[0].output, 9);
}

// Three different reasons: a source on the link itself is playback, a blank channel has no source,
// and an unknown group isn't an input. A skipped channel must add no messages.
TEST (WingSetupPlan, channelsWithoutADeskInputAreSkippedWithTheReason)
{
    auto s = blankState();
    s.channels[0].main = { "USB", 5 };
    s.channels[2].main = { "XYZ", 2 };
    const auto plan = planWingSetup (s, 3);
    EXPECT_EQ (plan.skipped, juce::StringArray ("1" + dot + "plays from USB 5 (computer playback)",
                                                "2" + dot + "no source",
                                                "3" + dot + "XYZ 2 isn't an input"));
    EXPECT_TRUE (plan.messages.empty());

    auto card = blankState ("MOD");
    card.channels[0].main = { "MOD", 5 };
    card.channels[1] = mic ("Kick", 1);
    const auto cardPlan = planWingSetup (card, 2);
    // Texts say "card" while the addresses keep the desk's own group name, MOD.
    EXPECT_EQ (cardPlan.skipped, juce::StringArray { "1" + dot + "plays from card 5 (computer playback)" });
    EXPECT_TRUE (cardPlan.lines[0].contains ("card out 1"));
    EXPECT_EQ (cardPlan.messages.front().address, "/io/out/MOD/1/grp");
}

TEST (WingSetupPlan, theSameStateAndCountGiveAByteIdenticalPlan)
{
    auto s = blankState();
    // Every 7th channel is stereo and every 5th has a stereo source, so the plan mixes mono, both
    // kinds of mismatch and, at 35, a channel with both.
    for (int n = 1; n <= 40; ++n)
        s.channels[(size_t) n - 1] = mic ("Ch" + juce::String (n), n, n % 7 == 0, n % 5 == 0);
    const auto a = planWingSetup (s, 40), b = planWingSetup (s, 40);
    juce::MemoryOutputStream bytesA, bytesB;
    for (const auto& m : a.messages)
        bytesA << encodeOscPacket ({ m.address, { m.value } });
    for (const auto& m : b.messages)
        bytesB << encodeOscPacket ({ m.address, { m.value } });
    EXPECT_EQ (bytesA.getMemoryBlock(), bytesB.getMemoryBlock());
    EXPECT_EQ (a.lines, b.lines);
    EXPECT_EQ (a.notes, b.notes);
}

/** A desk with three channels set up on returns 1 to 3. */
WingState setUpState (int altsw, int altsrc)
{
    auto s = blankState();
    for (int n = 1; n <= 3; ++n)
    {
        s.channels[(size_t) n - 1] = setUp (mic ({}, n), n);
        // Overrides the 1 that setUp just stored, so the desk-wide switch and the channels' own
        // alt source can be set apart.
        s.channels[(size_t) n - 1].altsrc = altsrc;
        s.outputs[(size_t) n - 1] = { "LCL", n };
    }
    s.altsw = altsw;
    return s;
}

TEST (WingSetupPlan, aDeskAlreadySetUpGetsOnlyTheSwitch)
{
    const auto through = planWingSetup (setUpState (1, 1), 3);
    EXPECT_EQ (messagesOf (through), (Messages { { "/io/altsw", "i 1" } }));
    // The count is of channels routed, not of messages: three channels, though only the switch is
    // written.
    EXPECT_EQ (through.changeCount, 3);
    EXPECT_TRUE (isWingSwitchOnly (through));

    const auto deskOnly = planWingSetup (setUpState (0, 0), 3);
    // Turning the alt sources back on still counts as only switching, since no send or return
    // changes.
    EXPECT_EQ (messagesOf (deskOnly), (Messages { { "/ch/1/in/set/altsrc", "i 1" }, { "/ch/2/in/set/altsrc", "i 1" },
                                                  { "/ch/3/in/set/altsrc", "i 1" }, { "/io/altsw", "i 1" } }));
    EXPECT_TRUE (isWingSwitchOnly (deskOnly));
    // A plan without messages isn't a switch either, and one that routes even a single new mic is
    // more than a switch.
    EXPECT_FALSE (isWingSwitchOnly (planWingSetup (blankState(), 3)));
    EXPECT_FALSE (isWingSwitchOnly (planWingSetup ([] { auto s = blankState(); s.channels[0] = mic ({}, 1); return s; }(), 1)));
}

TEST (WingSwitchPlan, switchesFirstThenTheAltSourceOfEachRoutedChannel)
{
    // Here the switch leads, whereas a set-up plan ends with it. Leaving the computer must take
    // effect at once, before the channels follow one by one.
    const auto plan = planWingSwitch (setUpState (1, 1), 3, false);
    EXPECT_EQ (messagesOf (plan), (Messages { { "/io/altsw", "i 0" }, { "/ch/1/in/set/altsrc", "i 0" },
                                              { "/ch/2/in/set/altsrc", "i 0" }, { "/ch/3/in/set/altsrc", "i 0" } }));
    EXPECT_EQ (plan.changeCount, 3);
    EXPECT_TRUE (plan.lines.isEmpty());
    EXPECT_TRUE (plan.routes.empty());

    // No channel has a return, so asking for 40 yields just the switch and a count of 0.
    const auto nothing = planWingSwitch (blankState(), 40, true);
    EXPECT_EQ (messagesOf (nothing), (Messages { { "/io/altsw", "i 1" } }));
    EXPECT_EQ (nothing.changeCount, 0);
}

TEST (WingRestorePlan, nothingDifferentGivesTheTwoSwitchMessages)
{
    const auto s = setUpState (1, 1);
    const auto plan = planWingRestore (s, s);
    // A restore first turns the switch off and ends by writing the target's own value, here 1.
    // Both messages are there even when nothing between them differs.
    EXPECT_EQ (messagesOf (plan), (Messages { { "/io/altsw", "i 0" }, { "/io/altsw", "i 1" } }));
    EXPECT_EQ (plan.changeCount, 0);
}

TEST (WingRestorePlan, writesTheTargetsValuesInTheOrderThatKeepsTheDeskSafe)
{
    const auto target = blankState();
    auto current = setUpState (1, 1);
    // Indexes 1 and 4 are inputs 2 and 5, which the target has as mono.
    current.inModes.set (1, "ST");
    current.inModes.set (4, "ST");
    current.channels[0].name = "Renamed";
    // The name and the stereo flag differ from the target too, but a restore leaves them alone, so
    // neither may add a message.
    current.channels[0].stereo = true;
    const auto plan = planWingRestore (target, current);
    const auto m = messagesOf (plan);
    // Switch, two modes, three outputs, 11 channel values (channel 1's altin is 1 in both), switch.
    ASSERT_EQ (m.size(), 1u + 2u + 6u + 11u + 1u);
    EXPECT_EQ (m[0], std::make_pair (juce::String ("/io/altsw"), juce::String ("i 0")));
    // Input 5 comes before input 2, so the modes don't simply go up by number. Input 2 is the one
    // channel 2 returns on here; no channel uses 5.
    EXPECT_EQ (m[1], std::make_pair (juce::String ("/io/in/USB/5/mode"), juce::String ("s M")));
    EXPECT_EQ (m[2], std::make_pair (juce::String ("/io/in/USB/2/mode"), juce::String ("s M")));
    EXPECT_EQ (m[3], std::make_pair (juce::String ("/io/out/USB/1/grp"), juce::String ("s OFF")));
    EXPECT_EQ (m[4], std::make_pair (juce::String ("/io/out/USB/1/in"), juce::String ("i 1")));
    // Index 9 follows 1 switch, 2 modes and 6 output messages, so this is the first channel value.
    EXPECT_EQ (m[9], std::make_pair (juce::String ("/ch/1/in/conn/altgrp"), juce::String ("s OFF")));
    EXPECT_EQ (m.back(), std::make_pair (juce::String ("/io/altsw"), juce::String ("i 0")));
    // Counts channels that change, not the 21 messages.
    EXPECT_EQ (plan.changeCount, 3);
    for (const auto& [address, value] : m)
        EXPECT_FALSE (address.contains ("name") || address.contains ("/in/conn/grp") || address.contains ("$mode")) << address;

    // Swapped, the same difference is written the other way.
    const auto back = planWingRestore (current, target);
    EXPECT_EQ (messagesOf (back).back(), std::make_pair (juce::String ("/io/altsw"), juce::String ("i 1")));
    EXPECT_EQ (back.changeCount, 3);
}

wing::Strip strip (int channel, const juce::String& name, int input, int output, bool inStereo = false, bool outStereo = false)
{
    // The parameters put both numbers before both flags, but the strip itself keeps each flag
    // right after its number, so the order changes here.
    return { channel, name, input, inStereo, output, outStereo };
}

TEST (WingPushPlan, followsTheStripsAndSkipsWhatTheDeskCannotDo)
{
    auto s = blankState();
    s.channels[0] = mic ("Kick", 1);
    s.channels[1] = mic ("Keys", 7, true);
    s.channels[2] = mic ("Vox", 3);
    s.channels[3].main = { "USB", 20 }; // the desk plays link inputs 20
    s.channels[4] = mic ("Gtr", 5);
    s.outputs[9] = { "AUX", 2 };
    // A strip's input is the USB output its channel is sent on, and its output is the USB input it
    // returns on. These numbers come from the computer and the plan must follow them or skip the
    // strip; it can't choose others as set-up does.
    const auto plan = checkWingRouting (s, {
        strip (0, "Nobody", 1, 1),
        strip (1, "Kick", 1, 1),
        strip (2, "Keys", 3, 3, true, false),
        strip (3, "Vox", 0, 5),
        strip (5, "Gtr", 10, 6),
        strip (1, "Kick again", 2, 49),
        strip (1, "Kick high", 2, 20),
        strip (4, "Playback", 4, 4) });

    // Skips follow the order of the strips. Gtr would need output 10, which is busy with AUX 2;
    // Kick's later strips return on 49, past the 48 USB has, and on 20, which playback holds. The
    // strip for channel 0 and the one with input 0 are dropped without a word.
    EXPECT_EQ (plan.skipped, juce::StringArray (
        "5  Gtr" + dot + "USB out 10 sends AUX 2 (left alone); Orvel Rack's input for it would cut that",
        "1  Kick" + dot + "Orvel Rack returns on a channel the WING's USB doesn't have",
        "1  Kick" + dot + "Orvel Rack returns on USB 20, which the desk already plays from",
        "4" + dot + "its Main source isn't an input"));
    // A stereo channel with a mono return is still routed, on USB 3 alone; the mismatch is only
    // noted.
    EXPECT_EQ (plan.notes, juce::StringArray { "2  Keys" + dot + "the desk channel is stereo but Orvel Rack returns mono: change one of them to match" });
    ASSERT_EQ (plan.routes.size(), 2u);
    EXPECT_EQ (plan.changeCount, 2);
    // The strip's own name stands between the two USB steps, where a set-up plan names the
    // program.
    EXPECT_EQ (plan.lines[0], "1  Kick" + dot + "LCL 1" + arrow + "USB out 1" + arrow + "Kick" + arrow + "USB in 1");
    EXPECT_EQ (plan.lines[1], "2  Keys" + dot + "LCL 7/8" + arrow + "USB out 3/4" + arrow + "Keys" + arrow + "USB in 3");
    EXPECT_EQ (plan.messages.back().address, "/io/altsw");
    // The strip with input 0 added nothing and counted nothing.
    for (const auto& m : plan.messages)
        EXPECT_FALSE (m.address.startsWith ("/ch/3/")) << m.address;
}

TEST (WingPushPlan, aMonoReturnOnHalfAPairSplitsItUnlessTheDeskPlaysTheOtherHalf)
{
    auto s = blankState();
    s.channels[0] = mic ("Vox", 1);
    s.channels[1] = mic ("Gtr", 2);
    s.channels[2].main = { "USB", 5 }; // the desk plays link input 5
    s.inModes.set (2, "ST");
    s.inModes.set (3, "ST");
    s.inModes.set (4, "ST");
    s.inModes.set (5, "ST");

    // Vox returns on 4, and as no channel plays 3, the pair 3/4 is split. Gtr returns on 6, whose
    // other half 5 is played by channel 3. Set-up would look for another input, but here the
    // number is fixed, so Gtr is skipped.
    const auto plan = checkWingRouting (s, { strip (1, "Vox", 1, 4), strip (2, "Gtr", 2, 6) });
    ASSERT_EQ (plan.routes.size(), 1u);
    EXPECT_EQ (plan.routes[0].output, 4);
    const auto messages = messagesOf (plan);
    ASSERT_GE (messages.size(), 3u);
    EXPECT_EQ (messages[0], std::make_pair (juce::String ("/io/in/USB/3/mode"), juce::String ("s M")));
    EXPECT_EQ (messages[1], std::make_pair (juce::String ("/io/in/USB/4/mode"), juce::String ("s M")));
    EXPECT_EQ (plan.notes, juce::StringArray { "2 USB inputs from the computer change between stereo pairs and mono" });
    EXPECT_EQ (plan.skipped, juce::StringArray { "2  Gtr" + dot + "Orvel Rack returns on USB 6, which is paired with USB 5 that the desk already plays from" });
}

TEST (WingDeskChannels, listsTheRoutedChannelsAndNotesOnesNotSentToTheComputer)
{
    auto s = setUpState (1, 1);
    s.channels[1].name = {};
    s.channels[8] = setUp (mic ({}, 9), 9);
    s.outputs[8] = { "LCL", 9 };
    // Channel 5 has a return, but LCL 30 is on no output, so there is no computer input to list it
    // under and it turns into a note.
    s.channels[4] = setUp (mic ("Lost", 30), 12);
    juce::StringArray notes;
    const auto strips = wingDeskChannels (s, notes);
    // The list is closed up, not indexed by channel: 1, 2, 3 and 9 are listed, so index 3 is
    // channel 9.
    ASSERT_EQ (strips.size(), 4u);
    EXPECT_EQ (strips[1].name, "Ch 2");
    EXPECT_EQ (strips[3].deskChannel, 9);
    EXPECT_EQ (strips[3].name, "Ch 9");
    EXPECT_EQ (strips[3].input, 9);
    EXPECT_EQ (strips[3].output, 9);
    EXPECT_EQ (notes, juce::StringArray { "5  Lost" + dot + "LCL 30 isn't sent to the computer on any USB out" });
}

// Works from the outputs alone, as these channels have no return set. LCL 7 and 8 leave on outputs
// 3 and 4 and give "Keys" and "Keys R". Channel 2 is sent on output 6 but has no name, so it gets
// no entry, unlike the strip list, which falls back to "Ch 2".
TEST (WingReturnMap, namesEachComputerInputByItsChannelAndTheRightHalfOfAPair)
{
    auto s = blankState();
    s.channels[0] = mic ("Keys", 7, false, true);
    s.channels[1] = mic ({}, 9);
    s.outputs[2] = { "LCL", 7 };
    s.outputs[3] = { "LCL", 8 };
    s.outputs[5] = { "LCL", 9 };
    const auto names = wingReturnMap (s);
    EXPECT_EQ (names, (std::map<int, juce::String> { { 3, "Keys" }, { 4, "Keys R" } }));
}

TEST (WingChannelsSetUp, isTheLastChannelWithADeskInput)
{
    auto s = blankState();
    EXPECT_EQ (wingChannelsSetUp (s), 0);
    s.channels[3] = mic ({}, 4);
    s.channels[23] = mic ({}, 24);
    s.channels[30].main = { "USB", 1 };
    // This is the highest channel number, not how many there are: mics on 4 and 24 give 24.
    // Channel 31 plays from the computer and doesn't raise it.
    EXPECT_EQ (wingChannelsSetUp (s), 24);
}

} // namespace
} // namespace tarvik::remote
