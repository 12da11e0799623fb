// The main menu: its items built from the state of the moment (walked as
// lines), the locked menu, what the chosen items store, count and switch,
// and a forgotten device routing that the autosave and the shutdown leave
// forgotten.
#include "mainwindow/kit/MainComponentKit.h"
#include "engine/chains/PluginSlot.h"
#include "engine/session/SessionFile.h"
#include "mainwindow/kit/MenuCapture.h"
#include "mainwindow/kit/UsageCounts.h"
#include "platform/SettingsValues.h"
#include "routing/DeviceRouting.h"
#include "setup/DeskSettings.h"
#include "ui/HelpCards.h"
#include "ui/Skins.h"
#include "views/TarvikLookAndFeel.h"
#include "views/ViewTestHelpers.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
// Both spaces belong to the string, so the expected lines join it without adding any. It goes
// through CharPointer_UTF8 because the plain char constructor of juce::String takes ASCII only.
const juce::String arrow (juce::CharPointer_UTF8 (" \xe2\x86\x92 "));

/** A main component whose main menu is caught instead of shown. */
class MainMenu : public testing::Test
{
protected:
    // Not done in the constructor, so that a test can store settings or seed the lock before the
    // component first reads them. A later call replaces both the component and its capture.
    void make()
    {
        component = kit.make();
        component->heartbeat().setHeartbeatRunning (false);
        capture = std::make_unique<test::MenuCapture> (*component, MenuPresenter::Kind::main);
    }

    /** The menu as the menu button would show it now, as lines. */
    juce::StringArray open()
    {
        // The menu is built anew at each call, so the lines tell the state at this moment and not
        // that of an earlier opening.
        component->mainMenu().showMainMenu();
        return capture->lines();
    }

    /** Opens the menu and picks the item. */
    void choose (int itemId)
    {
        // Opening first means the id is answered against a menu built from the present state. An
        // id of 0 is the answer of a dismissed menu.
        component->mainMenu().showMainMenu();
        capture->pick (itemId);
    }

    // One item's line from a freshly opened menu. It comes without the indent that open() gives to
    // submenu entries: item 902 reads "902 Grey" here and "  902 Grey" there.
    juce::String line (int itemId)
    {
        component->mainMenu().showMainMenu();
        return capture->line (itemId);
    }

    // Members go in reverse order: the capture, then the component, then the kit whose engine,
    // settings and dialogs it uses, and the usage counts last. Moving the component above the kit
    // would let it outlive them.
    test::ScopedUsageCounts usage;
    test::MainComponentKit kit;
    std::unique_ptr<MainComponent> component;
    std::unique_ptr<test::MenuCapture> capture;
};

