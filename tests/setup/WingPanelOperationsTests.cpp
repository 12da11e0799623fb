// The desk panel's operations end to end against stateful test desks on
// loopback: read, set-up, the set-up-already shortcut, switch, restore,
// mirror and push previews, and what each leaves in the settings.
#include "desks/DeskFactory.h"
#include "desks/testdesk/WingTable.h"
#include "desks/testdesk/X32Table.h"
#include "setup/DeskSettings.h"
#include "setup/DeskSwitch.h"
#include "setup/WingPanelTestSupport.h"
#include "support/TestSupport.h"
#include "ui/Theme.h"
#include "ui/UiKit.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using Stage = WingPanel::Stage;

/** A WING whose 40 channels hear the desk's local inputs 1 to 40. */
test::WingModel wingModel()
{
    // Channel indexes start at 0 but desk inputs at 1, so index 0 hears LCL input 1 and is named
    // "Ch 1", and index 39 hears input 40.
    auto m = test::WingModel::blank();
    for (int c = 0; c < 40; ++c)
    {
        m.channels[(size_t) c].grp = "LCL";
        m.channels[(size_t) c].in = c + 1;
        m.channels[(size_t) c].name = "Ch " + juce::String (c + 1);
    }
    return m;
}

// One call of the panel's result callback. The member order matters: open() fills it as { title,
// message, good }.
struct Result
{
    juce::String title, message;
    bool good = false;
};

/** A WING and an X32 on loopback; panels that read them through the typed address. */
struct DeskPanelOperations : testing::Test
{
    // Both desks are loaded and given their discovery replies before a panel exists, because a
    // panel starts looking for its desk as soon as a test opens it.
    DeskPanelOperations()
    {
        orvelui::initUiKit();
        test::loadWing (wing, wingModel());
        // The "S1" field is the serial that idOf() returns for the WING. The settings keys in the
        // tests are built from it, so the two must change together.
        wing.setWingDiscoveryAnswer ("WING,127.0.0.1,FOH,wing-compact,S1,3.0.5");
        test::loadX32 (x32, test::X32Model());
        remote::OscMessage info;
        // This reply carries no serial. The id the tests expect, "X32-FOH", is made of its model
        // and name fields, so changing either text here means changing idOf() too.
        for (const auto* t : { "127.0.0.1", "FOH", "X32", "4.06" })
            info.arguments.push_back (remote::OscArg::ofText (t));
        x32.setReply ("/xinfo", info.arguments);
    }

    // Closes the panel, then waits for jobs that outlived one. Members are destroyed in reverse
    // order, so matched and results would otherwise go before the panel whose callbacks write to
    // them, and a late job could still reach for the settings or a desk.
    ~DeskPanelOperations() override
    {
        panel.reset();
        WingPanel::Job::waitForAdopted();
    }

    test::TestDesk& deskOf (const juce::String& family) { return family == "X32" ? x32 : wing; }
    juce::String idOf (const juce::String& family) const { return family == "X32" ? "X32-FOH" : "S1"; }

    /** Opens a panel on the family's desk, the page set before its search ends, and waits for it to settle. */
    void open (const juce::String& family, WingPanel::Page page = WingPanel::Page::network, int appChannels = 0)
    {
        // The old panel goes before the new one is built, but settings, results and matched stay.
        // Opening twice in a test therefore acts like a user closing the panel and coming back
        // later.
        panel.reset();
        auto& d = deskOf (family);
        settings.setValue (family == "X32" ? "x32.ip" : "wing.ip", "127.0.0.1");
        // The typed address carries no port, so the loopback network is given the desk's id
        // together with the port it really listens on.
        panel = std::make_unique<WingPanel> (settings, appChannels, remote::makeDesk (family),
                                             test::loopbackNetwork ({ &d }, { { idOf (family), d.getPort() } }, true));
        panel->page = page;
        // Results pile up in call order until a test clears them, while the matched strips are
        // replaced on each call. Both callbacks are in place before settle() lets messages run.
        panel->onResult = [this] (const juce::String& t, const juce::String& m, bool g) { results.push_back ({ t, m, g }); };
        panel->onMatchStrips = [this] (const std::vector<wing::Strip>& s) { matched = s; };
        settle();
    }

