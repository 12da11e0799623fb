// The patch grid: patching cells, refusing ports a channel owns, stereo
// snapping, the names column's clicks and the cells' hover texts.
#include "setup/AudioIOTestSupport.h"

namespace tarvik::test
{
namespace
{
// There are as many channels as inputs and each channel starts on its own input, so all 12 inputs
// have an owner. A test that wants Main or a mix on an input first has to free it, by setting
// noInput on the channel there.
constexpr int demoInputs = 12, demoOutputs = 8;
const juce::String refusalTail = "Main L/R and the mixes can only use the ones no channel uses.";

class AudioIOGrid : public AudioIOTest
{
protected:
    void SetUp() override
    {
        AudioIOTest::SetUp();
        prepare (demoInputs, demoOutputs, demoInputs);
        // prepare() renames every channel to "Ch1", "Ch2" and so on, so this name has to be set
        // after it.
        channel (0).name = "Kick";
    }

    /** Kick's direct out on a single output. */
    void kickOut (int output)
    {
        // Width 1 keeps Kick to this one output, so a test can have one half of a pair taken and
        // the other half free.
        channel (0).outWidth = 1;
        channel (0).directOut = output;
    }

    /** How many pixels of the cell's box are near the colour. */
    int cellPixels (const juce::Image& image, int rowY, int column, juce::Colour colour)
    {
        int count = 0;

        // The box is 24 by 14 pixels, 336 in all, measured from the cell's left edge and the row's
        // top. The tests ask for more than 200, which leaves room for pixels of other colours in a
        // mark.
        for (int y = rowY + 6; y < rowY + 20; ++y)
            for (int x = column * Grid::columnWidth + 5; x < column * Grid::columnWidth + 29; ++x)
                if (closeColour (image.getPixelAt (x, y), colour, 6))
                    ++count;

        return count;
    }
};

TEST_F (AudioIOGrid, mainOnAChannelsDirectOutIsRefusedWithTheNoticeAndChangesNothing)
{
    kickOut (2);
    make (1);
    juce::String shown;
    int changes = 0;
    // The callbacks go on the grid of the page make() has just built; another make() replaces that
    // page, so they would have to be set again.
    grid().onNotice = [&] (const juce::String& text) { shown = text; };
    grid().onChanged = [&] { ++changes; };

    pressCell (Grid::mainRow, -1, 3); // a pair lands on 2-3, and Kick has 2

    EXPECT_EQ (shown, "Output 3 is Kick's. " + refusalTail);
    EXPECT_EQ (grid().getNotice(), shown);
    // Main still has its starting pair, 0-1. The clicked column 3 was free by itself, but a pair
    // is patched whole or not at all.
    EXPECT_EQ (engine.main.outLeft.load(), 0);
    EXPECT_EQ (engine.main.outRight.load(), 1);
    EXPECT_EQ (changes, 0);

    pressCell (Grid::mainRow, -1, 5);
    EXPECT_EQ (engine.main.outLeft.load(), 4) << "a free pair is patched";
    EXPECT_EQ (engine.main.outRight.load(), 5);
    EXPECT_EQ (changes, 1);
}

TEST_F (AudioIOGrid, aMixOnAChannelsInputIsRefusedAndTheRefusalNamesThatInput)
{
    useBus (0, "Wedge 1", false, -1, -1);
    make (0);
    juce::String shown;
    grid().onNotice = [&] (const juce::String& text) { shown = text; };

    pressCell (Grid::busRow, 0, 4);
    EXPECT_EQ (shown, "Input 5 is Ch5's. " + refusalTail);
    // -2 is the mix's starting input and means that it hears its sends; the refused press left it
    // alone.
    EXPECT_EQ (engine.buses[0]->input.load(), -2);

    // This is written straight to the engine, so the page is made again to work out the owners
    // afresh.
    channel (7).noInput = true;
    make (0);
    pressCell (Grid::busRow, 0, 7);
    EXPECT_EQ (engine.buses[0]->input.load(), 7) << "an input no channel listens to is free";
}

TEST_F (AudioIOGrid, mainAlreadyOnAChannelsOutputShowsItsMarkInWarn)
{
    // Setting the engine directly makes a clash that a press would refuse: Main starts on 0-1 and
    // Kick now has output 1.
    kickOut (1);
    make (1);
    grid().setSize (grid().getWidth(), grid().getHeight());
    const auto image = renderComponent (grid());
    const auto mainY = rowTop (Grid::mainRow, -1);

    EXPECT_GT (cellPixels (image, mainY, 1, Theme::warn), 200) << "Main's R sits on Kick's output";
    EXPECT_GT (cellPixels (image, mainY, 0, Theme::warn), 200) << "and its L is half of that pair";
    // No accent at all: the clash on R turns both marks of the pair, not just the one on the taken
    // output.
    EXPECT_EQ (cellPixels (image, mainY, 0, Theme::accent), 0);

    const auto kickY = rowTop (Grid::channelRow, 0);
    EXPECT_GT (cellPixels (image, kickY, 1, Theme::accent), 200) << "a channel's own mark stays in accent";
}

TEST_F (AudioIOGrid, twoSidedPatchesMoveSoThePairFits)
{
    struct Case
    {
        const char* what;
        int tab, inputs, outputs, clicked;
        int expectedFirst, expectedSecond; // -1: nothing changes
    };

    // Outputs snap down to an even start: 5 gives 4-5 and 7 gives 6-7. A stereo input moves when
    // the pair would run off the end: 5 gives 5-6, but 11 of 12 gives 10-11. With a single port no
    // pair fits and the press changes nothing.
    const Case cases[] = {
        { "a stereo mix on the outputs lands on an even pair", 1, 12, 8, 5, 4, 5 },
        { "a stereo mix clicked on the last output takes the last two", 1, 12, 8, 7, 6, 7 },
        { "a stereo channel on the last input takes the last two", 0, 12, 8, 11, 10, 11 },
        { "a stereo channel may start on an odd input", 0, 12, 8, 5, 5, 6 },
        { "one input is too few for stereo", 0, 1, 8, -1, -1, -1 },
        { "one output is too few for stereo", 1, 12, 1, -1, -1, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        prepare (c.inputs, c.outputs, 2);

        for (int ch = 0; ch < 2; ++ch)
        {
            // Both channels give up their ports, so a refusal here comes from too few ports and
            // not from an owner. It also gives noInput a known start for the check on the channel
            // row.
            channel (ch).noInput = true;
            channel (ch).directOut = -1;
        }

        juce::String error;
        ASSERT_TRUE (engine.mixer().setChannelStereo (0, true, error)) << error;
        auto& bus = useBus (0, "Mix 1", true, -1, -1);
        make (c.tab);
        const auto clicked = c.clicked >= 0 ? c.clicked : 0;

        if (c.tab == 1)
        {
            pressCell (Grid::busRow, 0, clicked);
            EXPECT_EQ (bus.outLeft.load(), c.expectedFirst);
            EXPECT_EQ (bus.outRight.load(), c.expectedSecond);
        }
        else
        {
            pressCell (Grid::channelRow, 0, clicked);
            EXPECT_EQ (channel (0).noInput.load(), c.expectedFirst < 0) << "no input stays as it was when refused";

            if (c.expectedFirst >= 0)
                EXPECT_EQ (channel (0).input.load(), c.expectedFirst);
        }

        engine.buses[0]->inUse = false;
    }
}

TEST_F (AudioIOGrid, columnsFollowTheDeviceAndOutputsShowSixteenWithoutOne)
{
    prepare (0, 0, 0);
    make (0);
    EXPECT_EQ (grid().getNumColumns(), 0);
    // With no columns the fixed 16 pixels remain; 16 columns below give 16 * columnWidth + 16.
    EXPECT_EQ (grid().getWidth(), 16);

    panel->setTab (1);
    EXPECT_EQ (grid().getNumColumns(), 16);
    EXPECT_EQ (grid().getWidth(), 16 * Grid::columnWidth + 16);

    pressCell (Grid::mainRow, -1, 20); // beyond the columns
    EXPECT_EQ (engine.main.outLeft.load(), 0);
}

TEST_F (AudioIOGrid, rowsLeaveOutHiddenHalvesAndMixesNotInUseAndTheSelectionFollows)
{
    juce::String error;
    ASSERT_TRUE (engine.mixer().setChannelStereo (2, true, error));
    useBus (1, "Wedge 2", false, -1, -1);
    useBus (4, "Mix 5", true, -1, -1);
    make (1);
    // The selection is written directly, with bus 3 not in use, so that rebuildRows() has
    // something to drop. The two that are left keep their order, 4 before 1.
    grid().selection = { 4, 1, 3 };
    grid().rebuildRows();

    std::vector<std::pair<int, int>> rows;
    for (const auto& row : grid().getRows())
        rows.push_back ({ row.kind, row.index });

    // Twelve channels less the hidden half make 11, then come the section row and Main, then the
    // two mixes: 15 rows.
    ASSERT_EQ (rows.size(), (size_t) (11 + 2 + 2));
    EXPECT_EQ (rows[2], std::make_pair ((int) Grid::channelRow, 2));
    EXPECT_EQ (rows[3], std::make_pair ((int) Grid::channelRow, 4)) << "channel 4 hides behind channel 3";
    EXPECT_EQ (rows[11].first, (int) Grid::sectionRow);
    EXPECT_EQ (rows[12].first, (int) Grid::mainRow);
    EXPECT_EQ (rows[13], std::make_pair ((int) Grid::busRow, 1));
    EXPECT_EQ (rows[14], std::make_pair ((int) Grid::busRow, 4));
    EXPECT_EQ (grid().selection, juce::Array<int> ({ 4, 1 })) << "bus 3 is not in use";
    EXPECT_EQ (grid().getHeight(), 14 * Grid::rowHeight + Grid::sectionHeight + 12);

    EXPECT_EQ (grid().rowAt (0), 0);
    // The section row is 30 pixels high, so offset 29 is its last pixel and offset 30 is the first
    // of Main.
    EXPECT_EQ (grid().rowAt (11 * Grid::rowHeight + 29), 11);
    EXPECT_EQ (grid().rowAt (11 * Grid::rowHeight + 30), 12);
    EXPECT_EQ (grid().rowAt (-1), -1);
    EXPECT_EQ (grid().rowAt (grid().getHeight()), -1);
}

TEST_F (AudioIOGrid, namesSelectRunsWithShiftToggleWithCtrlAndMainClears)
{
    make (0);
    int told = 0;
    grid().onSelectionChanged = [&] { ++told; };

    // x = 40 lies on the name itself, left of the badges, WHEN and NONE. A plain press replaces
    // the selection.
    pressName (Grid::channelRow, 2, 40);
    EXPECT_EQ (grid().selection, juce::Array<int> ({ 2 }));

    // Shift runs from the last one selected, 2, to the row pressed and adds the rows of that run
    // in rising order.
    pressName (Grid::channelRow, 5, 40, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (grid().selection, juce::Array<int> ({ 2, 3, 4, 5 }));

    pressName (Grid::channelRow, 3, 40, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (grid().selection, juce::Array<int> ({ 2, 4, 5 }));
    pressName (Grid::channelRow, 9, 40, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (grid().selection, juce::Array<int> ({ 2, 4, 5, 9 }));

    // The run is 7 to 9. Rows already selected stay where they are in the list, so just 7 and 8
    // are added, in rising order although the run goes upwards.
    pressName (Grid::channelRow, 7, 40, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (grid().selection, juce::Array<int> ({ 2, 4, 5, 9, 7, 8 })) << "back up from the last one selected";

    pressName (Grid::channelRow, 0, 40);
    EXPECT_EQ (grid().selection, juce::Array<int> ({ 0 }));

    pressName (Grid::mainRow, -1, 40);
    EXPECT_TRUE (grid().selection.isEmpty());
    EXPECT_EQ (told, 7);
}

TEST_F (AudioIOGrid, whenFlipsBeforeAndAfterOnTheOutputs)
{
    channel (3).directOutPre = true;
    auto& bus = useBus (0, "Wedge 1", false, -1, -1);
    bus.preFader = true;
    make (1);
    int changes = 0;
    grid().onChanged = [&] { ++changes; };

    pressName (Grid::channelRow, 3, 280);
    EXPECT_FALSE (channel (3).directOutPre.load()) << "Before becomes After";
    pressName (Grid::busRow, 0, 280);
    EXPECT_FALSE (bus.preFader.load());
    pressName (Grid::mainRow, -1, 280);
    EXPECT_EQ (changes, 2) << "Main has no WHEN";

    panel->setTab (0);
    // The flag is already false here, so a press that still reached WHEN would turn it back to
    // true.
    pressName (Grid::channelRow, 3, 280);
    EXPECT_FALSE (channel (3).directOutPre.load()) << "the Inputs tab has no WHEN column";
}

TEST_F (AudioIOGrid, noneEmptiesEachKindOfRowOnEachTab)
{
    struct Case
    {
        int tab, kind, index, x;
        std::function<bool()> emptied;
    };

    kickOut (4);
    auto& bus = useBus (0, "Mix 1", true, 2, 3);
    bus.input = 6;
    channel (7).noInput = true; // frees input 8 for Main
    engine.main.input = 7;

    // "None" is kept in two ways. A channel has the flag noInput, because -1 as its input means
    // its own input, while Main, the mixes and a direct out use -1. The x values probe different
    // places inside the NONE box: 290 to 339 on Inputs, 330 to 375 on Outputs.
    const Case cases[] = {
        { 0, Grid::channelRow, 1, 300, [&] { return channel (1).noInput.load(); } },
        { 0, Grid::mainRow, -1, 290, [&] { return engine.main.input.load() == -1; } },
        { 0, Grid::busRow, 0, 339, [&] { return bus.input.load() == -1; } },
        { 1, Grid::channelRow, 0, 330, [&] { return channel (0).directOut.load() == -1; } },
        { 1, Grid::mainRow, -1, 350, [&] { return engine.main.outLeft.load() == -1 && engine.main.outRight.load() == -1; } },
        { 1, Grid::busRow, 0, 375, [&] { return bus.outLeft.load() == -1 && bus.outRight.load() == -1; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("tab ") + juce::String (c.tab) + " kind " + juce::String (c.kind));
        make (c.tab);
        EXPECT_FALSE (c.emptied());
        pressName (c.kind, c.index, c.tab == 0 ? 283 : 319);
        EXPECT_FALSE (c.emptied()) << "just left of NONE does nothing";
        pressName (c.kind, c.index, c.x);
        EXPECT_TRUE (c.emptied());
    }
}

TEST_F (AudioIOGrid, theFirstBadgeAsksForStereoSwitchesWidthOrLetsAMixHearItsSends)
{
    make (0);
    int asked = -1;
    grid().onStereoClicked = [&] (int c) { asked = c; };
    auto& bus = useBus (0, "Mix 1", true, -1, -1);
    bus.input = 3;
    // Ch4 gives up its own input, so the mix can have it with no owner in the way.
    channel (3).noInput = true;
    engine.main.input = -1;
    panel->refresh();

    pressName (Grid::channelRow, 4, 200);
    EXPECT_EQ (asked, 4);
    EXPECT_FALSE (channel (4).stereo.load()) << "the page makes it stereo, not the grid";

    pressName (Grid::mainRow, -1, 200);
    EXPECT_EQ (engine.main.input.load(), -2);
    // 249 is still inside the first badge, which turns the patched input 3 into -2, the mix's own
    // sends.
    pressName (Grid::busRow, 0, 249);
    EXPECT_EQ (bus.input.load(), -2);

    panel->setTab (1);
    channel (4).outWidth = 0;
    pressName (Grid::channelRow, 4, 200);
    EXPECT_EQ (channel (4).outWidth.load(), 2);
    pressName (Grid::channelRow, 4, 200);
    EXPECT_EQ (channel (4).outWidth.load(), 1);
}

TEST_F (AudioIOGrid, channelCellsTakeAnyPortAndClearNoInput)
{
    make (0);
    channel (2).noInput = true;
    pressCell (Grid::channelRow, 2, 0);
    EXPECT_EQ (channel (2).input.load(), 0);
    EXPECT_FALSE (channel (2).noInput.load());
    EXPECT_EQ (grid().inputOwners[0], "Kick") << "shared with Kick, the lowest owner";

    panel->setTab (1);
    pressCell (Grid::channelRow, 2, 7);
    EXPECT_EQ (channel (2).directOut.load(), 7);
    EXPECT_EQ (grid().outputOwners[7], "Ch3");

    pressCell (Grid::channelRow, 2, 11); // past the eight outputs
    EXPECT_EQ (channel (2).directOut.load(), 7);
}

TEST_F (AudioIOGrid, hoverTextsNameThePortAndWhoHasIt)
{
    kickOut (3);
    make (1);
    const auto mainY = rowTop (Grid::mainRow, -1) + 10;
    const auto kickY = rowTop (Grid::channelRow, 0) + 10;
    const auto at = [] (int column) { return column * Grid::columnWidth + 10; };

    EXPECT_EQ (grid().tooltipAt ({ at (3), mainY }), "Output 4  (used by Kick)");
    // Output 3 is free, but the stereo Main would need it together with 4, which Kick has.
    EXPECT_EQ (grid().tooltipAt ({ at (2), mainY }), "Output 3  (its pair is used by a channel)");
    EXPECT_EQ (grid().tooltipAt ({ at (5), mainY }), "Output 6");
    EXPECT_EQ (grid().tooltipAt ({ at (3), kickY }), "Output 4") << "channel rows are never refused";
    EXPECT_EQ (grid().tooltipAt ({ at (9), mainY }), "") << "beyond the outputs";

    panel->setTab (0);
    // mainY was measured on Outputs and still fits, as the same 12 channel rows and the section
    // row stand above Main here.
    EXPECT_EQ (grid().tooltipAt ({ at (0), mainY }), "Input 1  (used by Kick)");
}

TEST_F (AudioIOGrid, theRefusalNumbersThePortAsTheDeviceDoes)
{
    juce::BigInteger inputs, outputs;
    inputs.setRange (0, 4, true);
    outputs.setRange (2, 6, true); // the device's outputs 3 to 8
    ASSERT_NE (openFakeDevice (engine.deviceManager, FakeAudioDeviceType::numberedNames (4),
                               FakeAudioDeviceType::numberedNames (8), inputs, outputs),
               nullptr);
    // Six outputs, as many as the device has switched on, so the engine's output 0 is the device's
    // third: 2 + 0 + 1 = 3. The call renames the channels, which is why Kick is named again.
    prepare (4, 6, 4);
    channel (0).name = "Kick";
    kickOut (0);
    make (1);
    juce::String shown;
    grid().onNotice = [&] (const juce::String& text) { shown = text; };

    pressCell (Grid::mainRow, -1, 0);
    EXPECT_EQ (shown, "Output 3 is Kick's. " + refusalTail);
    EXPECT_EQ (grid().tooltipAt ({ 10, rowTop (Grid::mainRow, -1) + 10 }), "Output 3  (used by Kick)");

    // Kick on the second of the pair: the refusal names the port Kick holds.
    kickOut (1);
    // kickOut() writes to the channel without telling the grid, and no new page is made, so the
    // owners have to be worked out again before the press. The notice then says 2 + 1 + 1 = 4,
    // although column 0 is pressed.
    grid().refreshOwners();
    pressCell (Grid::mainRow, -1, 0);
    EXPECT_EQ (shown, "Output 4 is Kick's. " + refusalTail);
    engine.deviceManager.closeAudioDevice();
}

} // namespace
} // namespace tarvik::test
