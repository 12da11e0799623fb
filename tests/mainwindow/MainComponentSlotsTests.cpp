// The insert slots' plug-in commands on an engine with the fake plug-ins:
// bypass and its auto-bypass cases, ganged buses following only the same
// plug-in at the same place, a failed replacement keeping the old plug-in,
// the recent list, and moves and copies that say why they were refused.
#include "engine/session/SessionFile.h"
#include "engine/kit/FakePlugins.h"
#include "engine/kit/TestPluginFormat.h"
#include "kit/MainComponentKit.h"
#include "kit/UsageCounts.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
// Channels and buses share one range of target numbers in the slot calls: a channel is its own
// index, a bus is busTargetBase plus its index. Calls that are about buses alone, such as
// selectBus and getGangedBuses, take the plain index, so the two forms must not be swapped.
constexpr int bus (int index) { return engine::busTargetBase + index; }

// Sets up an engine with fake plug-ins and the window over it. Tests prepare chains straight on
// the engine, then drive the window's commands and read back the chain, the dialogs, the caught
// menus and the usage counts. With sandboxing off a command is done when its call returns, so most
// checks follow without pumping messages; the search box is the exception.
class MainComponentSlots : public testing::Test
{
protected:
    void SetUp() override
    {
        // The format manager takes ownership of the format. It has to be registered before the
        // first insert, because the fake descriptions are loaded through it.
        kit.engine.formatManager.addFormat (new test::TestPluginFormat());
        // Keeps the fakes in this process, so that a test can reach into a slot with fakeOf and
        // set or read its gain directly.
        kit.engine.sandboxThirdParty = false;
        kit.engine.mixer().setChannelCount (8);

        // Bus 0 is left as it is; buses 1 to 3 get the names "Mix 1" to "Mix 3", which the refusal
        // sentences in the dialogs are compared with.
        for (int b = 1; b <= 3; ++b)
        {
            kit.engine.buses[b]->inUse = true;
            kit.engine.buses[b]->name = "Mix " + juce::String (b);
        }

        // The window is made last, over an engine that already has its channels and buses.
        main = kit.make();
    }

    // Makes a fake plug-in count as installed. The gain tells the fakes apart and gives the name,
    // so known (2.0) is "Gain 2". Asking again for the same gain is harmless, since the known list
    // replaces a duplicate entry instead of adding a second.
    juce::PluginDescription known (double gain)
    {
        auto description = test::makeFakeDescription (test::FakeKind::gain, gain);
        description.name = "Gain " + juce::String (gain);
        kit.engine.knownPlugins.addType (description);
        return description;
    }

    // Appends through the engine's chains and not through the window's slot commands, so setting
    // up a test does not add to the insert count that the test checks afterwards.
    PluginSlot* insert (int target, double gain)
    {
        juce::String error;
        EXPECT_TRUE (kit.engine.chains().insertPlugin (target, known (gain), -1, error)) << error;
        auto* chain = kit.engine.mixer().getChain (target);
        // Position -1 put the plug-in at the end, so the last slot is the new one.
        return chain->getSlot (chain->getNumSlots() - 1);
    }

    PluginSlot* slotAt (int target, int index) { return kit.engine.mixer().getChain (target)->getSlot (index); }

    // Joins title and text of the newest dialog as "title: text", or gives an empty string when
    // none was shown. It says nothing about how many there were; tests that care check the size of
    // shown as well.
    juce::String lastBox() const
    {
        return kit.dialogs->shown.empty() ? juce::String() : kit.dialogs->shown.back().title + ": " + kit.dialogs->shown.back().text;
    }

    void TearDown() override
    {
        if (auto* search = main->slots().getPluginSearch())
            search->dismiss();

        // The search box goes away through the message loop, not inside dismiss, so messages have
        // to run before the window is destroyed. The result is not checked: after three seconds
        // the teardown goes on regardless.
        test::pumpUntil ([this] { return main->slots().getPluginSearch() == nullptr; }, 3000);
        // The window works on the kit's engine, settings and dialogs, so it goes while the kit is
        // still alive.
        main.reset();
    }

    /** Every slot, overflow and no-plug-in menu the component shows, kept
        instead of shown. */
    struct ShownMenu
    {
        juce::PopupMenu menu;
        juce::PopupMenu::Options options;
        std::function<void (int)> onResult;
    };

    // Has to be called before the action that opens a menu. The callback is stored with the menu,
    // which lets a test change the chain between opening a menu and answering it.
    void keepMenus()
    {
        test::MenuRecorder::of (*main).catchMenus (MenuPresenter::Kind::slot, [this] (juce::PopupMenu menu, juce::PopupMenu::Options options, std::function<void (int)> onResult)
                                 { menus.push_back ({ std::move (menu), std::move (options), std::move (onResult) }); });
    }

