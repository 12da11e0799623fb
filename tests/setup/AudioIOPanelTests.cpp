// The Audio I/O page around the grid: tabs, the buttons and their texts,
// the status line and its messages, the reset, the meter dots and drawing.
#include "setup/AudioIOTestSupport.h"

namespace tarvik::test
{
namespace
{
class AudioIOPage : public AudioIOTest
{
protected:
    void SetUp() override
    {
        AudioIOTest::SetUp();
        prepare (12, 8, 12);
        channel (0).name = "Kick";
    }

    // The first press has no modifier and so drops any earlier selection; the rest use Ctrl and
    // add to it. A row given twice would be toggled off again.
    void selectNames (std::initializer_list<std::pair<int, int>> rows)
    {
        bool first = true;

        for (const auto& [kind, index] : rows)
        {
            pressName (kind, index, 40, first ? juce::ModifierKeys() : juce::ModifierKeys::ctrlModifier);
            first = false;
        }
    }
};

TEST_F (AudioIOPage, setTabClampsAndSetsTheButtonsOfEachTab)
{
    // 5 is past the last tab and is clamped to 1, Outputs; the -1 further down becomes 0, Inputs.
    auto& page = make (5);
    EXPECT_EQ (page.getTab(), 1);
    EXPECT_TRUE (grid().outputs);
    EXPECT_EQ (button ("addMono").getButtonText(), "+ Add mix (mono)");
    EXPECT_EQ (button ("addStereo").getButtonText(), "+ Add mix (stereo)");
    EXPECT_FALSE (button ("addSeveral").isVisible());
    EXPECT_TRUE (button ("outputs").getToggleState());
    EXPECT_EQ (page.getWidth(), 1100);
    EXPECT_EQ (page.getHeight(), 680);

    pressName (Grid::channelRow, 1, 40); // not selectable on Outputs: clears
    useBus (2, "Mix 3", true, -1, -1);
    page.refresh();
    pressName (Grid::busRow, 2, 40);
    // Something has to be selected before the tab changes, or the check for an empty selection
    // would prove nothing.
    ASSERT_EQ (grid().selection.size(), 1);

    page.setTab (-1);
    EXPECT_EQ (page.getTab(), 0);
    EXPECT_FALSE (grid().outputs);
    EXPECT_TRUE (grid().selection.isEmpty()) << "a tab change clears the selection";
    EXPECT_EQ (button ("addMono").getButtonText(), "+ Add mono");
    EXPECT_EQ (button ("addStereo").getButtonText(), "+ Add stereo");
    EXPECT_TRUE (button ("addSeveral").isVisible());
    EXPECT_TRUE (button ("inputs").getToggleState());
    EXPECT_FALSE (button ("outputs").getToggleState());

    click (button ("outputs"));
    EXPECT_EQ (page.getTab(), 1);
    click (button ("inputs"));
    EXPECT_EQ (page.getTab(), 0);
}

TEST_F (AudioIOPage, removeNamesWhatItRemovesAndIsOffWithNothingSelected)
{
    useBus (0, "Wedge 1", false, -1, -1);
    useBus (1, "Mix 2", true, -1, -1);
    useBus (3, "Mix 4", true, -1, -1);

    struct Case
    {
        int tab;
        std::vector<std::pair<int, int>> rows;
        const char* text;
    };

    // One selected row puts its name on the button, several put their number with "channels" or
    // "mixes", by the tab. With none the plain text stays and the button is off.
    const std::vector<Case> cases = {
        { 0, {}, "Remove" },
        { 0, { { Grid::channelRow, 0 } }, "Remove Kick" },
        { 0, { { Grid::channelRow, 0 }, { Grid::channelRow, 4 }, { Grid::channelRow, 6 } }, "Remove 3 channels" },
        { 1, {}, "Remove mix" },
        { 1, { { Grid::busRow, 1 } }, "Remove Mix 2" },
        { 1, { { Grid::busRow, 0 }, { Grid::busRow, 1 }, { Grid::busRow, 3 } }, "Remove 3 mixes" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        make (c.tab);

        for (size_t i = 0; i < c.rows.size(); ++i)
            pressName (c.rows[i].first, c.rows[i].second, 40,
                       i == 0 ? juce::ModifierKeys() : juce::ModifierKeys::ctrlModifier);

        EXPECT_EQ (button ("remove").getButtonText(), c.text);
        EXPECT_EQ (button ("remove").isEnabled(), ! c.rows.empty());
    }
}

TEST_F (AudioIOPage, removeAsksForTheMixesLastSelectedFirstAndForTheChannelsAtOnce)
{
    useBus (0, "Wedge 1", false, -1, -1);
    useBus (1, "Mix 2", true, -1, -1);
    useBus (3, "Mix 4", true, -1, -1);
    auto& page = make (1);
    std::vector<int> removed;
    // The callback just records the bus and leaves it in use, so the empty selection checked below
    // is the page's own doing.
    page.onRemoveMix = [&] (int bus) { removed.push_back (bus); };

    selectNames ({ { Grid::busRow, 1 }, { Grid::busRow, 3 }, { Grid::busRow, 0 } });
    click (button ("remove"));
    // The mixes were selected as 1, 3, 0, so the calls come as 0, 3, 1, one for each mix. The
    // channels further down go out as one list in a single call instead.
    EXPECT_EQ (removed, (std::vector<int> { 0, 3, 1 }));
    EXPECT_TRUE (grid().selection.isEmpty());
    EXPECT_EQ (button ("remove").getButtonText(), "Remove mix");

    page.setTab (0);
    std::vector<juce::Array<int>> asked;
    page.onRemoveChannels = [&] (juce::Array<int> channels) { asked.push_back (channels); };
    selectNames ({ { Grid::channelRow, 5 }, { Grid::channelRow, 2 } });
    click (button ("remove"));
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0], juce::Array<int> ({ 5, 2 })) << "in selection order, for one question";
}

TEST_F (AudioIOPage, removeWithNothingSelectedDoesNothing)
{
    auto& page = make (1);
    int calls = 0;
    page.onRemoveMix = [&] (int) { ++calls; };
    page.onRemoveChannels = [&] (juce::Array<int>) { ++calls; };

    // Called directly, since the button is off and could not carry the press.
    page.removeSelected();
    page.setTab (0);
    page.removeSelected();
    EXPECT_EQ (calls, 0);
    EXPECT_FALSE (button ("remove").isEnabled());
}

TEST_F (AudioIOPage, theButtonsReachTheirCallbacksForTheTabShown)
{
    auto& page = make (0);
    juce::StringArray heard;
    page.onAddChannel = [&] (bool stereo) { heard.add (stereo ? "channel stereo" : "channel mono"); };
    page.onAddMix = [&] (bool stereo) { heard.add (stereo ? "mix stereo" : "mix mono"); };
    page.onAddSeveral = [&] { heard.add ("several"); };
    page.onResetOutputs = [&] { heard.add ("reset outputs"); };
    page.onDone = [&] { heard.add ("done"); };

    // The two add buttons serve both tabs: the same press reaches onAddChannel on Inputs and
    // onAddMix on Outputs.
    click (button ("addMono"));
    click (button ("addStereo"));
    click (button ("addSeveral"));
    page.setTab (1);
    click (button ("addMono"));
    click (button ("addStereo"));
    // Reset is pressed on Outputs, where the page asks through the callback. On Inputs it does the
    // reset itself and onResetOutputs is not called.
    click (button ("reset"));
    click (button ("done"));
    EXPECT_EQ (heard, juce::StringArray ({ "channel mono", "channel stereo", "several", "mix mono", "mix stereo",
                                           "reset outputs", "done" }));
    EXPECT_EQ (button ("reset").getTooltip(), AudioIOPanel::resetTooltip);
}

TEST_F (AudioIOPage, theStatusLineCountsTheShownChannels)
{
    auto& page = make (0);
    // The two escaped bytes are the middle dot in UTF-8. CharPointer_UTF8 makes juce::String
    // decode them, where a plain char literal is taken as ASCII.
    EXPECT_EQ (page.getStatusText(),
               juce::String (juce::CharPointer_UTF8 ("12 channels   \xc2\xb7   12 in  /  8 out   \xc2\xb7   48.0 kHz")));

    juce::String error;
    ASSERT_TRUE (engine.mixer().setChannelStereo (0, true, error));
    // Two channels are left and the second is hidden behind the stereo first, so one is counted.
    // The spaces after "channel" in the check matter, as "1 channels" would not match them.
    engine.mixer().setChannelCount (2);
    page.refresh();
    EXPECT_TRUE (page.getStatusText().startsWith ("1 channel   ")) << page.getStatusText();
}

TEST_F (AudioIOPage, aRefusalShowsInAmberUntilASelectionChangeOrFiveSeconds)
{
    juce::uint32 now = 100000;
    auto& page = make (1);
    // The page takes its time from this, so the five seconds pass by adding to now, with no
    // waiting.
    page.clock = [&] { return now; };
    channel (0).directOut = 0;
    channel (0).outWidth = 1;
    page.refresh();
    const auto status = page.getStatusText();

    pressCell (Grid::mainRow, -1, 0);
    EXPECT_TRUE (page.isShowingMessage());
    EXPECT_TRUE (page.getStatusText().startsWith ("Output 1 is Kick's."));
    auto* label = dynamic_cast<juce::Label*> (page.findChildWithID ("status"));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->findColour (juce::Label::textColourId), Theme::warn);