// The full menu on untouched settings, which also pins the defaults. In the lines "# " is a
// section header, "---" a separator, "> " a submenu with its entries indented by two, "(off)" an
// item that cannot be chosen and "[x]" a ticked one. A new, moved or reworded item has to be
// entered here too.
TEST_F (MainMenu, withoutADeviceEverySectionListsItsItemsInOrderAndTheDeviceItemsAreOff)
{
    make();
    const juce::StringArray expected {
        "# Session",
        "33 Welcome page (audio setup and sessions)",
        "36 Close session (back to the home screen)",
        "11 Quick setup...",
        "1 New session",
        "2 Open session...",
        "3 Save session",
        "4 Save session as...",
        "---",
        "# Settings",
        "5 Audio settings...",
        "6 Plugin manager...",
        "30 Privacy (usage sharing and crash reports)...",
        "7 Turn auto-bypassed plugins back on (off)",
        "> Skin",
        "  900 Dark [x]",
        "  901 Bright",
        "  902 Grey",
        "  903 Slate",
        "  904 Black",
        "32 Help cards when you point at a control",
        "34 Show the welcome page when Orvel Rack opens [x]",
        "---",
        "# Remote & volunteers",
        "27 Phone & tablet remote...",
        "28 Volunteer mode (lock everything but scenes and mutes)...",
        "---",
        "# Engine",
        "9 Run third-party plugins in a sandbox [x]",
        "10 Line up channels (latency compensation) [x]",
        "---",
        "# Routing",
        "29 Routing window (every channel and output at once)...",
        "37 Audio I/O setup (inputs and outputs grid, add or remove channels)...",
        "17 Desk setup steps... (off)",
        "18 Treat this interface as a desk (off)",
        "19 Set up a WING over the network (USB audio)...",
        "26 Set up a WING over the network (its SoundGrid / Dante card)...",
        "25 Set up an X32 / M32 over the network...",
        "24 WING: get channel names (routing stays as it is)...",
        "22 WING" + arrow + "Orvel Rack: match the strips to the desk...",
        "23 Orvel Rack" + arrow + "WING: send the strips' routing to the desk...",
        "12 Route automatically when a desk is connected [x]",
        "13 Switch to a desk as soon as it's plugged in [x]",
        "14 Route as inserts now (channel N back on output N) (off)",
        "15 Route as a mixer now (Main L/R on outputs 1-2) (off)",
        "16 Forget the routing remembered for this interface (off)",
        "---",
        "31 Learn Orvel Rack (and what's new)",
        "8 About Orvel Rack",
    };

    EXPECT_EQ (open(), expected) << open().joinIntoString ("\n");
    EXPECT_EQ (capture->target, &component->views().topBar) << "opened against the top bar";
    // Qualified because plain MainMenu means the fixture in here. The next check pins the number
    // itself, so a changed constant fails as well.
    EXPECT_EQ (capture->minimumWidth, tarvik::MainMenu::mainMenuMinWidth);
    EXPECT_EQ (tarvik::MainMenu::mainMenuMinWidth, 240);
}

// Items 17 and 18 take their words from the device key, and items 22 to 24 their label from the
// stored family or the device. Nothing is opened: setting the key alone is enough to change the
// menu.
TEST_F (MainMenu, theDeviceItemsNameTheDeviceAsTheInterfaceTableAndTheUsersListKnowIt)
{
    struct Case
    {
        // Device type and name with a bar between them. An empty name, as in the last case, gives
        // the general wording "this interface".
        const char* key;
        // Keys the user declared to be desks, one to a line. The whole key has to match:
        // "JACK|Studio 18" does not make "ALSA|Studio 18" a desk.
        const char* manualDesks;
        // When empty, the device decides: the X32 gives "X32 / M32" and the Studio 18 gives
        // "WING". A stored "X32" gives "X32 / M32" even without a device name.
        const char* family;   // "remote.family"
        const char* steps;    // item 17
        // A desk known from the table is ticked but off, since there is nothing to switch. One the
        // user declared is ticked and stays choosable.
        const char* treat;    // item 18
        const char* label;    // the family label of items 22 to 24
    };

    for (const auto& c : {
             Case { "ALSA|X32", "", "", "17 Desk setup steps for the Behringer X32...",
                    "18 X32 is recognised as a desk (off) [x]", "X32 / M32" },
             Case { "ALSA|Studio 18", "", "", "17 Desk setup steps...", "18 Treat Studio 18 as a desk", "WING" },
             Case { "ALSA|Studio 18", "ALSA|Studio 18", "", "17 Desk setup steps for the Studio 18...",
                    "18 Treat Studio 18 as a desk [x]", "WING" },
             Case { "ALSA|Studio 18", "JACK|Studio 18", "", "17 Desk setup steps...", "18 Treat Studio 18 as a desk",
                    "WING" },
             Case { "ALSA|Dante Virtual Soundcard", "", "WING card",
                    "17 Desk setup steps for the Dante Virtual Soundcard...",
                    "18 Dante Virtual Soundcard is recognised as a desk (off) [x]", "WING" },
             Case { "JACK|", "", "X32", "17 Desk setup steps...", "18 Treat this interface as a desk", "X32 / M32" },
         })
    {
        SCOPED_TRACE (juce::String (c.key) + " / " + c.manualDesks);
        // Every round writes both settings, empty ones included, so nothing carries over from the
        // case before.
        kit.settings->setValue ("manualDesks", c.manualDesks);
        kit.settings->setValue ("remote.family", c.family);
        make();
        component->devices().setCurrentDeviceKey (c.key);

        EXPECT_EQ (line (17), c.steps);
        EXPECT_EQ (line (18), c.treat);
        EXPECT_EQ (line (24), "24 " + juce::String (c.label) + ": get channel names (routing stays as it is)...");
        EXPECT_EQ (line (22), "22 " + juce::String (c.label) + arrow + "Orvel Rack: match the strips to the desk...");
        EXPECT_EQ (line (23), "23 Orvel Rack" + arrow + juce::String (c.label) + ": send the strips' routing to the desk...");
    }
}

