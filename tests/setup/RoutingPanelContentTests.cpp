// The routing window's table: what each chip says, when chips are made anew
// and when they repaint, and the menu of an interface output.
#include "RoutingTestSupport.h"
#include "routing/EngineRouting.h"
#include "setup/RoutingPanel.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
const juce::String dot (juce::CharPointer_UTF8 ("\xc2\xb7"));

/** A table over an engine prepared as "--demo" prepares it (every channel
    on its own input and to Main), the output menus kept instead of shown. */
class RoutingTable : public test::RoutingViewTest
{
protected:
    // The table was built over the base fixture's engine and actions, so it goes before the base
    // tears down.
    void TearDown() override
    {
        content.reset();
        RoutingViewTest::TearDown();
    }

    void make (int inputs, int outputs)
    {
        prepare (inputs, outputs);
        content = std::make_unique<RoutingPanel::Content> (engine, actions, [this] { ++changes; });
        // Replaces the popup: the menu is kept for reading and the answer for calling, so a test
        // plays the user by passing an item id to pendingAnswer.
        content->showMenu = [this] (juce::PopupMenu menu, juce::PopupMenu::Options, std::function<void (int)> answer) {
            shownMenu = std::move (menu);
            pendingAnswer = std::move (answer);
        };
        // Only the width matters here; the table works out its own height from its rows, as the
        // sixteen-output test shows.
        content->setSize (1000, 100);
        content->buildChips();
    }

    /** The chip texts of the row showing the channel. */
    juce::String inputOf (int channel) const { return chipOfRow (content->getInputChips(), channel)->getText(); }
    juce::String destinationOf (int channel) const { return chipOfRow (content->getDestinationChips(), channel)->getText(); }

    // Rows and chips run in parallel, but a stereo pair shares one row, so a channel's number is
    // not its row: with channels 0 and 1 paired, channel 2 sits in row 1. A channel without a row
    // fails the test and gives null.
    const Chip* chipOfRow (const juce::OwnedArray<Chip>& chips, int channel) const
    {
        const auto& rows = content->getRows();
        const auto at = std::find (rows.begin(), rows.end(), channel);
        EXPECT_NE (at, rows.end()) << "no row for channel " << channel;
        return at == rows.end() ? nullptr : chips[(int) (at - rows.begin())];
    }

    // Sums the change counts of all three kinds of chip. An unchanged sum over the same chips
    // means none of them took a new state, and a rise of one means exactly one change.
    int totalStateChanges() const
    {
        int n = 0;

        for (auto* chips : { &content->getInputChips(), &content->getDestinationChips(), &content->getOutputChips() })
            for (auto* chip : *chips)
                n += chip->getStateChanges();

        return n;
    }

    // A plain copy of what the tests read, so it stays usable after the menu it came from is
    // replaced.
    struct Item
    {
        juce::String text;
        int id;
        bool enabled, ticked, header, hasSubMenu;
    };

    /** The items of a menu (not of its submenus), in order. */
    static std::vector<Item> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<Item> items;

        // False keeps the iterator out of submenus, so positions in the result are those of the
        // top level.
        for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
        {
            const auto& item = it.getItem();
            items.push_back ({ item.text, item.itemID, item.isEnabled, item.isTicked, item.isSectionHeader,
                               item.subMenu != nullptr });
        }

        return items;
    }

    // The result belongs to the menu passed in: it is good only until that menu is replaced, which
    // happens to shownMenu each time another menu opens. It is null when no item has the title or
    // the item has no submenu.
    static const juce::PopupMenu* subMenuOf (const juce::PopupMenu& menu, const juce::String& title)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
            if (it.getItem().text == title)
                return it.getItem().subMenu.get();

        return nullptr;
    }

    /** The id of the item with the text anywhere in the menu, 0 when none. */
    static int idOf (const juce::PopupMenu& menu, const juce::String& text)
    {
        // True makes the iterator go into submenus too. The first match wins, and 0 can stand for
        // "none" because JUCE keeps that id for a dismissed menu.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text)
                return it.getItem().itemID;

        return 0;
    }

    std::unique_ptr<RoutingPanel::Content> content;
    juce::PopupMenu shownMenu;
    std::function<void (int)> pendingAnswer;
    // Counts how often the table told its owner that the routing changed.
    int changes = 0;
};