    // Pumps messages until the panel rests. A failed ASSERT returns from this helper but not from
    // the calling test, so tests check the stage themselves afterwards.
    void settle()
    {
        ASSERT_TRUE (test::pumpUntil ([this]
                                      {
                                          // Both conditions are needed: the stage must have left
                                          // the busy ones, and the job behind it must have ended,
                                          // before a test may read the panel or start more work.
                                          return panel->stage != Stage::finding && panel->stage != Stage::reading
                                              && panel->stage != Stage::working && ! panel->isJobRunning();
                                      },
                                      60000));
    }

    /** Clicks a button that starts desk work and waits for the work to end. */
    void click (juce::Button& b)
    {
        ASSERT_TRUE (b.isVisible()) << b.getButtonText();
        // triggerClick() only posts the click, so settle() called straight after it could pass on
        // the old resting stage. Waiting for a change from these two values proves the work began.
        // Status counts as well because going from "Through Orvel Rack" to "Desk only" starts and
        // ends on the done stage.
        const auto stageBefore = panel->stage;
        const auto statusBefore = panel->status;
        b.triggerClick();
        ASSERT_TRUE (test::pumpUntil ([&] { return panel->stage != stageBefore || panel->status != statusBefore; }, 10000));
        settle();
    }

    // Joins the captions of the visible buttons in the order given. A hidden button leaves no gap
    // or separator, so one string checks captions, order and visibility together, as in "Apply to
    // the WING | Cancel".
    juce::String texts (const juce::Button& a, const juce::Button& b, const juce::Button& c)
    {
        juce::StringArray shown;
        for (const auto* button : { &a, &b, &c })
            if (button->isVisible())
                shown.add (button->getButtonText());
        return shown.joinIntoString (" | ");
    }

    juce::String footer() { return texts (panel->primaryButton, panel->secondButton, panel->thirdButton); }

    test::TestDesk wing, x32;
    juce::PropertySet settings;
    std::unique_ptr<WingPanel> panel;
    std::vector<Result> results;
    std::vector<wing::Strip> matched;
};