    // At exactly messageMs the message still stands; it goes once more than that has passed, here
    // one millisecond later.
    now += AudioIOPanel::messageMs;
    page.timerCallback();
    EXPECT_TRUE (page.isShowingMessage()) << "five seconds are not yet past";
    now += 1;
    page.timerCallback();
    EXPECT_FALSE (page.isShowingMessage());
    EXPECT_EQ (page.getStatusText(), status);
    EXPECT_EQ (label->findColour (juce::Label::textColourId), Theme::textDim);

    pressCell (Grid::mainRow, -1, 0);
    EXPECT_TRUE (page.isShowingMessage());
    useBus (0, "Mix 1", true, -1, -1);
    // The new mix has no row until the rows are rebuilt, and pressName() needs one to press. The
    // clock is not moved here, so it is the selection that ends the message.
    grid().rebuildRows();
    pressName (Grid::busRow, 0, 40);
    EXPECT_FALSE (page.isShowingMessage()) << "a selection change puts the status back at once";
    EXPECT_EQ (page.getStatusText(), status);
}

TEST_F (AudioIOPage, resetOnInputsPutsEveryChannelOnItsOwnInputAndTellsIt)
{
    // Three ways to be off the default: another input, none at all, and an input shared with Kick.
    channel (1).input = 7;
    channel (2).noInput = true;
    channel (3).input = 0;
    auto& page = make (0);
    int changes = 0, outputsAsked = 0;
    page.onChanged = [&] { ++changes; };
    page.onResetOutputs = [&] { ++outputsAsked; };

    click (button ("reset"));
    for (int c = 0; c < 12; ++c)
    {
        // -1 stands for the channel's own input, whichever number that is. It does not mean no
        // input, which is what noInput is for.
        EXPECT_EQ (channel (c).input.load(), -1) << c;
        EXPECT_FALSE (channel (c).noInput.load()) << c;
    }
    EXPECT_EQ (grid().inputOwners[2], "Ch3");
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (outputsAsked, 0);
}