TEST_F (RoutingTable, eachChipTellsTheChannelsInputAndDestinationAndWhatEachOutputCarries)
{
    make (8, 8);
    juce::String error;
    ASSERT_TRUE (engine.mixer().setChannelStereo (0, true, error)) << error;   // In 1-2, one row
    engine.channels[2]->noInput = true;                               // No input
    engine.channels[3]->toMain = false;                               // Nowhere
    // Outputs are counted from zero in the engine and from one on the chips, so 4 reads "Out 5".
    engine.channels[4]->directOut = 4;                                // Main L/R + Out 5
    // Main's left side is put on output 0 too, so the first output carries two sources and must
    // warn.
    engine.channels[5]->directOut = 0;                                // on Main L's output
    engine.channels[6]->toMain = false;
    engine.channels[6]->directOut = 6;
    // Two outputs wide, the direct out covers indices 6 and 7, which show the channel's left and
    // right sides.
    engine.mixer().setOutputWidth (6, 2);                                     // Out 7-8
    const auto group = engine.mixer().addBus ("Drums", true, false);
    ASSERT_GE (group, 0);
    engine.mixer().setBusIsGroup (group, true);
    engine.channels[7]->group = group;                                // Drums (group)
    engine.main.outLeft = 0;
    engine.main.outRight = 1;
    // The edits above went straight into the engine's fields; the chips are compared after this
    // refresh.
    content->rebuild();

    // Channel 1 is missing: it is the right half of the pair that channel 0 now stands for.
    EXPECT_EQ (content->getRows(), (std::vector<int> { 0, 2, 3, 4, 5, 6, 7 }));

    struct Row
    {
        int channel;
        const char* input;
        bool inputWarning;
        const char* destination;
        bool destinationWarning;
    };

    // Channel 5 isn't among these rows; its clash with Main is checked on the first output's chip
    // below.
    for (const auto& r : { Row { 0, "In 1-2", false, "Main L/R", false },
                           Row { 2, "No input", true, "Main L/R", false },
                           Row { 3, "In 4", false, "Nowhere (not heard)", true },
                           Row { 4, "In 5", false, "Main L/R + Out 5", false },
                           Row { 6, "In 7", false, "Out 7-8", false },
                           Row { 7, "In 8", false, "Drums (group)", false } })
    {
        const auto* input = chipOfRow (content->getInputChips(), r.channel);
        const auto* destination = chipOfRow (content->getDestinationChips(), r.channel);
        ASSERT_NE (input, nullptr);
        ASSERT_NE (destination, nullptr);
        EXPECT_EQ (input->getText(), r.input) << r.channel;
        EXPECT_EQ (input->isWarning(), r.inputWarning) << r.channel;
        EXPECT_EQ (destination->getText(), r.destination) << r.channel;
        EXPECT_EQ (destination->isWarning(), r.destinationWarning) << r.channel;
        EXPECT_FALSE (input->isDimmed() || destination->isDimmed()) << r.channel;
    }

    const auto& outputs = content->getOutputChips();
    ASSERT_EQ (outputs.size(), 8);
    EXPECT_EQ (outputs[0]->getText(), "Main L + Ch 6   (two on one output)");
    EXPECT_TRUE (outputs[0]->isWarning());
    EXPECT_FALSE (outputs[0]->isDimmed());
    EXPECT_EQ (outputs[1]->getText(), "Main R");
    EXPECT_FALSE (outputs[1]->isWarning() || outputs[1]->isDimmed());
    // An unused output is dimmed but is no warning, unlike a channel that goes nowhere.
    EXPECT_EQ (outputs[2]->getText(), "Nothing");
    EXPECT_TRUE (outputs[2]->isDimmed());
    EXPECT_FALSE (outputs[2]->isWarning());
    EXPECT_EQ (outputs[4]->getText(), "Ch 5");
    EXPECT_EQ (outputs[6]->getText(), "Ch 7 L");
    EXPECT_EQ (outputs[7]->getText(), "Ch 7 R");
}

TEST_F (RoutingTable, withoutDeviceOutputsSixteenOutputRowsAreListed)
{
    make (4, 0);

    EXPECT_EQ (content->getOutputChips().size(), 16);
    // One mark for each of the four channels, then the number of output rows.
    EXPECT_EQ (content->layoutKey(), "----|16");
    // Rows are 38 high, and the sixteen outputs outnumber the four channels, so they set the
    // height: 608 plus 42 gives 650.
    EXPECT_EQ (content->getHeight(), 16 * 38 + 42);
    EXPECT_EQ (content->getOutputChips()[15]->getBounds().getY(), 15 * 38 + 34);
}