// Settings and engine state are changed after the component was made, so the test also shows that
// they are read when the menu opens. Whole lines are compared: a line without "(off)" proves the
// item is enabled, one without "[x]" that it is not ticked.
TEST_F (MainMenu, theStateOfTheMomentEnablesTicksAndNamesItsItems)
{
    // Keeps the remote that is switched on further down on the loopback address. It is set before
    // the component exists.
    test::ScopedEnvironment listen { "ORVEL_REMOTE_LISTEN", "127.0.0.1" };
    make();

    // A saved desk puts its two switch items between the X32 set-up and the channel names.
    kit.settings->setValue ("remote.family", "WING");
    kit.settings->setValue ("wing.ip", "127.0.0.1");
    kit.settings->setValue ("wing.serial", "S1");
    kit.settings->setValue ("wing.name", "FOH WING");
    // The key is made from the same serial as the one stored above. With this routing saved, items
    // 20 and 21 appear; without it item 24 follows item 25 directly, as in the full list.
    kit.settings->setValue (originalRoutingKey ("wing", "S1"), "<WingRouting io=\"USB\"/>");
    auto lines = open();
    const auto x32 = lines.indexOf ("25 Set up an X32 / M32 over the network...");
    // A missing line gives -1, and the offsets below would then count from the wrong place.
    ASSERT_GE (x32, 0);
    EXPECT_EQ (lines[x32 + 1], "20 FOH WING: desk only (bypass Orvel Rack)");
    EXPECT_EQ (lines[x32 + 2], "21 FOH WING: back through Orvel Rack");
    EXPECT_TRUE (lines[x32 + 3].startsWith ("24 ")) << lines[x32 + 3];

    // The remote running, the home screen showing, the Learn panel open,
    // auto-bypassed plug-ins, switches off and another skin.
    ASSERT_TRUE (component->remote().setRemoteEnabled (true));
    component->views().homeScreen.setVisible (true);
    component->windowSettings().showLearn (true);
    juce::PluginDescription description;
    description.name = "Comp";
    // An offline slot stands in for a plugin, so none has to be installed. Its autoBypassed flag
    // is what turns item 7 on.
    auto slot = session::makeOfflineSlot (description, {}, {}, "offline");
    slot->autoBypassed = true;
    kit.engine.channels[0]->chain.insertSlot (std::move (slot), 0);
    kit.engine.sandboxThirdParty = false;
    kit.engine.latencyCompensation = false;
    kit.settings->setValue ("welcome.atStart", false);

    lines = open();
    EXPECT_TRUE (lines.contains ("27 Phone & tablet remote (on)...")) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines.contains ("36 Close session (back to the home screen) (off)"));
    EXPECT_TRUE (lines.contains ("31 Learn Orvel Rack (and what's new) [x]"));
    EXPECT_TRUE (lines.contains ("7 Turn auto-bypassed plugins back on"));
    EXPECT_TRUE (lines.contains ("9 Run third-party plugins in a sandbox"));
    EXPECT_TRUE (lines.contains ("10 Line up channels (latency compensation)"));
    EXPECT_TRUE (lines.contains ("34 Show the welcome page when Orvel Rack opens"));

    // Chosen with the home screen up, the welcome page simply shows it again.
    choose (33);
    EXPECT_TRUE (component->views().homeScreen.isVisible());

    // A routing remembered for the device makes Forget choosable.
    component->devices().setCurrentDeviceKey ("ALSA|Studio 18");
    // Off with a device key alone: a known device is not enough, it needs a routing remembered
    // under its key.
    EXPECT_EQ (line (16), "16 Forget the routing remembered for this interface (off)");
    component->devices().rememberDeviceRouting();
    EXPECT_EQ (line (16), "16 Forget the routing remembered for this interface");

    component->remote().setRemoteEnabled (false);
}

