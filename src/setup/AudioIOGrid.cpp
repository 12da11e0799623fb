// The patch grid's rows, ownership, hit testing and edits. The drawing is in
// AudioIOGridPainting.cpp. Message thread only.
#include "setup/AudioIOGrid.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

namespace
{
constexpr int outputsWithoutDevice = 16;
constexpr int bottomPadding = 12, rightPadding = 16;

const char* const refusalTail = "Main L/R and the mixes can only use the ones no channel uses.";

// Width 2 is stereo and 0 follows the channel's own stereo switch; any other value, such as the 1
// set by a badge click, is mono even on a stereo channel.
bool channelOutStereo (const EngineChannel& channel)
{
    const auto width = channel.outWidth.load();
    return width == 2 || (width == 0 && channel.stereo.load());
}
} // namespace

AudioIOPanel::Grid::Grid (AudioEngine& e) : engine (&e)
{
    setOpaque (false);
}

// The tabs differ without a device: Outputs falls back to 16 columns, while Inputs can have none
// at all.
int AudioIOPanel::Grid::getNumColumns() const
{
    if (outputs)
    {
        const auto count = engine->numOutputs.load();
        return count < 1 ? outputsWithoutDevice : juce::jmin (count, engine::numChannels);
    }

    return juce::jlimit (0, engine::numChannels, engine->numInputs.load());
}

// The order matters: the selection is checked against the new rows, and the height is summed from
// them. Call this after a change of tab too, since both the column count and the selectable kind
// depend on it.
void AudioIOPanel::Grid::rebuildRows()
{
    rows.clear();
    const auto inUse = juce::jlimit (0, engine::numChannels, engine->channelsInUse.load());

    for (int c = 0; c < inUse; ++c)
        if (! engine->channels[c]->hidden.load())
            rows.push_back ({ channelRow, c });

    rows.push_back ({ sectionRow, 0 });
    rows.push_back ({ mainRow, -1 });

    for (int b = 0; b < engine::numBuses; ++b)
        if (engine->buses[b]->inUse.load())
            rows.push_back ({ busRow, b });

    // Runs backwards so that a removal does not shift entries still to be checked. The selection
    // holds bare indexes, meaning channels on Inputs and mixes on Outputs, so only rows selectable
    // on this tab can keep an entry.
    for (int i = selection.size(); --i >= 0;)
    {
        const auto index = selection.getUnchecked (i);
        const auto kept = std::any_of (rows.begin(), rows.end(), [&] (const Row& row)
                                       { return isSelectable (row) && row.index == index; });

        if (! kept)
            selection.remove (i);
    }

    refreshOwners();

    int height = 0;

    for (const auto& row : rows)
        height += heightOf (row);

    setSize (getNumColumns() * columnWidth + rightPadding, height + bottomPadding);
    repaint();
}

void AudioIOPanel::Grid::refreshOwners()
{
    inputOwners = engine->mixer().getInputOwners();
    outputOwners = engine->mixer().getOutputOwners();
}

// Adds up row heights because the section line is taller than the rest. With two channel rows the
// bands are 0 to 25, 26 to 51, 52 to 81 for the section and 82 to 107 for Main, so y = 82 gives
// position 3.
int AudioIOPanel::Grid::rowAt (int y) const
{
    int top = 0;

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto bottom = top + heightOf (rows[i]);

        if (y >= top && y < bottom)
            return (int) i;

        top = bottom;
    }

    return -1;
}

bool AudioIOPanel::Grid::isPortTaken (const Row& row, int column) const
{
    if (row.kind != mainRow && row.kind != busRow)
        return false;

    const auto& owners = outputs ? outputOwners : inputOwners;
    const auto twoSided = row.kind == mainRow || engine->buses[row.index]->stereo.load();

    if (owners[column].isNotEmpty())
        return true;

    if (! twoSided)
        return false;

    // On the outputs a pair is always an even output and the next one, so
    // either member makes the other taken; an input pair starts anywhere.
    const auto partner = outputs ? (column ^ 1) : column + 1;
    // For the last input column the partner lies past the end of the list; StringArray returns an
    // empty string there, so it counts as not taken.
    return owners[partner].isNotEmpty();
}

