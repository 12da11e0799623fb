// Results that come back after the thing that asked for them has gone: menu
// choices, question answers, chosen files, panel callbacks and posted calls
// fired once their main component, panel or dialog has been deleted do
// nothing. Meant to be run in a sanitizer build as well, where a use after
// free or a leak fails the run.
#include "engine/session/SessionFile.h"
#include "mainwindow/DialogSteps.h"
#include "mainwindow/kit/MainComponentKit.h"
#include "remote/RemotePanel.h"
#include "setup/AudioIOPanel.h"
#include "setup/DeskGuideView.h"
#include "setup/RoutingPanel.h"

#include <gtest/gtest.h>

#include <random>

namespace tarvik
{
namespace
{
/** Every result callback handed out, kept outside the main component so it
    can be fired after the component is gone, as a menu, an alert window or
    a file chooser would. */
struct Held
{
    // Menus, questions and text dialogs all end up here: the presenters below wrap callbacks that
    // take more than a result code, so that one list can be fired with plain numbers.
    std::vector<std::function<void (int)>> results;
    std::vector<std::function<void (const juce::File&)>> files;

    // Calls each held result once for every value, though a real menu would answer only once, and
    // then hands the file to each chooser callback. Both lists are emptied first, so whatever they
    // hold afterwards was added by the callbacks themselves.
    void fireAll (const std::vector<int>& values, const juce::File& file)
    {
        // Moved out first: a result may hand out a new callback.
        auto now = std::move (results);
        // A moved-from vector is valid but its content is unspecified; clearing it makes sure that
        // only new callbacks are in it from here on.
        results.clear();

        for (auto& result : now)
            for (auto value : values)
                if (result != nullptr)
                    result (value);

        // Taken only after the results have run, so a chooser opened by one of them is answered in
        // this same call.
        auto chosen = std::move (files);
        files.clear();

        for (auto& onChosen : chosen)
            if (onChosen != nullptr)
                onChosen (file);
    }
};

/** Keeps every question's callback, unanswered. */
class HoldingDialogs final : public DialogPresenter
{
public:
    explicit HoldingDialogs (Held& h) : held (h) {}

    // A message has no choice to report, so any result code counts as closing it, and a message
    // without a callback still adds an entry that does nothing.
    void showMessage (const juce::String&, const juce::String&, std::function<void()> onClosed) override
    {
        held.results.push_back ([onClosed] (int) {
            if (onClosed != nullptr)
                onClosed();
        });
    }

    void askQuestion (const juce::String&, const juce::String&, const juce::String&, const juce::String&,
                      std::function<void (int)> onResult) override
    {
        held.results.push_back (std::move (onResult));
    }

    void askText (const juce::String&, const juce::String&, const juce::String&, const juce::String&,
                  const juce::String&, std::function<void (int, const juce::String&)> onResult) override
    {
        // The typed text is fixed and goes along with whatever result code is fired, so a
        // cancelled dialog carries it too.
        held.results.push_back ([onResult] (int result) { onResult (result, "Wedges"); });
    }

    void askSecrets (const juce::String&, const juce::String&, const std::vector<SecretField>&, const juce::String&,
                     const juce::String&, std::function<void (int, const juce::StringPairArray&)> onResult) override
    {
        // The fields come back as an empty set of pairs, whatever the result code.
        held.results.push_back ([onResult] (int result) { onResult (result, {}); });
    }

    void askTextAndChoice (const juce::String&, const juce::String&, const juce::String&, const juce::String&,
                           const juce::String&, const juce::String&, const juce::String&, const juce::StringArray&,
                           int, const juce::String&, const juce::String&,
                           std::function<void (int, const juce::String&, int)> onResult) override
    {
        // Answers with the text "4" and choice index 1 for every result code.
        held.results.push_back ([onResult] (int result) { onResult (result, "4", 1); });
    }

private:
    // Held must outlive the component that owns this presenter, so the tests declare it before the
    // component.
    Held& held;
};

/** Keeps the chosen-file callback; the chooser it returns is none. */
class HoldingChoosers final : public FileChooserPresenter
{
public:
    explicit HoldingChoosers (Held& h) : held (h) {}

