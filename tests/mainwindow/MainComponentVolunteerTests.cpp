// Volunteer mode in the window: the PIN rules of the lock dialog, the unlock
// with its waits after wrong PINs, the older stored form, the lock restored
// at start-up only with a PIN that can match, the view over the window with
// its show actions, and what stays closed above it while it is locked.
#include "engine/scenes/SceneManager.h"
#include "mainwindow/EngineerPin.h"
#include "mainwindow/MainLayout.h"
#include "mainwindow/kit/MainComponentKit.h"
#include "mainwindow/kit/UsageCounts.h"
#include "platform/SettingsValues.h"
#include "views/ViewTestHelpers.h"

#include <gtest/gtest.h>

#include <set>
#include <typeinfo>

namespace tarvik
{
namespace
{
// Builds what a secret dialog hands back. The keys "pin" and "again" match the ids before the "|"
// in the dialog's field list, and "again" is set even when left out, as an empty string.
juce::StringPairArray typed (const juce::String& pin, const juce::String& again = {})
{
    juce::StringPairArray values;
    values.set ("pin", pin);
    values.set ("again", again);
    return values;
}

// Fixture in which the settings live in the kit and the window can be rebuilt over them. Writing
// settings and then calling make() therefore plays a program start, and the stored lock and PIN
// hash can be checked apart from the window's own state.
class Volunteer : public testing::Test
{
protected:
    void SetUp() override { make(); }

    void make()
    {
        // The old window goes before the new one is built, so two windows never share the kit's
        // settings and engine at the same time.
        component.reset();
        component = kit.make();
        // The pointer is read again after each build, so tests go through this member rather than
        // a copy taken before make().
        dialogs = kit.dialogs;
        // 1 is the result that confirms a dialog; the tests set 0 for a cancel.
        dialogs->answer = 1;
        // The unlock waits run on nowMs, so time stands still until a test adds to it and no test
        // has to sleep.
        component->setClock ([this] { return nowMs; });
    }

    // The answer has to be in place before the call, because the recorder answers the dialog while
    // it is being shown unless keepSecretsOpen is set. Assigning the list also drops answers left
    // over from an earlier dialog.
    void lockWith (const juce::String& pin, const juce::String& again)
    {
        dialogs->secretAnswers = { typed (pin, again) };
        component->volunteer().showVolunteerLock();
    }

    void unlockWith (const juce::String& pin)
    {
        dialogs->secretAnswers = { typed (pin) };
        component->volunteer().showEngineerUnlock();
    }

    // Reads the settings and not the window, so it tells what the next start would find.
    juce::String storedHash() const { return kit.settings->getValue ("volunteer.pinHash"); }
    bool storedLock() const { return platform::readSettingBool (*kit.settings, "volunteer.locked", false); }
    // Needs at least one dialog shown so far, since back() on an empty list is undefined.
    const test::RecordingDialogs::Shown& lastDialog() const { return dialogs->shown.back(); }

    // Checks a problem banner without buttons. The time is given in seconds and compared in
    // milliseconds, so 6 stands for a countdown of 6000.
    void expectBanner (const char* headline, const char* detail, int seconds)
    {
        const auto& banner = component->views().banner;
        EXPECT_TRUE (banner.isVisible());
        EXPECT_EQ (banner.getTone(), RouteBanner::problem);
        EXPECT_EQ (banner.getHeadline(), headline);
        EXPECT_EQ (banner.getDetail(), detail);
        EXPECT_TRUE (banner.getActionButtons().isEmpty());
        EXPECT_EQ (banner.getCountdownMs(), seconds * 1000);
    }

