// The channel and bus selections and the gang edits, on the main component's
// own strips: clicks on the real strips, the real faders and switches moved,
// and keys sent to the focused window.
#include "engine/kit/FakePlugins.h"
#include "kit/MainComponentKit.h"
#include "kit/MenuCapture.h"
#include "kit/UsageCounts.h"
#include "ui/Skins.h"
#include "ui/Theme.h"
#include "ui/UiTestHelpers.h"
#include "views/LevelLaws.h"
#include "views/TarvikLookAndFeel.h"
#include "views/ViewTestHelpers.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
// Drives the channel and bus selections through mouse presses, fader moves, button clicks and
// keys, and reads the outcome from the selection, the engine's values and the strips. A channel
// selection has an anchor, where a Shift range starts, and a cursor, the channel last clicked or
// moved to; the buses have a selection and anchor of their own. A moved fader passes its change on
// to the rest of the selection as a difference, while a switch passes on its new state. The pair 3
// and 4 runs through most tests, because channel 4 exists in the engine but has no strip.
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;

// A sorted set gives its members in rising order whatever the order of the clicks: 5 and then 3
// reads as { 3, 5 }. As a vector it can be compared with a braced list, and a mismatch is printed.
std::vector<int> members (const juce::SortedSet<int>& set)
{
    return { set.begin(), set.end() };
}

/** A 12-channel demo engine with 3 and 4 a stereo pair (4 has no strip)
    and three buses, and the main component over it, off the desktop. */
class Selection : public testing::Test
{
protected:
    void SetUp() override
    {
        juce::String error;
        ASSERT_TRUE (kit.engine.mixer().setChannelStereo (3, true, error)) << error;

        for (const auto* name : { "Wedge A", "Wedge B", "Wedge C" })
            kit.engine.mixer().addBus (name, true, false);

        main = kit.make();
        main->heartbeat().setHeartbeatRunning (false);
        // Twelve channels less the hidden partner. Indices count from 0, so the last strip is 11
        // and none carries 4.
        ASSERT_EQ (main->views().stripArea.getChannelStrips().size(), 11);
        ASSERT_EQ (main->views().stripArea.getBusStrips().size(), 3);
    }

    // The channel must have a strip: asking for 4 while it is paired breaks this rule.
    ChannelStripView& strip (int channel)
    {
        auto* s = main->views().stripArea.findChannelStrip (channel);
        EXPECT_NE (s, nullptr) << "no strip for channel " << channel;
        return *s;
    }

    BusStripView& busStrip (int bus)
    {
        for (auto* s : main->views().stripArea.getBusStrips())
            if (s->getBusIndex() == bus)
                return *s;

        ADD_FAILURE() << "no strip for bus " << bus;
        // A reference has to refer to something, so a miss is recorded as a failure and the first
        // strip stands in.
        return *main->views().stripArea.getBusStrips().getFirst();
    }

    /** A left press on the strip's body with the modifiers held. */
    static void clickStrip (juce::Component& s, int mods = 0)
    {
        // Near the left edge at half height lies the card itself, clear of the controls. The look
        // test reads the card's colour at the same point.
        const auto at = juce::Point<float> (3.0f, (float) s.getHeight() / 2.0f);
        // The press alone makes the selection, so no release is sent. The strip is called
        // directly, with no search for a child under the point.
        s.mouseDown (test::mouseAt (s, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | mods)));
    }

    static void click (juce::Button& button) { EXPECT_TRUE (test::clickAndWait (button)); }

    /** Selects 2..7 with a click on 2 and a Shift-click on 7. */
    void selectTwoToSeven()
    {
        clickStrip (strip (2));
        clickStrip (strip (7), shift);
        // Six channels but five strips: the range is taken over indices and so includes the hidden
        // 4.
        ASSERT_EQ (members (main->selection().getChannelSelection()), (std::vector<int> { 2, 3, 4, 5, 6, 7 }));
    }

    // The engine's value, not the strip's: this is how a test sees that a move went further than
    // the screen.
    float fader (int channel) { return kit.engine.channels[channel]->faderDb.load(); }

    test::MainComponentKit kit { 12, 2 };
    // Declared after the kit and so destroyed before it, while the engine is still there.
    std::unique_ptr<MainComponent> main;
};