    std::unique_ptr<juce::FileChooser> launch (const Request&, std::function<void (const juce::File&)> onChosen) override
    {
        held.files.push_back (std::move (onChosen));
        // No chooser is created, so nothing opens on screen and the callback can only be run by
        // fireAll.
        return nullptr;
    }

private:
    Held& held;
};

/** A main component whose menus, questions and choosers all hand their
    callbacks to held. */
std::unique_ptr<MainComponent> makeHolding (test::MainComponentKit& kit, Held& held)
{
    auto component = kit.make();
    component->heartbeat().setHeartbeatRunning (false);
    component->getDialogs().setPresenter (std::make_unique<HoldingDialogs> (held));
    component->sessions().setFileChooserPresenter (std::make_unique<HoldingChoosers> (held));

    // Drops the menu and its options and keeps the callback alone. It captures held by reference,
    // so the menus must not be shown after held has gone.
    const auto keep = [&held] (juce::PopupMenu, juce::PopupMenu::Options, std::function<void (int)> onResult) {
        held.results.push_back (std::move (onResult));
    };
    auto& menus = test::MenuRecorder::of (*component);
    menus.catchMenus (MenuPresenter::Kind::channel, keep);
    menus.catchMenus (MenuPresenter::Kind::routing, keep);
    menus.catchMenus (MenuPresenter::Kind::slot, keep);
    menus.catchMenus (MenuPresenter::Kind::main, keep);
    // The record menu arrives as a RecordingCommands::Menu and not as a juce::PopupMenu, so it
    // needs a catcher with its own signature.
    menus.catchItems (MenuPresenter::Kind::record, [&held] (const RecordingCommands::Menu&, std::function<void (int)> onResult) {
        held.results.push_back (std::move (onResult));
    });
    return component;
}

/** What a late result could have changed. */
struct Observed
{
    int channels, buses;
    juce::String routingMode, bandHidden;
    bool recording;
    juce::String session; // the whole mix: inputs, outputs, sends, chains, names

    // Reads the kit's engine and settings and never the main component, which is why it can be
    // called again once the component is deleted.
    static Observed of (test::MainComponentKit& kit)
    {
        return { kit.engine.channels.size(), kit.engine.buses.size(), kit.settings->getValue ("routing.mode"),
                 kit.settings->getValue ("routing.bandHidden"), kit.engine.recorder.isRecording(),
                 kit.engine.session().createSessionTree().toXmlString() };
    }