// Runs the same life cycle on each family: preview, apply, reopen, bypass, restore, reopen. Every
// step relies on the desk state and settings left by the one before, so the steps can't be
// reordered.
TEST_F (DeskPanelOperations, setUpSwitchAndRestoreRoundTripOnBothFamilies)
{
    for (const auto* family : { "WING", "X32" })
    {
        results.clear();
        // key is the lower-case prefix of the settings entries, while word is the name shown in
        // titles, captions and the saved desk name.
        const auto key = juce::String (family) == "X32" ? "x32" : "wing";
        const auto id = idOf (family);
        const auto word = juce::String (family) == "X32" ? "X32" : "WING";

        open (family);
        ASSERT_EQ (panel->stage, Stage::previewing) << family << ": " << panel->status << " " << panel->detail;
        EXPECT_EQ (settings.getValue (juce::String (key) + ".serial"), id);
        EXPECT_EQ (settings.getValue (juce::String (key) + ".name"), word);
        // The proposed count is what the desk already has set up, held between 1 and the desk's
        // maximum, so a desk with none set up proposes 1 and not 0.
        EXPECT_EQ (panel->setupChannels, juce::jlimit (1, panel->getDesk().getMaxChannels(), panel->getDesk().getChannelsSetUp (panel->deskState)));
        // A ValueTree is a shared handle, so plain assignment would follow later edits to the
        // panel's state. The deep copy keeps the routing as first read, for the checks after
        // set-up and after restore.
        const auto first = panel->deskState.createCopy();

        // The synchronous notification runs the box's change handler before this call returns, so
        // the new count and preview can be checked on the next lines without pumping messages.
        panel->channelBox.setSelectedId (8, juce::sendNotificationSync);
        EXPECT_EQ (panel->setupChannels, 8);
        EXPECT_EQ (panel->status, "8 channels will go through Orvel Rack") << family;
        // An ASSERT, because the lines below index the first and last entries.
        ASSERT_GT (panel->getLines().getLines().size(), 2u);
        EXPECT_EQ (panel->getLines().getLines()[0].text, "Through Orvel Rack");
        EXPECT_EQ (panel->getLines().getLines()[0].colour, Theme::greenLight);
        EXPECT_EQ (panel->getLines().getLines().back().text, "Not touched: EQ, dynamics, faders, sends, scenes");
        EXPECT_EQ (footer(), "Apply to the " + juce::String (word) + " | Cancel");

        click (panel->primaryButton);
        ASSERT_EQ (panel->stage, Stage::done) << family << ": " << panel->problems.joinIntoString ("; ");
        EXPECT_EQ (panel->status, "Through Orvel Rack");
        EXPECT_TRUE (panel->through);
        // What is saved must be the routing from before the set-up, not the one the set-up wrote;
        // a restore has nothing else to go back to.
        ASSERT_TRUE (savedDeskRouting (settings, key, id).isEquivalentTo (first)) << "the original is the first read";
        EXPECT_EQ (settings.getIntValue (lastChannelKey (key, id)), 8);
        EXPECT_EQ (readSwitchDesk (settings).id, id);
        ASSERT_EQ (results.size(), 1u);
        EXPECT_EQ (results[0].title, juce::String (word) + " set up");
        EXPECT_TRUE (results[0].good);
        EXPECT_FALSE (matched.empty()) << "the strips follow the desk";
        EXPECT_EQ (footer(), "Desk only (bypass Orvel Rack) | Restore original routing | Close");

        // Read again: set up already, straight to done; a second set-up keeps the first original.
        open (family);
        EXPECT_EQ (panel->stage, Stage::done) << family;
        EXPECT_EQ (panel->status, "Through Orvel Rack");
        EXPECT_EQ (panel->detail, "Channels 1 to 8 are set up for Orvel Rack.");

        // On the done stage the primary button is the bypass, as the footer above shows, not the
        // apply button it was while previewing.
        click (panel->primaryButton);
        EXPECT_EQ (panel->status, "Desk only");
        EXPECT_FALSE (panel->through);
        // results wasn't cleared after the set-up. A count of 2 shows that reopening a desk
        // already set up reported nothing of its own.
        ASSERT_EQ (results.size(), 2u);
        EXPECT_EQ (results[1].title, juce::String (word) + ": desk only");
        // good is false although the switch worked: here it goes with the desk playing its own
        // inputs, not with a failed job.
        EXPECT_FALSE (results[1].good);

        click (panel->secondButton);
        ASSERT_EQ (panel->stage, Stage::done) << family << ": " << panel->problems.joinIntoString ("; ");
        EXPECT_EQ (panel->status, "Original routing restored");
        // A restore clears the saved routing, the saved channel count and the switch's desk
        // together. That is why the next open finds no set-up and goes back to previewing.
        EXPECT_TRUE (settings.getValue (originalRoutingKey (key, id)).isEmpty());
        EXPECT_TRUE (settings.getValue (lastChannelKey (key, id)).isEmpty());
        EXPECT_FALSE (readSwitchDesk (settings).isValid());
        EXPECT_EQ (footer(), "Close");
        EXPECT_EQ (results.back().title, juce::String (word) + " restored");

        open (family);
        EXPECT_EQ (panel->stage, Stage::previewing);
        EXPECT_TRUE (panel->deskState.isEquivalentTo (first)) << family << ": the desk is back as it was";
    }
}