//==============================================================================
TEST_F (Selection, clicksOnChannelAndBusStripsFollowTheSelectionRules)
{
    struct Click { bool bus; int index, mods; };
    struct Case
    {
        const char* what;
        std::vector<Click> clicks;
        std::vector<int> channels, buses;
        // These belong to the channels. In the cases with bus clicks they stay at 0, the channel a
        // new window starts with.
        int anchor, cursor;
    };

    // Ctrl that adds a channel makes it the anchor. After 1, Ctrl 5 and Ctrl 9 the anchor is 9;
    // Ctrl 9 again takes it out and the anchor goes to 5, the nearest left, while the cursor stays
    // on 9, now unselected. Ctrl 1 instead leaves the anchor at 9 and moves the cursor to 1.
    // Channels cannot be emptied this way, buses can.
    const std::vector<Case> cases {
        { "a plain click selects the channel alone", { { false, 5, 0 } }, { 5 }, {}, 5, 5 },
        { "Ctrl on the only selected channel keeps it", { { false, 2, 0 }, { false, 2, ctrl } }, { 2 }, {}, 2, 2 },
        { "Ctrl adds, then removes one of two: the anchor moves to the one left",
          { { false, 2, 0 }, { false, 6, ctrl }, { false, 2, ctrl } }, { 6 }, {}, 6, 2 },
        { "Ctrl removing the anchor moves it to the nearest channel still selected",
          { { false, 1, 0 }, { false, 5, ctrl }, { false, 9, ctrl }, { false, 9, ctrl } }, { 1, 5 }, {}, 5, 9 },
        { "Ctrl removing another channel leaves the anchor",
          { { false, 1, 0 }, { false, 5, ctrl }, { false, 9, ctrl }, { false, 1, ctrl } }, { 5, 9 }, {}, 9, 1 },
        { "Shift takes the range of indices, the hidden partner inside too",
          { { false, 2, 0 }, { false, 7, shift } }, { 2, 3, 4, 5, 6, 7 }, {}, 2, 7 },
        { "Shift back from the anchor", { { false, 7, 0 }, { false, 5, shift } }, { 5, 6, 7 }, {}, 7, 5 },
        { "Ctrl on the only selected bus empties the bus selection", { { true, 1, 0 }, { true, 1, ctrl } }, { 0 }, {}, 0, 0 },
        { "Shift on buses takes the strips between", { { true, 0, 0 }, { true, 2, shift } }, { 0 }, { 0, 1, 2 }, 0, 0 },
        { "Shift without a bus anchor selects the bus alone", { { true, 2, shift } }, { 0 }, { 2 }, 0, 0 },
        { "Ctrl on buses adds and removes", { { true, 0, 0 }, { true, 2, ctrl }, { true, 0, ctrl } }, { 0 }, { 2 }, 0, 0 },
    };

    for (const auto& c : cases)
    {
        // A new window for each case, so no selection is carried over. The engine is the same
        // throughout, which works because these clicks change no levels or switches.
        main = kit.make();

        // The casts give both arms of the choice one type, which the conditional operator needs
        // for two unrelated strip classes.
        for (const auto& click : c.clicks)
            clickStrip (click.bus ? (juce::Component&) busStrip (click.index) : (juce::Component&) strip (click.index), click.mods);

        EXPECT_EQ (members (main->selection().getChannelSelection()), c.channels) << c.what;
        EXPECT_EQ (members (main->selection().getBusSelection()), c.buses) << c.what;
        EXPECT_EQ (main->selection().getSelectionAnchor(), c.anchor) << c.what;
        EXPECT_EQ (main->selection().getSelectionCursor(), c.cursor) << c.what;
        // This flag decides whether Ctrl+A later means channels or buses, so it must follow the
        // last click even when that click emptied the bus selection.
        EXPECT_EQ (main->selection().areBusesSelectedLast(), c.clicks.back().bus) << c.what;

        for (auto* s : main->views().stripArea.getChannelStrips())
            EXPECT_EQ (s->isSelected(), main->mixer().isChannelSelected (s->getChannelIndex())) << c.what;

        for (auto* s : main->views().stripArea.getBusStrips())
            EXPECT_EQ (s->isSelected(), main->mixer().isBusSelected (s->getBusIndex())) << c.what;

        // The panel follows the anchor, not the cursor: with 9 taken out again it lists 5. The
        // linked count includes the hidden partner, so 2 to 7 counts as six.
        EXPECT_EQ (main->views().masterPanel.getListedChannel(), c.anchor) << c.what;
        EXPECT_EQ (main->views().masterPanel.getLinkedCount(), (int) c.channels.size()) << c.what;
    }
}

