// The side-chain picker against the real engine and OrvelTestSidechain, in
// the process and in a sandbox child: clicks on the real list, its tooltips,
// its drawing, the box around it and its call-out on the desktop.
#include "engine/AudioEngine.h"
#include "platform/ChildProcessWatch.h"
#include "plugins/SandboxProcess.h"
#include "plugins/SandboxedPlugin.h"
#include "plugins/SidechainPicker.h"
#include "support/TestPlugins.h"
#include "support/TestSupport.h"
#include "ui/HelpCards.h"
#include "ui/Skins.h"
#include "ui/UiKit.h"
#include "views/ViewTestHelpers.h"

#include <gtest/gtest.h>

#include <csignal>

namespace tarvik
{
namespace
{
using sidechain::List;

// Each test inserts a keyable plug-in into a chain of the fixture's engine and then opens a picker
// on that target and slot. Helpers turn a key code into a row, the row into a point, and the point
// into a synthetic mouse event. The result is read from the engine's key sources and, in many
// tests, from the list's own copy. The plug-in has to be in its chain before the picker is built,
// because the picker is opened on a slot index. Two parameterised fixtures repeat this with a
// sandboxed plug-in and with a child process that has been stopped.
constexpr int inputs = 4;
constexpr int firstInput = keycode::firstDeviceInput;
// Modes are added on top of a source's plain code, so post + mute + 2 is channel 2 after its fader
// with MUTE lit, while a bare 2 is channel 2 before its fader with MUTE unlit.
constexpr int post = keycode::modeUnit * keycode::modeAfterFader;
constexpr int mute = keycode::modeUnit * keycode::modeFollowMute;

class PickerTest : public testing::Test
{
protected:
    // The sandbox choice is stored in the engine before a test inserts anything, so it governs the
    // inserts that follow. Six channels give key codes 1 to 6. Targets count from 0, so target 2
    // is the channel whose code is 3.
    explicit PickerTest (bool sandboxed = false)
    {
        orvelui::initUiKit();
        sandbox::SandboxProcess::setDefaultExecutable (test::buildFolder().getChildFile ("bin/Orvel Rack"));
        engine.sandboxThirdParty = sandboxed;
        engine.prepare (48000.0, 256, inputs, 2);
        engine.mixer().setChannelCount (6);
    }

    // The engine is a member, so it is destroyed after this body has run. Emptying the chains here
    // lets go of the sandboxed plug-ins early enough for the wait below to see their children end.
    ~PickerTest() override
    {
        for (auto target : allTargetIds())
            engine.mixer().getChain (target)->clear();

        sandbox::SandboxProcess::setDefaultExecutable ({});
        EXPECT_TRUE (platform::ChildProcessWatch::getInstance().waitUntilAllReaped (10000)) << "a child is left";
    }

    // A failed scan yields an empty description instead of stopping the test here, so the caller's
    // check on the insert has to catch it.
    juce::PluginDescription scan (const juce::String& name)
    {
        const auto type = test::scanTestPlugin (name).value_or (juce::PluginDescription());
        engine.knownPlugins.addType (type);
        return type;
    }

    /** OrvelTestSidechain at the end of the target's chain; its index. */
    int insertKeyed (int target)
    {
        juce::String error;
        const auto type = scan ("OrvelTestSidechain");
        // A sandboxed one waits on its child: off the window's thread, as the program inserts.
        EXPECT_TRUE (test::offMessageThreadValue ([&] { return engine.chains().insertPlugin (target, type, -1, error); })) << error;
        // Position -1 appends, so the new plug-in is the last slot: index 0 in a chain that was
        // empty. The insert is checked with EXPECT because a fatal assertion can't be used in a
        // function that returns a value.
        return engine.mixer().getChain (target)->getNumSlots() - 1;
    }

    // Searches by code because a row's index shifts with the number of channels. An unknown code
    // records a failure and falls back to row 0, so later failures in the same test may only be
    // consequences of that one.
    static int choiceIndex (List& list, int code)
    {
        const auto& choices = list.getChoices();

        for (size_t i = 0; i < choices.size(); ++i)
            if (choices[i].code == code)
                return (int) i;

        ADD_FAILURE() << "no choice " << code;
        return 0;
    }

    enum class Spot { name, pre, mute };