TEST_F (AudioIOPage, metersDecayAndRepaintOnlyTheirColumnWhenTheyMove)
{
    auto& page = make (0);
    page.setSize (1100, 680);
    const auto column = juce::Rectangle<int> (AudioIOPanel::meterX, 0, AudioIOPanel::meterWidth,
                                              page.getRowHeaders().getHeight());
    int repaints = 0;
    // pollLevels() returns the area to repaint, or nothing when no level has moved enough. An area
    // that is returned has to be the meters' strip and no more of the page.
    const auto poll = [&] {
        const auto area = page.pollLevels();

        if (area.has_value())
        {
            ++repaints;
            EXPECT_EQ (*area, column);
        }
    };

    poll();
    EXPECT_EQ (repaints, 0) << "silence repaints nothing";

    // One peak is on the left and one on the right, as either side alone has to move the level.
    channel (3).peakLeft = 0.5f;
    channel (5).peakRight = 0.25f;
    poll();
    EXPECT_EQ (repaints, 1);
    EXPECT_FLOAT_EQ (grid().levels[3], 0.5f);
    EXPECT_FLOAT_EQ (grid().levels[5], 0.25f);
    EXPECT_FLOAT_EQ (channel (3).peakLeft.load(), 0.5f) << "the strips' peaks are left for them";

    // With the peaks gone the level falls in steps, from 0.5 to 0.4 in one poll, not straight to
    // 0.
    channel (3).peakLeft = 0.0f;
    channel (5).peakRight = 0.0f;
    poll();
    EXPECT_EQ (repaints, 2);
    EXPECT_FLOAT_EQ (grid().levels[3], 0.4f);

    // Forty polls are enough to bring 0.4 below 0.001, where the level is set to 0 itself. That is
    // why the check below needs no tolerance.
    for (int i = 0; i < 40; ++i)
        poll();

    EXPECT_EQ (grid().levels[3], 0.0f) << "below 0.001 is silence";
    const auto settled = repaints;
    channel (4).peakLeft = 0.0015f; // a move of 0.0015 is too small to draw
    poll();
    EXPECT_EQ (repaints, settled);

    page.setTab (1);
    channel (4).peakLeft = 0.9f;
    EXPECT_FALSE (page.pollLevels().has_value()) << "the Outputs tab has no meters";
}