TEST_F (RoutingTable, chipsAreMadeAnewOnlyWhenTheLayoutKeyChangesAndRepaintOnlyWhenTheirStateMoved)
{
    make (8, 8);
    const auto made = content->getChipsMade();
    const auto children = content->getNumChildComponents();
    const auto changesBefore = totalStateChanges();
    // Each of the eight channels has an input and a destination chip, and each output has one: 24
    // in all.
    EXPECT_EQ (made, 8 * 2 + 8);

    // Nothing moved: no chip is made and none changes (so none repaints).
    content->rebuild();
    content->rebuild();
    EXPECT_EQ (content->getChipsMade(), made);
    EXPECT_EQ (content->getNumChildComponents(), children);
    EXPECT_EQ (totalStateChanges(), changesBefore);

    // A rename reaches only the text of the output that carries the channel.
    engine.channels[3]->directOut = 5;
    content->rebuild();
    const auto afterPatch = totalStateChanges();
    engine.channels[3]->name = "Pastor";
    content->rebuild();
    EXPECT_EQ (content->getChipsMade(), made);
    EXPECT_EQ (content->getOutputChips()[5]->getText(), "Pastor");
    EXPECT_EQ (totalStateChanges(), afterPatch + 1);

    // Pairing changes the key; the next refresh builds the rows again.
    const auto keyBefore = content->getLayoutKey();
    juce::String error;
    ASSERT_TRUE (engine.mixer().setChannelStereo (2, true, error)) << error;
    // layoutKey works the key out from the engine as it is now, while getLayoutKey gives the one
    // the chips were built for. They differ from the pairing until rebuild runs.
    EXPECT_NE (content->layoutKey(), keyBefore);
    content->rebuild();
    // Pairing channel 2 marks the one after it, the fourth place in the key, and that channel
    // loses its row.
    EXPECT_EQ (content->getLayoutKey(), "---a----|8");
    EXPECT_EQ (content->getRows().size(), 7u);
    // The first 24 chips plus a whole new set for seven rows and eight outputs, 22 more, so 46.
    EXPECT_EQ (content->getChipsMade(), made + 7 * 2 + 8);
    EXPECT_EQ (inputOf (2), "In 3-4");
}

TEST_F (RoutingTable, theOutputMenuListsTheChoicesWithWhereEachIsNowAndItsTicks)
{
    make (8, 8);
    engine.main.outLeft = 0;
    engine.main.outRight = 1;
    engine.channels[1]->directOut = 2;            // now on Out 3
    juce::String error;
    ASSERT_TRUE (engine.mixer().setChannelStereo (4, true, error)) << error;
    // The pair's left side lands on index 4 and its right on index 5, shown as Out 6.
    engine.channels[4]->directOut = 4;            // a stereo direct out on 5-6
    content->rebuild();

    content->showOutputMenu (3, content->getOutputChips()[3]);
    ASSERT_NE (pendingAnswer, nullptr);
    const auto items = itemsOf (shownMenu);
    ASSERT_GE (items.size(), 6u);
    EXPECT_TRUE (items[0].header);
    EXPECT_EQ (items[0].text, "Out 4 carries");
    EXPECT_EQ (items[1].text, "Nothing");
    EXPECT_TRUE (items[1].ticked) << "nothing is on output 4";
    EXPECT_EQ (items[2].text, "Main L   " + dot + "  now on Out 1");
    EXPECT_EQ (items[3].text, "Main R   " + dot + "  now on Out 2");
    EXPECT_FALSE (items[2].ticked || items[3].ticked);

    // No buses yet: a disabled stand-in, then the channels.
    EXPECT_EQ (items[4].text, RoutingPanel::Content::noBusesText);
    EXPECT_EQ (items[4].id, -1);
    EXPECT_FALSE (items[4].enabled);
    EXPECT_EQ (items[5].text, RoutingPanel::Content::channelsMenuTitle);
    ASSERT_TRUE (items[5].hasSubMenu);

    const auto* channels = subMenuOf (shownMenu, RoutingPanel::Content::channelsMenuTitle);
    ASSERT_NE (channels, nullptr);
    const auto channelItems = itemsOf (*channels);
    ASSERT_FALSE (channelItems.empty());
    EXPECT_EQ (channelItems[0].text, "Ch 1");
    EXPECT_EQ (channelItems[1].text, "Ch 2   " + dot + "  now on Out 3");
    EXPECT_GT (idOf (*channels, "Ch 5 R   " + dot + "  now on Out 6  (pair)"), 0) << "the pair's right side on an odd output";

    // The output that carries a source ticks it; with a bus the buses have
    // their submenu.
    ASSERT_GE (engine.mixer().addBus ("Wedge 1", false, true), 0);
    // Opening this menu replaces shownMenu, so the submenu pointer taken above is no longer valid
    // and is looked up again. No rebuild comes first: the new bus has to show from the engine as
    // it is when the menu opens.
    content->showOutputMenu (2, content->getOutputChips()[2]);
    EXPECT_EQ (subMenuOf (shownMenu, RoutingPanel::Content::noBusesText), nullptr);
    const auto* buses = subMenuOf (shownMenu, RoutingPanel::Content::busesMenuTitle);
    ASSERT_NE (buses, nullptr);
    EXPECT_EQ (itemsOf (*buses)[0].text, "Wedge 1");
    const auto* channelsAgain = subMenuOf (shownMenu, RoutingPanel::Content::channelsMenuTitle);
    ASSERT_NE (channelsAgain, nullptr);
    EXPECT_TRUE (itemsOf (*channelsAgain)[1].ticked) << "Ch 2 is on output 3";
    EXPECT_FALSE (itemsOf (shownMenu)[1].ticked) << "output 3 carries something";
}

