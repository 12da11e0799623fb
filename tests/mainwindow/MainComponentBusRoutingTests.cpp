// The Main L/R menu and the bus input and output menus, built for given
// engines, walked item by item and answered with ids.
#include "mainwindow/kit/RoutingMenuKit.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::MenuItem;

// Builds the input and output menus of Main and the buses for engines of a chosen size, compares
// the items and answers with an id to see what changes in the engine. Bus -1 stands for Main. Ids
// from 100 up are choices, 100 plus the index of the input or output, or of the left one of a
// pair; lower ids are fixed entries. A stored input of -2 means the channels' sends, -1 means
// none, and from 0 up it is an interface input. An answer belongs to the menu shown last, so a
// menu is shown again to see its new ticks.
struct BusRouting : test::RoutingMenuFixture
{
    int addBus (const juce::String& name, bool stereo)
    {
        return kit->engine.mixer().addBus (name, stereo, false);
    }
};

//==============================================================================
TEST_F (BusRouting, aStereoBusOnAOneInputInterfaceOffersNoPairAndSaysEveryInputIsUsed)
{
    // A single input can never make a pair, so the list has nothing from 100 up and a line that
    // cannot be chosen explains why.
    start (1, 2);
    const auto bus = addBus ("Drums", true);
    component->mixer().showBusInputMenu (bus, nullptr);

    // The fields are the text, the id, whether it is ticked and whether it can be chosen.
    const std::vector<MenuItem> expected {
        MenuItem::header ("Drums hears"),
        { "The channels' sends to it (as usual)", 2, true, true },
        { "None (quiet; its sends are kept)", 1, false, true },
        MenuItem::separator(),
        MenuItem::header ("Interface inputs no channel uses (pairs)"),
        { "Every input is used by a channel. Set one to None, or remove one, to free it.", 3, false, false },
    };
    EXPECT_EQ (items(), expected);
}

TEST_F (BusRouting, aUsedCurrentInputIsTheOnlyOneOfferedWithItsOwnerAndTheOthersAreCounted)
{
    struct Case
    {
        int inputs;
        juce::String countLine;
    };

    // Every input has a channel here. With 4 inputs the bus's own is shown and 3 are counted; with
    // 2 inputs 1 is left, which also tests the singular wording.
    for (const auto& c : { Case { 4, "3 more are used by channels" }, Case { 2, "1 more is used by a channel" } })
    {
        SCOPED_TRACE (c.inputs);
        start (c.inputs, 2);
        kit->engine.channels[1]->name = "Kick";
        const auto bus = addBus ("Talkback", false);
        // Stored from 0, so 1 is Input 2 in the text and 101 as an id. It stays on offer although
        // a channel uses it, because it is the bus's current choice.
        kit->engine.buses[bus]->input.store (1);
        component->mixer().showBusInputMenu (bus, nullptr);

        const auto all = items();
        // Only the last two items are compared; the count of ids from 100 up then makes sure that
        // no other input is offered further up.
        const std::vector<MenuItem> tail (all.end() - 2, all.end());
        const std::vector<MenuItem> expected {
            { "Input 2" + test::dotSeparator + "now also Kick's", 101, true, true },
            { c.countLine, 3, false, false },
        };
        EXPECT_EQ (tail, expected);
        EXPECT_EQ (test::idsFrom (all, 100).size(), 1u);
    }
}

