#pragma once

#include "setup/AudioIOPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tarvik
{

/** The patch grid's cells: one row per channel (hidden stereo halves left
    out), a section line, Main L/R and one row per mix; one 34-px column per
    active device input (Inputs tab) or output (Outputs tab, 16 without
    any). A click on a cell patches that port; the names column, column
    header and corner are drawn by the grid for its panes.

    Owned by AudioIOPanel, which sets the tab, feeds the levels and installs
    the callbacks. Reads and writes the engine's atomic routing fields on the
    message thread only. */
class AudioIOPanel::Grid final : public juce::Component,
                                 public juce::TooltipClient
{
public:
    enum Kind
    {
        channelRow = 0,
        sectionRow = 1,
        mainRow = 2,
        busRow = 3
    };

    struct Row
    {
        int kind = channelRow;
        int index = 0; // channel or bus index; -1 for Main
    };

    static constexpr int columnWidth = 34, rowHeight = 26, sectionHeight = 30, headerHeight = 30;
    static constexpr int nameEnd = 180, badgeEnd = 250, whenEnd = 320;
    static constexpr int inputsNoneX = 284, outputsNoneX = 320, noneWidth = 56;
    static constexpr int inputsNamesWidth = 348, outputsNamesWidth = 384;

    explicit Grid (AudioEngine& engine);

    /** Rows anew from the engine, the selection cleaned of entries without a
        row, the owners re-read and the size set. */
    void rebuildRows();

    /** Both owner lists re-read from the engine. */
    void refreshOwners();

    /** The position in rows of the row whose band holds y, or -1. */
    int rowAt (int y) const;

    /** A Main or mix row's port is taken by a channel (its pair's partner
        too, for a two-sided use). Channel rows never are. */
    bool isPortTaken (const Row& row, int column) const;

    /** Columns on the tab shown. */
    int getNumColumns() const;

    /** The height of a row of that kind. */
    static int heightOf (const Row& row) { return row.kind == sectionRow ? sectionHeight : rowHeight; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    juce::String getTooltip() override;

    /** The tooltip of the cell at a point in the grid. */
    juce::String tooltipAt (juce::Point<int> position);

    /** A click in the names column at x and y in grid rows. */
    void clickName (const juce::MouseEvent& event, int x, int y);
    void clickName (juce::ModifierKeys mods, int x, int y);

    /** A click on the cell at (x, y) in grid coordinates. */
    void clickCell (int x, int y);

    void paintNames (juce::Graphics&, int height);
    void paintNameRow (juce::Graphics&, const Row& row, int y, int width);
    void paintColumnHeader (juce::Graphics&, int width);
    void paintCorner (juce::Graphics&, int width);

    /** After the routing changed: owners, repaints, then onChanged. */
    void edited();

    /** After the selection changed: repaints of the cells and the panes. */
    void selectionEdited();

    const std::vector<Row>& getRows() const noexcept { return rows; }
    const juce::String& getNotice() const noexcept { return notice; }

    bool outputs = false;
    juce::Array<int> selection;
    std::function<void()> onChanged;
    std::function<void()> onSelectionChanged;
    std::function<void (int channel)> onStereoClicked;
    float levels[128] {};
    int scrollX = 0, scrollY = 0;
    juce::StringArray inputOwners, outputOwners;

private:
    enum class Mark
    {
        none,
        mono,
        left,
        right
    };

    Mark markOf (const Row& row, int column) const;
    bool isSelectable (const Row& row) const;
    bool isSelected (const Row& row) const;
    bool isStereoUse (const Row& row) const;
    bool rowHasNothing (const Row& row) const;
    juce::String nameOf (const Row& row) const;
    void patchBusOrMain (const Row& row, int column, bool stereo);
    void selectByName (const Row& row, int position, juce::ModifierKeys mods);
    void paintRowBand (juce::Graphics&, const Row& row, int y, int width) const;
    void paintBadges (juce::Graphics&, const Row& row, int y) const;
    void paintNone (juce::Graphics&, const Row& row, int y) const;

    std::vector<Row> rows;

public:
    juce::String notice;
    std::function<void (const juce::String&)> onNotice;
    std::function<void()> onRepaintPanes;

private:
    AudioEngine* engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Grid)
};

/** One of the grid's three frozen areas: 0 the names column, 1 the column
    header, 2 the corner. Draws its role through the grid; the names column
    passes clicks to the grid (scrolled) and its wheel moves to onWheel. */
class AudioIOPanel::Pane final : public juce::Component
{
public:
    enum Role
    {
        names = 0,
        columnHeader = 1,
        cornerRole = 2
    };

    Pane (Grid& grid, int role);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    std::function<void (const juce::MouseWheelDetails&)> onWheel;

private:
    Grid& grid;
    const int role;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pane)
};

/** The viewport that scrolls the cells; tells onVisibleAreaChanged when it moved. */
class AudioIOPanel::Port final : public juce::Viewport
{
public:
    void visibleAreaChanged (const juce::Rectangle<int>& area) override
    {
        if (onVisibleAreaChanged)
            onVisibleAreaChanged (area);
    }

    std::function<void (const juce::Rectangle<int>&)> onVisibleAreaChanged;
};

} // namespace tarvik