    // Declared before the window, so it is destroyed after it: members go in reverse order, and
    // the window uses the kit's settings and engine until its end.
    test::MainComponentKit kit;
    std::unique_ptr<MainComponent> component;
    test::RecordingDialogs* dialogs = nullptr;
    // The clock's time in milliseconds, read through the lambda that make() installs.
    double nowMs = 1000.0;
};

TEST_F (Volunteer, theFirstLockTakesOnlyAPinOfFourOrMoreDigitsTypedTheSameTwice)
{
    // One pair of typed PINs. unlockAs is read only when the pair locks, so the refused rows leave
    // it empty.
    struct Case
    {
        const char *pin, *again;
        bool locks;
        const char* unlockAs;
    };

    // The refused rows are three digits, a letter among the digits, and two entries that differ.
    // The accepted ones show that blanks around the PIN are ignored, both when locking (" 4321"
    // equals "4321") and when unlocking (" 4321 "), and that twelve digits are not too many.
    for (const auto& c : { Case { "123", "123", false, "" }, Case { "12a4", "12a4", false, "" },
                           Case { "1234", "4321", false, "" }, Case { " 4321", "4321", true, "4321" },
                           Case { "4321", "4321", true, " 4321 " },
                           Case { "123456789012", "123456789012", true, "123456789012" } })
    {
        SCOPED_TRACE (juce::String ("'") + c.pin + "' / '" + c.again + "'");
        // With a PIN left from the row before, the lock dialog would only ask for a yes and show
        // no PIN fields, so both values are removed before the window is rebuilt.
        kit.settings->removeValue ("volunteer.pinHash");
        kit.settings->removeValue ("volunteer.locked");
        make();

        lockWith (c.pin, c.again);
        EXPECT_EQ (lastDialog().title, "Volunteer mode");
        EXPECT_EQ (lastDialog().text, "Choose an engineer PIN (4 or more digits). Volunteers see scenes, mutes and Desk "
                                      "only; everything else needs this PIN.");
        EXPECT_EQ (dialogs->secretFields, juce::StringArray ("pin|Engineer PIN", "again|Type it again"));
        EXPECT_EQ (component->volunteer().isVolunteerLocked(), c.locks);
        EXPECT_EQ (storedLock(), c.locks);

        if (! c.locks)
        {
            expectBanner ("Not locked", "The PIN must be 4 or more digits, typed the same twice.", 8);
            EXPECT_TRUE (storedHash().isEmpty()) << "nothing stored";
            EXPECT_FALSE (component->views().volunteerView.isVisible());
            continue;
        }

        EXPECT_TRUE (storedHash().startsWith ("$argon2id$")) << storedHash();
        // The settings must not hold the PIN in plain text. It is trimmed first because the blanks
        // are not part of the PIN.
        EXPECT_FALSE (storedHash().contains (juce::String (c.pin).trim()));

        unlockWith (c.unlockAs);
        EXPECT_EQ (lastDialog().title, "Engineer PIN");
        EXPECT_EQ (lastDialog().text, "Type the engineer PIN to unlock Orvel Rack.");
        EXPECT_EQ (dialogs->secretFields, juce::StringArray ("pin|PIN"));
        EXPECT_FALSE (component->volunteer().isVolunteerLocked());
        EXPECT_FALSE (storedLock());

        // The second lock only asks: the PIN stays as it was.
        const auto hash = storedHash();
        // An empty PIN is handed back on purpose: this dialog has no fields, so the lock may
        // neither check the values nor store a new hash from them.
        dialogs->secretAnswers = { typed ({}) };
        component->volunteer().showVolunteerLock();
        EXPECT_EQ (lastDialog().text,
                   "Lock Orvel Rack to scenes, mutes and Desk only? You'll need the engineer PIN to unlock it.");
        EXPECT_TRUE (dialogs->secretFields.isEmpty());
        EXPECT_TRUE (component->volunteer().isVolunteerLocked());
        EXPECT_EQ (storedHash(), hash);
    }
}

TEST_F (Volunteer, cancelledOrOrphanedDialogsChangeNothing)
{
    // A valid pair is handed back along with the cancel, so it is the button and not the values
    // that must decide.
    dialogs->answer = 0;
    lockWith ("2468", "2468");
    EXPECT_FALSE (component->volunteer().isVolunteerLocked());
    EXPECT_TRUE (storedHash().isEmpty());

    dialogs->answer = 1;
    lockWith ("2468", "2468");
    ASSERT_TRUE (component->volunteer().isVolunteerLocked());

    dialogs->answer = 0;
    unlockWith ("2468");
    EXPECT_TRUE (component->volunteer().isVolunteerLocked());
    EXPECT_FALSE (component->views().banner.isVisible()) << "a cancel is no wrong PIN";

    // A dialog still open when the window goes answers nobody.
    dialogs->answer = 1;
    // The recorder now keeps the dialog's callback in openSecrets instead of answering, which lets
    // the test answer after the window has gone.
    dialogs->keepSecretsOpen = true;
    component->volunteer().showEngineerUnlock();
    // Moved into a local variable so the callback outlives both the window and whatever becomes of
    // the recorder.
    auto answer = std::move (dialogs->openSecrets);
    ASSERT_TRUE (answer != nullptr);
    component.reset();
    // The PIN is right and the button confirms, so only the missing window can stop the unlock.
    // The callback must notice that by itself and not touch the destroyed component; the lock in
    // the settings stays on.
    answer (1, typed ("2468"));
    EXPECT_TRUE (storedLock());
}

TEST_F (Volunteer, aWrongPinKeepsTheLockAndFromTheThirdInARowEachTryWaitsTwiceAsLong)
{
    lockWith ("2468", "2468");
    ASSERT_TRUE (component->volunteer().isVolunteerLocked());

    // Return in the dialog before a digit is typed is no try at all.
    for (int i = 0; i < 5; ++i)
        unlockWith ("  ");
    EXPECT_FALSE (component->views().banner.isVisible());
    EXPECT_EQ (component->volunteer().getUnlockWaits().getWrongInARow(), 0);

    for (int i = 0; i < 3; ++i)
    {
        // Closed before each try, so the banner checked next was raised by this try and not by the
        // one before.
        component->views().banner.close();
        unlockWith ("1111");
        expectBanner ("Wrong PIN", "Orvel Rack stays in volunteer mode.", 6);
        // Even the third wrong PIN is answered at once; the wait it causes falls on the next try.
        EXPECT_FALSE (component->volunteer().isUnlockWaiting());
    }

    // Tries 4, 5 and 6 wait 2, 4 and 8 s before they are checked; the
    // banner shows the wait while it runs, a second at a time.
    const auto waitText = [] (int seconds) { return "Wait " + juce::String (seconds) + " s" + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6")); };

    // The wrong tries at the end of each round raise the count, so the rounds build on each other
    // and cannot be reordered: 2000, then 4000, then 8000 ms.
    for (const auto waitMs : { 2000.0, 4000.0, 8000.0 })
    {
        SCOPED_TRACE (waitMs);
        component->views().banner.close();
        unlockWith ("1111");
        // The PIN is held back and not judged yet, so neither a right nor a wrong one shows before
        // the wait is over.
        ASSERT_TRUE (component->volunteer().isUnlockWaiting());
        EXPECT_TRUE (component->views().banner.isVisible());
        EXPECT_EQ (component->views().banner.getHeadline(), waitText ((int) waitMs / 1000));
        EXPECT_EQ (component->views().banner.getTone(), RouteBanner::neutral);
        EXPECT_EQ (component->views().banner.getCountdownMs(), 0) << "it shows until the check";

        // After 1000.5 ms of the 2 s wait 999.5 ms are left and the banner says 1 s; of 8 s,
        // 6999.5 ms are left and it says 7 s. The remaining time is thus rounded up, never down to
        // 0 while the wait runs.
        nowMs += 1000.5;
        component->volunteer().checkWaitingUnlock();
        EXPECT_EQ (component->views().banner.getHeadline(), waitText ((int) waitMs / 1000 - 1));

        // Brings the time to 1 ms before the end: for 2 s, 1000.5 + 998.5 = 1999 ms.
        nowMs += waitMs - 1000.5 - 1.0;
        component->volunteer().checkWaitingUnlock();
        EXPECT_TRUE (component->volunteer().isUnlockWaiting());
        EXPECT_EQ (component->views().banner.getHeadline(), waitText (1)) << "not answered before its time";

        // Exactly at the end, 2000 of 2000 ms, the check must run; it does not need the time to be
        // past it.
        nowMs += 1.0;
        component->volunteer().checkWaitingUnlock();
        EXPECT_FALSE (component->volunteer().isUnlockWaiting());
        expectBanner ("Wrong PIN", "Orvel Rack stays in volunteer mode.", 6);
        EXPECT_TRUE (component->volunteer().isVolunteerLocked());
    }

    // The right PIN waits its turn too (16 s), then unlocks and clears the count.
    unlockWith ("2468");
    // Half of the 16 s pass before the PIN is typed a second time.
    nowMs += 8000.0;
    unlockWith ("2468"); // typed again meanwhile: same turn, no earlier
    // Now 8000 + 7999 = 15999 ms have passed since the first typing, so the lock holds for one
    // more millisecond. Had the second typing started a new wait, the unlock would only come at
    // 24000 ms.
    nowMs += 7999.0;
    component->volunteer().checkWaitingUnlock();
    EXPECT_TRUE (component->volunteer().isVolunteerLocked());
    nowMs += 1.0;
    component->volunteer().checkWaitingUnlock();
    EXPECT_FALSE (component->volunteer().isVolunteerLocked());
    EXPECT_FALSE (component->views().banner.isVisible()) << "the wait's notice goes with the wait";
    EXPECT_EQ (component->volunteer().getUnlockWaits().getWrongInARow(), 0);

    // A PIN is stored by now, so locking again needs only the confirmation.
    dialogs->secretAnswers = { typed ({}) };
    component->volunteer().showVolunteerLock();
    ASSERT_TRUE (component->volunteer().isVolunteerLocked());
    // With the old count kept, this try would have to wait; being answered at once shows that the
    // right PIN set the count back to zero.
    unlockWith ("1111");
    EXPECT_FALSE (component->volunteer().isUnlockWaiting()) << "the count started again";
    unlockWith ("2468");
    EXPECT_FALSE (component->volunteer().isVolunteerLocked());
}

TEST_F (Volunteer, anOlderStoredPinUnlocksOnceAndIsStoredInTheFormOfToday)
{
    // Both values are written before make(), because the lock is restored while the window is
    // being built.
    kit.settings->setValue ("volunteer.locked", true);
    kit.settings->setValue ("volunteer.pinHash", hashEngineerPin ("1357"));
    make();
    ASSERT_TRUE (component->volunteer().isVolunteerLocked());

    unlockWith ("1358");
    EXPECT_TRUE (component->volunteer().isVolunteerLocked());
    // Comparing with a second call works because the older form gives the same text for the same
    // PIN.
    EXPECT_EQ (storedHash(), hashEngineerPin ("1357")) << "a wrong PIN rewrites nothing";

    // The rewrite can only happen here, at a right PIN: the older hash does not reveal the digits,
    // so the typed PIN is needed to make the new one.
    unlockWith ("1357");
    EXPECT_FALSE (component->volunteer().isVolunteerLocked());
    EXPECT_TRUE (storedHash().startsWith ("$argon2id$")) << storedHash();
    // The new text must still accept the same PIN, or the engineer would be locked out after the
    // change of form.
    EXPECT_EQ (checkEngineerPin ("1357", storedHash()), PinCheck::right);
}

TEST_F (Volunteer, theLockIsRestoredAtStartOnlyWithAPinThatCanMatch)
{
    // A stored hash and whether the lock may come back with it.
    struct Case
    {
        const char* what;
        juce::String hash;
        bool locked;
    };

    const auto good = makeEngineerPinHash ("2468");

    // The damaged hash loses its last eight characters but keeps its beginning, so looking at the
    // prefix alone would not be enough to restore the lock. The older form counts as one that can
    // match.
    for (const auto& c : { Case { "no PIN", {}, false }, Case { "a damaged PIN", good.dropLastCharacters (8), false },
                           Case { "a PIN", good, true }, Case { "an older PIN", hashEngineerPin ("2468"), true } })
    {
        SCOPED_TRACE (c.what);
        // The stored lock is on in each case, so a false one in storedLock() below means that the
        // start itself switched it off in the settings.
        kit.settings->setValue ("volunteer.locked", true);
        kit.settings->setValue ("volunteer.pinHash", c.hash);
        make();
        EXPECT_EQ (component->volunteer().isVolunteerLocked(), c.locked);
        EXPECT_EQ (storedLock(), c.locked);
        EXPECT_EQ (component->views().volunteerView.isVisible(), c.locked);

        if (! c.locked)
        {
            // With no PIN that can match, the next lock asks for a new one.
            lockWith ("9753", "9753");
            // Two fields mean the dialog for choosing a PIN; with a usable PIN stored there would
            // be none.
            EXPECT_EQ (dialogs->secretFields.size(), 2);
            ASSERT_TRUE (component->volunteer().isVolunteerLocked());
            EXPECT_EQ (checkEngineerPin ("9753", storedHash()), PinCheck::right);
        }
    }
}

TEST_F (Volunteer, lockingCoversTheWindowBelowTheTopBarWithAFreshSnapshotAndDisablesTheSceneBar)
{
    // Created before the lock so that the lock's usage count falls within its scope.
    test::ScopedUsageCounts usage;
    kit.engine.sceneManager->store ("Welcome");
    kit.engine.sceneManager->store ("Sermon");
    lockWith ("2468", "2468");
    ASSERT_TRUE (component->volunteer().isVolunteerLocked());
    EXPECT_EQ (usage.count ("volunteer_lock"), 1);

    auto& view = component->views().volunteerView;
    EXPECT_TRUE (view.isVisible());
    // JUCE draws the last child on top, so being last means covering its siblings.
    EXPECT_EQ (component->getChildComponent (component->getNumChildComponents() - 1), &view) << "in front";
    EXPECT_FALSE (view.hasKeyboardFocus (true));
    EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (0, 72, component->getWidth(), component->getHeight() - 72));
    EXPECT_FALSE (component->views().sceneBar.isEnabled());
    EXPECT_EQ (view.getSnapshot().sceneCount, 2);
    // The view shows the channels the strip area shows, which need not be the engine's whole list.
    EXPECT_EQ ((int) view.getSnapshot().channels.size(), component->views().stripArea.getStripChannels().size());
    EXPECT_FALSE (view.getSnapshot().engineer);

    // The heartbeat keeps it current while it shows.
    kit.engine.sceneManager->store ("Blessing");
    // The window's own heartbeat is stopped, so only the three calls below can bring the new scene
    // into the snapshot.
    component->heartbeat().setHeartbeatRunning (false);
    for (int i = 0; i < 3; ++i)
        component->heartbeat().heartbeat();
    EXPECT_EQ (view.getSnapshot().sceneCount, 3);

    // A lock while locked counts nothing; the unlock hides the view.
    component->volunteer().setVolunteerLocked (true);
    EXPECT_EQ (usage.count ("volunteer_lock"), 1);
    unlockWith ("2468");
    EXPECT_FALSE (view.isVisible());
    EXPECT_TRUE (component->views().sceneBar.isEnabled());
}

TEST_F (Volunteer, noWindowTheCommandLineNamesOpensOverTheLockedView)
{
    lockWith ("2468", "2468");
    ASSERT_TRUE (component->volunteer().isVolunteerLocked());
    // The lock's own dialog is already in the list, so the checks compare with this number and not
    // with zero.
    const auto dialogsBefore = dialogs->shown.size();

    // Walks the menu's own list of names, so a window added there later is covered without a
    // change here.
    for (const auto& name : MainMenu::namedWindows())
    {
        // True only means that the name is known: the request is taken but refused with the
        // banner. An unknown name gives false, as checked after the loop.
        EXPECT_TRUE (component->mainMenu().openNamedWindow (name)) << name;
        EXPECT_EQ (component->getOpenWindows().getNumOpen(), 0) << name;
        EXPECT_EQ (dialogs->shown.size(), dialogsBefore) << name;
        EXPECT_EQ (component->views().banner.getHeadline(), volunteer::refusedHeadline) << name;
    }

    EXPECT_FALSE (component->mainMenu().openNamedWindow ("no-such-window"));
}

TEST_F (Volunteer, theViewsButtonsRunTheShowActions)
{
    kit.engine.sceneManager->store ("Welcome");
    kit.engine.sceneManager->store ("Sermon");
    // Starts from the first scene, so GO has "Sermon" to name and to go to, and Back has a scene
    // to return to.
    kit.engine.sceneManager->recall (0);
    lockWith ("2468", "2468");
    auto& view = component->views().volunteerView;
    EXPECT_EQ (view.getGoButton().getButtonText(), "GO   Sermon");

    ASSERT_TRUE (test::clickAndWait (view.getGoButton()));
    EXPECT_EQ (kit.engine.sceneManager->getCurrentIndex(), 1);
    ASSERT_TRUE (test::clickAndWait (view.getBackButton()));
    EXPECT_EQ (kit.engine.sceneManager->getCurrentIndex(), 0);

    // The tile's index leads to the engine channel it stands for; the position in the view alone
    // would not say which one to check.
    const auto& tile = view.getSnapshot().channels.front();
    // The click toggles the mute, so it has to be off before for the check below to prove
    // anything.
    ASSERT_FALSE (tile.mute);
    test::clickAt (view.getGrid(), { 10.0f, 10.0f });
    EXPECT_TRUE (kit.engine.channels[tile.index]->mute.load());

    ASSERT_TRUE (test::clickAndWait (view.getEngineerButton()));
    EXPECT_EQ (lastDialog().title, "Engineer PIN");
}

TEST_F (Volunteer, whileLockedTheTopBarTheModeBandAndTheBannerLeadOnlyToTheUnlock)
{
    juce::StringArray recordMenus;
    // Catches the record menu instead of showing it; an entry in recordMenus means that REC got
    // through the lock.
    test::MenuRecorder::of (*component).catchItems (MenuPresenter::Kind::record, [&recordMenus] (const RecordingCommands::Menu&, std::function<void (int)>) {
        recordMenus.add ("shown");
    });
    lockWith ("2468", "2468");
    ASSERT_TRUE (component->volunteer().isVolunteerLocked());

    auto& bar = component->views().topBar;
    test::renderComponent (bar); // the click areas are laid out as the bar paints
    // The clicks below aim at the centres of these areas, and an empty area would have none to
    // hit.
    ASSERT_FALSE (bar.getSafeModeArea().isEmpty());
    ASSERT_FALSE (bar.getRoutingArea().isEmpty());

    // Set only after the lock, whose dialog needed an answer. From here each unlock dialog stays
    // unanswered, so the lock holds through all the clicks.
    dialogs->keepSecretsOpen = true;
    // Counts over the whole list of dialogs, so each click below must raise the number by exactly
    // one.
    const auto unlocksAsked = [this] {
        return (int) std::count_if (dialogs->shown.begin(), dialogs->shown.end(),
                                    [] (const auto& shown) { return shown.title == "Engineer PIN"; });
    };

    ASSERT_TRUE (test::clickAndWait (bar.getLearnButton()));
    EXPECT_EQ (unlocksAsked(), 1) << "Learn";
    EXPECT_EQ (component->windowSettings().getLearnPanel(), nullptr);

    ASSERT_TRUE (test::clickAndWait (bar.getRecordButton()));
    EXPECT_EQ (unlocksAsked(), 2) << "REC";
    EXPECT_TRUE (recordMenus.isEmpty());
    EXPECT_FALSE (kit.engine.recorder.isRecording());

    // These areas are painted parts of the bar and not buttons, so the mouse event goes to the bar
    // itself.
    bar.mouseUp (test::mouseAt (bar, bar.getRoutingArea().getCentre().toFloat(), {}));
    EXPECT_EQ (unlocksAsked(), 3) << "ROUTING";
    bar.mouseUp (test::mouseAt (bar, bar.getSafeModeArea().getCentre().toFloat(), {}));
    EXPECT_EQ (unlocksAsked(), 4) << "SAFE MODE";

    // The mode band's buttons are off and do nothing.
    for (auto* button : { &component->views().modeBand.mixInsteadButton, &component->views().modeBand.hideButton })
    {
        EXPECT_FALSE (button->isEnabled()) << button->getButtonText();
        // Calling the handler directly passes over the disabled state, so the handler has to
        // refuse on its own as well.
        button->onClick();
    }

    EXPECT_EQ (unlocksAsked(), 4);
    EXPECT_EQ (kit.settings->getValue ("routing.bandHidden"), "") << "Hide did nothing";
    EXPECT_TRUE (dialogs->shown.size() == 5u) << "the lock dialog and four unlocks, nothing else";

    // Banner actions that open set-up or switch the device are not offered.
    component->views().banner.show (RouteBanner::neutral, "New audio interface", "The Scarlett 18i20 is connected",
                                 { { "Switch to it", [] { FAIL() << "switched while locked"; } } }, 0);
    // The banner withholds the action but does not forget it: after the unlock below it is offered
    // again without another show().
    EXPECT_TRUE (component->views().banner.getOfferedActions().isEmpty());

    // The menu offers only the unlock.
    const auto menu = VolunteerMode::makeLockedMenu();
    juce::StringArray items;
    // Turns each item into text with its id, so an extra entry, a changed id or another order
    // fails the comparison.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (juce::String (it.getItem().itemID) + (it.getItem().isSectionHeader ? " header " : " ") + it.getItem().text);
    EXPECT_EQ (items, juce::StringArray ("0 header Volunteer mode", "1 Unlock (engineer PIN)..."));

    // Unlocked, all of it works again.
    dialogs->keepSecretsOpen = false;
    unlockWith ("2468");
    ASSERT_FALSE (component->volunteer().isVolunteerLocked());
    EXPECT_TRUE (component->views().modeBand.mixInsteadButton.isEnabled());
    ASSERT_TRUE (test::clickAndWait (bar.getLearnButton()));
    EXPECT_NE (component->windowSettings().getLearnPanel(), nullptr);
    EXPECT_EQ (component->views().banner.getOfferedActions(), juce::StringArray ("Switch to it"));
}

// Tab through everything reachable while locked, started from the window,
// from the top bar's REC and from the view's GO, forwards and backwards:
// only the view's own controls take the focus, because the mixer behind the
// view is disabled as a whole and the window's focus order is the view's.
TEST_F (Volunteer, theFocusOrderWhileLockedHoldsOnlyTheViewsOwnControls)
{
    // Keyboard focus needs a real window on a desktop.
    ORVEL_REQUIRE_DISPLAY();
    kit.engine.sceneManager->store ("Welcome"); // GO and Back take part
    // In a window of its own, as the program holds it (the key listener and
    // the focus order start from the window).
    juce::Component window;
    window.setSize (MainComponent::defaultWidth, MainComponent::defaultHeight);
    component->setBounds (window.getLocalBounds());
    window.addAndMakeVisible (*component);
    window.addToDesktop (0);
    window.setVisible (true);
    auto& view = component->views().volunteerView;

    // Presses Tab 400 times from the given start and collects what held the focus. The set drops
    // repeats, so going round the order several times does no harm. If the start cannot take the
    // focus, the failure is recorded and the set comes back empty.
    const auto walk = [&] (juce::Component& from, bool forwards) {
        std::set<juce::Component*> reached;

        if (! test::grabFocusUntilHeld (from, false))
        {
            ADD_FAILURE() << "no focus on " << from.getName();
            return reached;
        }

        for (int i = 0; i < 400; ++i)
        {
            // Sent through the peer, the way a key from the system arrives: key listeners see it
            // first, and a Tab nobody uses moves the focus.
            window.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey,
                                                                  forwards ? juce::ModifierKeys() : juce::ModifierKeys::shiftModifier, 0));

            if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
                reached.insert (focused);
        }

