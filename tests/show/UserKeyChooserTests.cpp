/*
 * Presses the editor's "pick every" button, kind chooser and channel list, then checks what ends
 * up in the UserKey. The fixtures build each component on the session's engine or on the key
 * inside it and count change callbacks, which separates a press that took effect from one that was
 * ignored. Menus are captured instead of shown, so a test opens the menu, looks up an id in it and
 * answers with that id. The chooser reports a pick through onPick, while the channel list writes
 * to the key itself.
 */
#include "show/UserKeyChannels.h"
#include "show/UserKeyKinds.h"
#include "show/UserKeyList.h"

#include "UserKeyTestSession.h"
#include "views/ViewTestHelpers.h"

#include <optional>

namespace tarvik
{
namespace
{
using Kind = UserKey::Kind;
using test::clickAt;

constexpr int keyIndex = 4;

//==============================================================================
class PickEvery : public test::UserKeySession
{
protected:
    void SetUp() override
    {
        UserKeySession::SetUp();
        editor = std::make_unique<UserKeyEditor> (engine, keyIndex);
        editor->getList().setSize (listWidth, 10);
        editor->showMenu = menu.shower();
        editor->onChange = [this] { ++changes; };
    }

    void TearDown() override
    {
        // The editor was built on engine, so it goes before the session does.
        editor.reset();
        UserKeySession::TearDown();
    }

    /** The menu id of the item whose text begins with name + "  (". */
    int idOf (const juce::String& name) const
    {
        for (juce::PopupMenu::MenuItemIterator it (menu.menu); it.next();)
            if (it.getItem().text.startsWith (name + "  ("))
                return it.getItem().itemID;

        // 0 is also the answer for a dismissed menu, so answering with a name that was not found
        // picks nothing.
        return 0;
    }

    UserKey& key() { return engine.userKeys.keys[keyIndex]; }

    std::unique_ptr<UserKeyEditor> editor;
    test::CapturedMenu menu;
    int changes = 0;
};

TEST_F (PickEvery, listsEachNameOnceWithItsCountInTextOrderAndTicksEveryPlugInOfTheChoice)
{
    clickAt (editor->getPickEveryButton(), { 5.0f, 5.0f });
    ASSERT_EQ (menu.shown, 1) << "the button opens the menu";
    EXPECT_EQ (menu.options.getTargetComponent(), &editor->getPickEveryButton());
    EXPECT_EQ (menu.texts().joinIntoString ("|"),
               "#Choose every one of|Comp  (1)|De-esser  (1)|EQ  (3)|Gate  (1)|Glue  (1)|Hall  (1)|Limiter  (1)|Plate  (1)");

    menu.answer (idOf ("EQ"));
    // One EQ each on kick, vox and keys makes up the "(3)" in the menu; the uids are stored in
    // channel order.
    const juce::StringArray eqs { slotAt (kick, 1).uid, slotAt (vox, 1).uid, slotAt (keys, 0).uid };
    EXPECT_EQ (key().plugins, eqs);
    EXPECT_TRUE (editor->getList().isOpen (kick)) << "ticked groups open";
    EXPECT_TRUE (editor->getList().isOpen (vox));
    EXPECT_FALSE (editor->getList().isOpen (verbs));
    EXPECT_EQ (changes, 1);

    // Dismissed: nothing.
    editor->pickEvery();
    menu.answer (0);
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (key().plugins.size(), 3);
}

TEST_F (PickEvery, inDelayModeEveryPlugInOfTheNameGetsADelayTarget)
{
    auto& first = addBundle (snare, "OrvelTestStereoGain");
    auto& second = addBundle (bass, "OrvelTestStereoGain");
    // The kind decides which list the choice fills: tempoTargets for a tap key, plugins in the
    // test above.
    key().kind = Kind::tap;

    editor->pickEvery();
    const auto id = idOf (first.description.name);
    ASSERT_GT (id, 0) << menu.texts().joinIntoString ("|");
    EXPECT_TRUE (menu.texts().contains (first.description.name + "  (2)"));
    menu.answer (id);

    ASSERT_EQ (key().tempoTargets.size(), 2u);
    EXPECT_EQ (key().tempoTargets[0].uid, first.uid);
    EXPECT_EQ (key().tempoTargets[1].uid, second.uid);
    EXPECT_EQ (changes, 1);
}

//==============================================================================
TEST (UserKeyKindGroups, holdTheTwentyOneKindsOnceEachInEightGroups)
{
    juce::StringArray headings;
    juce::Array<int> kinds;

    for (const auto& group : userKeyKindGroups())
    {
        headings.add (group.heading);

        for (auto kind : group.kinds)
            kinds.addIfNotAlreadyThere ((int) kind);
    }

    EXPECT_EQ (headings.joinIntoString ("|"), "PLUG-INS|TEMPO|SCENES|CHANNELS|MIXES|RECORDING|VIEWS|OUT TO OTHER GEAR");
    EXPECT_EQ (kinds.size(), UserKey::numKinds);
    EXPECT_EQ (UserKeyEditor::Kinds::preferredHeight(), 846);
}

struct KindAtCase
{
    int y;
    std::optional<Kind> kind;
};

class KindAt : public testing::TestWithParam<KindAtCase> {};

TEST_P (KindAt, aPressOnAKindRowPicksItAndAHeadingOrBelowTheRowsNothing)
{
    UserKey key;
    UserKeyEditor::Kinds kinds (key);
    kinds.setSize (220, UserKeyEditor::Kinds::preferredHeight());
    std::optional<Kind> picked;
    kinds.onPick = [&] (Kind k) { picked = k; };

    clickAt (kinds, { 100.0f, (float) GetParam().y });
    EXPECT_EQ (picked, GetParam().kind) << "y " << GetParam().y;
}

// The heights probe the edges of the layout. 59 and 60 lie on either side of the border between
// the first two rows; 149 is in the last row of the first group, and 160 in the heading after it.
// 841 still hits the last row, 842 misses it although the component is 846 high, and 900 is below
// the component altogether.
INSTANTIATE_TEST_SUITE_P (Rows, KindAt,
                          testing::Values (KindAtCase { 2, std::nullopt }, KindAtCase { 20, std::nullopt },
                                           KindAtCase { 30, Kind::plugins }, KindAtCase { 59, Kind::plugins },
                                           KindAtCase { 60, Kind::channelFx }, KindAtCase { 149, Kind::openPlugin },
                                           KindAtCase { 160, std::nullopt }, KindAtCase { 176, Kind::tap },
                                           KindAtCase { 420, Kind::mute }, KindAtCase { 841, Kind::midiOut },
                                           KindAtCase { 842, std::nullopt }, KindAtCase { 900, std::nullopt }));

// rowOf() and the hit test must agree on the layout, so the centre of a kind's row has to bring
// back that kind. Comparing whole lists also catches a missing or doubled callback. Solo is
// already current and still reports; ignoring an unchanged kind is left to setKind().
TEST (UserKeyKinds, everyRowPicksItsOwnKindAndTheCurrentOneToo)
{
    UserKey key;
    key.kind = Kind::solo;
    UserKeyEditor::Kinds kinds (key);
    kinds.setSize (220, UserKeyEditor::Kinds::preferredHeight());
    juce::Array<int> picked, expected;
    kinds.onPick = [&] (Kind k) { picked.add ((int) k); };

    for (const auto& group : userKeyKindGroups())
        for (auto kind : group.kinds)
        {
            expected.add ((int) kind);
            clickAt (kinds, UserKeyEditor::Kinds::rowOf (kind, kinds.getWidth()).getCentre().toFloat());
        }

    EXPECT_EQ (picked, expected);
}

//==============================================================================
class ChannelList : public test::UserKeySession
{
protected:
    void SetUp() override
    {
        UserKeySession::SetUp();
        channels = std::make_unique<UserKeyEditor::Channels> (engine, key());
        channels->setSize (400, 10);
        channels->onChanged = [this] { ++changes; };
        channels->refresh();
    }