TEST_F (Selection, theChainCardsRightClickMenuIsTheMenuOfTheChannelTheCardLists)
{
    test::MenuCapture menus (*main);
    clickStrip (strip (1));
    clickStrip (strip (5), ctrl);
    clickStrip (strip (9), ctrl);
    clickStrip (strip (9), ctrl); // taken out again: the card follows
    ASSERT_EQ (main->views().masterPanel.getListedChannel(), 5);

    auto& panel = main->views().masterPanel;
    const test::ScopedModifiers right (test::rightButton);
    const auto inChain = panel.getLayout().chainArea.getCentre().withY (panel.getLayout().chainArea.getY() + 20);
    auto* hit = panel.getComponentAt (inChain);
    // Asks the panel what lies under the point, so the press reaches the component a real mouse
    // would hit, and the test fails if something else covers the chain.
    ASSERT_EQ (hit, &panel.getCatcher());
    hit->mouseDown (test::mouseAt (*hit, inChain.toFloat(), test::rightButton));

    ASSERT_EQ (menus.count, 1);
    EXPECT_EQ (menus.lines()[0], "# 2 channels") << "the selection's menu, opened for the listed channel";
    // Both start as true, so a flip of the wrong channel would show.
    kit.engine.channels[1]->toMain = true;
    kit.engine.channels[5]->toMain = true;
    menus.pick (Channels::channelToMain);
    EXPECT_FALSE (kit.engine.channels[5]->toMain.load()) << "Send to Main flips the listed channel";
    EXPECT_TRUE (kit.engine.channels[1]->toMain.load()) << "not the first selected";
}

TEST_F (Selection, gangedBusesAreTheSelectionOnlyForOneOfTwoOrMoreSelected)
{
    clickStrip (busStrip (0));
    // One selected bus is no gang, and a bus outside the selection answers for itself: with 0 and
    // 2 selected, 1 gives { 1 }.
    EXPECT_EQ (main->selection().getGangedBuses (0), std::vector<int> { 0 });

    clickStrip (busStrip (2), ctrl);
    EXPECT_EQ (main->selection().getGangedBuses (2), (std::vector<int> { 0, 2 }));
    EXPECT_EQ (main->selection().getGangedBuses (1), std::vector<int> { 1 });
}