        return reached;
    };

    // Unlocked, the walk reaches the mixer: it is a walk that would find it.
    const auto unlocked = walk (*component, true);
    // Without this, a walk that cannot reach the mixer at all would make the locked checks below
    // pass for nothing.
    EXPECT_TRUE (std::any_of (unlocked.begin(), unlocked.end(), [this] (juce::Component* c) {
        return component->views().headerRow.isParentOf (c) || component->views().stripArea.getStripViewport().isParentOf (c);
    }));

    lockWith ("2468", "2468");
    ASSERT_TRUE (component->volunteer().isVolunteerLocked());

    // The casts give the braced list one common element type, which the loop needs to deduce it.
    for (auto* from : { (juce::Component*) component.get(), (juce::Component*) &component->views().topBar.getRecordButton(),
                        (juce::Component*) &view.getGoButton() })
    {
        for (const auto forwards : { true, false })
        {
            SCOPED_TRACE (from->getName() + (forwards ? " Tab" : " Shift+Tab"));
            const auto reached = walk (*from, forwards);
            // Reaching the view's three buttons proves that the walk moved, so the loop after it
            // does not pass on an empty set.
            EXPECT_TRUE (reached.count (&view.getGoButton()) && reached.count (&view.getBackButton())
                         && reached.count (&view.getEngineerButton()));

            for (auto* focused : reached)
                EXPECT_TRUE (view.isParentOf (focused)) << "reached " << typeid (*focused).name() << " '"
                                                       << focused->getName() << "' outside the view";
        }
    }