    // A field added to Observed has to be compared here as well, or a change in it goes unnoticed.
    bool operator== (const Observed& o) const
    {
        return channels == o.channels && buses == o.buses && routingMode == o.routingMode
               && bandHidden == o.bandHidden && recording == o.recording && session == o.session;
    }
};

// One way to make a main component hand out a callback. The name goes into the failure trace,
// since the tests run all paths through the same code.
struct ResultPath
{
    const char* name;
    std::function<void (MainComponent&)> open;
};

const std::vector<ResultPath>& resultPaths()
{
    // The lambdas capture nothing and get the component as an argument, so one table serves each
    // new component. Several entries use channel 0, channel 1 or bus 0, so a test has to set up
    // channels and add a bus before it opens them. The Main L/R input and output entries pass -1
    // where the bus entries pass 0.
    static const std::vector<ResultPath> paths {
        { "channel menu", [] (MainComponent& c) { c.mixer().showChannelMenu (0, nullptr); } },
        { "channel-count menu", [] (MainComponent& c) { c.channels().showChannelCountMenu(); } },
        { "routing-mode menu", [] (MainComponent& c) { c.routing().showRoutingModeMenu (nullptr); } },
        { "routing-mode question", [] (MainComponent& c) { c.routing().confirmRoutingMode (&c, true); } },
        { "remove-channels question", [] (MainComponent& c) { c.channels().confirmRemoveChannels ({ 0, 1 }); } },
        { "Add channels dialog", [] (MainComponent& c) { c.channels().showAddChannelsDialog(); } },
        { "New session question", [] (MainComponent& c) { c.sessions().confirmNewSession(); } },
        { "Engineer PIN", [] (MainComponent& c) { c.volunteer().showEngineerUnlock(); } },
        { "safe-mode notice", [] (MainComponent& c) { c.safeMode().showSafeModeNotice(); } },
        { "open-session chooser", [] (MainComponent& c) { c.sessions().showOpenSessionDialog(); } },
        { "plug-in slot menu", [] (MainComponent& c) { c.slots().showSlotMenu (0, 0, nullptr); } },
        { "REC menu", [] (MainComponent& c) { c.getRecordingCommands().recordButtonClicked(); } },
        { "main menu", [] (MainComponent& c) { c.mainMenu().showMainMenu(); } },
        { "bus menu", [] (MainComponent& c) { c.mixer().showBusMenu (0, nullptr); } },
        { "Add a mix menu", [] (MainComponent& c) { c.buses().showAddMixMenu (nullptr); } },
        { "Rename bus dialog", [] (MainComponent& c) { c.buses().showRenameBusDialog (0); } },
        { "New group dialog", [] (MainComponent& c) { c.buses().showNewGroupDialog ({ 0, 1 }); } },
        { "Main L/R menu", [] (MainComponent& c) { c.routing().showMainLRMenu (nullptr); } },
        { "Main L/R input menu", [] (MainComponent& c) { c.mixer().showBusInputMenu (-1, nullptr); } },
        { "Main L/R output menu", [] (MainComponent& c) { c.mixer().showBusOutputMenu (-1, nullptr); } },
        { "bus input menu", [] (MainComponent& c) { c.mixer().showBusInputMenu (0, nullptr); } },
        { "bus output menu", [] (MainComponent& c) { c.mixer().showBusOutputMenu (0, nullptr); } },
        { "channel input menu", [] (MainComponent& c) { c.mixer().showChannelInputMenu (0, nullptr); } },
        { "channel output menu", [] (MainComponent& c) { c.mixer().showChannelOutputMenu (0, nullptr); } },
        { "chain overflow menu", [] (MainComponent& c) { c.slots().showChainOverflowMenu (0, 0, nullptr); } },
    };
    return paths;
}

// Fired at each path without regard to the choices it offers. 0 is what a juce::PopupMenu reports
// when it is dismissed; the others spread over small and large item ids.
const std::vector<int> everyResult { 0, 1, 2, 3, 4, 5, 6, 10, 20, 100, 101, 1000 };

// For each path: open it, note the state, delete the component, fire all that was held, and
// compare the state again.
TEST (DeferredResults, everyResultFiredAfterItsMainComponentIsDeletedDoesNothing)
{
    for (const auto& path : resultPaths())
    {
        SCOPED_TRACE (path.name);
        // A new kit for each path, so that a change caused by one path cannot hide or cause a
        // difference in the next.
        test::MainComponentKit kit { 8, 8 };
        kit.engine.mixer().setChannelCount (8);
        kit.engine.mixer().addBus ("Wedge", false, true);
        // Starts as true so that a late result that clears it would show: the routing-mode menu's
        // result 4 sets it to 0, as the next test proves, and 4 is among the values fired.
        kit.settings->setValue ("routing.bandHidden", true);

        // A plug-in that is not installed, so the slot menu has one to act on.
        juce::PluginDescription ghost;
        ghost.name = "Ghost Verb";
        kit.engine.mixer().getChain (0)->insertSlot (session::makeOfflineSlot (ghost, {}, {}, "gone"), -1);
        const auto session = kit.folder.file ("late.orvelrack");
        ASSERT_TRUE (session.replaceWithText ("<not a session"));

        Held held;
        auto component = makeHolding (kit, held);
        path.open (*component);
        // Without this, a path that opened nothing would pass, because there would be no callback
        // to fire.
        ASSERT_FALSE (held.results.empty() && held.files.empty()) << "the path handed out no callback to fire";
        // Taken after the path was opened, so that whatever opening it changed does not count as
        // the work of a late result.
        const auto before = Observed::of (kit);
        component.reset();

        held.fireAll (everyResult, session);
        // A callback may post its work instead of doing it at once; running the message loop lets
        // that work happen before the state is compared.
        test::pumpFor (20);
        EXPECT_TRUE (Observed::of (kit) == before);
        EXPECT_TRUE (held.results.empty() && held.files.empty()) << "nothing asked anew";
    }
}

TEST (DeferredResults, aHeldResultStillActsWhileItsComponentLives)
{
    // The guard, not a dead callback, is what keeps the late results quiet.
    test::MainComponentKit kit { 8, 8 };
    // Set to true first, so that the "0" expected below can only come from the callback.
    kit.settings->setValue ("routing.bandHidden", true);
    Held held;
    auto component = makeHolding (kit, held);

    component->routing().showRoutingModeMenu (nullptr);
    ASSERT_EQ (held.results.size(), 1u);
    held.results[0] (4); // "Show the 1 to 1 line under the top bar"
    EXPECT_EQ (kit.settings->getValue ("routing.bandHidden"), "0");
}

// Copies each panel's callbacks while the panel lives, removes the panel or its owner, and then
// calls the copies. The copies are needed because the std::function members are destroyed along
// with their panel.
TEST (DeferredResults, panelCallbacksAfterTheirMainComponentOrDialogHasGoneDoNothing)
{
    if (! test::haveDisplay())
        GTEST_SKIP() << "needs a display";

    test::MainComponentKit kit { 8, 8 };
    kit.engine.mixer().setChannelCount (8);
    auto component = kit.make();
    component->heartbeat().setHeartbeatRunning (false);

    // The Routing window's buttons act through the main component, so it
    // closes with it; its callbacks, kept, stay quiet.
    juce::Component::SafePointer<juce::DialogWindow> routing (component->routing().showRoutingWindow());
    ASSERT_NE (routing, nullptr);
    auto* panel = dynamic_cast<RoutingPanel*> (routing->getContentComponent());
    ASSERT_NE (panel, nullptr);
    auto onChanged = panel->onChanged;
    auto onDone = panel->onDone;

    // One closed with its Done.
    juce::Component::SafePointer<juce::DialogWindow> done (component->routing().showRoutingWindow());
    ASSERT_NE (done, nullptr);
    auto* donePanel = dynamic_cast<RoutingPanel*> (done->getContentComponent());
    ASSERT_NE (donePanel, nullptr);
    donePanel->onDone();
    // The window is not expected to be gone when onDone returns, so the message loop runs until
    // the SafePointer turns null.
    EXPECT_TRUE (test::pumpUntil ([&] { return done == nullptr; })) << "Done closes the window";

    // The desk guide's Done after its dialog was closed another way.
    juce::Component::SafePointer<juce::DialogWindow> guide (component->desks().showDeskGuide());
    ASSERT_NE (guide, nullptr);
    auto* guideView = dynamic_cast<DeskGuideView*> (guide->getContentComponent());
    ASSERT_NE (guideView, nullptr);
    auto guideDone = guideView->onDone;
    // Deletes the window directly, without its Done step, so the copied callback then meets a
    // dialog that no longer exists.
    delete guide.getComponent();
    guideDone();

    // The remote panel goes with the main component; its close button's
    // callback, kept, finds no dialog.
    juce::Component::SafePointer<juce::DialogWindow> remote (component->remote().showRemotePanel());
    ASSERT_NE (remote, nullptr);
    auto* remotePanel = dynamic_cast<RemotePanel*> (remote->getContentComponent());
    ASSERT_NE (remotePanel, nullptr);
    auto remoteClose = remotePanel->onClose;
    auto remoteEnabled = remotePanel->onEnabledChanged;

    // The Audio I/O page goes with it too; its callbacks, kept, stay quiet.
    component->routing().showAudioIOPage (0);
    auto* page = component->routing().getAudioIOPanel();
    ASSERT_NE (page, nullptr);
    juce::Component::SafePointer<AudioIOPanel> safePage (page);
    auto pageChanged = page->onChanged;
    auto pageAddChannel = page->onAddChannel;
    auto pageRemoveChannels = page->onRemoveChannels;
    auto pageMakeStereo = page->onMakeStereo;
    auto pageAddMix = page->onAddMix;
    auto pageRemoveMix = page->onRemoveMix;
    auto pageResetOutputs = page->onResetOutputs;
    auto pageDone = page->onDone;

    // From here on no callback has a main component to act on. The SafePointers turn null when
    // their components are deleted, which shows that the remote dialog and the page went too.
    component.reset();
    EXPECT_EQ (remote, nullptr);
    EXPECT_EQ (safePage, nullptr);
    // Counted after the deletion, so that only what the callbacks do can make a difference.
    const auto buses = kit.engine.buses.size();
    pageChanged();
    pageAddChannel (true);
    pageRemoveChannels ({ 0 });
    pageMakeStereo (0);
    pageAddMix (true);
    pageRemoveMix (0);
    pageResetOutputs();
    pageDone();
    EXPECT_EQ (kit.engine.buses.size(), buses);
    remoteClose();
    remoteEnabled (true);

    EXPECT_EQ (routing, nullptr) << "the Routing window went with its main component";
    const auto channels = kit.engine.channels.size();
    onChanged();
    onDone();
    EXPECT_EQ (kit.engine.channels.size(), channels);
}

// The same step is called twice, once with the dialog open and once after it has gone, and then a
// step made from null is called.
TEST (DeferredResults, theCloseDialogStepClosesALiveDialogAndIgnoresAGoneOne)
{
    if (! test::haveDisplay())
        GTEST_SKIP() << "needs a display";

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Late";
    // The window takes ownership of this component, so deleting the window deletes it as well.
    options.content.setOwned (new juce::Component());
    options.content->setSize (100, 60);
    juce::Component::SafePointer<juce::DialogWindow> dialog (options.launchAsync());
    ASSERT_NE (dialog, nullptr);

    const auto close = makeCloseDialogStep (dialog);
    close();
    // Waits for the deletion, so that the second call is sure to find no dialog.
    EXPECT_TRUE (test::pumpUntil ([&] { return dialog == nullptr; }));
    close();

    makeCloseDialogStep (nullptr)();
}

TEST (DeferredResults, aPostedUserKeyRefreshAfterItsComponentIsDeletedDoesNothing)
{
    test::MainComponentKit kit { 8, 8 };
    auto component = kit.make();
    component->heartbeat().setHeartbeatRunning (false);
    ASSERT_NE (kit.engine.userKeys.onChange, nullptr);
    kit.engine.userKeys.onChange(); // posts the refresh
    // Deleted before the message loop has run, so the posted refresh is still waiting when its
    // component goes.
    component.reset();
    EXPECT_EQ (kit.engine.userKeys.onChange, nullptr) << "the engine no longer calls into the window";
    // Delivers the waiting refresh. Nothing is compared afterwards: the test passes if the call
    // does no harm.
    test::pumpFor (30);
}

// The 192 inputs are cut to 128, while the 8 outputs are below the limit and come back unchanged.
TEST (DeferredResults, undoRoutingCountsAtMostTheFirst128ChannelsOfTheEngine)
{
    test::MainComponentKit kit { 192, 8 };
    auto component = kit.make();
    component->heartbeat().setHeartbeatRunning (false);
    int inputs = 0, outputs = 0;
    component->devices().getDeviceChannelCounts (inputs, outputs);
    EXPECT_EQ (inputs, 128);
    EXPECT_EQ (outputs, 8);
}

// Mixes opening, answering, posting, closing and deleting in random order, to reach sequences the
// tests above do not spell out. It compares no state, so it fails by crashing or by a sanitizer
// report.
TEST (DeferredResults, aSeededRandomRunOfResultsPostsClosesAndDeletionsStaysSound)
{
    // ORVEL_TEST_SEED repeats a run.
    const auto given = juce::SystemStats::getEnvironmentVariable ("ORVEL_TEST_SEED", {});
    const auto seed = given.isNotEmpty() ? (unsigned) given.getLargeIntValue() : (unsigned) juce::Time::currentTimeMillis();
    // Printed at the start because SCOPED_TRACE text appears only with a failed assertion, which a
    // crash would never reach.
    std::printf ("deferred results seed %u\n", seed);
    SCOPED_TRACE ("seed " + std::to_string (seed));
    // The standard fixes the numbers this generator gives for a seed. The draws below use a plain
    // remainder, as the results of the standard distributions may differ between libraries.
    std::mt19937 random (seed);

    test::MainComponentKit kit { 8, 8 };
    kit.engine.mixer().setChannelCount (8);
    const auto session = kit.folder.file ("late.orvelrack");
    ASSERT_TRUE (session.replaceWithText ("<not a session"));
    kit.engine.mixer().addBus ("Wedge", false, true);
    Held held;
    const auto display = test::haveDisplay();

    // On the desktop as the program's window is: a channel's name editor is
    // modal, and JUCE brings the modal windows forward in a loop without end
    // when the top modal component has no window of its own to come forward.
    const auto makeWindow = [&kit, &held, display]
    {
        auto made = makeHolding (kit, held);

        if (display)
            made->addToDesktop (0);

        return made;
    };

    auto component = makeWindow();
    const auto& paths = resultPaths();
    // Closed windows leave a null entry behind and entries are never removed, so the limit of 4
    // below counts windows opened during the run and not those open now.
    std::vector<juce::Component::SafePointer<juce::DialogWindow>> dialogs;

    for (int step = 0; step < 300; ++step)
    {
        // Opening a path has two chances in seven and each other action one; the default case is
        // the remainder 6.
        switch (random() % 7)
        {
            case 0: case 1:
                if (component != nullptr)
                    paths[random() % paths.size()].open (*component);
                break;
            case 2:
                // Fires 0 or 1 at everything held, including callbacks from components deleted in
                // earlier steps, since deleting a component does not empty held.
                held.fireAll ({ (int) (random() % 2) }, session);
                break;
            case 3:
                if (component != nullptr && kit.engine.userKeys.onChange != nullptr)
                    kit.engine.userKeys.onChange();
                // Runs even without a component, so that refreshes posted before a deletion are
                // delivered after it.
                test::pumpFor (1);
                break;
            case 4:
                // Once four windows have been opened, or while there is no component or display,
                // this step closes a random entry instead. That entry may already be null, which
                // the close step accepts.
                if (component != nullptr && display && dialogs.size() < 4)
                    dialogs.emplace_back (random() % 2 == 0 ? component->routing().showRoutingWindow() : component->desks().showDeskGuide());
                else if (! dialogs.empty())
                    makeCloseDialogStep (dialogs[random() % dialogs.size()])();
                break;
            case 5:
                component.reset();
                break;
            default:
                if (component == nullptr)
                    component = makeWindow();
                break;
        }
    }

    // Deletes the last component before the remaining callbacks get the full set of values, so
    // that none of them has a living one to act on.
    component.reset();
    held.fireAll (everyResult, session);

    // Removes the windows still open; deleting a null pointer does nothing, so closed ones need no
    // check.
    for (auto& dialog : dialogs)
        delete dialog.getComponent();

    // Lets calls that are still posted, such as close steps for the windows just deleted, run
    // before the kit goes.
    test::pumpFor (20);
}

} // namespace
} // namespace tarvik