// A page closed (Escape, its close button) while its job runs: the job ends
// on its own and its result still reaches the owner, who matches the strips
// and shows the banner; what the job leaves in the settings is there too.
TEST_F (DeskPanelOperations, aPageClosedWhileItsJobRunsStillHandsTheOwnerTheResult)
{
    // One round of the table. The button is a pointer to member because each round may use a
    // different panel, so no button object exists yet when the table is written.
    struct Step
    {
        const char* what;
        juce::TextButton WingPanel::* button;
        const char* title;
        bool switchRecord; // the switch still has its desk afterwards
    };

    open ("WING");
    ASSERT_EQ (panel->stage, Stage::previewing);
    panel->channelBox.setSelectedId (8, juce::sendNotificationSync);

    for (const auto& step : { Step { "set-up", &WingPanel::primaryButton, "WING set up", true },
                              Step { "desk only", &WingPanel::primaryButton, "WING: desk only", true },
                              Step { "restore", &WingPanel::secondButton, "WING restored", false } })
    {
        // The first round uses the panel opened above, with 8 channels chosen. Later rounds find
        // it null, since the previous one closed it, and reopen on the state that round left
        // behind.
        if (panel == nullptr)
            open ("WING");
        ASSERT_TRUE (((*panel).*step.button).isVisible()) << step.what;

        results.clear();
        matched.clear();
        // Set after the panel has settled and before the click, so that only the job is slowed and
        // the panel can be closed while replies are still outstanding.
        wing.setReplyDelayMs (20); // the job is still at work when the page goes
        ((*panel).*step.button).triggerClick();
        // The click is posted, not run at once. Closing the panel before the job is running would
        // drop the click and leave nothing to outlive the page.
        ASSERT_TRUE (test::pumpUntil ([this] { return panel->isJobRunning(); })) << step.what;
        panel.reset();

        // The panel is gone from here on, so this wait looks at the fixture's own list, which the
        // callback fills.
        ASSERT_TRUE (test::pumpUntil ([this] { return ! results.empty(); }, 60000)) << step.what << ": the result was dropped";
        wing.setReplyDelayMs (0);
        EXPECT_EQ (results[0].title, step.title);
        // Bypassing keeps the desk recorded, so the switch can bring it back through Orvel Rack.
        // Only the restore removes the record.
        EXPECT_EQ (readSwitchDesk (settings).isValid(), step.switchRecord) << step.what;
        if (juce::String (step.what) == "set-up")
        {
            EXPECT_FALSE (matched.empty()) << "the strips follow the desk";
        }
    }

    EXPECT_TRUE (settings.getValue (originalRoutingKey ("wing", "S1")).isEmpty()) << "the restore cleared the saved routing";
}

// Starts with a real set-up so that the desk has a channel count of its own to fall back on when
// neither a saved count nor a device count is given.
TEST_F (DeskPanelOperations, theChannelCountPrefersTheSavedOneThenTheDesksLimitedByTheDevice)
{
    open ("WING");
    panel->channelBox.setSelectedId (8, juce::sendNotificationSync);
    click (panel->primaryButton);
    ASSERT_EQ (panel->status, "Through Orvel Rack");

    // A 0 in saved or appChannels means there is none. With { 0, 4 } the device's 4 is used; with
    // { 6, 4 } the saved 6 wins over the device; with { 99, 0 } the saved 99 is cut to the WING's
    // 40.
    struct Case
    {
        int saved;
        int appChannels;
        int expected;
    };

    // -1: the channels the desk has set up itself.
    for (const auto& c : { Case { 0, 0, -1 }, Case { 0, 4, 4 }, Case { 6, 4, 6 }, Case { 99, 0, 40 } })
    {
        // The set-up above and the previous case both leave a saved count, so a case without one
        // has to remove the entry.
        if (c.saved > 0)
            settings.setValue (lastChannelKey ("wing", "S1"), c.saved);
        else
            settings.removeValue (lastChannelKey ("wing", "S1"));

        open ("WING", WingPanel::Page::network, c.appChannels);
        const auto expected = c.expected > 0 ? c.expected
                                             : juce::jlimit (1, 40, panel->getDesk().getChannelsSetUp (panel->deskState));
        EXPECT_EQ (panel->setupChannels, expected) << c.saved << " " << c.appChannels;
        // The box may have no item for a count. Its selected id is then 0, JUCE's value for no
        // selection, while setupChannels still holds the number.
        EXPECT_EQ (panel->channelBox.getSelectedId(), panel->channelBox.indexOfItemId (expected) >= 0 ? expected : 0);
    }
}