TEST_F (AudioIOPage, theWheelOverTheNamesScrollsBy240PixelsAUnit)
{
    // With 128 channels the rows are taller than the page, which leaves room to scroll.
    prepare (12, 8, 128);
    auto& page = make (0);
    page.setSize (1100, 680);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -1.0f;
    // Calling an empty std::function throws, so this is checked first.
    ASSERT_TRUE (page.getRowHeaders().onWheel);

    page.getRowHeaders().onWheel (wheel);
    EXPECT_EQ (page.getPort().getViewPositionY(), 240);
    EXPECT_EQ (grid().scrollY, 240) << "the panes draw in step";

    // A positive delta scrolls up: 240 - 0.5 * 240 = 120. The 3.0 that follows would give 120 -
    // 720 = -600, which is held at 0.
    wheel.deltaY = 0.5f;
    page.getRowHeaders().onWheel (wheel);
    EXPECT_EQ (page.getPort().getViewPositionY(), 120);
    wheel.deltaY = 3.0f;
    page.getRowHeaders().onWheel (wheel);
    EXPECT_EQ (page.getPort().getViewPositionY(), 0) << "clamped at the top";
}

TEST_F (AudioIOPage, theDrawnPageShowsTakenPortsInWarnAndTheSelectedRowsBand)
{
    // Main starts on outputs 0-1, so Kick on output 1 takes its right side.
    channel (0).directOut = 1;
    channel (0).outWidth = 1;
    auto& page = make (1);
    useBus (2, "Mix 3", true, -1, -1);
    page.refresh();
    pressName (Grid::busRow, 2, 40);
    const auto image = renderComponent (page);

    // The grid's cells start after the names column, below the header.
    const auto cellsX = 12 + Grid::outputsNamesWidth, cellsY = 58 + Grid::headerHeight;
    const auto mainY = cellsY + rowTop (Grid::mainRow, -1);
    EXPECT_TRUE (closeColour (image.getPixelAt (cellsX + 1 * Grid::columnWidth + 7, mainY + 7), Theme::warn, 6))
        << "Main's R is on Kick's output";
    EXPECT_TRUE (closeColour (image.getPixelAt (cellsX + 2 * Grid::columnWidth + 7, mainY + 7), Theme::panel, 6))
        << "an unused cell stays clear";

    const auto busY = cellsY + rowTop (Grid::busRow, 2);
    // This point is 120 pixels into the names column and 3 below the row's top. Main's row, which
    // cannot be selected, gives the plain colour at the same spot for comparison.
    const auto band = image.getPixelAt (12 + 120, busY + 3);
    const auto plain = image.getPixelAt (12 + 120, mainY + 3);
    // 0x24 is 36 of 255, a tint of about 14 % accent over the panel.
    EXPECT_TRUE (closeColour (band, Theme::panel.overlaidWith (Theme::accent.withAlpha ((juce::uint8) 0x24)), 4))
        << band.toDisplayString (true);
    EXPECT_TRUE (closeColour (plain, Theme::panel, 4)) << plain.toDisplayString (true);

    const auto folder = buildFolder().getChildFile ("setup-audio-io");
    folder.createDirectory();
    juce::FileOutputStream stream (folder.getChildFile ("outputs.png"));
    // juce::FileOutputStream opens an existing file at its end, so without the rewind and the cut
    // a second run would add its picture after the first.
    stream.setPosition (0);
    stream.truncate();
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

} // namespace
} // namespace tarvik::test