//==============================================================================
TEST_F (Selection, aGangFaderMovesTheOtherShownSelectedChannelsClampedWithoutMemory)
{
    selectTwoToSeven();
    kit.engine.channels[5]->faderDb = 8.0f;
    kit.engine.channels[6]->faderDb = -58.0f;
    kit.engine.channels[4]->faderDb = -20.0f;
    // The levels were written straight into the engine, so the strips have to take them over
    // before a fader is moved.
    main->refreshStrips();
    // With -1 the faders set the channels' main levels; with a bus index they set the sends to
    // that bus.
    main->views().stripArea.setMixTarget (-1);

    // Channel 2 goes from 0 to 6, a change of +6: 5 would reach 14 and stops at 10, 6 goes from
    // -58 to -52. The synchronous notification has the gang done when this line returns.
    strip (2).getFader().setValue (6.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (fader (2), 6.0f);
    EXPECT_FLOAT_EQ (fader (3), 6.0f);
    EXPECT_FLOAT_EQ (fader (5), 10.0f) << "clamped at +10";
    EXPECT_FLOAT_EQ (fader (6), -52.0f);
    EXPECT_FLOAT_EQ (fader (4), -20.0f) << "the hidden partner has no fader of its own";
    EXPECT_FLOAT_EQ (fader (8), 0.0f) << "not selected";
    EXPECT_DOUBLE_EQ (strip (5).getFader().getValue(), 10.0) << "the strip shows its new level";

    // Now -6, taken from where the others stand: 5 goes from 10 to 4, not back to its earlier 8.
    strip (2).getFader().setValue (0.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (fader (5), 4.0f) << "the clamp does not remember";
    EXPECT_FLOAT_EQ (fader (6), -58.0f);

    // Moved down past the bottom, the others stop at -60.
    strip (2).getFader().setValue (-10.0, juce::sendNotificationSync);
    // A change of -10 from -58 would give -68.
    EXPECT_FLOAT_EQ (fader (6), -60.0f);
}

TEST_F (Selection, aZeroMoveOrAMoveOnAnUnselectedStripTouchesOnlyThatStrip)
{
    selectTwoToSeven();

    strip (9).getFader().setValue (-5.0, juce::sendNotificationSync);
    // Reports the level channel 2 already has, a difference of 0, so the gang has nothing to pass
    // on although 2 is selected.
    main->mixer().channelFaderMoved (2, 0.0f);

    for (int c : { 2, 3, 5, 6, 7 })
        EXPECT_FLOAT_EQ (fader (c), 0.0f) << c;

    EXPECT_FLOAT_EQ (fader (9), -5.0f);
}

TEST_F (Selection, withABusAsTheMixTargetTheGangMovesTheSendsNotTheFaders)
{
    selectTwoToSeven();
    // Channels 2 and 6 start at different sends, so copying the level would be told apart from
    // adding the change.
    kit.engine.channels[2]->sends[1] = -20.0f;
    kit.engine.channels[6]->sends[1] = -12.0f;
    main->views().stripArea.setMixTarget (1);
    ASSERT_DOUBLE_EQ (strip (6).getFader().getValue(), -12.0);

    // From -20 to -17 on channel 2, hence -12 to -9 on channel 6. The main level of 6 stays at 0.
    strip (2).getFader().setValue (strip (2).getFader().getValue() + 3.0, juce::sendNotificationSync);

    EXPECT_FLOAT_EQ (kit.engine.channels[6]->sends[1].load(), -9.0f);
    EXPECT_FLOAT_EQ (fader (6), 0.0f);
    EXPECT_DOUBLE_EQ (strip (6).getFader().getValue(), -9.0);
}

TEST_F (Selection, gangMuteAndArmReachTheHiddenPartnerAndGangSoloDoesNot)
{
    test::ScopedUsageCounts usage;
    selectTwoToSeven();

    click (strip (2).getMuteButton());
    click (strip (2).getSoloButton());
    click (strip (2).getArmButton());

    for (int c : { 2, 3, 4, 5, 6, 7 })
    {
        EXPECT_TRUE (kit.engine.channels[c]->mute.load()) << c;
        EXPECT_TRUE (kit.engine.channels[c]->armed.load()) << c;
    }

    // Mute and arm follow the indices, solo follows the strips. A solo set on 4 could not be seen
    // or cleared on a strip while the pair lasts.
    EXPECT_FALSE (kit.engine.channels[4]->solo.load()) << "a hidden solo would wake when the pair splits";

    for (int c : { 2, 3, 5, 6, 7 })
    {
        EXPECT_TRUE (kit.engine.channels[c]->solo.load()) << c;
        EXPECT_TRUE (strip (c).getMuteButton().getToggleState()) << c;
        EXPECT_TRUE (strip (c).getSoloButton().getToggleState()) << c;
        EXPECT_TRUE (strip (c).getArmButton().getToggleState()) << c;
    }

    EXPECT_FALSE (kit.engine.channels[8]->mute.load());
    EXPECT_EQ (usage.count ("channel_arm"), 1) << "only the clicked strip counts arming";

    // A switch on an unselected strip stays on its strip.
    click (strip (9).getMuteButton());
    EXPECT_TRUE (kit.engine.channels[9]->mute.load());
    EXPECT_FALSE (kit.engine.channels[10]->mute.load());

    // Split again: the partner comes back unsoloed, so nothing else goes silent.
    juce::String error;
    ASSERT_TRUE (kit.engine.mixer().setChannelStereo (3, false, error)) << error;
    EXPECT_FALSE (kit.engine.channels[4]->solo.load());
}

//==============================================================================
TEST_F (Selection, busFadersAndSwitchesFollowTheSelectedBusAndLatencyIsRecomputed)
{
    main->selection().selectAllBuses();
    ASSERT_EQ (members (main->selection().getBusSelection()), (std::vector<int> { 0, 1, 2 }));
    // A level unlike the others' shows that buses are ganged by difference too: bus 0 moves by -4,
    // so bus 1 goes from 0 to -4 and bus 2 from 7 to 3.
    kit.engine.buses[2]->faderDb = 7.0f;
    main->refreshStrips();

    busStrip (0).getFader().setValue (-4.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (kit.engine.buses[1]->faderDb.load(), -4.0f);
    EXPECT_FLOAT_EQ (kit.engine.buses[2]->faderDb.load(), 3.0f);
    EXPECT_DOUBLE_EQ (busStrip (2).getFader().getValue(), 3.0);
    EXPECT_EQ (busStrip (1).getLevelLabel().getText(), dbText (-4.0f));

    // A latent plug-in added without a recompute: the bus switch recomputes.
    kit.engine.mixer().getChain (0)->insertSlot (test::makeFakeSlot (test::FakeKind::latency, 64), -1);
    ASSERT_EQ (kit.engine.compensatedLatency.load(), 0);

    click (busStrip (1).getFxButton());
    for (int b : { 0, 1, 2 })
    {
        EXPECT_TRUE (kit.engine.buses[b]->chain.fxOff.load()) << b;
        // The button is lit while the effects are on, the reverse of fxOff.
        EXPECT_FALSE (busStrip (b).getFxButton().getToggleState()) << b;
    }
    EXPECT_EQ (kit.engine.compensatedLatency.load(), 64);

    click (busStrip (2).getMuteButton());
    for (int b : { 0, 1, 2 })
        EXPECT_TRUE (kit.engine.buses[b]->mute.load()) << b;

    // With one bus selected only that one changes.
    clickStrip (busStrip (0));
    click (busStrip (0).getMuteButton());
    EXPECT_FALSE (kit.engine.buses[0]->mute.load());
    EXPECT_TRUE (kit.engine.buses[1]->mute.load());
}

//==============================================================================
TEST_F (Selection, arrowKeysToTheFocusedWindowMoveAndExtendTheSelection)
{
    juce::Component window;
    window.setSize (MainComponent::defaultWidth, MainComponent::defaultHeight);
    window.addAndMakeVisible (*main);
    main->setBounds (window.getLocalBounds());
    // Keys need a native window with a peer and the focus inside it, which the main component
    // alone, off the desktop, does not have.
    window.addToDesktop (0);
    window.setVisible (true);
    main->views().stripArea.getStripViewport().grabKeyboardFocus();
    ASSERT_TRUE (main->views().stripArea.getStripViewport().hasKeyboardFocus (false));

    const auto press = [&window] (int key, int mods = 0) {
        ASSERT_NE (window.getPeer(), nullptr);
        // Handed to the peer, the key goes through the focused component and its parents as a
        // typed one would, instead of calling the selection directly.
        window.getPeer()->handleKeyPress (juce::KeyPress (key, juce::ModifierKeys (mods), 0));
    };

    struct Step { int key, mods; std::vector<int> selection; int anchor, cursor; };
    const auto left = juce::KeyPress::leftKey, right = juce::KeyPress::rightKey;

    clickStrip (strip (2));
    // The steps build on each other. The cursor goes 2, 3, 5, since 4 has no strip; Shift then
    // takes it to 6, back to 5 and on to 3 with the anchor staying at 5. The last range is { 3, 5
    // }: the arrows gather strips, where a Shift-click gathers indices and would include 4.
    for (const auto& s : { Step { right, 0, { 3 }, 3, 3 },
                           Step { right, 0, { 5 }, 5, 5 } /* past the hidden 4 */,
                           Step { right, shift, { 5, 6 }, 5, 6 },
                           Step { left, shift, { 5 }, 5, 5 },
                           Step { left, shift, { 3, 5 }, 5, 3 } /* display order: 4 has no strip */ })
    {
        press (s.key, s.mods);
        EXPECT_EQ (members (main->selection().getChannelSelection()), s.selection) << s.key << " " << s.mods;
        EXPECT_EQ (main->selection().getSelectionAnchor(), s.anchor);
        EXPECT_EQ (main->selection().getSelectionCursor(), s.cursor);
    }

    // Right on the last strip stays there.
    clickStrip (strip (11));
    press (right);
    EXPECT_EQ (main->selection().getSelectionCursor(), 11);
    EXPECT_EQ (members (main->selection().getChannelSelection()), std::vector<int> { 11 });

    // Ctrl+A: every shown channel after a channel click, every bus after a bus click.
    press ('a', ctrl);
    EXPECT_EQ (members (main->selection().getChannelSelection()),
               (std::vector<int> { 0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11 }));
    EXPECT_TRUE (main->selection().getBusSelection().isEmpty());
    clickStrip (busStrip (1));
    press ('a', ctrl);
    EXPECT_EQ (members (main->selection().getBusSelection()), (std::vector<int> { 0, 1, 2 }));
    // Selecting all buses puts the anchor on the first, although bus 1 was clicked.
    EXPECT_EQ (main->selection().getBusSelectionAnchor(), 0);

    // Takes the window off the desktop while main is still its child and both are alive.
    window.removeFromDesktop();
}

TEST_F (Selection, shiftArrowFromAnAnchorNoLongerShownStartsAtTheCursor)
{
    // The hidden 4 as the anchor (a selection made from outside the strips),
    // then a Shift-click that keeps it.
    main->mixer().selectChannel (4, 0);
    clickStrip (strip (7), shift);
    ASSERT_EQ (main->selection().getSelectionAnchor(), 4);

    // The range would have to start at 4, which has no place among the strips. So the cursor moves
    // from 7 to 8 and the range starts anew there, with the anchor on 8; the next step extends it
    // as usual to { 8, 9 }.
    main->selection().moveChannelSelection (1, true);
    EXPECT_EQ (main->selection().getSelectionCursor(), 8);
    EXPECT_EQ (main->selection().getSelectionAnchor(), 8);
    EXPECT_EQ (members (main->selection().getChannelSelection()), std::vector<int> { 8 });

    main->selection().moveChannelSelection (1, true);
    EXPECT_EQ (members (main->selection().getChannelSelection()), (std::vector<int> { 8, 9 }));
}

TEST_F (Selection, selectByColourPicksTheMatchesOrKeepsTheAnchorAlone)
{
    constexpr juce::uint32 red = 0xffe04040, unused = 0xff010203;

    for (int c : { 4, 6, 9 })
        kit.engine.channels[c]->colour = red; // 4 is hidden: it has no strip to select

    struct Case { int anchor; juce::uint32 colour; std::vector<int> selection; int anchorAfter; };

    // An anchor that matches stays: 9 keeps 9. One that doesn't gives way to the first match, so 2
    // becomes 6. With no match at all the anchor remains as the whole selection.
    for (const auto& c : { Case { 9, red, { 6, 9 }, 9 }, Case { 2, red, { 6, 9 }, 6 }, Case { 2, unused, { 2 }, 2 } })
    {
        clickStrip (strip (c.anchor));
        // Without this step cursor and anchor would be the same, and the test could not tell which
        // one the colour choice starts from.
        clickStrip (strip (11), shift); // the cursor away from the anchor
        main->selection().selectChannelsOfColour (c.colour);

        EXPECT_EQ (members (main->selection().getChannelSelection()), c.selection) << c.anchor;
        EXPECT_EQ (main->selection().getSelectionAnchor(), c.anchorAfter) << c.anchor;
        EXPECT_EQ (main->selection().getSelectionCursor(), c.anchorAfter) << c.anchor;
        EXPECT_EQ (main->views().masterPanel.getListedChannel(), c.anchorAfter) << c.anchor;
    }
}

TEST_F (Selection, scrollingAStripIntoViewLeavesEightPixelsAndNeverGoesBelowZero)
{
    kit.engine.mixer().setChannelCount (40);
    main->setSize (800, 700);
    // The channel count was changed in the engine, so the strips are built anew before their
    // positions are read.
    main->rebuildStrips();
    auto& viewport = main->views().stripArea.getStripViewport();
    const auto width = viewport.getViewWidth();
    ASSERT_GT (main->views().stripArea.getStripContainer().getWidth(), 3 * width);

    const auto left = [this] (int channel) { return strip (channel).getX(); };
    const auto right = [this] (int channel) { return strip (channel).getRight(); };
    struct Case { int viewX, channel, expected; };

    // A strip left of the view lands 8 pixels from the left edge, one to the right ends 8 pixels
    // before the right edge, and one fully inside moves nothing. For the first strip, left minus 8
    // would be negative, so 0 is expected.
    for (const auto& c : { Case { 1000, 2, left (2) - 8 } /* left of the view */,
                           Case { 1000, 0, 0 } /* near x 0: not below 0 */,
                           Case { 0, 20, right (20) + 8 - width } /* right of the view */,
                           Case { 1000, 12, 1000 } /* inside */ })
    {
        // Checks the table itself: a case expects a move exactly when its strip is not wholly in
        // view, so a change of strip width can't turn it into another case unnoticed.
        const auto outside = c.viewX > left (c.channel) || c.viewX + width < right (c.channel);
        ASSERT_EQ (outside, c.expected != c.viewX) << "channel " << c.channel;
        viewport.setViewPosition (c.viewX, 0);
        main->views().stripArea.scrollChannelIntoView (c.channel);
        EXPECT_EQ (viewport.getViewPositionX(), c.expected) << "channel " << c.channel << " from " << c.viewX;
        EXPECT_EQ (viewport.getViewPositionY(), 0);
    }

    // The arrow keys bring the cursor's strip in.
    main->mixer().selectChannel (30, 0);
    viewport.setViewPosition (0, 0);
    main->selection().moveChannelSelection (1, false);
    EXPECT_EQ (viewport.getViewPositionX(), right (31) + 8 - width);
}

//==============================================================================
TEST (SelectionLook, selectedStripsShowTheControlColourAndOthersThePanelColourInDarkAndBright)
{
    for (int skin : { 0, 1 })
    {
        // Made for each skin and declared outside the inner block, so it outlives the window and
        // the strips that draw with it.
        TarvikLookAndFeel lookAndFeel;
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        orvelui::applySkin (skin, lookAndFeel, {});
        {
            test::MainComponentKit kit (6, 2);
            auto main = kit.make();
            main->mixer().selectChannel (1, 0);
            // Shift from the anchor 1 to 3 selects 1, 2 and 3; of the six channels, 0, 4 and 5 are
            // left to show the other colour.
            main->mixer().selectChannel (3, MixerActions::shiftFlag);

            for (auto* s : main->views().stripArea.getChannelStrips())
            {
                const auto selected = s->getChannelIndex() >= 1 && s->getChannelIndex() <= 3;
                // Read after applySkin, because the theme's colours change with the skin.
                const auto expected = selected ? Theme::control : Theme::panelHigh;
                const auto image = test::renderComponent (*s);
                // Sampled near the left edge, where the card is bare, with a small tolerance for
                // rounding in the drawing.
                EXPECT_TRUE (orvelui::test::closeColour (image.getPixelAt (3, s->getHeight() / 2), expected, 2))
                    << "card of " << s->getChannelIndex() << ", skin " << skin;
                // The meters' well shows this colour only round its corners.
                EXPECT_EQ (s->getMeterL().findColour (MeterBar::backgroundColourId), expected)
                    << "meter of " << s->getChannelIndex() << ", skin " << skin;
            }
        }
        // The theme is shared by the whole test program, so skin 0 is put back for the tests that
        // follow.
        orvelui::applySkin (0, lookAndFeel, {});
        // The default is only a pointer to the local object, which is gone at the end of this
        // pass.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }
}

} // namespace
} // namespace tarvik