TEST_F (BusRouting, mainOffersTheFreePairsAndNoneSilencesItKeepingEverySendToMain)
{
    start (8, 2);
    // Channels 1 to 4 take inputs 1-4, which leaves the pairs 5-6 and 7-8 with ids 104 and 106.
    // The last line counts pairs, so the 4 used inputs appear as 2.
    kit->engine.mixer().setChannelCount (4);
    component->mixer().showBusInputMenu (-1, nullptr);

    auto all = items();
    EXPECT_EQ (all.front(), MenuItem::header ("Main L/R hears"));
    EXPECT_EQ (all[1], (MenuItem { "The channels sent to Main (mixing in Orvel Rack)", 2, true, true }));
    EXPECT_EQ (all[2], (MenuItem { "None (Main is off)", 1, false, true }));
    EXPECT_EQ (test::textsFrom (all, 100), (juce::StringArray { "Inputs 5-6", "Inputs 7-8" }));
    EXPECT_EQ (all.back(), (MenuItem { "2 more are used by channels", 3, false, false }));

    // None changes only Main's input. The channels keep their sends, so going back to the mix
    // needs no new routing.
    choose (1);
    EXPECT_EQ (kit->engine.main.input.load(), -1);
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE (kit->engine.channels[c]->toMain.load()) << c;

    // A pair, then back to the mix; a dismissed menu and a stray id do nothing.
    component->mixer().showBusInputMenu (-1, nullptr);
    // 106 minus 100 is input index 6, the left side of Inputs 7-8.
    choose (106);
    EXPECT_EQ (kit->engine.main.input.load(), 6);
    component->mixer().showBusInputMenu (-1, nullptr);
    EXPECT_TRUE (test::find (items(), 106).ticked);
    choose (0);
    choose (3);
    EXPECT_EQ (kit->engine.main.input.load(), 6);
    component->mixer().showBusInputMenu (-1, nullptr);
    choose (2);
    EXPECT_EQ (kit->engine.main.input.load(), -2);
}

TEST_F (BusRouting, anAnswerAfterTheWindowWentDoesNothing)
{
    start (8, 2);
    component->mixer().showBusInputMenu (-1, nullptr);
    // Taken out of the fixture so that it can be called once the component is gone. The engine
    // belongs to the kit and still lives, so its untouched value of -2 can be checked.
    auto answer = std::move (answerMenu);
    component.reset();
    answer (1);
    EXPECT_EQ (kit->engine.main.input.load(), -2);
}

//==============================================================================
TEST_F (BusRouting, withoutOutputsTheMenusListSixteenOutputs)
{
    // With no device the menus fall back to 16 outputs: 8 pairs for Main, 16 single outputs for a
    // mono bus.
    start (0, 0);
    const auto mono = addBus ("Wedge", false);

    component->mixer().showBusOutputMenu (-1, nullptr);
    const auto mainItems = items();
    EXPECT_EQ (mainItems.front(), MenuItem::header ("Main L/R goes out of"));
    const auto pairs = test::textsFrom (mainItems, 100);
    ASSERT_EQ (pairs.size(), 8);
    EXPECT_EQ (pairs[0], "Out 1-2");
    EXPECT_EQ (pairs[7], "Out 15-16");

    component->mixer().showBusOutputMenu (mono, nullptr);
    const auto singles = test::textsFrom (items(), 100);
    ASSERT_EQ (singles.size(), 16);
    EXPECT_EQ (singles[15], "Out 16");
}

TEST_F (BusRouting, thePairMainUsesIsMarkedOnAStereoBusAndChoosingItMovesMainOff)
{
    start (8, 8);
    const auto bus = addBus ("Monitors", true);
    component->mixer().showBusOutputMenu (bus, nullptr);

    auto all = items();
    // An output already taken by Main is still offered, with its present user named, because
    // choosing it takes it over.
    EXPECT_EQ (test::find (all, 100).text, "Out 1-2" + test::dotSeparator + "now Main L + Main R");
    EXPECT_EQ (test::find (all, 102).text, "Out 3-4");
    EXPECT_EQ (test::find (all, 1), (MenuItem { "No output (stop sending it out)", 1, true, true }));
    EXPECT_EQ (all.back(), (MenuItem { "Routing window (every output at once)...", 2, false, true }));

    // Main loses both sides, so the pair never has two owners.
    choose (100);
    EXPECT_EQ (kit->engine.buses[bus]->outLeft.load(), 0);
    EXPECT_EQ (kit->engine.buses[bus]->outRight.load(), 1);
    EXPECT_EQ (kit->engine.main.outLeft.load(), -1);
    EXPECT_EQ (kit->engine.main.outRight.load(), -1);

    // Main's menu now names the bus on that pair and ticks none of its own.
    component->mixer().showBusOutputMenu (-1, nullptr);
    all = items();
    EXPECT_EQ (test::find (all, 100).text, "Out 1-2" + test::dotSeparator + "now Monitors L + Monitors R");
    EXPECT_TRUE (test::find (all, 1).ticked);

    // A pair whose left side is free still names what is on its right side.
    kit->engine.buses[bus]->outLeft.store (-1);
    // Only the right side of the pair still has a user now, so the left side is not named.
    component->mixer().showBusOutputMenu (-1, nullptr);
    EXPECT_EQ (test::find (items(), 100).text, "Out 1-2" + test::dotSeparator + "now Monitors R");

    // Id 102 is the pair that starts at index 2, so left becomes 2 and right 3.
    choose (102);
    EXPECT_EQ (kit->engine.main.outLeft.load(), 2);
    EXPECT_EQ (kit->engine.main.outRight.load(), 3);
    component->mixer().showBusOutputMenu (-1, nullptr);
    choose (1);
    EXPECT_EQ (kit->engine.main.outLeft.load(), -1);
    EXPECT_EQ (kit->engine.main.outRight.load(), -1);
}