// Item ids depend on the menu that was open: 1 is Unlock here and New session in the full menu. A
// pick must therefore be answered by the locked menu, or a volunteer could start a new session.
TEST_F (MainMenu, whileLockedOnlyTheUnlockShowsAndDismissingItDoesNothing)
{
    // Before make(), as the component has to come up locked.
    kit.seedVolunteerLock();
    make();
    ASSERT_TRUE (component->volunteer().isVolunteerLocked());

    EXPECT_EQ (open(), juce::StringArray ("# Volunteer mode", "1 Unlock (engineer PIN)..."));
    EXPECT_EQ (capture->target, &component->views().topBar);
    EXPECT_EQ (capture->minimumWidth, 240);

    const auto shownBefore = kit.dialogs->shown.size();
    capture->pick (0);
    EXPECT_EQ (kit.dialogs->shown.size(), shownBefore) << "dismissed: nothing";
    EXPECT_TRUE (component->volunteer().isVolunteerLocked());

    // The real menu button reaches the same menu.
    test::clickAt (component->views().topBar.getMenuButton(), { 5, 5 });
    EXPECT_EQ (capture->lines(), juce::StringArray ("# Volunteer mode", "1 Unlock (engineer PIN)..."));
    // The title tells which menu answered: 1 has to lead to the PIN box and not to the question
    // before a new session.
    capture->pick (1);
    ASSERT_EQ (kit.dialogs->shown.size(), shownBefore + 1);
    EXPECT_EQ (kit.dialogs->shown.back().title, "Engineer PIN");
}

// Three choices of item 18: one adds the device and routes it, one removes it, and one adds it
// again with automatic routing off. The route_auto count has to stay at 1 after the first.
TEST_F (MainMenu, treatingTheInterfaceAsADeskTwiceAddsThenRemovesItAndOnlyTheFirstRoutes)
{
    // Another desk is listed already, so adding has to append after a line break, and removing
    // must take out only the device's own key.
    kit.settings->setValue ("manualDesks", "ALSA|Other");
    make();
    component->devices().setCurrentDeviceKey ("ALSA|Studio 18");

    choose (18);
    EXPECT_EQ (kit.settings->getValue ("manualDesks"), "ALSA|Other\nALSA|Studio 18");
    EXPECT_EQ (kit.settings->getValue ("lastDesk"), "ALSA|Studio 18");
    EXPECT_EQ (usage.count ("route_auto"), 1) << "routed as inserts with automatic routing on";
    EXPECT_EQ (component->views().banner.getHeadline(), "Routed as inserts");
    EXPECT_EQ (line (18), "18 Treat Studio 18 as a desk [x]");

    // A value unlike the device's key, so that a removal which wrote or cleared the last desk
    // would show.
    kit.settings->setValue ("lastDesk", "ALSA|Before");
    choose (18);
    EXPECT_EQ (kit.settings->getValue ("manualDesks"), "ALSA|Other");
    EXPECT_EQ (kit.settings->getValue ("lastDesk"), "ALSA|Before") << "removing leaves the last desk";
    EXPECT_EQ (usage.count ("route_auto"), 1) << "and routes nothing";

    // With automatic routing off, adding routes nothing either.
    choose (12);
    EXPECT_EQ (kit.settings->getValue ("autoRoute"), "0");
    choose (18);
    EXPECT_EQ (kit.settings->getValue ("lastDesk"), "ALSA|Studio 18");
    EXPECT_EQ (usage.count ("route_auto"), 1);
}