    /** A press on the n-th shown entry. */
    void press (int n)
    {
        // Entries run left to right, then down, in rows 28 high. At width 400, entry 3 is pressed
        // at x = 1 * 400 / 2 + 60 = 260 and y = 1 * 28 + 14 = 42.
        const auto w = channels->getWidth();
        clickAt (*channels, { (float) ((n % 2) * w / 2 + 60), (float) ((n / 2) * 28 + 14) });
    }

    UserKey& key() { return engine.userKeys.keys[keyIndex]; }

    std::unique_ptr<UserKeyEditor::Channels> channels;
    int changes = 0;
};

TEST_F (ChannelList, showsTheChannelsInUseWithoutHiddenHalvesInRowsOfTwo)
{
    // Channel 4 is the hidden half of the pair starting at 3. Five entries in twos need three
    // rows: 3 * 28 = 84.
    EXPECT_EQ (channels->getShown(), (juce::Array<int> { 0, 1, 2, 3, 5 }));
    EXPECT_EQ (channels->getHeight(), 84);

    // The pair's first channel stands for both and stores its own index.
    key().kind = Kind::mute;
    press (3);
    EXPECT_EQ (key().channels, juce::Array<int> { keys });

    // One entry would fit in 28, yet the height stays 84, so the list keeps room for at least
    // three rows.
    engine.mixer().setChannelCount (1);
    channels->refresh();
    EXPECT_EQ (channels->getShown(), juce::Array<int> { 0 });
    EXPECT_EQ (channels->getHeight(), 84);

    engine.mixer().setChannelCount (9);
    channels->refresh();
    EXPECT_EQ (channels->getShown().size(), 8);
    EXPECT_EQ (channels->getHeight(), 4 * 28);
}

// A press replaces the stored channel instead of adding to it, so a solo key can't be emptied by
// pressing its ticked channel. That third press still counts as a change although the channels
// stay the same.
TEST_F (ChannelList, aSoloKeyKeepsExactlyTheLastPressedChannel)
{
    key().kind = Kind::solo;
    press (0);
    press (1);
    EXPECT_EQ (key().channels, juce::Array<int> { snare });
    press (1);
    EXPECT_EQ (key().channels, juce::Array<int> { snare }) << "pressing the ticked one keeps it";
    EXPECT_EQ (changes, 3);
}

TEST_F (ChannelList, otherKeysToggleAndKeepTheOrderTicked)
{
    key().kind = Kind::mute;
    press (4);
    press (0);
    press (3);
    // Stored as pressed, indices 5, 0, 3, not sorted; unticking kick leaves the other two in their
    // order.
    EXPECT_EQ (key().channels, (juce::Array<int> { bass, kick, keys }));
    press (0);
    EXPECT_EQ (key().channels, (juce::Array<int> { bass, keys }));
    EXPECT_EQ (changes, 4);

    press (5); // the right half of the last row is empty
    EXPECT_EQ (changes, 4);
    EXPECT_EQ (key().channels, (juce::Array<int> { bass, keys }));
}

} // namespace
} // namespace tarvik
