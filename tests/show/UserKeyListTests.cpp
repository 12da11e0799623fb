/*
 * Drives the list in which the plug-ins of one user key are ticked, and checks what it shows, what
 * it writes to the key and what it reports. The list reads the engine's chains and the key on
 * reload, builds its rows from groups, filter and folding, and answers clicks by changing the key
 * in the engine. A test therefore changes the key or a chain, reloads where the rows depend on it,
 * clicks at a fixed x and reads the key back. The last tests check the text of note values without
 * a list.
 */
#include "show/UserKeyList.h"

#include "UserKeyTestSession.h"
#include "plugins/PluginControlDispatch.h"
#include "show/UserKeyDrawing.h"
#include "ui/Skins.h"
#include "views/ViewTestHelpers.h"

#include <chrono>
#include <thread>

namespace tarvik
{
namespace
{
using Kind = UserKey::Kind;
using orvelui::test::closeColour;
using test::clickAt;

// Counts the list's change calls and keeps its messages, so a test can tell one report per click
// from several, or from none.
class UserKeyListTest : public test::UserKeySession
{
protected:
    void SetUp() override
    {
        UserKeySession::SetUp();
        // The base set-up has to run first: it fills the channels and chains that the list is
        // about to read.
        list = std::make_unique<UserKeyEditor::List> (engine, keyIndex);
        // The width matters, as chipX is measured from it. The height is only a start, since
        // building the rows sets it anew.
        list->setSize (listWidth, 10);
        list->onChanged = [this] { ++changes; };
        list->onMessage = [this] (const juce::String& text) { messages.add (text); };
        list->showMenu = menu.shower();
        // Loading with false leaves the groups closed, so tests begin with the rows "002202".
        list->reload (false);
    }

    void TearDown() override
    {
        // The list goes while the chains it was filled from still hold their slots; the base
        // empties them next. A test that has already destroyed the list does no harm here.
        list.reset();
        UserKeySession::TearDown();
    }

    // The key in the engine itself, not a copy: what a click writes can be read here at once.
    UserKey& key() { return engine.userKeys.keys[keyIndex]; }

    /** The rows as type digits, "0" header, "1" under a header, "2" single. */
    juce::String rowTypes() const
    {
        juce::String types;

        for (const auto& row : list->getRows())
            types << row.type;

        return types;
    }

    /** The index of the row of a group's entry (-1 for its header). */
    int rowOf (int target, int entry) const
    {
        // A row knows its group by index, not by target, so the target is looked up through the
        // groups. A group shown as a single row is found with entry 0. An entry of a closed group
        // has no row and gives -1.
        const auto& rows = list->getRows();

        for (int i = 0; i < (int) rows.size(); ++i)
            if (list->getGroups()[(size_t) rows[(size_t) i].group].target == target && rows[(size_t) i].entry == entry)
                return i;

        return -1;
    }

    /** A click at x on the row of a group's entry (-1: its header). */
    void clickRow (int target, int entry, int x)
    {
        const auto index = rowOf (target, entry);
        // A failed ASSERT leaves this helper only; the test that called it goes on, marked as
        // failed.
        ASSERT_GE (index, 0) << "no row for " << target << " " << entry;
        // The row is looked up for each click, because folding and reloading move the rows below.
        clickAt (*list, list->getRowBounds (index).getCentre().withX (x).toFloat());
    }

    // Refers to the list's own group, so take it again after a reload instead of keeping it. A
    // missing group fails the test but still returns an empty static one, which is there for the
    // caller to read.
    const UserKeyEditor::List::Group& group (int target) const
    {
        for (const auto& g : list->getGroups())
            if (g.target == target)
                return g;

        ADD_FAILURE() << "no group " << target;
        static const UserKeyEditor::List::Group none;
        return none;
    }

    static constexpr int keyIndex = 2;
    static constexpr int tickX = 40;    // inside the tick box of any row type
    static constexpr int nameX = 300;   // on the name: folds a header
    static constexpr int chipX = listWidth - 50;