// Both switches start on, so the first choice of each turns it off and the second on again. Each
// choice has to reach three places: the engine's flag, the stored "0" or "1", and a usage count
// with a name of its own for each direction.
TEST_F (MainMenu, theEngineSwitchesFlipStoreCountAndSayWhatChanges)
{
    make();

    choose (9);
    EXPECT_FALSE (kit.engine.sandboxThirdParty.load());
    EXPECT_EQ (kit.settings->getValue ("sandboxThirdParty"), "0");
    EXPECT_EQ (usage.count ("sandbox_off"), 1);
    // Must hold before back() is called, which is undefined on an empty list.
    ASSERT_FALSE (kit.dialogs->shown.empty());
    EXPECT_EQ (kit.dialogs->shown.back().title, "Plugin sandbox");
    EXPECT_EQ (kit.dialogs->shown.back().text, "Third-party plugins you add from now on run inside Orvel Rack. Slightly "
                                               "lighter on CPU, but a crashing plugin can close the app.");
    choose (9);
    EXPECT_TRUE (kit.engine.sandboxThirdParty.load());
    EXPECT_EQ (kit.settings->getValue ("sandboxThirdParty"), "1");
    EXPECT_EQ (usage.count ("sandbox_on"), 1);
    EXPECT_EQ (kit.dialogs->shown.back().text, "Third-party plugins you add from now on run in their own sandbox. If one "
                                               "crashes, only that plugin stops.");

    // Counted afresh after the two sandbox boxes, so the latency switch can be shown to add none
    // and About exactly one.
    const auto boxes = kit.dialogs->shown.size();
    choose (10);
    EXPECT_FALSE (kit.engine.latencyCompensation.load());
    EXPECT_EQ (kit.settings->getValue ("latencyCompensation"), "0");
    EXPECT_EQ (usage.count ("latency_comp_off"), 1);
    choose (10);
    EXPECT_TRUE (kit.engine.latencyCompensation.load());
    EXPECT_EQ (kit.settings->getValue ("latencyCompensation"), "1");
    EXPECT_EQ (usage.count ("latency_comp_on"), 1);
    EXPECT_EQ (kit.dialogs->shown.size(), boxes) << "the latency switch shows no box";

    choose (8);
    ASSERT_EQ (kit.dialogs->shown.size(), boxes + 1);
    EXPECT_EQ (kit.dialogs->shown.back().title, "Orvel Rack 0.28.0");
    EXPECT_TRUE (kit.dialogs->shown.back().text.isNotEmpty());
}

// The tick is read from a newly opened menu after the first choice, so the stored value has to
// come back into the menu and not just be written.
TEST_F (MainMenu, theSwitchItemsStoreTheirNewValue)
{
    struct Case { int item; const char* key; };

    make();

    for (const auto& c : { Case { 12, "autoRoute" }, Case { 13, "autoSwitchToDesk" }, Case { 34, "welcome.atStart" } })
    {
        SCOPED_TRACE (c.key);
        // Nothing is stored yet on the first look, so the tick comes from the default. It also
        // ensures that the first choice is the one that stores "0".
        ASSERT_TRUE (line (c.item).endsWith (" [x]")) << "on by default";
        choose (c.item);
        EXPECT_EQ (kit.settings->getValue (c.key), "0");
        EXPECT_FALSE (line (c.item).endsWith (" [x]"));
        choose (c.item);
        EXPECT_EQ (kit.settings->getValue (c.key), "1");
    }
}

