/*
 * Checks the rows of a strip's plug-in list: which state each row takes, what it draws, what its
 * tooltip says, and which operation a click or a drop asks for. SlotRows holds a chain of fake
 * plug-ins, the rows over it and an actions object that logs calls as text. A test fills the
 * chain, then calls showRows, which builds the rows and refreshes them; a later change to the
 * chain needs another refresh before the rows are read. SlotMouse adds a parent strip and sends
 * mouse events straight to the rows' handlers.
 */
#include "views/InsertSlotView.h"

#include "ViewTestHelpers.h"
#include "engine/chains/PluginChain.h"
#include "engine/kit/FakePlugins.h"
#include "support/TestSupport.h"
#include "ui/Skins.h"
#include "ui/Theme.h"
#include "ui/UiTestHelpers.h"
#include "views/TarvikLookAndFeel.h"
#include "views/kit/FakeMixerActions.h"

namespace tarvik
{
namespace
{
using orvelui::test::closeColour;
using test::FakeKind;
using test::makeFakeSlot;
using test::mouseAt;

constexpr double sampleRate = 48000.0;
// Every row built by showRows gets this target, so it is the first number in the expected calls.
// Only in movePlugin does it come third, after the source's target and slot.
constexpr int channelTarget = 5;

/** The fake actions, also recording the optional operations and answering
    the side-chain lines from a field. */
struct RecordingActions : test::FakeMixerActions
{
    // Fill this before the rows are refreshed. An entry's index in the list is what a key-feed row
    // reports and what openSidechainUser receives.
    juce::StringArray sidechainUsers;
    // Kept as a rectangle beside the log, because the logged text holds only the target and the
    // slot.
    juce::Rectangle<int> pickerArea;

    juce::StringArray getSidechainUsers (int) override { return sidechainUsers; }
    void showSidechainPicker (int target, int slot, juce::Rectangle<int> area) override
    {
        pickerArea = area;
        calls.push_back ("showSidechainPicker " + juce::String (target) + " " + juce::String (slot));
    }
    void openSidechainUser (int target, int index) override
    {
        calls.push_back ("openSidechainUser " + juce::String (target) + " " + juce::String (index));
    }
    void showChainOverflowMenu (int target, int firstHidden, juce::Component*) override
    {
        calls.push_back ("showChainOverflowMenu " + juce::String (target) + " " + juce::String (firstHidden));
    }
};

/** A strip's rows over one prepared chain of fake plug-ins. */
class SlotRows : public orvelui::test::UiKitTest
{
protected:
    void SetUp() override
    {
        UiKitTest::SetUp();
        chain.prepare (sampleRate, 256);
    }

    // Names are numbered from the chain's present size, so repeated calls continue the count: six
    // plug-ins and then four more give Plug 1 to Plug 10 without a repeat.
    void addPlugins (int count, FakeKind kind = FakeKind::gain)
    {
        for (int i = 0; i < count; ++i)
        {
            auto slot = makeFakeSlot (kind, 1.0);
            slot->description.name = "Plug " + juce::String (chain.getNumSlots() + 1);
            // Position -1 appends, which keeps the number in the name equal to the slot index plus
            // one.
            chain.insertSlot (std::move (slot), -1);
        }
    }

    /** Makes `shown` rows (the strip's shown-slot count) and refreshes them. */
    void showRows (int shown)
    {
        // The old rows are destroyed first, so references taken from an earlier call are dead
        // after this one.
        rows.clear();

        for (int i = 0; i < shown; ++i)
        {
            rows.push_back (std::make_unique<InsertSlotView> (channelTarget, i, &actions));
            // Set before the refresh, since the row's state depends on it: with ten plug-ins, row
            // 5 is an overflow row when six are shown but a loaded row when ten are shown.
            rows.back()->shownSlots = shown;
            rows.back()->setSize (140, 24);
        }

        refreshAll();
    }

    // The rows show what the last refresh found, so call this after changing the chain or the
    // side-chain lines and before reading a row.
    void refreshAll()
    {
        for (auto& row : rows)
            row->refresh (chain, sampleRate);
    }