    // The list's own geometry supplies the pill positions, and it does so for rows that show no
    // pills as well. Tests use this to click where a pill would have been. The name spot is a
    // fixed point 120 pixels across and 12 below the row's top.
    static juce::Point<float> spotOf (List& list, int code, Spot spot)
    {
        const auto top = list.rowTopOf (choiceIndex (list, code));

        switch (spot)
        {
            case Spot::pre:  return list.prePillAt (top).getCentre().toFloat();
            case Spot::mute: return list.mutePillAt (top).getCentre().toFloat();
            case Spot::name: break;
        }

        return { 120.0f, (float) top + 12.0f };
    }

    // A press alone is enough, since the list acts on mouseDown; no release is sent.
    static void click (List& list, int code, Spot spot = Spot::name)
    {
        list.mouseDown (test::mouseAt (list, spotOf (list, code, spot), test::leftButton));
    }

    // getTooltip takes no position, so the pointer must be moved first: the answer is for the spot
    // the list last saw.
    static juce::String tooltipAt (List& list, int code, Spot spot = Spot::name)
    {
        list.mouseMove (test::mouseAt (list, spotOf (list, code, spot), {}));
        return list.getTooltip();
    }

    // Lists and boxes are locals of the test bodies and refer to this engine, so they are gone
    // before it is destroyed.
    AudioEngine engine;
};

class PickerOnRealPlugin : public PickerTest, public testing::WithParamInterface<bool>
{
protected:
    // GetParam can be used this early because the framework sets the parameter before it
    // constructs the fixture.
    PickerOnRealPlugin() : PickerTest (GetParam()) {}
};

//==============================================================================
TEST_P (PickerOnRealPlugin, aTickAddsPreWithMuteUnlitAndThePillsFlipTheModeBitsOfThatKey)
{
    const auto slot = insertKeyed (0);
    ASSERT_TRUE (engine.chains().slotAcceptsKey (0, slot));
    // Confirms that the plug-in is hosted the way the parameter asks, so the sandboxed run can't
    // pass on an in-process plug-in.
    EXPECT_EQ (engine.mixer().getChain (0)->getSlot (slot)->sandboxed != nullptr, GetParam());
    List list (engine, 0, slot);

    struct Step
    {
        int code;
        Spot spot;
        std::vector<int> keys;
    };

    // The steps build on one another, each starting from the keys the previous one left. Keys stay
    // in the order they were ticked, and a pill changes its key in place: 2 becomes post + 2,
    // still behind 3. The last click is on plain 3 while the stored key is mute + 3, so unticking
    // has to find the source whatever its mode bits.
    const Step steps[] = {
        { 3, Spot::name, { 3 } },
        { 2, Spot::name, { 3, 2 } },
        { 2, Spot::pre, { 3, post + 2 } },
        { 2, Spot::mute, { 3, post + mute + 2 } },
        { 2, Spot::pre, { 3, mute + 2 } },
        { 2, Spot::mute, { 3, 2 } },
        { 3, Spot::mute, { mute + 3, 2 } },
        { 3, Spot::name, { 2 } },
    };

    for (const auto& step : steps)
    {
        click (list, step.code, step.spot);
        EXPECT_EQ (engine.chains().getKeySources (0, slot), step.keys) << "after a click on " << step.code;
        EXPECT_EQ (list.getKeys(), step.keys) << "the list shows what it wrote";
    }
}

TEST_P (PickerOnRealPlugin, removingThePluginClosesItsCallOut)
{
    ORVEL_REQUIRE_DISPLAY();
    const auto slot = insertKeyed (1);

    // A call-out of its own: the one showPicker launches also goes when
    // another program on the shared test display takes the focus.
    sidechain::Box box (engine, 1, slot);
    juce::CallOutBox callOut (box, { 400, 300, 18, 20 }, nullptr);
    callOut.setVisible (true);

    // Runs the list's check by hand while the plug-in is still there, then pumps messages so that
    // a close requested by mistake would have time to take effect before the next assertion.
    box.getList().timerCallback();
    test::pumpFor (50);
    ASSERT_TRUE (callOut.isVisible()) << "it stays while the slot takes a key";

    engine.chains().removePlugin (1, slot);

    // The list looks every 200 ms; the wait is wider for a loaded machine.
    EXPECT_TRUE (test::pumpUntil ([&] { return ! callOut.isVisible(); }, 3000));
}

TEST_P (PickerOnRealPlugin, anotherPluginMovedIntoItsPlaceKeepsItsOwnKeys)
{
    const auto mine = insertKeyed (0);
    const auto theirs = insertKeyed (1);

    // Different keys tell the two plug-ins apart after the moves: 3 belongs to the one the picker
    // was opened for, 4 to the other.
    engine.chains().setKeySources (0, mine, { 3 });
    engine.chains().setKeySources (1, theirs, { 4 });
    List list (engine, 0, mine);

    // Mine goes to channel 3, theirs takes its place at channel 1's slot 0.
    ASSERT_TRUE (engine.chains().movePlugin (0, mine, 2, 0));
    // The first move has emptied channel 1's chain, so this plug-in lands at exactly the target
    // and slot the list was opened with.
    ASSERT_TRUE (engine.chains().movePlugin (1, theirs, 0, 0));

    // No timer check runs between the moves and this click. The click itself must find the plug-in
    // that moved, otherwise key 5 would be added to the stranger now at the old place.
    click (list, 5);

    EXPECT_EQ (engine.chains().getKeySources (0, 0), std::vector<int> { 4 }) << "the plug-in now at the old place";
    EXPECT_EQ (engine.chains().getKeySources (2, 0), (std::vector<int>{3, 5}))
        << "the plug-in the picker was opened for";

    list.timerCallback();
    EXPECT_EQ (list.getPicked().target, 2) << "it follows its plug-in";
    // Target 2 has key code 3, so the row marked as the plug-in's own input moves along with it.
    EXPECT_TRUE (list.getChoices()[(size_t) choiceIndex (list, 3)].current) << "channel 3 is now its own input";
}

INSTANTIATE_TEST_SUITE_P (Hosting, PickerOnRealPlugin, testing::Values (false, true),
                          [] (const auto& info) { return info.param ? "sandboxed" : "inProcess"; });

//==============================================================================
// A tick and a move prepare a sandboxed plug-in again; the window's thread
// never waits on its child for that (the guard, on in every test program,
// fails a test whose road waits there), even when the child answers nothing.
enum class Road { tick, move };

class ChildAnswersNothing : public PickerTest, public testing::WithParamInterface<Road>
{
protected:
    // Sandboxed in both runs, because the test needs a separate process that it can stop.
    ChildAnswersNothing() : PickerTest (true) {}
};

TEST_P (ChildAnswersNothing, theRoadReturnsAtOnceAndTheChildIsPreparedOnceItAnswers)
{
    const auto slot = insertKeyed (0);
    // The pointer is kept across the move. The later comparison with the new slot shows that the
    // move hands over the same record instead of building another.
    auto* record = engine.mixer().getChain (0)->getSlot (slot);
    ASSERT_NE (record->sandboxed, nullptr);
    const auto child = record->sandboxed->getProcessIdForTests();
    // kill treats 0 and negative numbers as groups of processes, so a missing child must end the
    // test before any signal is sent.
    ASSERT_GT (child, 0);
    List list (engine, 0, slot);

    // Stopped, the child answers no request until it goes on.
    ASSERT_EQ (::kill (child, SIGSTOP), 0);

    if (GetParam() == Road::tick)
        click (list, 2);
    else
        EXPECT_TRUE (engine.chains().movePlugin (0, slot, 2, 0));

    // Read while the child is still stopped. Once it goes on, it may finish preparing at any
    // moment and the answer would depend on timing.
    const auto preparingMeanwhile = record->sandboxed->isPreparing();
    ASSERT_EQ (::kill (child, SIGCONT), 0);
    EXPECT_TRUE (preparingMeanwhile) << "the audio passes the plug-in by until its child has been told";

    if (GetParam() == Road::tick)
    {
        // Checked before any messages are pumped, so the list and the record must have changed
        // within the click itself, without the child's answer.
        EXPECT_EQ (list.getKeys(), std::vector<int> { 2 }) << "the tick shows at once";
        EXPECT_TRUE (record->sideChainOn);
        EXPECT_GE (record->sideChainChannels, 1);
    }
    else
    {
        EXPECT_EQ (engine.mixer().getChain (2)->getSlot (0), record) << "in its new place at once";
        EXPECT_EQ (engine.mixer().getChain (0)->getNumSlots(), 0);
    }

    // Messages have to be pumped here, as the test itself runs on the window's thread. The limit
    // is generous and is reached only if a prepare stays pending.
    ASSERT_TRUE (test::pumpUntil ([this] { return engine.chains().getNumChildPreparesPending() == 0; }, 20000));
    EXPECT_FALSE (record->sandboxed->isPreparing());
    EXPECT_FALSE (record->sandboxed->isHung()) << "a child that answers late is not hung";

    if (GetParam() == Road::tick)
    {
        // The key is checked for the tick alone, since the move ran without any source ticked. It
        // comes after the wait because the codes the audio uses are expected once the child has
        // been prepared.
        EXPECT_NE (record->keyCodes[0].load(), 0) << "the key plays";
    }
}

INSTANTIATE_TEST_SUITE_P (TickAndMove, ChildAnswersNothing, testing::Values (Road::tick, Road::move),
                          [] (const auto& info) { return info.param == Road::tick ? "tick" : "move"; });

//==============================================================================
TEST_F (PickerTest, withFourTickedTheOthersAreDimmedIgnoreClicksAndSayWhy)
{
    // The bus supplies a row that is disabled for a reason of its own, to compare with rows that
    // are merely over the limit.
    ASSERT_EQ (engine.mixer().addBus ("Wedge", false, false), 0);
    const auto slot = insertKeyed (0);
    List list (engine, 0, slot);

    // Three channels and one input reach the limit together: it counts sources of every kind, not
    // four of each.
    for (auto code : { 2, 3, 4, firstInput })
        click (list, code);

    ASSERT_EQ (engine.chains().getKeySources (0, slot).size(), 4u);

    EXPECT_EQ (tooltipAt (list, 5), "Four sources at most: untick one first");
    EXPECT_EQ (tooltipAt (list, firstInput + 1), "Four sources at most: untick one first");
    EXPECT_EQ (tooltipAt (list, keycode::ofBus (0)), "A plug-in on a channel can be keyed by channels and inputs")
        << "a disabled source keeps its own reason";
    EXPECT_EQ (tooltipAt (list, keycode::main), "A plug-in on a channel can be keyed by channels and inputs");

    click (list, 5);
    click (list, keycode::ofBus (0));
    EXPECT_EQ (engine.chains().getKeySources (0, slot), (std::vector<int>{2, 3, 4, firstInput}))
        << "clicks change nothing";

    // A dimmed row shows no hover; an available one does.
    const auto hoverPixel = [&] (int code)
    {
        // The pointer is placed before rendering because the hover fill depends on it. The pixel
        // lies 2 pixels from the left edge, clear of the name, and is fully transparent when the
        // row has no hover fill.
        list.mouseMove (test::mouseAt (list, spotOf (list, code, Spot::name), {}));
        return test::renderComponent (list).getPixelAt (2, list.rowTopOf (choiceIndex (list, code)) + 12);
    };
    EXPECT_EQ (hoverPixel (5).getAlpha(), 0);
    EXPECT_GT (hoverPixel (3).getAlpha(), 0) << "a ticked row stays available";

    click (list, 2);
    EXPECT_EQ (tooltipAt (list, 5), "Tick: it feeds the plug-in's sidechain (with the others ticked, added together)");
    EXPECT_GT (hoverPixel (5).getAlpha(), 0);
    click (list, 5);
    // Unticking 2 closes the gap and the new source joins at the end, so the order is 3, 4, input,
    // 5.
    EXPECT_EQ (engine.chains().getKeySources (0, slot), (std::vector<int> { 3, 4, firstInput, 5 }));
}

TEST_F (PickerTest, aHelpCardFollowsTheRowAndThePillUnderThePointer)
{
    ASSERT_EQ (engine.mixer().addBus ("Wedge", false, false), 0);
    const auto slot = insertKeyed (0);
    sidechain::Box box (engine, 0, slot);
    juce::Component window;
    window.setSize (900, 800);
    window.addAndMakeVisible (box);
    // The offset makes list and window coordinates differ, so a card placed without converting
    // between them would miss the expected position.
    box.setTopLeftPosition (100, 20);
    auto& list = box.getList();

    for (auto code : { 2, 3, 4, firstInput })
        click (list, code);

    orvelui::installHelpCards();
    auto* cards = orvelui::HelpCards::instance();
    ASSERT_NE (cards, nullptr);
    // The real pointer is not over this window, which is never put on the desktop, so the cards
    // are told that it is.
    cards->mouseIsOver = [] (juce::Component&) { return true; };
    const auto& card = cards->getCard();

    // The pointer on a row, as the framework delivers it: the list first,
    // then the desktop's listeners.
    const auto pointAt = [&] (int code, Spot spot) {
        const auto event = test::mouseAt (list, spotOf (list, code, spot), {});
        list.mouseMove (event);
        cards->mouseMove (event);
    };
    // The card's top and the row's bottom are both converted to window coordinates, which makes
    // them comparable.
    const auto cardTop = [&] { return window.getLocalArea (&card, card.getLocalBounds()).getY(); };
    const auto rowBottom = [&] (int code) {
        const auto top = list.rowTopOf (choiceIndex (list, code));
        return window.getLocalArea (&list, juce::Rectangle<int> (0, top, 10, List::rowHeight)).getBottom();
    };

    pointAt (5, Spot::name);
    ASSERT_TRUE (cards->isTimerRunning());
    // The first card waits for a timer, which is fired by hand here. In the steps further down the
    // card is already showing and must change with the pointer move alone.
    cards->timerCallback();
    ASSERT_TRUE (card.isVisible());
    EXPECT_EQ (card.getBody(), "Four sources at most: untick one first");
    EXPECT_EQ (cardTop(), rowBottom (5) + 6) << "the card points at the row, not at the whole list";

    struct Step
    {
        int code;
        Spot spot;
        const char* body;
    };

    for (const auto& step : { Step { 3, Spot::pre, "PRE: before the channel's fader (moving it doesn't change the ducking). POST: after it." },
                              Step { 3, Spot::mute, "Lit: a muted channel keys nothing. Unlit: it still keys when it is muted at the desk." },
                              Step { 3, Spot::name, "Untick: it stops feeding the sidechain (it fades out over 10 ms)" },
                              Step { keycode::ofBus (0), Spot::name, "A plug-in on a channel can be keyed by channels and inputs" } })
    {
        pointAt (step.code, step.spot);
        EXPECT_TRUE (card.isVisible()) << step.body;
        EXPECT_EQ (card.getBody(), step.body);
        // Under a name the card starts 6 pixels below the row. Under a pill it starts 6 pixels
        // below the pill, whose lower edge is 21 pixels under the row's top, hence the subtraction
        // of rowHeight - 21.
        EXPECT_EQ (cardTop(), rowBottom (step.code) + (step.spot == Spot::name ? 6 : 6 - (List::rowHeight - 21)))
            << step.body;
    }

    // The cards are shared by the whole program and hold this test's mouseIsOver replacement, so
    // they are removed while the window still exists. The references to them are not to be used
    // after this.
    orvelui::removeHelpCards();
}

TEST_F (PickerTest, busesMainAndInputsHaveNoPillsAndAnyClickOnThemUnticks)
{
    ASSERT_EQ (engine.mixer().addBus ("Stream", true, false), 0);
    ASSERT_EQ (engine.mixer().addBus ("Band", true, false), 1);
    engine.mixer().setBusIsGroup (1, true);
    // The plug-in sits on bus 0, because a bus accepts sources that a channel refuses, such as
    // Main.
    const auto target = engine::busTargetBase + 0;
    const auto slot = insertKeyed (target);
    List list (engine, target, slot);

    for (auto code : { keycode::main, keycode::ofBus (1), firstInput })
    {
        for (auto spot : { Spot::pre, Spot::mute, Spot::name })
        {
            // Each round ticks by the name and unticks at the spot under test, so it ends with no
            // keys and the next can start clean. The exact match with the bare code also shows
            // that no mode bits were added.
            click (list, code);
            ASSERT_EQ (engine.chains().getKeySources (target, slot), std::vector<int>{code}) << code << " is available";
            EXPECT_EQ (tooltipAt (list, code, spot), "Untick: it stops feeding the sidechain (it fades out over 10 ms)");
            click (list, code, spot);
            EXPECT_TRUE (engine.chains().getKeySources (target, slot).empty()) << code << ": where the pills would be, a click unticks";
        }
    }
}

TEST_F (PickerTest, theOwnChannelIsMarkedAndHasNoPills)
{
    const auto slot = insertKeyed (2);
    List list (engine, 2, slot);
    const auto own = keycode::ofChannel (2);
    ASSERT_TRUE (list.getChoices()[(size_t) choiceIndex (list, own)].current);

    EXPECT_EQ (tooltipAt (list, own), "Its own input: the plug-in listens to what it is processing");
    // Its own channel can be ticked like any other source. Channel 1 is ticked as well, to have a
    // row with pills for the comparison of pixels.
    click (list, own);
    click (list, 1);
    ASSERT_EQ (engine.chains().getKeySources (2, slot), (std::vector<int> { own, 1 }));
    EXPECT_EQ (tooltipAt (list, own, Spot::pre), "Its own input: the plug-in listens to what it is processing");

    // The field fill of a pill shows on the other channel's row only.
    const auto image = test::renderComponent (list);
    const auto fieldPixels = [&] (int code)
    {
        // Shrinking by 4 pixels keeps the outline out of the count. The pill's text may cover part
        // of the fill, so the check is for some matching pixels, not for a full area.
        const auto pill = list.prePillAt (list.rowTopOf (choiceIndex (list, code))).reduced (4);
        int n = 0;

        for (int y = pill.getY(); y < pill.getBottom(); ++y)
            for (int x = pill.getX(); x < pill.getRight(); ++x)
                n += image.getPixelAt (x, y) == orvelui::shown (0xff0e0e0d) ? 1 : 0;

        return n;
    };
    EXPECT_GT (fieldPixels (1), 0);
    EXPECT_EQ (fieldPixels (own), 0);

    click (list, own, Spot::pre);
    EXPECT_EQ (engine.chains().getKeySources (2, slot), std::vector<int> { 1 }) << "a click anywhere on it unticks";
}

TEST_F (PickerTest, theBoxFitsShortListsAndScrollsTallOnes)
{
    struct Case
    {
        int channels;
        bool scrolls;
    };

    for (const auto c : { Case { 2, false }, Case { 128, true } })
    {
        SCOPED_TRACE (c.channels);
        engine.mixer().setChannelCount (c.channels);
        const auto slot = insertKeyed (0);
        sidechain::Box box (engine, 0, slot);
        const auto listHeight = box.getList().getHeight();

        // channels, Main, the inputs and their three headers.
        EXPECT_EQ (listHeight, (c.channels + 1 + inputs) * List::rowHeight + 3 * List::headerHeight);
        EXPECT_EQ (box.getWidth(), 420);
        // The box needs 96 pixels besides the list and stops growing at 500, which leaves a tall
        // list a viewport of 404. The scroll bar then takes 10 pixels of the width.
        EXPECT_EQ (box.getHeight(), c.scrolls ? 500 : listHeight + 96);
        EXPECT_EQ (box.getViewport().getHeight(), box.getHeight() - 96);
        EXPECT_EQ (box.getList().getWidth(), box.getViewport().getWidth() - (c.scrolls ? 10 : 0));
        EXPECT_EQ (box.getViewport().getVerticalScrollBar().isVisible(), c.scrolls);
        EXPECT_EQ (box.getClearButton().getBounds(), juce::Rectangle<int> (420 - 12 - 90, box.getHeight() - 10 - 26, 90, 26));
        // Empties the chain so that the next case inserts into slot 0 again.
        engine.chains().removePlugin (0, slot);
    }
}

TEST_F (PickerTest, aListThatOutgrowsItsBoxMakesRoomForTheScrollBar)
{
    engine.mixer().setChannelCount (2);
    const auto slot = insertKeyed (0);
    sidechain::Box box (engine, 0, slot);
    ASSERT_EQ (box.getList().getWidth(), box.getViewport().getWidth());

    engine.mixer().setChannelCount (40);
    // The list learns of the new channels in its timer check, called directly here. The row count
    // grows from 7 to 45, and the list must become narrower though it was laid out without a
    // scroll bar.
    box.getList().timerCallback();

    EXPECT_GT (box.getList().getHeight(), box.getViewport().getHeight());
    EXPECT_EQ (box.getList().getWidth(), box.getViewport().getWidth() - 10);
}

TEST_F (PickerTest, theListFollowsKeysAndChoicesChangedElsewhereAndClearAllEmptiesTheSlot)
{
    const auto slot = insertKeyed (0);
    sidechain::Box box (engine, 0, slot);
    auto& list = box.getList();

    // The change goes past the list straight to the engine, so only the list's own timer, run by
    // the pumping, can bring it in.
    engine.chains().setKeySources (0, slot, { 2, post + 3 });
    EXPECT_TRUE (test::pumpUntil ([&] { return list.getKeys() == std::vector<int> { 2, post + 3 }; }, 3000));

    engine.channels[3]->name = "Pastor";
    engine.mixer().setChannelCount (7);
    // Channels come first among the choices, so index 3 is the same channel in both arrays.
    EXPECT_TRUE (test::pumpUntil ([&] { return list.getChoices()[3].name == "Pastor"; }, 3000));
    // 7 channels, Main and 4 inputs make 12 choices; headers are not counted among them.
    EXPECT_EQ (list.getChoices().size(), 7u + 1u + inputs);

    box.getClearButton().triggerClick();
    // triggerClick posts the click as a message, so nothing has happened yet when it returns.
    EXPECT_TRUE (test::pumpUntil ([&] { return engine.chains().getKeySources (0, slot).empty(); }, 3000));
    EXPECT_TRUE (list.getKeys().empty());
}

TEST_F (PickerTest, thePillsAndTickAreTheSameBlueInEverySkin)
{
    const auto slot = insertKeyed (0);
    // Both modes are set so that both pills are lit and drawn in the blue.
    engine.chains().setKeySources (0, slot, { post + mute + 2 });
    List list (engine, 0, slot);
    list.setSize (396, list.getHeight());
    const auto top = list.rowTopOf (choiceIndex (list, 2));

    for (int skin = 0; skin < orvelui::numSkins; ++skin)
    {
        SCOPED_TRACE (orvelui::skinName (skin).toStdString());
        orvelui::setSkin (skin);
        const auto image = test::renderComponent (list);
        // Compared as it is, without the skin's conversion that the field colour needs elsewhere:
        // the blue must come out unchanged in every skin.
        const auto blue = juce::Colour (sidechain::sideChainBlue);

        EXPECT_EQ (image.getPixelAt (list.prePillAt (top).getCentreX(), top + 4), blue) << "POST's outline";
        EXPECT_EQ (image.getPixelAt (list.mutePillAt (top).getCentreX(), top + 4), blue) << "MUTE's outline";
        EXPECT_EQ (image.getPixelAt (list.mutePillAt (top).getX(), top + 12), blue) << "MUTE's left edge";
    }

    // The skin is a setting of the whole program, so the first one is put back for the tests that
    // follow.
    orvelui::setSkin (0);
}

TEST_F (PickerTest, aPickerOpensOnTheDesktopOnlyForASlotThatTakesAKey)
{
    ORVEL_REQUIRE_DISPLAY();
    const auto keyed = insertKeyed (1);
    // A call-out deletes itself after it is dismissed. The safe pointer turns null at that moment,
    // which is what the wait below looks for.
    juce::Component::SafePointer<juce::CallOutBox> callOut (sidechain::showPicker (engine, 1, keyed, { 400, 300, 18, 20 }));
    ASSERT_NE (callOut, nullptr);
    EXPECT_TRUE (callOut->isOnDesktop()) << "no parent: it floats on the desktop";
    EXPECT_NE (dynamic_cast<sidechain::Box*> (callOut->getChildComponent (0)), nullptr);
    callOut->dismiss();
    EXPECT_TRUE (test::pumpUntil ([&] { return callOut == nullptr; }, 3000));

    juce::String error;
    // This plug-in runs in the process, so it can be inserted directly on the window's thread
    // without waiting for a child.
    ASSERT_TRUE (engine.chains().insertPlugin (0, scan ("OrvelTestGain"), -1, error)) << error;

    EXPECT_EQ (sidechain::showPicker (engine, 0, 0, {}), nullptr) << "no side-chain input";
    // The gain plug-in is the chain's single slot, so index 5 lies past the end.
    EXPECT_EQ (sidechain::showPicker (engine, 0, 5, {}), nullptr) << "no slot";
    EXPECT_EQ (sidechain::showPicker (engine, 3000, 0, {}), nullptr) << "no target";
}

} // namespace
} // namespace tarvik