bool AudioIOPanel::Grid::isSelectable (const Row& row) const
{
    return row.kind == (outputs ? busRow : channelRow);
}

bool AudioIOPanel::Grid::isSelected (const Row& row) const
{
    return isSelectable (row) && selection.contains (row.index);
}

// Decides whether a click patches one port or two. A channel can differ between the tabs, as its
// output width may override its stereo switch.
bool AudioIOPanel::Grid::isStereoUse (const Row& row) const
{
    switch (row.kind)
    {
        case mainRow: return true;
        case busRow: return engine->buses[row.index]->stereo.load();
        case channelRow:
        {
            const auto& channel = *engine->channels[row.index];
            return outputs ? channelOutStereo (channel) : channel.stereo.load();
        }
        default: return false;
    }
}

// For a bus input only -1 is nothing; -2, which a badge click stores, is a setting of its own. On
// the outputs the left side alone decides.
bool AudioIOPanel::Grid::rowHasNothing (const Row& row) const
{
    if (row.kind == channelRow)
    {
        const auto& channel = *engine->channels[row.index];
        return outputs ? channel.directOut.load() < 0 : channel.noInput.load();
    }

    const auto& bus = row.kind == mainRow ? engine->main : *engine->buses[row.index];
    return outputs ? bus.outLeft.load() < 0 : bus.input.load() == -1;
}

juce::String AudioIOPanel::Grid::nameOf (const Row& row) const
{
    switch (row.kind)
    {
        case mainRow: return "Main L/R";
        case busRow: return engine->buses[row.index]->name;
        case channelRow: return engine->channels[row.index]->name;
        default: return {};
    }
}

// Reduces each kind of row to a first port, a second port and a stereo flag, then compares the
// column with them. A mix with outLeft 4 and outRight 5 gives left in column 4 and right in column
// 5 if it is stereo, but only mono in column 4 if it is not. A first port below 0 means no mark in
// the row, which covers a channel without input and a bus input of -1 or -2.
AudioIOPanel::Grid::Mark AudioIOPanel::Grid::markOf (const Row& row, int column) const
{
    int first = -1, second = -1;
    bool stereo = false;

    if (row.kind == channelRow)
    {
        const auto& channel = *engine->channels[row.index];

        if (outputs)
        {
            first = channel.directOut.load();
            stereo = first >= 0 && channelOutStereo (channel);
            second = first + 1;
        }
        else if (! channel.noInput.load())
        {
            first = engine->mixer().channelInputIndex (row.index);
            stereo = channel.stereo.load();
            second = first + 1;
        }
    }
    else if (row.kind == mainRow || row.kind == busRow)
    {
        const auto& bus = row.kind == mainRow ? engine->main : *engine->buses[row.index];
        stereo = row.kind == mainRow || bus.stereo.load();

        if (outputs)
        {
            first = bus.outLeft.load();
            second = bus.outRight.load();
        }
        else if (bus.input.load() >= 0)
        {
            first = bus.input.load();
            second = first + 1;
        }
    }

    if (first < 0)
        return Mark::none;

    if (! stereo)
        return column == first ? Mark::mono : Mark::none;

    if (column == first)
        return Mark::left;

    // outRight can be -1 while outLeft is set; then only the left mark shows.
    if (column == second && second >= 0)
        return Mark::right;

    return Mark::none;
}

void AudioIOPanel::Grid::mouseDown (const juce::MouseEvent& event)
{
    clickCell (event.x, event.y);
}