TEST_F (MainMenu, theSkinInUseChosenAgainStillStoresAndCounts)
{
    // Skins switch while the kit's look and feel is the default one.
    struct KitLook
    {
        KitLook() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
        // The default is taken back before the member look is destroyed, since a destructor's body
        // runs ahead of its members. Otherwise JUCE would be left with a default look that is
        // gone.
        ~KitLook()
        {
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
            orvelui::initUiKit();
        }
        TarvikLookAndFeel look;
    } kitLook;

    make();
    ASSERT_EQ (orvelui::currentSkin(), 0);

    // Ids are 900 plus the skin's index, so 900 is skin 0, the one in use. Choosing it changes
    // nothing on screen but still stores "0" and counts once; 902 then gives skin 2 and a count of
    // 2.
    choose (900);
    EXPECT_EQ (kit.settings->getValue ("skin"), "0");
    EXPECT_EQ (usage.count ("skin_change"), 1);

    choose (902);
    EXPECT_EQ (orvelui::currentSkin(), 2);
    EXPECT_EQ (kit.settings->getValue ("skin"), "2");
    EXPECT_EQ (usage.count ("skin_change"), 2);
    EXPECT_EQ (line (902), "902 Grey [x]");
    EXPECT_EQ (line (900), "900 Dark");
    // kitLook is a local and goes at the end of this body, before the fixture's members. The
    // component has to go first, while the look it draws with still exists.
    component.reset();
}

TEST_F (MainMenu, helpCardsOffHideTheCardShowingAndWithoutCardsStoreOff)
{
    make();
    choose (32);
    EXPECT_EQ (kit.settings->getValue ("helpCards"), "0") << "no cards: stored off";

    orvelui::installHelpCards();
    auto* cards = orvelui::HelpCards::instance();
    ASSERT_NE (cards, nullptr);
    // The choice above left the cards stored as off. They are switched on here so that the next
    // choice is the one that turns them off.
    orvelui::HelpCards::setEnabled (true);
    component->setSize (1440, 900);
    // With a size, a desktop window and visibility the menu button counts as showing, so there is
    // a real control for the card to point at.
    component->addToDesktop (0);
    component->setVisible (true);
    auto& button = component->views().topBar.getMenuButton();
    cards->showFor (button);
    ASSERT_EQ (cards->getShown(), &button);
    ASSERT_TRUE (cards->getCard().isVisible());
    EXPECT_TRUE (line (32).endsWith (" [x]"));

    choose (32);
    EXPECT_FALSE (orvelui::HelpCards::isEnabled());
    EXPECT_FALSE (cards->getCard().isVisible()) << "the card went at once";
    EXPECT_EQ (cards->getShown(), nullptr);
    EXPECT_EQ (kit.settings->getValue ("helpCards"), "0");

    choose (32);
    EXPECT_TRUE (orvelui::HelpCards::isEnabled());
    EXPECT_EQ (kit.settings->getValue ("helpCards"), "1");
    // The cards are one shared instance, so left installed they would still be there for the tests
    // that follow.
    orvelui::removeHelpCards();
}

// The ids are 0 for a dismissed menu, 35 and 38 from gaps in the numbering, 899 and 905 on either
// side of the skins 900 to 904, and one negative. A new item that takes one of these ids has to be
// taken out of the list.
TEST_F (MainMenu, aDismissedMenuAnUnknownItemAndAGoneWindowDoNothing)
{
    make();
    component->devices().setCurrentDeviceKey ("ALSA|Studio 18");
    // All stored pairs as one text, so a single comparison catches a change to any key.
    const auto before = kit.settings->getAllProperties().getDescription();

    for (const int item : { 0, 35, 38, 899, 905, -1 })
    {
        choose (item);
        EXPECT_EQ (kit.settings->getAllProperties().getDescription(), before) << item;
    }

    EXPECT_TRUE (kit.dialogs->shown.empty());
    EXPECT_EQ (usage.count ("route_auto"), 0);

    // The answer of a menu still open when the window went.
    component->mainMenu().showMainMenu();
    component.reset();
    // Both items act on the component in the other tests: 8 shows a box, 18 edits the desks. Here
    // the picks have to find it gone and return; the check is that they do not touch the destroyed
    // object.
    capture->pick (8);
    capture->pick (18);
}