    std::unique_ptr<UserKeyEditor::List> list;
    test::CapturedMenu menu;
    int changes = 0;
    juce::StringArray messages;
};

//==============================================================================
TEST_F (UserKeyListTest, reloadGroupsChannelsBusesAndMainInOrderWithTheirColoursAndNoHiddenHalfOrEmptyChain)
{
    juce::StringArray seen;

    for (const auto& g : list->getGroups())
    {
        juce::StringArray names;

        for (const auto& e : g.entries)
        {
            names.add (e.name);
            EXPECT_EQ (e.target, g.target);
            EXPECT_EQ (e.group, g.name);
        }

        seen.add (juce::String (g.target) + " " + g.name + ": " + names.joinIntoString (","));
    }

    // Snare (1) and Bass (5) have no plug-ins and 4 is the right half of Keys, so those three
    // targets are missing. One string for everything catches a wrong order, name or target in a
    // single comparison.
    EXPECT_EQ (seen.joinIntoString (" | "),
               "0 Kick: Gate,EQ | 2 Vox: Comp,EQ,De-esser | 3 Keys: EQ | 1000 Drums: Glue | 1001 Verbs: Plate,Hall | 2000 Main L/R: Limiter");

    // A channel's colour is taken as it is, while those of buses and the main output go through
    // the skin.
    EXPECT_EQ (group (kick).colour, juce::Colour (engine.channels[kick]->colour));
    EXPECT_EQ (group (drums).colour, juce::Colour (orvelui::skinColour (0xff52d3a3)));
    EXPECT_EQ (group (engine::mainTarget).colour, juce::Colour (orvelui::skinColour (0xffddb66e)));

    // The flat entries are the groups' in the same order, uids in slot order.
    ASSERT_EQ (list->getEntries().size(), 10u);
    // Kick takes the flat places 0 and 1, so Vox starts at 2 and its third slot is at 4. Comparing
    // uids matters because three chains hold a plug-in named EQ.
    EXPECT_EQ (list->getEntries()[2].uid, slotAt (vox, 0).uid);
    EXPECT_EQ (list->getEntries()[4].uid, slotAt (vox, 2).uid);
}

// Runs the chains on a second thread while this one reloads without pause. Each fake plug-in
// counts its blocks, so a chain passed over even once ends with a count below the number of
// rounds.
TEST_F (UserKeyListTest, reloadReadsTheChainsWithoutMakingTheAudioThreadSkipABlock)
{
    // Collected before the thread starts, so that the thread never touches the groups that reload
    // rebuilds.
    std::vector<PluginChain*> chains;

    for (const auto& g : list->getGroups())
        chains.push_back (engine.mixer().getChain (g.target));

    std::atomic<bool> stopping { false };
    std::atomic<int> rounds { 0 };
    constexpr int block = 256;

    // The thread uses locals of this test by reference. Nothing between here and the join may
    // leave the test early: destroying a thread that is still joinable ends the program.
    std::thread audio ([&] {
        std::vector<float> left ((size_t) block, 0.25f), right ((size_t) block, -0.25f);
        float* io[2] { left.data(), right.data() };
        // 256 samples at 48000 Hz last about 5.3 ms, which makes some 375 rounds in the two
        // seconds.
        const auto period = std::chrono::duration<double> (block / 48000.0);
        auto next = std::chrono::steady_clock::now();

        while (! stopping.load())
        {
            for (auto* chain : chains)
                chain->process (io, block, nullptr, -1);

            rounds.fetch_add (1);
            // Counted from the planned time, not from now, so a late round is caught up and the
            // pace does not drift.
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (next);
        }
    });

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (2);
    int reloads = 0;

    while (std::chrono::steady_clock::now() < end)
    {
        list->reload (true);
        ++reloads;
    }

    // The loop ends only on this flag, so it must be set before the join. After the join the
    // counters no longer move and can be compared.
    stopping = true;
    audio.join();
    // With no round at all, every count would match at zero and the test would prove nothing.
    ASSERT_GT (rounds.load(), 0);
    EXPECT_EQ (list->getEntries().size(), 10u);

    int dry = 0;

    for (auto* chain : chains)
        for (int i = 0; i < chain->getNumSlots(); ++i)
            dry += test::fakeOf (chain->getSlot (i))->blocksProcessed.load() != rounds.load() ? 1 : 0;

    EXPECT_EQ (dry, 0) << "plug-ins passed over during " << reloads << " reloads, " << rounds.load() << " blocks";
}

//==============================================================================
struct RowsCase
{
    const char* filter;
    bool openAll;
    const char* types;
};

// Each case gets a fresh list with its groups closed, so opening them in one case does not reach
// the next.
class UserKeyListRows : public UserKeyListTest, public testing::WithParamInterface<RowsCase> {};

TEST_P (UserKeyListRows, rowsFollowTheFilterAndTheOpenGroups)
{
    const auto& c = GetParam();

    // One call opens everything here because the list starts with closed groups.
    if (c.openAll)
        list->openOrCloseAll();

    // The rows are made in rebuildRows, so it has to follow a change of the filter.
    list->filter = c.filter;
    list->rebuildRows();
    EXPECT_EQ (rowTypes(), juce::String (c.types)) << "filter \"" << c.filter << "\"";

    int height = 0;

    // Rows under a header are 28 high, the others 34. With all groups open, 6 x 34 + 7 x 28 = 400.
    for (const auto& row : list->getRows())
        height += row.type == 1 ? 28 : 34;

    // The list keeps at least 102, so "011" with 34 + 28 + 28 = 90 still gives 102, and so does an
    // empty result.
    EXPECT_EQ (list->getHeight(), juce::jmax (102, height));
}

// Groups: Kick (2), Vox (3), Keys (1), Drums (1), Verbs (2), Main (1).
INSTANTIATE_TEST_SUITE_P (Filters, UserKeyListRows,
                          testing::Values (RowsCase { "", false, "002202" },
                                           RowsCase { "", true, "0110111220112" },
                                           RowsCase { "kICK", false, "011" },        // a channel's name opens its closed group
                                           RowsCase { "eq", false, "01012" },        // Vox lists only its EQ, Keys has no header
                                           RowsCase { "Verbs", false, "011" },
                                           RowsCase { "limit", false, "2" },
                                           RowsCase { "xyz", false, "" }));

TEST_F (UserKeyListTest, openAllOpensEveryGroupAndCloseAllClosesThem)
{
    // The same call opens and closes: it opens all groups while one is closed, and closes them
    // when none is.
    EXPECT_TRUE (list->hasClosedGroup());
    list->openOrCloseAll();
    EXPECT_FALSE (list->hasClosedGroup());
    EXPECT_TRUE (list->isOpen (vox));

    // A header click folds its group; the list has a closed group again.
    clickRow (vox, -1, nameX);
    EXPECT_FALSE (list->isOpen (vox));
    EXPECT_TRUE (list->hasClosedGroup());
    EXPECT_EQ (changes, 0) << "folding changes no key";

    // Only Vox is closed now, yet this call opens instead of closing. It takes the second call to
    // close them all.
    list->openOrCloseAll();
    EXPECT_FALSE (list->hasClosedGroup());
    list->openOrCloseAll();
    EXPECT_TRUE (list->hasClosedGroup());
    EXPECT_EQ (rowTypes(), "002202");
}

TEST_F (UserKeyListTest, reloadOpensTheGroupsOfTickedEntriesOnlyWhenAsked)
{
    // Hall is the second entry of Verbs. The key is changed behind the list's back, so the list
    // must reload before it can open the group.
    key().plugins = { slotAt (verbs, 1).uid };
    list->reload (false);
    EXPECT_FALSE (list->isOpen (verbs));
    list->reload (true);
    EXPECT_TRUE (list->isOpen (verbs));
    EXPECT_EQ (rowTypes(), "00220112");
}

//==============================================================================
TEST_F (UserKeyListTest, aHeaderTickWithTwoOfThreeTickedTicksTheThirdAndAgainUnticksAll)
{
    // No reload is needed for the count, as the list reads the ticks from the key.
    key().plugins = { slotAt (vox, 0).uid, slotAt (vox, 2).uid };
    EXPECT_EQ (list->countTicked (group (vox)), 2);

    // A partly ticked group is completed, not cleared. A size of 3 shows that the two ticked
    // before were not added twice, and the whole click counts as one change.
    clickRow (vox, -1, tickX);
    EXPECT_EQ (list->countTicked (group (vox)), 3);
    EXPECT_EQ (key().plugins.size(), 3);
    EXPECT_EQ (changes, 1);
    EXPECT_FALSE (list->isOpen (vox)) << "the tick box does not fold";

    clickRow (vox, -1, tickX);
    EXPECT_EQ (list->countTicked (group (vox)), 0);
    EXPECT_TRUE (key().plugins.isEmpty());
    EXPECT_EQ (changes, 2);
}

TEST_F (UserKeyListTest, aPlugInTickedWhileTheKeyIsOffIsBypassedAtOnceAndUntickingSwitchesItOn)
{
    auto& keysEq = slotAt (keys, 0);
    key().plugins = { slotAt (kick, 0).uid };
    // Switching the key off bypasses the plug-ins it already has; the assertion makes sure of that
    // before another one joins.
    engine.userKeys.setPluginsOff (engine, keyIndex, true);
    ASSERT_TRUE (slotAt (kick, 0).bypassed.load());

    clickRow (keys, 0, tickX);
    EXPECT_TRUE (key().plugins.contains (keysEq.uid));
    EXPECT_TRUE (keysEq.bypassed.load()) << "a new tick takes the key's off state";

    clickRow (keys, 0, tickX);
    EXPECT_FALSE (key().plugins.contains (keysEq.uid));
    EXPECT_FALSE (keysEq.bypassed.load()) << "no key would switch it on again";
    EXPECT_EQ (changes, 2);

    // With the key on, ticking and unticking leave a plug-in the user bypassed as it is.
    engine.userKeys.setPluginsOff (engine, keyIndex, false);
    // Set directly, as if the user had bypassed the plug-in himself. Ticking it under a key that
    // is on clears this bypass; unticking it there leaves the bypass alone, which is why it is set
    // again before the second click.
    keysEq.bypassed = true;
    clickRow (keys, 0, tickX);
    EXPECT_FALSE (keysEq.bypassed.load()) << "it joins a key that is on, as on";
    keysEq.bypassed = true;
    clickRow (keys, 0, tickX);
    EXPECT_TRUE (keysEq.bypassed.load());
}

TEST_F (UserKeyListTest, aDelayThatCannotBeDrivenIsReportedAndLeavesTheKeyUnchanged)
{
    key().kind = Kind::tap;
    // A slot without a processor stands for a plug-in that is not running.
    auto offline = std::make_unique<PluginSlot>();
    offline->description.name = "Echo Boy";
    offline->message = "Not installed";
    insert (bass, std::move (offline));
    // Both the key's kind and the Bass chain have changed since the first load; without this there
    // would be no Bass row to click.
    list->reload (false);
    ASSERT_TRUE (list->isDelayMode());

    clickRow (bass, 0, tickX);
    clickRow (drums, 0, tickX);

    // One message per click, in the order of the clicks. Glue is running but offers no parameter
    // to drive, so it fails for a different reason than Echo Boy.
    EXPECT_EQ (messages.joinIntoString ("\n"),
               "Echo Boy isn't running, so its time can't be found.\n"
               "No time or tempo control found on Glue (Drums).");
    EXPECT_TRUE (key().tempoTargets.empty());
    EXPECT_TRUE (key().plugins.isEmpty());
    EXPECT_EQ (changes, 0);
}

TEST_F (UserKeyListTest, aDelayTickDrivesTheTestPlugInsDelayTimeAtOnceAndItsChipSetsTheNote)
{
    auto& delay = addBundle (bass, "OrvelTestStereoGain");
    key().kind = Kind::setTempo;
    // A quarter note at 100 BPM lasts 60000 / 100 = 600 ms, the delay time expected after the
    // tick.
    key().bpm = 100.0;
    list->reload (false);

    clickRow (bass, 0, tickX);
    ASSERT_EQ (key().tempoTargets.size(), 1u);
    // A copy, so the parameter's index stays at hand when the target is removed. Later notes are
    // read from the key, since this copy does not follow them.
    const auto target = key().tempoTargets[0];
    EXPECT_EQ (target.uid, delay.uid);
    EXPECT_EQ (target.paramName, "Delay Time");
    EXPECT_TRUE (target.ms);
    EXPECT_DOUBLE_EQ (target.note, 1.0);
    EXPECT_EQ (changes, 1);

    // Reads the time back from the plug-in's own display text, which proves that the parameter
    // moved and not just the key's data.
    const auto shownMs = [&] {
        return parseDisplayNumber (delay.processor->getParameters()[target.param]->getCurrentValueAsText(), true);
    };
    EXPECT_NEAR (shownMs(), 600.0, 2.0);

    // The chip of a time target opens the note menu at the chip, ticked at 1/4.
    clickRow (bass, 0, chipX);
    // Without a menu there is no answer function, and calling an empty one would throw.
    ASSERT_EQ (menu.shown, 1);
    EXPECT_EQ (menu.texts().joinIntoString ("|"),
               "1/2|Dotted 1/4|1/4*|1/4 triplet|Dotted 1/8|1/8|1/8 triplet|Dotted 1/16|1/16");
    // The chip lies in the list's coordinates, the menu's target area in those of the screen.
    const auto chip = list->chipBounds (list->getRowBounds (rowOf (bass, 0)));
    EXPECT_EQ (menu.options.getTargetScreenArea(), list->localAreaToGlobal (chip));
    EXPECT_EQ (key().tempoTargets.size(), 1u) << "the chip does not untick";

    menu.answer (0);
    EXPECT_DOUBLE_EQ (key().tempoTargets[0].note, 1.0);
    EXPECT_EQ (changes, 1) << "a dismissed menu changes nothing";

    clickRow (bass, 0, chipX);
    // Answers count from 1, so 6 is the sixth text above. An eighth is half a beat: 300 ms at 100
    // BPM.
    menu.answer (6); // "1/8"
    EXPECT_DOUBLE_EQ (key().tempoTargets[0].note, 0.5);
    EXPECT_NEAR (shownMs(), 300.0, 2.0);
    EXPECT_EQ (changes, 2);

    // Unticking removes the target.
    clickRow (bass, 0, tickX);
    EXPECT_TRUE (key().tempoTargets.empty());
}

TEST_F (UserKeyListTest, theChipOfATempoTargetFlipsTheTickInsteadOfOpeningTheMenu)
{
    key().kind = Kind::tap;
    // The fourth value, false, makes this a tempo target, not a time. A tempo has no note to
    // choose, so a click on its chip acts like one on the tick box.
    key().tempoTargets = { { slotAt (engine::mainTarget, 0).uid, 0, "Tempo", false, 1.0 } };
    list->reload (false);

    clickRow (engine::mainTarget, 0, chipX);
    EXPECT_EQ (menu.shown, 0);
    EXPECT_TRUE (key().tempoTargets.empty());
    EXPECT_EQ (changes, 1);
}

TEST_F (UserKeyListTest, aNoteMenuAnsweredAfterTheListWentChangesNothing)
{
    auto& delay = addBundle (bass, "OrvelTestStereoGain");
    key().kind = Kind::tap;
    key().tempoTargets = { { delay.uid, 0, "Delay Time", true, 1.0 } };
    list->reload (false);
    clickRow (bass, 0, chipX);
    ASSERT_EQ (menu.shown, 1);

    // The menu's answer outlives the list and must notice that the list is gone. Answer 1 would
    // set a half note, 2.0, so the unchanged 1.0 shows that nothing was written.
    list.reset();
    menu.answer (1);
    EXPECT_DOUBLE_EQ (key().tempoTargets[0].note, 1.0);
}

//==============================================================================
struct NoteCase
{
    // Counted in quarter notes: 2.0 is a half note, 0.375 a dotted sixteenth.
    double beats;
    const char* text;
};

class NoteValueText : public testing::TestWithParam<NoteCase> {};

// The cases lie on both sides of the limit: 0.0005 off a triplet keeps its name, 0.002 off gives
// beats with two decimals. 0.37 is 0.005 short of a dotted sixteenth, so it stays a number.
TEST_P (NoteValueText, namesANoteWithinAThousandthElseShowsBeats)
{
    EXPECT_EQ (noteValueText (GetParam().beats), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P (Values, NoteValueText,
                          testing::Values (NoteCase { 2.0, "1/2" }, NoteCase { 1.5, "Dotted 1/4" },
                                           NoteCase { 2.0 / 3.0 + 0.0005, "1/4 triplet" },
                                           NoteCase { 2.0 / 3.0 - 0.0005, "1/4 triplet" },
                                           NoteCase { 2.0 / 3.0 + 0.002, "0.67 beats" },
                                           NoteCase { 0.3, "0.30 beats" }, NoteCase { 0.37, "0.37 beats" },
                                           NoteCase { 0.375, "Dotted 1/16" }));

} // namespace
} // namespace tarvik