TEST_F (RoutingTable, onlyAChoiceOfTheShownMenuWhileTheTableLivesChangesTheRouting)
{
    make (8, 8);
    content->showOutputMenu (5, content->getOutputChips()[5]);
    const auto mainLeft = idOf (shownMenu, "Main L   " + dot + "  now on Out 1");
    ASSERT_GT (mainLeft, 0);
    // The routing as one text, so a stray change to anything the tree holds is noticed, not only
    // to Main.
    const auto before = makeRoutingTree (engine).toXmlString();

    // Dismissed, or an id the menu never had: nothing moves, nobody is told.
    for (const auto id : { 0, -1, 99999 })
    {
        // 0 is what JUCE reports for a dismissed menu; the other two were never given to a choice.
        pendingAnswer (id);
        EXPECT_EQ (makeRoutingTree (engine).toXmlString(), before) << id;
        EXPECT_EQ (changes, 0) << id;
    }

    // A choice puts it there, refreshes the chips and tells the panel once.
    pendingAnswer (mainLeft);
    // Main L moves rather than being doubled: output index 5 now carries it and index 0 falls
    // empty.
    EXPECT_EQ (engine.main.outLeft.load(), 5);
    EXPECT_EQ (content->getOutputChips()[5]->getText(), "Main L");
    EXPECT_EQ (content->getOutputChips()[0]->getText(), "Nothing");
    EXPECT_EQ (changes, 1);

    // The window closed before the answer came: it is dropped.
    content->showOutputMenu (6, content->getOutputChips()[6]);
    // Copied out with a valid id before the table goes, so the only thing that can stop the change
    // is the table being gone.
    const auto late = pendingAnswer;
    const auto mainRight = idOf (shownMenu, "Main R   " + dot + "  now on Out 2");
    ASSERT_GT (mainRight, 0);
    content.reset();
    late (mainRight);
    EXPECT_EQ (engine.main.outRight.load(), 1);
    EXPECT_EQ (changes, 1);
}

TEST_F (RoutingTable, chipClicksOpenTheChannelMenusOfTheirOwnChannel)
{
    make (8, 8);
    juce::String error;
    ASSERT_TRUE (engine.mixer().setChannelStereo (0, true, error)) << error;
    content->rebuild();

    // Row 1 belongs to channel 2, because channels 0 and 1 share row 0. A chip that passed its row
    // instead of its channel would ask for 1.
    content->getInputChips()[1]->onClick();
    content->getDestinationChips()[1]->onClick();
    EXPECT_EQ (actions.calls, (std::vector<juce::String> { "showChannelInputMenu 2", "showChannelOutputMenu 2" }));

    // Output chips have no such shift: chip 7 is output index 7, titled "Out 8".
    content->getOutputChips()[7]->onClick();
    EXPECT_EQ (itemsOf (shownMenu)[0].text, "Out 8 carries");
}

} // namespace
} // namespace tarvik