TEST_F (DeskPanelOperations, mirrorAndPushPreviews)
{
    // Nothing is set up on the desk yet, so the mirror finds no strip and the footer offers no
    // match button.
    open ("WING", WingPanel::Page::mirror);
    ASSERT_EQ (panel->stage, Stage::previewing);
    EXPECT_EQ (panel->status, "0 Orvel Rack strips will match the WING");
    EXPECT_EQ (footer(), "Cancel") << "nothing to match";

    // After a set-up the mirror lists each desk channel.
    open ("WING");
    panel->channelBox.setSelectedId (2, juce::sendNotificationSync);
    click (panel->primaryButton);
    open ("WING", WingPanel::Page::mirror);
    ASSERT_EQ (panel->deskStrips.size(), 2u);
    const auto& entries = panel->getLines().getLines();
    // One heading plus one line for each of the 2 channels makes at least 3 entries.
    ASSERT_GE (entries.size(), 3u);
    EXPECT_EQ (entries[0].text, "Orvel Rack strips, in desk order");
    EXPECT_TRUE (entries[1].text.startsWith ("1  ")) << entries[1].text;
    // The directions cross over: what the desk sends out on USB is what the strip listens to, and
    // what the strip returns comes in on the desk's USB input.
    EXPECT_TRUE (entries[1].text.contains ("listens to USB out 1 (mono)")) << entries[1].text;
    EXPECT_TRUE (entries[1].text.contains ("returns on USB in 1 (mono)")) << entries[1].text;
    EXPECT_EQ (footer(), "Match Orvel Rack to the WING | Cancel");
    panel->primaryButton.triggerClick();
    ASSERT_TRUE (test::pumpUntil ([this] { return panel->stage == Stage::done; }));
    EXPECT_EQ (panel->status, "Orvel Rack matches the WING");
    EXPECT_EQ (matched.size(), 2u);

    // A push with no linked strip.
    open ("WING", WingPanel::Page::push);
    // This panel was given no source of app strips, so the push plan is empty and the reason is
    // found in its skipped list.
    ASSERT_EQ (panel->stage, Stage::previewing);
    EXPECT_EQ (panel->status, "0 desk channels follow Orvel Rack");
    EXPECT_TRUE (panel->plan.skipped.joinIntoString (" ").contains ("No Orvel Rack strip is linked to a desk channel yet"));
    EXPECT_EQ (footer(), "Cancel");
}

TEST_F (DeskPanelOperations, aPushReportsTheSwitchTheDeskReadsBack)
{
    open ("WING");
    panel->channelBox.setSelectedId (2, juce::sendNotificationSync);
    click (panel->primaryButton);
    // The same button has changed its job: the first click applied the set-up, this one bypasses
    // it. The push therefore starts from a desk on its own inputs.
    click (panel->primaryButton); // Desk only
    ASSERT_EQ (panel->status, "Desk only");
    results.clear();

    // The strips return on each other's channels: the push changes both Alts.
    auto strips = matched;
    ASSERT_EQ (strips.size(), 2u);
    // Strip 1 now returns where strip 2 did and the other way round, which gives the push real
    // differences from the desk to write.
    std::swap (strips[0].output, strips[1].output);
    open ("WING", WingPanel::Page::push);
    // open() has already settled with a preview made without strips, so describeChanges() must run
    // again once they are supplied. The lambda holds its own copy of them.
    panel->getAppStrips = [strips] { return strips; };
    panel->describeChanges();
    ASSERT_GE (panel->plan.changeCount, 1) << panel->plan.skipped.joinIntoString ("; ");
    EXPECT_EQ (footer(), "Send to the WING | Cancel");

    click (panel->primaryButton);
    ASSERT_EQ (panel->stage, Stage::done) << panel->problems.joinIntoString ("; ");
    // The panel, the owner's banner and "remote.deskThrough" follow the
    // switch the desk reads back after the push, whatever the plan held.
    const auto switched = wing.getValue ("/io/altsw")->intValue == 1;
    EXPECT_EQ (panel->previewMode, WingPanel::PreviewMode::push);
    EXPECT_EQ (panel->through, switched);
    EXPECT_EQ (panel->status, switched ? "Through Orvel Rack" : "Desk only");
    // The list was cleared before the push, so this also shows that one push reports once.
    ASSERT_EQ (results.size(), 1u);
    EXPECT_EQ (results[0].title, switched ? "WING set up" : "WING: desk only");
    EXPECT_EQ (results[0].good, switched);
}