//==============================================================================
TEST_F (MainMenu, aForgottenRoutingStaysForgottenThroughAutosavesAndTheShutdownUntilTheRoutingChanges)
{
    make();
    const juce::String key ("ALSA|Studio 18");
    component->devices().setCurrentDeviceKey (key);
    component->devices().rememberDeviceRouting();
    ASSERT_TRUE (hasDeviceRouting (component->devices().getDeviceRouting(), key));

    // Reads the stored setting into a tree of its own instead of asking the component. That shows
    // what the next start would load, and it still works after the component is reset at the end.
    const auto storedHasKey = [this, &key] {
        juce::ValueTree stored ("DeviceRouting");
        loadRoutingStore (stored, kit.settings->getValue ("deviceRouting"));
        return hasDeviceRouting (stored, key);
    };

    choose (16);
    EXPECT_FALSE (hasDeviceRouting (component->devices().getDeviceRouting(), key));
    EXPECT_FALSE (storedHasKey());

    // The autosave (every two minutes) and the shutdown keep it forgotten.
    ASSERT_TRUE (component->sessions().autosaveSession());
    // The same call that stored the routing at the start. Now it must store nothing, because the
    // routing is still the one that was forgotten.
    component->devices().rememberDeviceRouting();
    EXPECT_FALSE (hasDeviceRouting (component->devices().getDeviceRouting(), key));
    EXPECT_FALSE (storedHasKey());
    EXPECT_EQ (line (16), "16 Forget the routing remembered for this interface (off)");

    // A routing edit stores it again.
    kit.engine.channels[2]->input = 9;
    component->devices().rememberDeviceRouting();
    EXPECT_TRUE (hasDeviceRouting (component->devices().getDeviceRouting(), key));
    EXPECT_TRUE (storedHasKey());

    // Forgotten again; the shutdown leaves it so.
    choose (16);
    // Destroying the component is the shutdown here. The store is read only afterwards, so a write
    // made on the way out would be seen.
    component.reset();
    EXPECT_FALSE (storedHasKey());
}

// Two ways back besides an edit of the routing. Both rounds share one kit and its settings, so
// each remembers and forgets the device itself before it tries its way.
TEST_F (MainMenu, anAutomaticRoutingOrANewSessionRemembersAForgottenDeviceAgain)
{
    const juce::String key ("ALSA|Studio 18");

    for (const bool viaNewSession : { false, true })
    {
        SCOPED_TRACE (viaNewSession ? "new session" : "automatic routing");
        make();
        component->devices().setCurrentDeviceKey (key);
        // Item 16 is off until a routing is remembered, so this has to come before it is chosen.
        component->devices().rememberDeviceRouting();
        choose (16);
        ASSERT_FALSE (hasDeviceRouting (component->devices().getDeviceRouting(), key));

        if (viaNewSession)
        {
            // The clear writes the autosave at once, which stores the new
            // session's routing for the device.
            kit.dialogs->answer = 1; // "Clear"
            choose (1);
        }
        else
        {
            // Routed on purpose: kept even when it comes out as before.
            component->devices().routeAutomatically (true);
        }

        EXPECT_TRUE (hasDeviceRouting (component->devices().getDeviceRouting(), key));
        // Ends this round's component before the next is made. The assignment in make() would
        // build the new one first, with both on the same engine for a moment.
        component.reset();
    }
}

} // namespace
} // namespace tarvik
