#pragma once

#include "engine/chains/TargetId.h"
#include "engine/userkeys/UserKey.h"
#include "show/UserKeyEditor.h"

#include <set>
#include <vector>

namespace tarvik
{

/** The tick list of a user key editor: every plug-in of the session grouped
    by the channel, bus or Main L/R chain that holds it. A plugins key ticks
    the plug-ins it switches; a tap or tempo key (delay mode) ticks the
    delays it drives and shows each one's parameter and note value.

    Owned by the editor; the engine outlives it. Ticks are written straight
    into the key's record. Entries are a snapshot taken at reload; the open
    set and the filter live as long as the list. Message thread only. */
class UserKeyEditor::List final : public juce::Component
{
public:
    struct Entry
    {
        TargetId target = -1;
        juce::String group;   // the channel's or bus's name, or "Main L/R"
        juce::String name;    // the plug-in's name
        juce::String uid;
    };

    struct Group
    {
        TargetId target = -1;
        juce::String name;
        juce::Colour colour;
        std::vector<Entry> entries; // in slot order
    };

    /** One painted row. type: 0 the header of a group of two or more, 1 a
        plug-in under an opened header, 2 the only row of a group of one.
        entry indexes the group's entries; -1 on a header. */
    struct Row
    {
        int type = 0;
        int group = 0;
        int entry = -1;
    };

    static constexpr int headerHeight = 34;
    static constexpr int entryHeight = 28;
    static constexpr int singleHeight = 34;
    static constexpr int minimumHeight = 102;
    static constexpr int valueColumnWidth = 100;
    static constexpr int tickBoxLeft = 26, tickBoxRight = 51; // the header's tick box, for clicks

    List (AudioEngine& engine, int key);

    /** Lists every plug-in of the session again: channels in use (the
        second of a stereo pair has no group of its own), buses in use, then
        Main L/R; chains without plug-ins give no group. With openTicked,
        groups that hold a ticked entry are opened. Then rebuildRows. */
    void reload (bool openTicked);

    /** The rows of the groups that match filter; the height follows (at
        least minimumHeight) and the list repaints. */
    void rebuildRows();

    /** True when some group of two or more plug-ins is not open. */
    bool hasClosedGroup() const;

    /** "Open all" when hasClosedGroup, else "Close all": opens every group
        or closes them all, then rebuildRows. */
    void openOrCloseAll();

    bool isTicked (const Entry& entry) const;
    int countTicked (const Group& group) const;

    /** Ticks or unticks an entry in the key. Returns whether the key
        changed; a plug-in that cannot be driven as a delay is reported
        through onMessage and leaves the key as it was. Reports no change
        itself (the caller calls onChanged). */
    bool setTicked (const Entry& entry, bool on);

    /** The key's delay target with the uid, or null. */
    TempoTarget* findDelay (const juce::String& uid);
    const TempoTarget* findDelay (const juce::String& uid) const;

    /** True when the key is a tap or tempo key. */
    bool isDelayMode() const;

    /** The search text, trimmed; set it, then call rebuildRows. */
    juce::String filter;

    /** After a tick or a note value changed. */
    std::function<void()> onChanged;

    /** A warning for the editor's note label. */
    std::function<void (const juce::String&)> onMessage;

    /** Shows the note-value menu; asynchronous at the chip by default. */
    MenuShower showMenu;

    const std::vector<Entry>& getEntries() const noexcept { return entries; }
    const std::vector<Group>& getGroups() const noexcept { return groups; }
    const std::vector<Row>& getRows() const noexcept { return rows; }
    bool isOpen (TargetId target) const { return openSet.count (target) > 0; }

    /** The top of row index and its height. */
    juce::Rectangle<int> getRowBounds (int index) const;

    /** The value chip of a row area: 88 wide, from 96 before the right edge. */
    juce::Rectangle<int> chipBounds (juce::Rectangle<int> row) const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    UserKey& key() const;
    void addGroup (TargetId target, const juce::String& name, juce::Colour colour);
    int rowAt (int y) const;
    void showNoteMenu (const Entry& entry, juce::Rectangle<int> row);
    void changed();

    void paintHeader (juce::Graphics& g, const Group& group, juce::Rectangle<int> area) const;
    void paintEntry (juce::Graphics& g, const Entry& entry, juce::Rectangle<int> area) const;
    void paintSingle (juce::Graphics& g, const Group& group, juce::Rectangle<int> area) const;
    void paintValue (juce::Graphics& g, const Entry& entry, juce::Rectangle<int> area) const;

    AudioEngine& engine;
    const int keyIndex;
    std::vector<Entry> entries;
    std::vector<Group> groups;
    std::set<TargetId> openSet;
    std::vector<Row> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (List)
};

/** The note name of a delay length in beats ("1/2", "Dotted 1/4", "1/4",
    "1/4 triplet", "Dotted 1/8", "1/8", "1/8 triplet", "Dotted 1/16", "1/16")
    when within 0.001 of one, else the number with two decimals and " beats". */
juce::String noteValueText (double beats);

/** The nine note values of the note menu, in menu order (ids 1..9). */
const std::vector<std::pair<juce::String, double>>& noteValues();

} // namespace tarvik