// Same start as the test above, but the desk's switch is moved back during the push, so the final
// read disagrees with what the push wrote.
TEST_F (DeskPanelOperations, aPushThatLeavesTheDeskOnItsOwnInputsSaysSoOnce)
{
    open ("WING");
    panel->channelBox.setSelectedId (2, juce::sendNotificationSync);
    click (panel->primaryButton);
    click (panel->primaryButton); // Desk only
    ASSERT_EQ (panel->status, "Desk only");
    results.clear();

    auto strips = matched;
    ASSERT_EQ (strips.size(), 2u);
    std::swap (strips[0].output, strips[1].output);
    open ("WING", WingPanel::Page::push);
    panel->getAppStrips = [strips] { return strips; };
    panel->describeChanges();

    // The push switches the desk and reads the switch back; then a hand on
    // the desk puts it back on its own inputs before the desk is read again.
    wing.putBackAfterWrite ("/io/altsw", remote::OscArg::ofInt (0), 1);
    click (panel->primaryButton);
    ASSERT_EQ (panel->stage, Stage::done) << panel->problems.joinIntoString ("; ");
    EXPECT_EQ (panel->status, "Desk only");
    // One result, and it is the desk-only one: the switch position seen for a moment during the
    // push must not be announced as well.
    ASSERT_EQ (results.size(), 1u);
    EXPECT_EQ (results[0].title, "WING: desk only");
    // The routing for both channels was still written, so the message tells the user they'll
    // return once the desk is switched.
    EXPECT_EQ (results[0].message, "2 channels return from Orvel Rack once the desk is switched to them.");
    EXPECT_FALSE (results[0].good);
}

TEST_F (DeskPanelOperations, aSetUpKeepsTheNameOfEveryChannel)
{
    // 17 named channels: 7 by a name of their own, 10 by the name of the
    // mic's source, which a WING shows only while the channel plays it.
    auto model = wingModel();
    // Keyed by input group and number: index 7 gives "LCL/8" with the name "Mic 8".
    std::map<juce::String, juce::String> sourceNames;
    // wingModel() names every channel "Ch n". Those names must go first, or no channel would
    // depend on its source for a name.
    for (int c = 0; c < 40; ++c)
        model.channels[(size_t) c].name = {};
    for (int c = 0; c < 7; ++c)
        model.channels[(size_t) c].plainName = "Own " + juce::String (c + 1);
    for (int c = 7; c < 17; ++c)
        sourceNames["LCL/" + juce::String (c + 1)] = "Mic " + juce::String (c + 1);
    // Replaces the model loaded by the fixture's constructor, before any panel has read the desk.
    test::loadWing (wing, model);
    test::nameChannelsBySource (wing, sourceNames);

    open ("WING");
    panel->channelBox.setSelectedId (40, juce::sendNotificationSync);
    click (panel->primaryButton);
    ASSERT_EQ (panel->stage, Stage::done) << panel->problems.joinIntoString ("; ");
    ASSERT_EQ (matched.size(), 40u);
    juce::StringArray names;
    // A channel without a name comes back as "Ch n", so skipping that prefix leaves the 7 own
    // names and 10 source names and drops the other 23.
    for (const auto& strip : matched)
        if (! strip.name.startsWith ("Ch "))
            names.add (strip.name);
    EXPECT_EQ (names.size(), 17) << names.joinIntoString (", ");
    // One sample from each group: index 0 has its own name, index 10 hears input 11 and takes the
    // mic's name, and index 17 is the first with neither.
    EXPECT_EQ (matched[0].name, "Own 1");
    EXPECT_EQ (matched[10].name, "Mic 11");
    EXPECT_EQ (matched[17].name, "Ch 18");

    // The names are the desk's, not only the read-back's: a new read (the
    // mirror, the names page, the next run) finds the same 17, as the
    // channels' own names.
    juce::ValueTree fresh;
    juce::String error;
    bool read = false;
    const auto driver = remote::makeDesk ("WING");
    // The read waits for replies over the network, so it is kept off the message thread. The link
    // lives inside the lambda and closes when the read is over.
    test::offMessageThread ([&]
    {
        remote::OscLink link (wing.getIp(), wing.getPort());
        read = driver->readState (link, fresh, error, {});
    });
    ASSERT_TRUE (read) << error;
    juce::StringArray notes, freshNames;
    for (const auto& strip : driver->getDeskChannels (fresh, notes))
        if (! strip.name.startsWith ("Ch "))
            freshNames.add (strip.name);
    // Comparing the joined text checks the order and spelling of the names as well as their
    // number.
    EXPECT_EQ (freshNames.joinIntoString (", "), names.joinIntoString (", "));
    EXPECT_EQ (wing.getValue ("/ch/11/name")->toString(), "Mic 11");
    EXPECT_EQ (wing.getValue ("/ch/1/name")->toString(), "Own 1");
    EXPECT_EQ (wing.getValue ("/ch/18/name")->toString(), "");
}