    /** The rows' states as letters: B lank, E mpty, L oaded, K eyFeed, O verflow. */
    juce::String states() const
    {
        juce::String letters;

        // The state's numeric value picks the letter, so the order of BELKO must match the order
        // of the view's state enum. A value of 2, for example, gives L.
        for (auto& row : rows)
            letters << juce::String ("BELKO").substring (row->getState(), row->getState() + 1);

        return letters;
    }

    PluginChain chain { 2 };
    // Declared before rows, which are given its address. Members are destroyed in reverse order,
    // so the rows go while this object still exists.
    RecordingActions actions;
    std::vector<std::unique_ptr<InsertSlotView>> rows;
};

//==============================================================================
struct ChainCase
{
    int plugins;
    int shown;
    int sidechainLines;
    const char* states;
    // Name of the last shown row, whatever its state. It is empty when that row is blank or is the
    // empty insert row.
    const char* lastName;
};

class SlotRowsTable : public SlotRows, public ::testing::WithParamInterface<ChainCase> {};

// Runs one chain size against one strip height and compares all row states as a single string, so
// a row that takes the wrong state shows up together with its neighbours.
TEST_P (SlotRowsTable, showPluginsTheInsertRowSideChainLinesAndOverflow)
{
    const auto& c = GetParam();
    addPlugins (c.plugins);

    // Numbering starts at 10, so with two lines the last one reads Ch 11 and can't be mistaken for
    // a line index.
    for (int i = 0; i < c.sidechainLines; ++i)
        actions.sidechainUsers.add (juce::String::fromUTF8 ("SC \xe2\x86\x92 Ch ") + juce::String (i + 10));

    showRows (c.shown);
    EXPECT_EQ (states(), c.states);
    EXPECT_EQ (rows.back()->getName(), juce::String::fromUTF8 (c.lastName));
}

// Loaded rows come first, then one empty row, then the side-chain lines, then blanks: 3 plug-ins
// and 2 lines in 6 rows give LLLEKK. With 6 plug-ins in 6 rows the last row turns into overflow,
// because the insert row needs a place too, and its text offers to add. Ten plug-ins fill the
// chain: 5 rows stay loaded, the sixth reads +5 more without the offer, and with 10 rows shown
// there is no insert row at all.
INSTANTIATE_TEST_SUITE_P (Chains, SlotRowsTable, ::testing::Values (
    ChainCase { 3, 6, 2, "LLLEKK", "SC \xe2\x86\x92 Ch 11" },
    ChainCase { 3, 6, 1, "LLLEKB", "" },
    ChainCase { 0, 6, 0, "EBBBBB", "" },
    ChainCase { 6, 6, 0, "LLLLLO", "+1 more \xc2\xb7 add" },
    ChainCase { 10, 6, 0, "LLLLLO", "+5 more" },
    ChainCase { 9, 10, 0, "LLLLLLLLLE", "" },
    ChainCase { 10, 10, 0, "LLLLLLLLLL", "Plug 10" }));

// Six plug-ins in six rows hide only the sixth, and there is still room to add. After four more
// the chain is full, so the same row lists Plug 6 to Plug 10 and drops the offer, while row 4
// stays loaded.
TEST_F (SlotRows, theOverflowTooltipNamesTheHiddenPluginsAndOffersToAddOnlyWithRoom)
{
    addPlugins (6);
    showRows (6);
    const auto tip = rows[5]->getTooltip();
    EXPECT_TRUE (tip.startsWith ("Plug 6\nClick: open one of them")) << tip;
    EXPECT_TRUE (tip.endsWith (", or add a plug-in. A taller window shows more slots.")) << tip;

    addPlugins (4);
    refreshAll();
    EXPECT_EQ (rows[5]->getTooltip(), "Plug 6, Plug 7, Plug 8, Plug 9, Plug 10\nClick: open one of them. A taller window shows more slots.");
    EXPECT_EQ (rows[4]->getState(), InsertSlotView::loaded);
}

// One plug-in and one side-chain line give the rows L, E, K, B, B, B, so indexes 1, 2 and 3 are
// the insert row, the key feed and a blank. The blank row must have no tooltip.
TEST_F (SlotRows, theEmptyAndKeyFeedRowsExplainThemselves)
{
    addPlugins (1);
    actions.sidechainUsers.add ("SC to Ch 2");
    showRows (6);
    EXPECT_EQ (rows[1]->getTooltip(), "Add a plugin. You can also drag one here from another strip.");
    EXPECT_EQ (rows[2]->getTooltip(), "This feeds that plug-in's sidechain. Click: open the plug-in.");
    EXPECT_EQ (rows[2]->getKeyFeedIndex(), 0);
    EXPECT_EQ (rows[3]->getTooltip(), "");
}

//==============================================================================
struct LightCase
{
    const char* what;
    int reason;       // auto-bypass reason, 0 for none
    bool bypassed;
    bool fxOff;
    bool offline;
    const char* manufacturer;
    // A function and not a colour, so that the theme is read when the test runs and not when the
    // table is built.
    juce::Colour (*light)();
    // These are separate answers: an automatic bypass is a problem but not off, a bypass by the
    // user is off but no problem, and a plug-in that isn't running is both.
    bool off, problem;
    const char* tipPart;
};

class SlotLight : public SlotRows, public ::testing::WithParamInterface<LightCase> {};

TEST_P (SlotLight, tellsTheStateOfThePluginByColourAndTooltip)
{
    const auto& c = GetParam();
    auto slot = makeFakeSlot (FakeKind::gain, 1.0);
    slot->description.manufacturerName = c.manufacturer;

    // A slot without a processor counts as not running, and its message is what the tooltip quotes
    // after "Not running:".
    if (c.offline)
    {
        slot->processor.reset();
        slot->message = "Its file is missing.";
    }

    slot->bypassed = c.bypassed;

    // Reason 0 means none, so setAutoBypass is called only for the real codes.
    if (c.reason != 0)
        slot->setAutoBypass (c.reason);

    // Everything on the slot has to be set before this line, because the move hands the slot over
    // to the chain.
    chain.insertSlot (std::move (slot), -1);
    chain.fxOff = c.fxOff;
    showRows (6);

    auto& row = *rows[0];
    EXPECT_EQ (row.getLightColour(), c.light()) << c.what;
    EXPECT_EQ (row.isOff(), c.off) << c.what;
    EXPECT_EQ (row.hasProblem(), c.problem) << c.what;
    EXPECT_TRUE (row.getTooltip().contains (c.tipPart)) << c.what << ": " << row.getTooltip();
    // The start and the end of the tooltip are the same in every state; only the part between them
    // changes. The name comes from makeFakeSlot, as this test sets only the manufacturer.
    EXPECT_TRUE (row.getTooltip().startsWith ("Fake gain (" + juce::String (c.manufacturer) + ")"));
    EXPECT_TRUE (row.getTooltip().endsWith ("\n\nClick the light to turn it on/off. Drag to move (Option/Alt-drag to copy)."));
}

// Reasons 1 to 3 give the warning colour and are undone with a right-click; reasons 4 and 5 give
// the danger colour and a plain click restarts the plug-in. The line breaks around "Off" in the
// bypassed case tell it apart from the longer text for a strip whose FX are off.
INSTANTIATE_TEST_SUITE_P (States, SlotLight, ::testing::Values (
    LightCase { "maker's own", 0, false, false, false, "ORVEL AUDIO", [] { return Theme::green; }, false, false, "\nRuns inside Orvel Rack" },
    LightCase { "other maker's", 0, false, false, false, "Test Maker", [] { return Theme::textQuiet; }, false, false, "\nRuns inside Orvel Rack" },
    LightCase { "too slow", 1, false, false, false, "Test Maker", [] { return Theme::warn; }, false, true,
                "\nUsed too much CPU and was bypassed. Your audio kept playing.\nRight-click to turn it back on." },
    LightCase { "invalid audio", 2, false, false, false, "Test Maker", [] { return Theme::warn; }, false, true,
                "\nProduced invalid audio and was bypassed. Your audio kept playing.\nRight-click to turn it back on." },
    LightCase { "channels", 3, false, false, false, "Test Maker", [] { return Theme::warn; }, false, true,
                "\nNeeds a channel layout this strip can't provide, so it was bypassed.\nRight-click to turn it back on." },
    LightCase { "crashed", 4, false, false, false, "Test Maker", [] { return Theme::danger; }, false, true,
                "\nCrashed inside its sandbox. Only this plugin stopped; your audio kept playing.\nClick to restart it." },
    LightCase { "hung", 5, false, false, false, "Test Maker", [] { return Theme::danger; }, false, true,
                "\nStopped responding, so it was bypassed. Your audio kept playing.\nClick to restart it." },
    LightCase { "bypassed", 0, true, false, false, "Test Maker", [] { return orvelui::shown (0xff3a3d44); }, true, false, "\nOff\n" },
    LightCase { "strip FX off", 0, false, true, false, "Test Maker", [] { return orvelui::shown (0xff3a3d44); }, true, false,
                "\nOff (this strip's FX are off)" },
    LightCase { "not running", 0, false, false, true, "Test Maker", [] { return Theme::danger; }, true, true,
                "\nNot running: Its file is missing.\nClick to try loading it." }));

// The known reasons are 1 to 5, so 0 and 6 are the nearest values outside them on either side.
TEST (AutoBypassText, isEmptyForReasonsItDoesNotKnow)
{
    EXPECT_EQ (autoBypassText (0), "");
    EXPECT_EQ (autoBypassText (6), "");
    EXPECT_EQ (autoBypassText (1), "Used too much CPU and was bypassed. Your audio kept playing.");
}

TEST_F (SlotRows, latencyIsShownFromFiveMillisecondsAndTheTooltipGivesItExactly)
{
    // At 100 kHz a sample is 0.01 ms: 499 samples add 4.99 ms, 500 add 5 ms.
    constexpr double rate = 100000.0;
    chain.insertSlot (makeFakeSlot (FakeKind::latency, 499), -1);
    chain.insertSlot (makeFakeSlot (FakeKind::latency, 500), -1);
    // This first refresh runs at 48 kHz, where 499 samples are about 10.4 ms and lie above the
    // limit. The second refresh, at 100 kHz, must therefore also take the text away again from row
    // 0.
    showRows (6);

    for (auto& row : rows)
        row->refresh (chain, rate);

    EXPECT_NEAR (rows[0]->getLatencyMs(), 4.99, 1.0e-9);
    EXPECT_TRUE (rows[0]->getTooltip().contains ("\nAdds 4.99 ms of latency\n"));
    EXPECT_TRUE (rows[1]->getTooltip().contains ("\nAdds 5.00 ms of latency\n"));

    // The amber text lives in the right part of the row.
    const auto amberPixels = [] (InsertSlotView& row)
    {
        const auto image = tarvik::test::renderComponent (row);
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 80; x < image.getWidth(); ++x)
                if (closeColour (image.getPixelAt (x, y), Theme::warn, 40))
                    ++count;

        return count;
    };