TEST_F (BusRouting, aChannelsDirectOutIsNotOfferedAndIsCounted)
{
    start (8, 8);
    kit->engine.mixer().setChannelCount (8);
    // Index 3 is the right half of Out 3-4. One used side rules out the whole pair, so id 102 is
    // missing for the stereo bus, though the count line still says 1 output.
    kit->engine.channels[2]->directOut.store (3); // Out 4
    const auto stereoBus = addBus ("Monitors", true);
    const auto monoBus = addBus ("Wedge", false);

    component->mixer().showBusOutputMenu (stereoBus, nullptr);
    auto all = items();
    EXPECT_EQ (test::idsFrom (all, 100), (std::vector<int> { 100, 104, 106 }));
    EXPECT_EQ (test::find (all, 3), (MenuItem { "1 output is used by channels (not offered)", 3, false, false }));

    // The mono bus is offered single outputs, so only the two taken ones, ids 103 and 105, are
    // left out.
    kit->engine.channels[3]->directOut.store (5);
    component->mixer().showBusOutputMenu (monoBus, nullptr);
    all = items();
    EXPECT_EQ (test::idsFrom (all, 100), (std::vector<int> { 100, 101, 102, 104, 106, 107 }));
    EXPECT_EQ (test::find (all, 3).text, "2 outputs are used by channels (not offered)");
}

TEST_F (BusRouting, theMainMenuNamesWhatMainHearsAndWhereItGoesAndFlipsItsEffects)
{
    start (8, 8);
    component->routing().showMainLRMenu (nullptr);

    // The first two entries carry the current input and output in their text, so the menu has to
    // be built anew each time it is shown.
    const std::vector<MenuItem> expected {
        MenuItem::header ("Main L/R"),
        { "Input: the channels sent to Main...", 1, false, true },
        { "Output: Out 1-2...", 2, false, true },
        { "Master effects on", 3, true, true },
        MenuItem::separator(),
        { "Audio I/O setup...", 4, false, true },
        { "Routing window...", 5, false, true },
    };
    EXPECT_EQ (items(), expected);

    // The tick is the reverse of the stored flag: the entry is ticked while fxOff is false, and
    // choosing it sets fxOff to true.
    choose (3);
    EXPECT_TRUE (kit->engine.main.chain.fxOff.load());
    component->routing().showMainLRMenu (nullptr);
    EXPECT_FALSE (test::find (items(), 3).ticked);
    choose (3);
    EXPECT_FALSE (kit->engine.main.chain.fxOff.load());

    // Main's input is stored as the left one of a pair counted from 0, so 2 reads as Inputs 3-4.
    kit->engine.main.input.store (2);
    component->routing().showMainLRMenu (nullptr);
    EXPECT_EQ (test::find (items(), 1).text, "Input: Inputs 3-4...");
    kit->engine.main.input.store (-1);
    component->routing().showMainLRMenu (nullptr);
    EXPECT_EQ (test::find (items(), 1).text, "Input: None...");

    // Entry 1 opens Main's own input menu.
    choose (1);
    // Choosing entry 1 opened a second menu, so items() now reads that one.
    EXPECT_EQ (items().front(), MenuItem::header ("Main L/R hears"));
    component->routing().showMainLRMenu (nullptr);
    choose (2);
    EXPECT_EQ (items().front(), MenuItem::header ("Main L/R goes out of"));

    // Entry 4 opens the Audio I/O page on its Outputs tab.
    component->routing().showMainLRMenu (nullptr);
    choose (4);
    auto* page = component->routing().getAudioIOPanel();
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->getTab(), 1);
    // The page is a window of its own, so it is closed here before the fixture is taken down.
    component->routing().closeAudioIOPage();
}

} // namespace
} // namespace tarvik