TEST_F (DeskPanelOperations, aSavedRoutingThatCannotBeReadIsNeitherRestoredNorDeletedUntilASetUp)
{
    // XML cut off in the middle of a tag, so it can't be parsed, yet the entry isn't empty. The
    // panel has to tell this apart from having no saved routing.
    settings.setValue (originalRoutingKey ("wing", "S1"), "<WingRouting io=");

    open ("WING", WingPanel::Page::names);
    ASSERT_EQ (panel->stage, Stage::done);
    EXPECT_EQ (panel->status, "Names copied from the WING");
    EXPECT_EQ (footer(), "Close") << "no restore of a routing that can't be read";
    EXPECT_TRUE (panel->problems.contains (WingPanel::damagedOriginalText));
    // The damaged text must survive unchanged, since merely opening a page is no consent to
    // discard it.
    EXPECT_EQ (settings.getValue (originalRoutingKey ("wing", "S1")), "<WingRouting io=");

    open ("WING");
    ASSERT_EQ (panel->stage, Stage::previewing) << "no set-up to switch";
    EXPECT_EQ (panel->getLines().getLines()[0].text, "Saved routing can't be read");
    EXPECT_EQ (panel->getLines().getLines()[0].colour, Theme::warn);
    // The state just before the set-up, which becomes the new original once the user confirms.
    const auto now = panel->deskState.createCopy();

    click (panel->primaryButton);
    ASSERT_EQ (panel->stage, Stage::done);
    EXPECT_TRUE (savedDeskRouting (settings, "wing", "S1").isEquivalentTo (now)) << "the confirmed set-up replaced it";
    EXPECT_EQ (footer(), "Desk only (bypass Orvel Rack) | Restore original routing | Close");
}

TEST_F (DeskPanelOperations, aWriteTheDeskIgnoresFailsTheSetUpAndKeepsTheOriginal)
{
    open ("WING");
    panel->channelBox.setSelectedId (2, juce::sendNotificationSync);
    // At least two messages, so that back() is valid and the set-up has another write besides the
    // ignored one.
    ASSERT_GE (panel->plan.messages.size(), 2u);
    // Copied before the click, so that it doesn't depend on the plan staying as it is while the
    // job runs.
    const auto address = panel->plan.messages.back().address;
    wing.ignoreWritesTo (address);

    click (panel->primaryButton);
    ASSERT_EQ (panel->stage, Stage::failed);
    EXPECT_EQ (panel->status, "The WING didn't take every change");
    EXPECT_TRUE (panel->problems.joinIntoString ("\n").contains (address)) << panel->problems.joinIntoString ("\n");
    // The original is kept even though the set-up failed: some changes may have reached the desk,
    // and this is the record of how it was before them.
    EXPECT_TRUE (savedDeskRouting (settings, "wing", "S1").isValid());
    EXPECT_EQ (footer(), "Try again | Close");
}

// The family last opened and the desk the switch acts on are separate settings. Opening the X32
// moves the first and must leave the second on the WING.
TEST_F (DeskPanelOperations, readingAnotherDeskLeavesTheSwitchOnTheDeskSetUp)
{
    open ("WING");
    click (panel->primaryButton);
    ASSERT_EQ (panel->status, "Through Orvel Rack");
    click (panel->primaryButton); // Desk only
    ASSERT_EQ (panel->status, "Desk only");

    open ("X32");
    EXPECT_EQ (settings.getValue ("remote.family"), "X32");
    EXPECT_EQ (readSwitchDesk (settings).key, "wing");

    juce::String message;
    bool switched = false;
    // Works from the settings without a panel, off the message thread because it talks to the
    // desk. It gets the test desk's port explicitly, and true asks for the path through Orvel
    // Rack.
    test::offMessageThread ([&] { switched = switchDeskFromSettings (settings, true, message, wing.getPort()); });
    EXPECT_TRUE (switched) << message;
    // Read from the test desk itself, so the check doesn't rest on the function's own report.
    EXPECT_EQ (wing.getValue ("/io/altsw")->intValue, 1);
}
} // namespace
} // namespace tarvik
