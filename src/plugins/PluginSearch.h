#pragma once

#include "plugins/ChainPresets.h"
#include "plugins/PluginSearchText.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tarvik
{

/** The plug-in finder that opens from an insert slot: a title, a search
    field, the offered plug-ins grouped by maker (the maker's own first, the
    recently used on top while nothing is typed), the chain presets that fit
    the strip and a button to the plug-in manager. Typing filters word by
    word, the arrow keys move, Return or a click chooses.

    Owns copies of what it lists and its children. Whoever opens it puts it
    into a juce::CallOutBox, which owns and deletes it; a choice, the
    manager button or Escape dismisses that box. Message thread only. */
class PluginSearch final : public juce::Component, public juce::ListBoxModel
{
public:
    /** Called with the chosen plug-in, once the call-out box is gone. */
    std::function<void (const juce::PluginDescription&)> onPlugin;
    /** Called with the chosen chain preset, once the call-out box is gone. */
    std::function<void (const chainpresets::Preset&)> onPreset;
    /** Called by the manager button, once the call-out box is gone. */
    std::function<void()> onManage;

    /** One line of the list. */
    struct Row
    {
        int kind = 0;        // 0 header, 1 plug-in, 2 preset
        juce::String text;   // header text, plug-in name or preset name
        juce::String detail; // the grey text after the name; empty for headers
        int index = -1;      // into the types (kind 1) or the presets (kind 2); -1 for headers
    };

    static constexpr int headerKind = 0;
    static constexpr int pluginKind = 1;
    static constexpr int presetKind = 2;

    /** Offers types in the order given, recents newest first and presets
        (none when a plug-in is being replaced); 400 by 520, rows built. */
    PluginSearch (juce::String title, juce::Array<juce::PluginDescription> types,
                  juce::Array<juce::PluginDescription> recents, std::vector<chainpresets::Preset> presets);
    ~PluginSearch() override;

    /** Rebuilds the rows from the search field's text and selects the first
        row that is not a header. */
    void rebuild();

    /** Acts on one row: nothing for a header or a row out of range, else
        dismisses the box and calls onPlugin or onPreset with a copy. */
    void choose (int row);

    /** Moves the selection by delta (+1 or -1) to the next row that is not a
        header; stays where it is at either end (no wrap-around). */
    void moveSelection (int delta);

    /** Closes the enclosing call-out box; nothing when there is none. */
    void dismiss();

    const juce::String& getTitle() const noexcept { return title; }
    const std::vector<Row>& getRows() const noexcept { return rows; }
    /** The selected row, -1 when none. */
    int getSelectedRow() const;
    juce::TextEditor& getSearchField() noexcept;
    juce::ListBox& getList() noexcept { return list; }
    juce::TextButton& getManagerButton() noexcept { return managerButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int lastRowSelected) override;

    static constexpr int panelWidth = 400;
    static constexpr int panelHeight = 520;
    static constexpr int rowHeight = 34;

private:
    class SearchBox;

    /** What the search reads of one type, worked out once. */
    struct TypeText
    {
        juce::String lowerSearchText; // pluginSearchText, lower case
        juce::String identifier;      // createIdentifierString
        juce::String header;          // the group it is listed under
        juce::String detail;          // pluginDetailText without the maker
        bool maker = false;
    };

    void addPluginRows (const QueryWords& words);
    void addPresetRows (const QueryWords& words);

    /** Dismisses the box and runs call once the box is gone (at once when
        there is no box). Touches nothing of the panel after dismissing. */
    void dismissThen (std::function<void()> call);

    juce::String title;
    juce::Array<juce::PluginDescription> types;
    juce::Array<juce::PluginDescription> recents;
    std::vector<chainpresets::Preset> presets;
    std::vector<TypeText> typeTexts;
    std::vector<juce::String> lowerPresetTexts;
    std::vector<Row> rows;
    std::unique_ptr<SearchBox> searchBox;
    juce::ListBox list { "plugins", this };
    juce::TextButton managerButton { "Plugin manager / scan..." };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSearch)
};

} // namespace tarvik