void AudioIOPanel::Grid::clickCell (int x, int y)
{
    const auto position = rowAt (y);

    // Negative x has to go here: integer division rounds towards zero, so x = -5 would otherwise
    // count as column 0.
    if (position < 0 || rows[(size_t) position].kind == sectionRow || x < 0)
        return;

    // A copy, so the row stays valid even if a callback run by the edit rebuilds the rows.
    const auto row = rows[(size_t) position];
    const auto columns = getNumColumns();
    auto column = x / columnWidth;

    if (column >= columns)
        return;

    const auto stereo = isStereoUse (row);

    if (stereo)
    {
        if (columns < 2)
            return;

        // The pair must fit within the columns, and on the outputs it must start at an even one.
        // With 8 columns a click on 7 patches 6 and 7. With 7 columns a click on 6 is first moved
        // to 5 and then to 4, which is why the limit comes before the rounding.
        column = juce::jmin (column, columns - 2);

        if (outputs)
            column &= ~1;
    }

    if (row.kind == mainRow || row.kind == busRow)
    {
        patchBusOrMain (row, column, stereo);
        return;
    }

    auto& channel = *engine->channels[row.index];

    // Channels take a port without asking whether it is free; only Main and the mixes are checked,
    // in patchBusOrMain.
    if (outputs)
    {
        channel.directOut.store (column);
    }
    else
    {
        // The port is stored before noInput is cleared, so a reader that sees the input switched
        // on also finds the new port.
        channel.input.store (column);
        channel.noInput.store (false);
    }

    edited();
}

void AudioIOPanel::Grid::patchBusOrMain (const Row& row, int column, bool stereo)
{
    // The engine is asked directly; the owner lists held by the grid serve only to word the
    // refusal.
    const auto free =
        outputs ? engine->mixer().areOutputsFree (column, stereo) : engine->mixer().areInputsFree (column, stereo);

    if (! free)
    {
        const auto& owners = outputs ? outputOwners : inputOwners;
        int taken = -1;

        // The last owned port of the pair wins: if 4 and 5 both have owners, the notice names the
        // owner of 5.
        for (int i = column; i <= column + (stereo ? 1 : 0); ++i)
            if (owners[i].isNotEmpty())
                taken = i;

        // Refused, but the grid's lists show no owner to name, so the click ends without a notice.
        if (taken < 0)
            return;

        // Numbered as the column headers number the ports: the device's own
        // channel number, which is not the column's place when the active
        // channels do not start at the device's first.
        const auto number = outputs ? engine->deviceLabels().getPhysicalOutputNumber (taken)
                                    : engine->deviceLabels().getPhysicalInputNumber (taken);
        notice = juce::String (outputs ? "Output " : "Input ") + juce::String (number) + " is " + owners[taken]
               + "'s. " + refusalTail;

        if (onNotice)
            onNotice (notice);

        return;
    }

    auto& bus = row.kind == mainRow ? engine->main : *engine->buses[row.index];

    if (outputs)
    {
        // A mono mix gets -1 on the right, or the partner of an earlier stereo patch would stay
        // connected.
        bus.outLeft.store (column);
        bus.outRight.store (stereo ? column + 1 : -1);
    }
    else
    {
        bus.input.store (column);
    }

    edited();
}

juce::String AudioIOPanel::Grid::getTooltip()
{
    return tooltipAt (getMouseXYRelative());
}

juce::String AudioIOPanel::Grid::tooltipAt (juce::Point<int> position)
{
    if (position.x < 0)
        return {};

    const auto column = position.x / columnWidth;
    auto text = (outputs ? engine->deviceLabels().getOutputLabels() : engine->deviceLabels().getInputLabels())[column];
    const auto at = rowAt (position.y);

    if (at >= 0 && isPortTaken (rows[(size_t) at], column))
    {
        // If the column has no owner itself, isPortTaken can only have answered for its partner,
        // hence the second wording.
        const auto& owner = (outputs ? outputOwners : inputOwners)[column];
        text << (owner.isNotEmpty() ? "  (used by " + owner + ")" : juce::String ("  (its pair is used by a channel)"));
    }

    return text;
}

// Takes only the modifier keys from the event; the position comes separately, already in grid
// rows.
void AudioIOPanel::Grid::clickName (const juce::MouseEvent& event, int x, int y)
{
    clickName (event.mods, x, y);
}