    /** The last menu's lines: "# header", "-", or "id text" with " [off]"
        when disabled and " [x]" when ticked. */
    juce::StringArray lastMenu() const
    {
        juce::StringArray lines;

        // Calling back() on an empty vector is undefined. The empty list joins to "", which is how
        // a MenuCase says that no menu is expected.
        if (menus.empty())
            return lines;

        for (juce::PopupMenu::MenuItemIterator it (menus.back().menu); it.next();)
        {
            const auto& item = it.getItem();

            // Headers and separators are sorted out first because they are no choices and have no
            // useful id. A ticked item 2 named Bypass becomes "2 Bypass [x]"; a disabled and
            // ticked one would end in " [off] [x]".
            if (item.isSectionHeader)
                lines.add ("# " + item.text);
            else if (item.isSeparator)
                lines.add ("-");
            else
                lines.add (juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " [off]") + (item.isTicked ? " [x]" : ""));
        }

        return lines;
    }

    /** Chooses an item of the last menu shown. */
    void answerMenu (int itemId)
    {
        ASSERT_FALSE (menus.empty());
        // The callback is copied out before it runs. Its command may show another menu, which
        // grows the vector and could move or destroy the very function being called.
        auto onResult = menus.back().onResult;
        onResult (itemId);
    }

    // Gives the chain in processing-slot order as one string, such as "Gain 1, Gain 2", so a
    // single comparison checks the number, the identity and the order of the plug-ins.
    juce::String chainNames (int target)
    {
        juce::StringArray names;
        auto* chain = kit.engine.mixer().getChain (target);

        for (int i = 0; i < chain->getNumSlots(); ++i)
            names.add (chain->getSlot (i)->description.name);

        return names.joinIntoString (", ");
    }

    /** Chooses the first plug-in row of the open search whose name is name. */
    void choosePlugin (const juce::String& name)
    {
        auto* search = main->slots().getPluginSearch();
        ASSERT_NE (search, nullptr);
        const auto& rows = search->getRows();

        for (size_t i = 0; i < rows.size(); ++i)
        {
            // The kind is checked too, because headings such as "RECENTLY USED" are rows with text
            // as well. A plug-in may be listed both as recent and further down; the first match is
            // taken.
            if (rows[i].kind == PluginSearch::pluginKind && rows[i].text == name)
            {
                search->choose ((int) i);
                // Once the box has closed, rows refers to a search that is gone, so the loop must
                // not go on; the return below sees to that.
                ASSERT_TRUE (test::pumpUntil ([this] { return main->slots().getPluginSearch() == nullptr; }, 3000));
                // The condition is never true, so this pumps messages for the full 100 ms and its
                // result means nothing.
                test::pumpUntil ([] { return false; }, 100); // the choice runs once the box is gone
                return;
            }
        }

        FAIL() << "no row " << name;
    }

    // Declared before main so that the kit is destroyed after the window that uses it.
    test::MainComponentKit kit;
    std::unique_ptr<MainComponent> main;
    std::vector<ShownMenu> menus;
};

// One press of the bypass button: the state before it, the two flags after it and how many
// bypasses are counted. The automatic flag and the user's own flag are separate, and a press
// changes one of them at most.
struct BypassCase
{
    const char* name;
    int autoReason;      // 0: not auto-bypassed
    bool userBefore;
    bool autoAfter, userAfter;
    int bypassCounts;
};

class SlotBypass : public MainComponentSlots, public testing::WithParamInterface<BypassCase> {};

// After a bypass for slowness or invalid audio, the press clears the automatic flag and leaves the
// user's flag alone. In the other cases, a crashed sandbox included, it flips the user's flag.
// Usage is counted just when that flag goes from on to bypassed.
TEST_P (SlotBypass, theButtonPutsBackWhatWasTakenOutForLoadElseFlipsTheUsersBypass)
{
    test::ScopedUsageCounts usage;
    auto* slot = insert (0, 1.0);
    // Set directly on the slot, so that the press below is the one thing that can add to the
    // count.
    slot->bypassed = GetParam().userBefore;

    // Reason 0 stands for a slot that was not auto-bypassed, so it must not be passed on as a
    // reason.
    if (GetParam().autoReason != 0)
        slot->setAutoBypass (GetParam().autoReason);

    main->mixer().toggleBypass (0, 0);

    EXPECT_EQ (slot->autoBypassed.load(), GetParam().autoAfter);
    EXPECT_EQ (slot->bypassed.load(), GetParam().userAfter);
    EXPECT_EQ (usage.count ("plugin_bypass"), GetParam().bypassCounts);
}