    EXPECT_EQ (amberPixels (*rows[0]), 0);
    EXPECT_GT (amberPixels (*rows[1]), 3) << "5ms";
}

// A refresh that changes nothing must not ask for a repaint, while one changed property must ask
// for exactly one. The rows are L, L, E, K, B, B, so the check covers four of the five states.
TEST_F (SlotRows, theSameRefreshTwiceRepaintsNothing)
{
    addPlugins (2, FakeKind::sideChain);
    // A slot with a key source counts as having an active side chain; slot 0 has none, so its
    // badge is shown but not active.
    chain.getSlot (1)->keys = { 3 };
    actions.sidechainUsers.add ("SC to Ch 9");
    showRows (6);
    EXPECT_TRUE (rows[0]->isSideChainShown());
    EXPECT_FALSE (rows[0]->isSideChainActive());
    EXPECT_TRUE (rows[1]->isSideChainActive());
    EXPECT_TRUE (rows[1]->getTooltip().contains ("\nSC (blue): something feeds its sidechain. Click SC to change it."));
    EXPECT_TRUE (rows[0]->getTooltip().contains ("\nSC: click to choose what feeds its sidechain."));

    // Baseline counts, because building and first refreshing the rows may already have asked for
    // repaints.
    std::vector<int> before;

    for (auto& row : rows)
        before.push_back (row->getRepaintRequests());

    refreshAll();

    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ (rows[i]->getRepaintRequests(), before[i]) << "row " << i;

    chain.getSlot (0)->bypassed = true;
    refreshAll();
    EXPECT_EQ (rows[0]->getRepaintRequests(), before[0] + 1);
}

TEST_F (SlotRows, aBlankRowLetsClicksThroughAndTheOthersTakeThem)
{
    addPlugins (1);
    showRows (6);
    bool self = false, children = false;
    // The call overwrites both flags, so the true left in self here shows that the false further
    // down really comes from the blank row.
    rows[0]->getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self);
    rows[3]->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

//==============================================================================
/** A strip that is a drag-and-drop container, holding a row of a loaded side-chain plug-in at (30, 40). */
struct DragStrip : juce::Component, juce::DragAndDropContainer {};

// Gives the rows a fixed layout for mouse tests: row 0 is a loaded plug-in with a side-chain
// badge, row 1 the insert row, row 2 a key feed, and rows 3 to 5 are blank.
class SlotMouse : public SlotRows
{
protected:
    void SetUp() override
    {
        SlotRows::SetUp();
        addPlugins (1, FakeKind::sideChain);
        actions.sidechainUsers.add ("SC to Ch 9");
        showRows (6);
        strip.setBounds (0, 0, 200, 300);

        // The strip doesn't take ownership; the vector still owns the rows. The strip is destroyed
        // first, as a member of the derived class, and only detaches its children.
        for (auto& row : rows)
            strip.addChildComponent (*row);

        rows[0]->setTopLeftPosition (30, 40);
    }