// Splits the names column by x: the name up to 180, the badge up to 250, then on Outputs the
// pre/post area up to 320, and last the None button, 56 wide from 284 on Inputs or 320 on Outputs.
// On Inputs a click from 250 to 283 does nothing. Each routing change made here ends in edited(),
// while a click on the name changes only the selection.
void AudioIOPanel::Grid::clickName (juce::ModifierKeys mods, int x, int y)
{
    const auto position = rowAt (y);

    if (position < 0 || rows[(size_t) position].kind == sectionRow)
        return;

    const auto row = rows[(size_t) position];

    if (x < nameEnd)
    {
        selectByName (row, position, mods);
        selectionEdited();

        if (onSelectionChanged)
            onSelectionChanged();

        return;
    }

    const auto isBus = row.kind == mainRow || row.kind == busRow;
    auto* bus = row.kind == mainRow ? &engine->main : (row.kind == busRow ? engine->buses[row.index] : nullptr);
    auto* channel = row.kind == channelRow ? engine->channels[row.index] : nullptr;

    if (x < badgeEnd)
    {
        // On Inputs the stereo switch is left to the callback, and edited() is not called from
        // here.
        if (channel != nullptr && ! outputs)
        {
            if (onStereoClicked)
                onStereoClicked (row.index);

            return;
        }

        // Toggles what is in effect, not the stored number: a channel with width 0 that is stereo
        // goes to 1 and from then on no longer follows its stereo switch. For Main and the mixes
        // the badge acts on Inputs only.
        if (channel != nullptr)
            engine->mixer().setOutputWidth (row.index, channelOutStereo (*channel) ? 1 : 2);
        else if (isBus && ! outputs)
            bus->input.store (-2);
        else
            return;

        edited();
        return;
    }

    // Main has no pre/post switch, so a click there falls through to the return.
    if (outputs && x < whenEnd)
    {
        if (row.kind == busRow)
            bus->preFader.store (! bus->preFader.load());
        else if (channel != nullptr)
            channel->directOutPre.store (! channel->directOutPre.load());
        else
            return;

        edited();
        return;
    }

    const auto noneX = outputs ? outputsNoneX : inputsNoneX;

    if (x < noneX || x >= noneX + noneWidth)
        return;

    // Section rows were turned away at the top, so a row that is not a bus has a channel and the
    // pointer is valid below.
    if (isBus)
    {
        if (outputs)
        {
            bus->outLeft.store (-1);
            bus->outRight.store (-1);
        }
        else
        {
            bus->input.store (-1);
        }
    }
    else if (outputs)
    {
        channel->directOut.store (-1);
    }
    else
    {
        // The channel's port number is kept; noInput alone silences the row, and the next cell
        // click clears it again.
        channel->noInput.store (true);
    }

    edited();
}

// A row that cannot be selected on this tab clears the selection. Shift is tried before Command or
// Ctrl, and a plain click leaves just the clicked row.
void AudioIOPanel::Grid::selectByName (const Row& row, int position, juce::ModifierKeys mods)
{
    if (! isSelectable (row))
    {
        selection.clear();
        return;
    }

    // The range runs from the entry added last, in either direction, and adds to what is selected:
    // with channel 2 selected, a shift-click on channel 5 gives 2, 3, 4 and 5, less any hidden
    // ones. If the anchor has no row, the click is handled as if Shift were not held.
    if (mods.isShiftDown() && ! selection.isEmpty())
    {
        const auto last = selection.getLast();
        int anchor = -1;

        for (int i = (int) rows.size(); --i >= 0;)
            if (rows[(size_t) i].kind == row.kind && rows[(size_t) i].index == last)
            {
                anchor = i;
                break;
            }

        if (anchor >= 0)
        {
            for (int i = juce::jmin (anchor, position); i <= juce::jmax (anchor, position); ++i)
                if (rows[(size_t) i].kind == row.kind)
                    selection.addIfNotAlreadyThere (rows[(size_t) i].index);

            return;
        }
    }

    if (mods.isCommandDown() || mods.isCtrlDown())
    {
        if (selection.contains (row.index))
            selection.removeFirstMatchingValue (row.index);
        else
            selection.add (row.index);

        return;
    }

    selection.clearQuick();
    selection.add (row.index);
}

// Owners are re-read first so that the repaints and the listeners meet the new routing. Call this
// after the fields are stored, not before.
void AudioIOPanel::Grid::edited()
{
    refreshOwners();
    repaint();

    if (onRepaintPanes)
        onRepaintPanes();

    if (onChanged)
        onChanged();
}

// Leaves out the owners and onChanged because a selection does not alter the routing.
void AudioIOPanel::Grid::selectionEdited()
{
    repaint();

    if (onRepaintPanes)
        onRepaintPanes();
}

} // namespace tarvik