INSTANTIATE_TEST_SUITE_P (Cases, SlotBypass, testing::Values (
    BypassCase { "tooSlowIsTurnedBackOn", autoBypassTooSlow, false, false, false, 0 },
    BypassCase { "invalidAudioIsTurnedBackOn", autoBypassInvalidAudio, false, false, false, 0 },
    BypassCase { "aCrashedOneFlipsTheUserBypassAndStaysOff", autoBypassSandboxFailed, false, true, true, 1 },
    BypassCase { "onToBypassedCounts", 0, false, false, true, 1 },
    BypassCase { "bypassedToOnCountsNothing", 0, true, false, false, 0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (MainComponentSlots, aGangedBusFollowsOnlyWhereTheSamePluginSitsAtTheSameIndex)
{
    insert (bus (1), 1.0);
    auto* same = insert (bus (2), 1.0);
    auto* other = insert (bus (3), 2.0);
    main->mixer().selectBus (1, 0);
    main->mixer().selectBus (2, MixerActions::commandFlag);
    main->mixer().selectBus (3, MixerActions::commandFlag);
    // The gang includes the bus that was asked about: buses 1, 2 and 3 make three. Without this
    // check a failed selection would look like a bus that rightly did not follow.
    ASSERT_EQ (main->selection().getGangedBuses (1).size(), 3u);

    main->mixer().toggleBypass (bus (1), 0);

    EXPECT_TRUE (slotAt (bus (1), 0)->bypassed.load());
    EXPECT_TRUE (same->bypassed.load());
    EXPECT_FALSE (other->bypassed.load()) << "another plug-in at that index";
}

TEST_F (MainComponentSlots, aReplacementThatDoesNotLoadKeepsTheOldPluginWithItsSettings)
{
    test::ScopedUsageCounts usage;
    auto* old = insert (0, 1.0);
    // Moves the gain away from the 1.0 the plug-in was made with. If the slot were rebuilt from
    // its description, the check for 0.25 below would notice.
    test::fakeOf (old)->gain = 0.25f;
    auto missing = test::makeFakeDescription (test::FakeKind::gain, 7.0); // never scanned

    main->slots().insertPlugin (0, 0, missing, { 0 });

    ASSERT_EQ (kit.engine.mixer().getChain (0)->getNumSlots(), 1);
    // Compares the slot's address, not its name: the old slot itself has to stay, not an equal one
    // loaded again.
    EXPECT_EQ (slotAt (0, 0), old);
    EXPECT_EQ (test::fakeOf (old)->gain.load(), 0.25f);
    EXPECT_EQ (lastBox(), juce::String ("Couldn't add plugin: ") + Chains::notInstalledMessage);
    EXPECT_EQ (usage.errors ("plugin_load_failed"), 1);
    EXPECT_EQ (usage.count ("plugin_remove"), 0);

    // The same call with an installed plug-in. A replacement that succeeds counts as one removal
    // and one replacement, while the failed one above counted neither.
    main->slots().insertPlugin (0, 0, known (2.0), { 0 });
    EXPECT_EQ (slotAt (0, 0)->description.name, "Gain 2");
    EXPECT_EQ (kit.engine.mixer().getChain (0)->getNumSlots(), 1);
    EXPECT_EQ (usage.count ("plugin_remove"), 1);
    EXPECT_EQ (usage.count ("plugin_replace"), 1);
}

TEST_F (MainComponentSlots, addingToAFullChainSaysSoAndTheOtherSelectedBusesStillGetIt)
{
    for (int i = 0; i < engine::maxSlotsPerChain; ++i)
        insert (bus (1), 1.0);

    // Three targets are given and the first is full. One refusal must not stop the rest, and it
    // must give one dialog, not one for each bus.
    main->slots().insertPlugin (bus (1), -1, known (3.0), { bus (1), bus (2), bus (3) });

    ASSERT_EQ (kit.dialogs->shown.size(), 1u);
    EXPECT_EQ (kit.dialogs->shown[0].title, "Couldn't add plugin");
    EXPECT_TRUE (kit.dialogs->shown[0].text.contains ("10")) << kit.dialogs->shown[0].text;
    EXPECT_EQ (slotAt (bus (2), 0)->description.name, "Gain 3");
    EXPECT_EQ (slotAt (bus (3), 0)->description.name, "Gain 3");
}

// A plug-in used again moves to the front. After 1, 2, 1 the list is 1, 2; after 8 it reads 8, 7,
// 6, 5, 4, 3, 1, 2, which is eight entries. The first 9 pushes out 2 at the end, and the second 9
// changes nothing.
TEST_F (MainComponentSlots, theRecentListKeepsEightDistinctPluginsNewestFirst)
{
    for (double gain : { 1.0, 2.0, 1.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 9.0 })
        main->slots().rememberRecentPlugin (known (gain));

    juce::StringArray expected;

    for (double gain : { 9.0, 8.0, 7.0, 6.0, 5.0, 4.0, 3.0, 1.0 })
        expected.add (known (gain).createIdentifierString());

    EXPECT_EQ (main->slots().getRecentPluginIds(), expected) << "2 fell out, 1 and 9 are there once";
    // The setting holds the same identifiers in the same order, one to a line.
    EXPECT_EQ (kit.settings->getValue ("recentPlugins"), expected.joinIntoString ("\n"));
}

TEST_F (MainComponentSlots, movesAndCopiesTellTheRealReasonTheyWereRefused)
{
    for (int i = 0; i < engine::maxSlotsPerChain; ++i)
        insert (1, 1.0);

    insert (0, 2.0);

    main->mixer().movePlugin (0, 0, 1, 3, false);
    EXPECT_EQ (lastBox(),
               "Couldn't move the plugin: " + kit.engine.mixer().getTargetName (1) + " already has 10 plugins.");

    // Channel 0 has a single plug-in, so index 5 names no slot. Move and copy give the same reason
    // but start their sentence with their own verb.
    main->mixer().movePlugin (0, 5, 2, 0, false);
    EXPECT_EQ (lastBox(), "Couldn't move the plugin: That plugin isn't there any more.");

    main->mixer().movePlugin (0, 5, 2, 0, true);
    EXPECT_EQ (lastBox(), "Couldn't copy the plugin: That plugin isn't there any more.");

    // A destination index past the end lands at the end.
    insert (2, 3.0);
    // Channel 2 holds one plug-in, so the requested index 50 becomes index 1, and the source chain
    // is left empty.
    main->mixer().movePlugin (0, 0, 2, 50, false);
    EXPECT_EQ (slotAt (2, 1)->description.name, "Gain 2");
    EXPECT_EQ (kit.engine.mixer().getChain (0)->getNumSlots(), 0);
}

//==============================================================================
// Clicks, menus and the search.

struct MenuCase
{
    const char* name;
    int slot;                                   // of a two-plug-in chain on channel 0
    std::function<void (PluginSlot&)> prepare;  // on that slot
    bool rightClick;
    const char* lines;                          // the menu, lines joined with "|"; empty: no menu
    int windows = 0;                            // editor windows open afterwards
};

class SlotMenus : public MainComponentSlots, public testing::WithParamInterface<MenuCase> {};

// Puts a slot into the state of the case, clicks it and compares the whole menu as one string. A
// left click opens the editor of a loaded plug-in, but shows the menu for a crashed one, which has
// no editor to open.
TEST_P (SlotMenus, aClickShowsTheMenuTheSlotsStateCallsFor)
{
    ORVEL_REQUIRE_DISPLAY(); // a loaded plug-in's click opens its window
    keepMenus();
    insert (0, 1.0);
    insert (0, 2.0);
    GetParam().prepare (*slotAt (0, GetParam().slot));

    // The strip's own slot component is passed as the click's source, so the test can check that
    // the menu is attached to that row.
    auto& row = main->views().stripArea.getChannelStrips()[0]->getSlot (GetParam().slot);
    main->mixer().slotClicked (0, GetParam().slot, &row, GetParam().rightClick);

    EXPECT_EQ (lastMenu().joinIntoString ("|"), juce::String (GetParam().lines));
    EXPECT_EQ (main->pluginWindows().countPluginWindows(), GetParam().windows);
    main->pluginWindows().closeAllPluginWindows();

    // The case that opens an editor shows no menu, so there is no target component to compare.
    if (! menus.empty())
        EXPECT_EQ (menus.back().options.getTargetComponent(), &row);
}

const auto nothing = [] (PluginSlot&) {};
const auto crashed = [] (PluginSlot& s) { s.setAutoBypass (autoBypassSandboxFailed); };

// The chain has two plug-ins, so slot 0 has "Move up" disabled and slot 1 "Move down". The tick on
// "Bypass" follows the user's flag alone: the auto-bypassed slot shows it without a tick and gets
// item 3 instead. For a crashed or hung sandbox, item 9 takes the place of the editor and bypass
// items.
INSTANTIATE_TEST_SUITE_P (Cases, SlotMenus, testing::Values (
    MenuCase { "aRightClickOnTheFirstOfTwo", 0, [] (PluginSlot& s) { s.bypassed = true; }, true,
               "# Gain 1|1 Open editor|2 Bypass [x]|-|5 Replace...|6 Move up [off]|7 Move down|-|8 Remove" },
    MenuCase { "anAutoBypassedLastOneOffersToTurnItBackOn", 1, [] (PluginSlot& s) { s.setAutoBypass (autoBypassTooSlow); }, true,
               "# Gain 2|1 Open editor|2 Bypass|3 Turn back on (was auto-bypassed)|-|5 Replace...|6 Move up|7 Move down [off]|-|8 Remove" },
    MenuCase { "aLeftClickOnACrashedSandbox", 0, crashed, false,
               "# Gain 1|9 Restart plugin|-|5 Replace...|6 Move up [off]|7 Move down|-|8 Remove" },
    MenuCase { "aHungSandboxOnTheRightButton", 1, [] (PluginSlot& s) { s.setAutoBypass (autoBypassSandboxHung); }, true,
               "# Gain 2|9 Restart plugin|-|5 Replace...|6 Move up|7 Move down [off]|-|8 Remove" },
    MenuCase { "aLeftClickOnALoadedPluginOpensItsEditor", 0, nothing, false, "", 1 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (MainComponentSlots, theMenuOfAPluginNotLoadedOffersToLoadItAndAKeyablePluginOffersItsSidechain)
{
    keepMenus();
    juce::PluginDescription ghost;
    ghost.name = "Ghost Verb";
    // The offline slot has a description but no running plug-in, and that description was never
    // added to the known list, so trying to load it must end in the not-installed message.
    kit.engine.mixer().getChain (0)->insertSlot (session::makeOfflineSlot (ghost, {}, {}, "gone"), -1);
    auto keyable = test::makeFakeDescription (test::FakeKind::sideChain, 1.0);
    keyable.name = "Ducker";
    kit.engine.knownPlugins.addType (keyable);
    juce::String error;
    ASSERT_TRUE (kit.engine.chains().insertPlugin (0, keyable, -1, error)) << error;
    // Gives the plug-in at index 1 a key source, which is what makes its sidechain item appear
    // ticked below.
    kit.engine.chains().setKeySources (0, 1, { 2 });

    main->slots().showSlotMenu (0, 0, nullptr);
    EXPECT_EQ (lastMenu().joinIntoString ("|"), "# Ghost Verb|4 Try loading it now|-|5 Replace...|6 Move up [off]|7 Move down|-|8 Remove");
    answerMenu (SlotCommands::slotTryLoad);
    EXPECT_EQ (lastBox(), juce::String ("Plugin still not running: ") + Chains::notInstalledMessage);

    main->slots().showSlotMenu (0, 1, nullptr);
    // The label ends in an ellipsis written as UTF-8 bytes. They are wrapped explicitly because a
    // juce::String made from a plain char pointer expects ASCII.
    EXPECT_TRUE (lastMenu().contains (juce::String (juce::CharPointer_UTF8 ("11 Sidechain\xe2\x80\xa6 [x]")))) << lastMenu().joinIntoString ("|");

    // A left click on the offline slot tries to load it.
    kit.dialogs->shown.clear();
    main->mixer().slotClicked (0, 0, nullptr, false);
    EXPECT_EQ (lastBox(), juce::String ("Plugin still not running: ") + Chains::notInstalledMessage);
}

TEST_F (MainComponentSlots, aMenuActsOnThePluginItWasOpenedOnWhereverTheChainMovedItOrOnNoneOnceItIsGone)
{
    keepMenus();

    struct Step
    {
        const char* what;
        int item;
        const char* after; // channel 0's chain once the item ran
    };

    // Each menu opens on "Gain 2" at index 1; a plug-in is then put in
    // before it (a phone, a preset, another strip's drag) before the answer.
    for (const auto& step : { Step { "bypass", SlotCommands::slotBypass, "Gain 9, Gain 1, Gain 2" },
                              Step { "move up", SlotCommands::slotMoveUp, "Gain 9, Gain 2, Gain 1" },
                              Step { "remove", SlotCommands::slotRemove, "Gain 9, Gain 1" } })
    {
        // Each step starts again from "Gain 1, Gain 2", since the step before left its own changes
        // in the chain.
        kit.engine.mixer().getChain (0)->clear();
        insert (0, 1.0);
        insert (0, 2.0);
        main->slots().showSlotMenu (0, 1, nullptr);

        juce::String error;
        // Pushes "Gain 2" from index 1 to index 2, with "Gain 1" now at its old place. A command
        // that kept the index would act on "Gain 1": removing would leave "Gain 9, Gain 2" instead
        // of "Gain 9, Gain 1".
        ASSERT_TRUE (kit.engine.chains().insertPlugin (0, known (9.0), 0, error)) << error;
        answerMenu (step.item);

        EXPECT_EQ (chainNames (0), step.after) << step.what;

        if (step.item == SlotCommands::slotBypass)
        {
            EXPECT_TRUE (slotAt (0, 2)->bypassed.load()) << "Gain 2 switched off";
            EXPECT_FALSE (slotAt (0, 1)->bypassed.load()) << "not what sits at its old index";
        }
    }

    // Gone by the time the answer comes: nothing happens.
    main->slots().showSlotMenu (0, 1, nullptr);
    // The last step left "Gain 9, Gain 1" and the menu was opened on "Gain 1". With that gone, the
    // answer must not fall on the plug-in that remains.
    main->slots().removePlugin (0, 1);
    answerMenu (SlotCommands::slotRemove);
    EXPECT_EQ (chainNames (0), "Gain 9");
}

TEST_F (MainComponentSlots, copyGoesToTheEndOfEveryOtherSelectedChannelAndKeepsTheSelection)
{
    keepMenus();
    insert (1, 1.0);
    insert (2, 2.0);
    main->mixer().selectChannel (0, 0);
    main->mixer().selectChannel (1, MixerActions::commandFlag);
    main->mixer().selectChannel (2, MixerActions::commandFlag);

    // A right click on a selected channel's slot keeps the selection.
    main->mixer().slotClicked (1, 0, nullptr, true);
    ASSERT_TRUE (lastMenu().contains ("10 Copy to the other selected channels")) << lastMenu().joinIntoString ("|");
    answerMenu (SlotCommands::slotCopy);

    EXPECT_EQ (chainNames (0), "Gain 1");
    EXPECT_EQ (chainNames (1), "Gain 1");
    // The copy is appended after what the channel already has, and the source channel does not
    // receive a second one.
    EXPECT_EQ (chainNames (2), "Gain 2, Gain 1");
    EXPECT_EQ (main->selection().getChannelSelection().size(), 3);
    EXPECT_TRUE (kit.dialogs->shown.empty()) << lastBox();

    // A click on a channel outside the selection selects it alone, and then
    // there is nothing to copy to.
    main->mixer().slotClicked (3, 0, nullptr, true);
    EXPECT_EQ (main->selection().getChannelSelection().size(), 1);
    EXPECT_TRUE (main->mixer().isChannelSelected (3));
    // Channel 3 was empty at the first click. With a plug-in in it, the second click brings up a
    // slot menu, whose items can then be checked.
    insert (3, 3.0);
    main->mixer().slotClicked (3, 0, nullptr, true);
    EXPECT_FALSE (lastMenu().joinIntoString ("|").contains ("Copy")) << lastMenu().joinIntoString ("|");
}

TEST_F (MainComponentSlots, aCopyToAFullSelectedBusSaysWhichBusAndWhy)
{
    keepMenus();
    insert (bus (1), 1.0);

    for (int i = 0; i < engine::maxSlotsPerChain; ++i)
        insert (bus (3), 2.0);

    main->mixer().selectBus (1, 0);
    main->mixer().selectBus (2, MixerActions::commandFlag);
    main->mixer().selectBus (3, MixerActions::commandFlag);
    main->slots().showSlotMenu (bus (1), 0, nullptr);
    ASSERT_TRUE (lastMenu().contains ("10 Copy to the other selected buses")) << lastMenu().joinIntoString ("|");
    // Bus 2 has room and bus 3 is full, so the one command both copies and is refused. The dialog
    // names the bus that refused, not the one copied from.
    answerMenu (SlotCommands::slotCopy);

    EXPECT_EQ (chainNames (bus (2)), "Gain 1");
    ASSERT_EQ (kit.dialogs->shown.size(), 1u);
    EXPECT_EQ (lastBox(), "Couldn't copy to Mix 3: Mix 3 already has 10 plugins.");
}

TEST_F (MainComponentSlots, aClickBeyondTheLastSlotSearchesToAddAndAFullChainEndsInTheEnginesSentence)
{
    test::ScopedUsageCounts usage;
    insert (0, 1.0);
    // Index 1 is one past the only plug-in, which makes the click a request to add.
    main->mixer().slotClicked (0, 1, nullptr, false);

    auto* search = main->slots().getPluginSearch();
    ASSERT_NE (search, nullptr);
    EXPECT_EQ (search->getTitle(), "Add to " + kit.engine.mixer().getTargetName (0));
    // The search sits in a call-out box that is a child of the window itself, not a desktop window
    // of its own.
    EXPECT_EQ (dynamic_cast<juce::CallOutBox*> (search->getParentComponent())->getParentComponent(), main.get());
    EXPECT_EQ (usage.count ("plugin_search"), 1);

    choosePlugin ("Gain 1");
    EXPECT_EQ (chainNames (0), "Gain 1, Gain 1");
    EXPECT_EQ (usage.count ("plugin_insert_other"), 1);

    // The next search starts with it as recently used, and offers no instrument.
    auto synth = test::makeFakeDescription (test::FakeKind::gain, 8.0);
    synth.name = "Synth";
    synth.isInstrument = true;
    // The result matters here: true means a new entry. Had the synth been taken for a duplicate,
    // its absence from the rows would prove nothing.
    ASSERT_TRUE (kit.engine.knownPlugins.addType (synth));
    main->mixer().slotClicked (0, 2, nullptr, false);
    ASSERT_NE (main->slots().getPluginSearch(), nullptr);
    const auto& rows = main->slots().getPluginSearch()->getRows();
    ASSERT_GE (rows.size(), 2u);
    EXPECT_EQ (rows[0].text, "RECENTLY USED");
    EXPECT_EQ (rows[1].text, "Gain 1");

    for (const auto& row : rows)
        EXPECT_NE (row.text, "Synth") << "an instrument";

    // The rows above belong to this search and must not be read after it. It also has to be gone
    // before the next click, because choosePlugin works on whichever search is open.
    main->slots().getPluginSearch()->dismiss();
    ASSERT_TRUE (test::pumpUntil ([this] { return main->slots().getPluginSearch() == nullptr; }, 3000));

    while (kit.engine.mixer().getChain (0)->getNumSlots() < engine::maxSlotsPerChain)
        insert (0, 2.0);

    // The chain now has ten plug-ins, so this is again the place just after the last one. The
    // search still opens on a full chain; the refusal comes once a plug-in has been chosen.
    main->mixer().slotClicked (0, engine::maxSlotsPerChain, nullptr, false);
    choosePlugin ("Gain 2");
    EXPECT_EQ (lastBox(), "Couldn't add plugin: " + kit.engine.mixer().getTargetName (0) + " already has 10 plugins.");
    EXPECT_EQ (usage.errors ("plugin_load_failed"), 1);
}

TEST_F (MainComponentSlots, fromAnEmptySlotOfASelectedBusThePluginGoesToAllSelectedBusesAReplacementOnlyToTheClickedOne)
{
    keepMenus();
    // Something has to be installed, otherwise the click would bring up the no-plug-ins menu in
    // place of the search.
    known (4.0);
    main->mixer().selectBus (1, 0);
    main->mixer().selectBus (2, MixerActions::commandFlag);
    main->mixer().selectBus (3, MixerActions::commandFlag);

    main->mixer().slotClicked (bus (2), 0, nullptr, false);
    ASSERT_NE (main->slots().getPluginSearch(), nullptr);
    EXPECT_EQ (main->slots().getPluginSearch()->getTitle(), "Add to 3 selected buses");
    choosePlugin ("Gain 4");

    for (int b = 1; b <= 3; ++b)
        EXPECT_EQ (chainNames (bus (b)), "Gain 4") << b;

    EXPECT_EQ (main->selection().getBusSelection().size(), 3) << "the clicked bus was in the selection";

    // Replace... from the menu: the search names the plug-in, offers no
    // presets and changes the clicked bus alone.
    known (5.0);
    juce::Component anchor;
    // Bus 2 is still one of three selected buses, yet replacing is aimed at the clicked slot, so
    // buses 1 and 3 must keep "Gain 4".
    main->mixer().slotClicked (bus (2), 0, &anchor, true);
    answerMenu (SlotCommands::slotReplace);
    ASSERT_NE (main->slots().getPluginSearch(), nullptr);
    EXPECT_EQ (main->slots().getPluginSearch()->getTitle(), "Replace Gain 4 with");
    choosePlugin ("Gain 5");

    EXPECT_EQ (chainNames (bus (1)), "Gain 4");
    EXPECT_EQ (chainNames (bus (2)), "Gain 5");
    EXPECT_EQ (chainNames (bus (3)), "Gain 4");
}

TEST_F (MainComponentSlots, aReplacementChosenAfterThePluginMovedReplacesItWhereItIsNow)
{
    insert (0, 1.0);
    insert (0, 2.0);
    known (6.0);
    juce::Component anchor;
    keepMenus();
    main->slots().showSlotMenu (0, 1, &anchor);
    answerMenu (SlotCommands::slotReplace);
    ASSERT_NE (main->slots().getPluginSearch(), nullptr);

    // The search was opened for "Gain 2" at index 1, which moves to index 0 while the box is open.
    // Going by the old index would give "Gain 2, Gain 6" instead.
    main->mixer().movePlugin (0, 1, 0, 0, false); // "Gain 2, Gain 1"
    choosePlugin ("Gain 6");
    EXPECT_EQ (chainNames (0), "Gain 6, Gain 1");
}

TEST_F (MainComponentSlots, withNothingInstalledTheSearchIsAMenuThatOpensThePluginManager)
{
    ORVEL_REQUIRE_DISPLAY(); // the manager is a window of its own
    test::ScopedUsageCounts usage;
    keepMenus();
    kit.engine.knownPlugins.clear();
    juce::Component anchor;
    main->mixer().slotClicked (0, 0, &anchor, false);

    EXPECT_EQ (main->slots().getPluginSearch(), nullptr);
    EXPECT_EQ (lastMenu().joinIntoString ("|"), "# No plugins found yet|1 Scan for plugins...");
    EXPECT_EQ (menus.back().options.getTargetComponent(), &anchor);

    answerMenu (1);
    // A safe pointer turns null when the dialog is deleted, which is how the end of the test sees
    // that it closed.
    juce::Component::SafePointer<juce::DialogWindow> manager;

    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
            if (window->getName() == "Plugin manager")
                manager = window;

    ASSERT_NE (manager, nullptr);
    EXPECT_EQ (usage.count ("page_plugin_manager"), 1);
    // Called through the Component base, where keyPressed is public; being virtual, it still
    // reaches the dialog's own handling of Escape. The dialog may be deleted later from the
    // message loop, hence the pumping.
    static_cast<juce::Component&> (*manager).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (test::pumpUntil ([&] { return manager == nullptr; }, 3000));
}

TEST_F (MainComponentSlots, theOverflowMenuListsTheHiddenPluginsAndAFullChainSaysSoInDisabledItems)
{
    ORVEL_REQUIRE_DISPLAY(); // an item opens an editor window
    keepMenus();
    kit.engine.channels[2]->name = "Keys";

    for (int i = 0; i < engine::maxSlotsPerChain; ++i)
        insert (2, 1.0 + i);

    slotAt (2, 8)->bypassed = true;
    // Index 7 is the first hidden slot. The item ids are the slot index plus one, so indexes 7 to
    // 9 become items 8 to 10, well clear of the 1000 and 1001 used for the last two lines.
    main->slots().showChainOverflowMenu (2, 7, nullptr);

    EXPECT_EQ (lastMenu().joinIntoString ("|"),
               "# More plug-ins on Keys|8 8. Gain 8|9 9. Gain 9 (off)|10 10. Gain 10|-"
               "|1000 Add a plug-in... [off]|1001 This chain is full (10 plug-ins) [off]");
    EXPECT_EQ (menus.back().options.getMinimumWidth(), SlotCommands::overflowMenuWidth);
    EXPECT_TRUE (main->mixer().isChannelSelected (2));
    EXPECT_EQ (main->selection().getChannelSelection().size(), 1);

    // Its items open the editor of the plug-in they named, wherever it is now.
    main->mixer().movePlugin (2, 8, 2, 0, false);
    // Item 9 was "Gain 9" when the menu opened. After the move that plug-in is at index 0 and
    // "Gain 8" has taken index 8, so going by position would open the wrong editor.
    answerMenu (9);
    EXPECT_NE (main->pluginWindows().findPluginWindow (slotAt (2, 0)), nullptr) << "Gain 9, moved to the top";
    EXPECT_EQ (main->pluginWindows().countPluginWindows(), 1);
    main->pluginWindows().closeAllPluginWindows();

    // With room, "Add a plug-in..." searches to add.
    main->slots().removePlugin (2, 0);
    juce::Component anchor;
    main->slots().showChainOverflowMenu (2, 7, &anchor);
    EXPECT_TRUE (lastMenu().contains ("1000 Add a plug-in...")) << lastMenu().joinIntoString ("|");
    answerMenu (SlotCommands::overflowAddItem);
    ASSERT_NE (main->slots().getPluginSearch(), nullptr);
    EXPECT_EQ (main->slots().getPluginSearch()->getTitle(), "Add to Keys");
}

} // namespace
} // namespace tarvik