    // Sends a press, one drag and a release directly to the row. The last argument of mouseAt
    // tells whether the mouse has moved since the press, so equal points make a still click.
    void release (InsertSlotView& row, juce::Point<float> down, juce::Point<float> up, juce::ModifierKeys button)
    {
        row.mouseDown (mouseAt (row, down, button));
        row.mouseDrag (mouseAt (row, up, button, down, up != down));
        row.mouseUp (mouseAt (row, up, button, down, up != down));
    }

    DragStrip strip;
};

struct ClickCase
{
    int row;
    float x, y;
    bool right;
    // The last logged call, or an empty text when the click must do nothing.
    const char* expected;
};

class SlotClicks : public SlotMouse, public ::testing::WithParamInterface<ClickCase> {};

TEST_P (SlotClicks, goToTheOperationThePlaceAsksFor)
{
    const auto& c = GetParam();
    auto& row = *rows[(size_t) c.row];
    test::clickAt (row, { c.x, c.y }, c.right ? test::rightButton : test::leftButton);
    EXPECT_EQ (actions.last(), c.expected) << "row " << c.row << " at " << c.x << ", " << c.y;
    // One click may ask for one operation at most; last() alone would not notice an extra call
    // before it.
    EXPECT_LE (actions.calls.size(), 1u);
}

// The light takes left clicks up to x = 20, which already belongs to the row: 19.5 toggles, 20
// opens. The badge takes clicks slightly outside its drawn area, so 116.5, 3 hits it while x = 116
// or y = 2 misses. A right click ignores both zones and is logged with a final 1. The key feed
// answers only the left button.
INSTANTIATE_TEST_SUITE_P (Places, SlotClicks, ::testing::Values (
    ClickCase { 0, 10, 12, false, "toggleBypass 5 0" },
    ClickCase { 0, 19.5f, 12, false, "toggleBypass 5 0" },
    ClickCase { 0, 20, 12, false, "slotClicked 5 0 0" },
    ClickCase { 0, 60, 12, false, "slotClicked 5 0 0" },
    ClickCase { 0, 10, 12, true, "slotClicked 5 0 1" },
    ClickCase { 0, 125, 12, true, "slotClicked 5 0 1" },
    ClickCase { 0, 125, 12, false, "showSidechainPicker 5 0" },
    ClickCase { 0, 116.5f, 3, false, "showSidechainPicker 5 0" },
    ClickCase { 0, 116, 12, false, "slotClicked 5 0 0" },
    ClickCase { 0, 125, 2, false, "slotClicked 5 0 0" },
    ClickCase { 1, 60, 12, false, "slotClicked 5 1 0" },
    ClickCase { 2, 60, 12, false, "openSidechainUser 5 0" },
    ClickCase { 2, 60, 12, true, "" },
    ClickCase { 3, 60, 12, false, "" }));

TEST_F (SlotMouse, theSideChainPickerOpensAtTheBadgeOnTheScreen)
{
    test::clickAt (*rows[0], { 125, 12 });
    // The row's place in the strip plus the badge's place in the row: x is 30 + 118 = 148 and y is
    // 40 + 4 = 44. The strip has no window and sits at 0, 0, so its coordinates serve as screen
    // coordinates.
    EXPECT_EQ (actions.pickerArea, juce::Rectangle<int> (30 + 118, 40 + 4, 18, 24 - 7));
}

TEST_F (SlotMouse, aMoveOfFivePixelsIsAClickAndOfSixADragWhoseReleaseClicksNothing)
{
    release (*rows[0], { 60, 12 }, { 65, 12 }, test::leftButton);
    EXPECT_EQ (actions.last(), "slotClicked 5 0 0");

    actions.calls.clear();
    release (*rows[0], { 60, 12 }, { 60, 18 }, test::leftButton);
    EXPECT_TRUE (actions.calls.empty());

    // A still click straight after a drag has to work, so the drag must not leave the row ignoring
    // the next release.
    release (*rows[0], { 60, 12 }, { 60, 12 }, test::leftButton);
    EXPECT_EQ (actions.last(), "slotClicked 5 0 0") << "the next press clicks again";

    actions.calls.clear();
    release (*rows[0], { 60, 12 }, { 60, 40 }, test::leftButton);
    EXPECT_TRUE (actions.calls.empty()) << "released outside the row";
}

TEST_F (SlotMouse, anOverflowRowOpensTheOverflowMenu)
{
    // With the plug-in from SetUp this makes seven, so rows 0 to 4 stay loaded and row 5 stands
    // for the hidden slots 5 and 6. In the expected call the first 5 is the target and the second
    // the first hidden slot.
    addPlugins (6);
    refreshAll();
    ASSERT_EQ (rows[5]->getState(), InsertSlotView::overflow);
    test::clickAt (*rows[5], { 60, 12 });
    EXPECT_EQ (actions.last(), "showChainOverflowMenu 5 5");
}

TEST_F (SlotMouse, dropsMoveOrWithAltCopyAndOtherDescriptionsAreIgnored)
{
    // A source row with another target than the strip's, so a drop from it is a move between two
    // chains. It needs no parent, as it only serves as the drag's source.
    InsertSlotView busRow (1002, 3, &actions);
    const auto details = [] (const juce::var& description, juce::Component* source)
    {
        return juce::DragAndDropTarget::SourceDetails (description, source, { 5, 5 });
    };

    EXPECT_EQ (InsertSlotView::dragDescription (1002, 3), "insert:1002:3");
    EXPECT_TRUE (rows[0]->isInterestedInDragSource (details ("insert:1002:3", &busRow)));
    EXPECT_FALSE (rows[0]->isInterestedInDragSource (details ("insert:5:0", rows[0].get()))) << "its own drag";
    EXPECT_FALSE (rows[0]->isInterestedInDragSource (details ("file:/tmp/a.vst3", &busRow)));

    rows[0]->itemDropped (details ("insert:1002:3", &busRow));
    EXPECT_EQ (actions.last(), "movePlugin 1002 3 5 0 0");

    {
        // Alt counts only if it is held at the moment of the drop. The braces end the simulated
        // key press, so the drops below run without it.
        test::ScopedModifiers alt { juce::ModifierKeys (juce::ModifierKeys::altModifier) };
        rows[0]->itemDropped (details ("insert:1002:3", &busRow));
    }
    EXPECT_EQ (actions.last(), "movePlugin 1002 3 5 0 1");

    actions.calls.clear();

    // Too few parts, too many, a letter for a number, an empty number and nothing after the
    // prefix. itemDropped is called directly here, so it has to reject these by itself.
    for (const char* bad : { "insert:1002", "insert:1002:3:1", "insert:a:3", "insert::3", "insert:" })
        rows[0]->itemDropped (details (bad, &busRow));

    EXPECT_TRUE (actions.calls.empty());
}

//==============================================================================
TEST_F (SlotRows, lightsAreDrawnInTheirColoursAndTheKeyFeedBlueIsTheSameInEverySkin)
{
    auto maker = makeFakeSlot (FakeKind::gain, 1.0);
    // This manufacturer name earns the green light; the next slot keeps the default name from
    // makeFakeSlot and gets the quiet colour.
    maker->description.manufacturerName = "Verrin";
    chain.insertSlot (std::move (maker), -1);
    chain.insertSlot (makeFakeSlot (FakeKind::gain, 1.0), -1);
    auto crashed = makeFakeSlot (FakeKind::gain, 1.0);
    crashed->setAutoBypass (autoBypassSandboxFailed);
    chain.insertSlot (std::move (crashed), -1);
    actions.sidechainUsers.add ("SC to Ch 9");
    TarvikLookAndFeel lookAndFeel;

    std::vector<juce::Colour> keyFeedFills;

    for (int skin : { 0, 1, 2, 3, 4 })
    {
        orvelui::applySkin (skin, lookAndFeel, {});
        // New rows for each skin, so nothing drawn or remembered under the previous skin can reach
        // the comparison.
        showRows (6);

        // The dot's centre: (7.5 + 3, cy + 3) with cy = A / 2 + 0.5 - 3.
        const auto dot = [] (InsertSlotView& row) { return tarvik::test::renderComponent (row).getPixelAt (10, 12); };
        EXPECT_TRUE (closeColour (dot (*rows[0]), Theme::green, 2)) << "skin " << skin;
        EXPECT_TRUE (closeColour (dot (*rows[1]), Theme::textQuiet, 2)) << "skin " << skin;
        EXPECT_TRUE (closeColour (dot (*rows[2]), Theme::danger, 2)) << "skin " << skin;
        // The expected edge pixel is the outline colour laid over the half-transparent fill of the
        // row. The casts to uint8 below choose the withAlpha that counts from 0 to 255, not the
        // one that takes a fraction.
        const auto edge = [] (juce::Colour line) { return Theme::wellHigh.withMultipliedAlpha (0.5f).overlaidWith (line); };
        EXPECT_TRUE (closeColour (tarvik::test::renderComponent (*rows[2]).getPixelAt (70, 0), edge (Theme::warn.withAlpha ((juce::uint8) 115)), 5))
            << "the crashed row's amber outline, skin " << skin;
        EXPECT_TRUE (closeColour (tarvik::test::renderComponent (*rows[1]).getPixelAt (70, 0),
                                  edge (orvelui::shown (0xffffffff).withAlpha ((juce::uint8) 10)), 5));

        ASSERT_EQ (rows[4]->getState(), InsertSlotView::keyFeed);
        keyFeedFills.push_back (tarvik::test::renderComponent (*rows[4]).getPixelAt (100, 12));
    }

    // The row is drawn on a transparent image, so the fill keeps its own 12 percent alpha. The
    // other skins are then compared with this pixel exactly, without a tolerance.
    EXPECT_TRUE (closeColour (keyFeedFills[0], juce::Colour (0xff5aa2ff).withAlpha (0.12f), 2));

    for (size_t i = 1; i < keyFeedFills.size(); ++i)
        EXPECT_EQ (keyFeedFills[i], keyFeedFills[0]) << "skin " << i;

    // The theme colours are shared by the whole test program, so skin 0 is put back for the tests
    // that follow.
    orvelui::applySkin (0, lookAndFeel, {});
}

} // namespace
} // namespace tarvik