    // Disabled as a whole: the strips, the header row, the master panel, the keys.
    for (auto* part : { (juce::Component*) &component->views().stripArea.getStripViewport(),
                        (juce::Component*) &component->views().headerRow,
                        (juce::Component*) &component->views().masterPanel,
                        (juce::Component*) &component->views().userKeysBar })
        EXPECT_FALSE (part->isEnabled());

    unlockWith ("2468");
    ASSERT_FALSE (component->volunteer().isVolunteerLocked());
    EXPECT_TRUE (component->views().stripArea.getStripViewport().isEnabled());
    EXPECT_TRUE (component->views().userKeysBar.isEnabled());
    // The fixture owns the component and the window is a local, so the child is taken out before
    // the window is destroyed.
    window.removeChildComponent (component.get());
}

// Every key of the window's key map while locked: GO and Back run as they
// do unlocked, the close road only asks for the PIN, and the selection keys
// are refused with the notice, so the selection (which the next fader move
// gangs) stays as it was.
TEST_F (Volunteer, everyKeyOfTheKeyMapWhileLockedDoesOnlyWhatAVolunteerMay)
{
    // Three scenes give the middle one, index 1, a neighbour on either side, so a step forwards
    // and a step back both show.
    for (auto* name : { "Welcome", "Sermon", "Blessing" })
        kit.engine.sceneManager->store (name);

    component->setSize (MainComponent::defaultWidth, MainComponent::defaultHeight);
    // Reports each key as up, so the test does not depend on the real keyboard.
    component->showControl().setKeyStateQuery ([] (int) { return false; });
    // One selected channel gives the arrow keys and Ctrl+A something to change if they got
    // through.
    component->mixer().selectChannel (2, 0);
    lockWith ("2468", "2468");
    ASSERT_TRUE (component->volunteer().isVolunteerLocked());
    const auto selection = component->selection().getChannelSelection();
    ASSERT_EQ (selection.size(), 1);
    // Keeps the PIN dialog of Ctrl+W unanswered, so the window is still locked for the keys after
    // it.
    dialogs->keepSecretsOpen = true;

    const auto shift = juce::ModifierKeys::shiftModifier, ctrl = juce::ModifierKeys::ctrlModifier;
    // What a key must do, starting from scene 1: whether keyPressed takes it, the scene index
    // afterwards, and whether it raises the refusal banner or opens the PIN dialog.
    struct Case
    {
        const char* name;
        juce::KeyPress key;
        bool consumed;
        int sceneAfter;
        bool refused, asksPin;
    };

    // From scene 1, Space goes to 2 and Page Up to 0. Shift stops Space from running GO but not
    // Page Down. Refused keys still count as consumed, so they do not travel on to another
    // handler.
    const Case cases[] = {
        { "Space", juce::KeyPress (juce::KeyPress::spaceKey), true, 2, false, false },
        { "Shift+Space", juce::KeyPress (juce::KeyPress::spaceKey, shift, 0), false, 1, false, false },
        { "Page Down", juce::KeyPress (juce::KeyPress::pageDownKey), true, 2, false, false },
        { "Shift+Page Down", juce::KeyPress (juce::KeyPress::pageDownKey, shift, 0), true, 2, false, false },
        { "Page Up", juce::KeyPress (juce::KeyPress::pageUpKey), true, 0, false, false },
        { "Left", juce::KeyPress (juce::KeyPress::leftKey), true, 1, true, false },
        { "Right", juce::KeyPress (juce::KeyPress::rightKey), true, 1, true, false },
        { "Shift+Left", juce::KeyPress (juce::KeyPress::leftKey, shift, 0), true, 1, true, false },
        { "Shift+Right", juce::KeyPress (juce::KeyPress::rightKey, shift, 0), true, 1, true, false },
        { "Ctrl+A", juce::KeyPress ('a', ctrl, 0), true, 1, true, false },
        { "Ctrl+W", juce::KeyPress ('w', ctrl, 0), true, 1, false, true },
        { "F1 without a key", juce::KeyPress (juce::KeyPress::F1Key), false, 1, false, false },
        { "Return", juce::KeyPress (juce::KeyPress::returnKey), false, 1, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Scene and banner are put back before each key, so a row neither starts where the last
        // one ended nor reads its notice.
        kit.engine.sceneManager->recall (1);
        component->views().banner.close();
        const auto dialogsBefore = dialogs->shown.size();

        EXPECT_EQ (component->showControl().keyPressed (c.key, component.get()), c.consumed);
        // Tells the window that the key was released; with the query above answering false, no key
        // is taken as still held when the next case begins.
        component->showControl().keyStateChanged (false, component.get());

        EXPECT_EQ (kit.engine.sceneManager->getCurrentIndex(), c.sceneAfter);
        EXPECT_EQ (component->selection().getChannelSelection(), selection);
        // Visibility is asked first and a hidden banner counts as empty text, so a headline left
        // in a closed banner is not taken for a refusal.
        EXPECT_EQ (component->views().banner.isVisible() ? component->views().banner.getHeadline() : juce::String(),
                   c.refused ? "Volunteer mode is on" : "");

        if (c.refused)
            EXPECT_EQ (component->views().banner.getDetail(), "Unlock it with the engineer PIN to use this key.");

        EXPECT_EQ (dialogs->shown.size(), dialogsBefore + (c.asksPin ? 1u : 0u));

        if (c.asksPin)
            EXPECT_EQ (lastDialog().title, "Engineer PIN");
    }

    EXPECT_TRUE (component->volunteer().isVolunteerLocked());
}

} // namespace
} // namespace tarvik
