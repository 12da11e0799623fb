/*
 * Turns the mixer's chains into a foldable tick list for one user key and writes each tick back
 * into that key's record. reload takes the snapshot of groups and entries, then rebuildRows
 * derives the visible rows, which index into the groups and so go stale when the groups change. A
 * click runs from mouseDown through rowAt to setTicked, to a fold or to the note menu, and the
 * result of setTicked decides whether onChanged follows a tick. Tap and tempo keys keep their
 * ticks in tempoTargets, other kinds in plugins, so lookups branch on isDelayMode.
 */
#include "show/UserKeyList.h"

#include "engine/AudioEngine.h"
#include "show/UserKeyDrawing.h"
#include "ui/Skins.h"

#include <cmath>

namespace tarvik
{

namespace
{
// Absorbs rounding in values such as 2/3, yet stays far below the smallest step between note
// values, about 0.042 from 1/3 to 0.375.
constexpr double noteTolerance = 0.001;
constexpr int chipWidth = 88, chipRightGap = 96;
} // namespace

const std::vector<std::pair<juce::String, double>>& noteValues()
{
    // Built once on first use, so the returned reference stays valid. The order is also the menu's
    // numbering: showNoteMenu takes id n as index n - 1.
    static const std::vector<std::pair<juce::String, double>> values {
        { "1/2", 2.0 },          { "Dotted 1/4", 1.5 },   { "1/4", 1.0 },
        { "1/4 triplet", 2.0 / 3.0 }, { "Dotted 1/8", 0.75 }, { "1/8", 0.5 },
        { "1/8 triplet", 1.0 / 3.0 }, { "Dotted 1/16", 0.375 }, { "1/16", 0.25 }
    };
    return values;
}

juce::String noteValueText (double beats)
{
    for (const auto& [name, value] : noteValues())
        if (std::abs (beats - value) < noteTolerance)
            return name;

    return juce::String (beats, 2) + " beats";
}

//==============================================================================
UserKeyEditor::List::List (AudioEngine& e, int k)
    : showMenu (UserKeyEditor::showMenuAsync), engine (e), keyIndex (juce::jlimit (0, UserKeys::numKeys - 1, k))
{
}

UserKey& UserKeyEditor::List::key() const
{
    // Needs no range check, as the constructor has clamped keyIndex. The reference leads straight
    // into the engine, so a write through it changes the live key even from this const method.
    return engine.userKeys.keys[keyIndex];
}

bool UserKeyEditor::List::isDelayMode() const
{
    return key().kind == UserKey::Kind::tap || key().kind == UserKey::Kind::setTempo;
}

// The result points into the key's tempoTargets vector, so adding or erasing a target invalidates
// it; look it up again rather than keep it.
TempoTarget* UserKeyEditor::List::findDelay (const juce::String& uid)
{
    for (auto& t : key().tempoTargets)
        if (t.uid == uid)
            return &t;

    return nullptr;
}

const TempoTarget* UserKeyEditor::List::findDelay (const juce::String& uid) const
{
    for (const auto& t : key().tempoTargets)
        if (t.uid == uid)
            return &t;

    return nullptr;
}

bool UserKeyEditor::List::isTicked (const Entry& entry) const
{
    if (isDelayMode())
        return findDelay (entry.uid) != nullptr;

    return key().plugins.contains (entry.uid);
}

int UserKeyEditor::List::countTicked (const Group& group) const
{
    int count = 0;

    for (const auto& entry : group.entries)
        count += isTicked (entry) ? 1 : 0;

    return count;
}

//==============================================================================
void UserKeyEditor::List::reload (bool openTicked)
{
    // openSet is left alone, so groups opened earlier stay open across a reload; they are
    // remembered by target, not by index.
    entries.clear();
    groups.clear();

    const auto inUse = juce::jlimit (0, engine.channels.size(), engine.channelsInUse.load());

    for (int i = 0; i < inUse; ++i)
    {
        const auto& channel = *engine.channels.getUnchecked (i);

        // The second channel of a stereo pair has no strip and no chain of its own to show.
        if (! channel.hidden.load())
            addGroup (i, channel.name, juce::Colour (channel.colour));
    }

    for (auto bus : engine.mixer().getActiveBuses())
        addGroup (engine::busTargetBase + bus, engine.mixer().getTargetName (engine::busTargetBase + bus),
                  orvelui::shown (keycolours::busGreen));

    addGroup (engine::mainTarget, "Main L/R", orvelui::shown (keycolours::gold));

    if (openTicked)
        for (const auto& group : groups)
            if (countTicked (group) > 0)
                openSet.insert (group.target);

    // Until this runs the rows still index the old groups, so it has to follow the last addGroup
    // and come before a paint or a click.
    rebuildRows();
}

void UserKeyEditor::List::addGroup (TargetId target, const juce::String& name, juce::Colour colour)
{
    auto* chain = engine.mixer().getChain (target);

    if (chain == nullptr)
        return;

    Group group { target, name, colour, {} };

    // Only the message thread changes a slot list, so it reads the list
    // without the chain's lock and never makes the audio thread skip a block.
    for (int i = 0; i < chain->getNumSlots(); ++i)
    {
        if (auto* slot = chain->getSlot (i))
        {
            Entry entry { target, name, slot->description.name, slot->uid };
            // The flat list lets paint tell a session without plug-ins from a filter that matches
            // nothing.
            entries.push_back (entry);
            group.entries.push_back (entry);
        }
    }

    if (! group.entries.empty())
        groups.push_back (std::move (group));
}

void UserKeyEditor::List::rebuildRows()
{
    rows.clear();
    const auto matches = [this] (const Entry& entry) {
        return filter.isEmpty() || entry.group.containsIgnoreCase (filter) || entry.name.containsIgnoreCase (filter);
    };

    for (int g = 0; g < (int) groups.size(); ++g)
    {
        const auto& group = groups[(size_t) g];
        std::vector<int> matching;

        for (int e = 0; e < (int) group.entries.size(); ++e)
            if (matches (group.entries[(size_t) e]))
                matching.push_back (e);

        if (matching.empty())
            continue;

        // Judged by the full size, not by the matches: a group of three with one match still gets
        // its header and one entry row.
        if (group.entries.size() == 1)
        {
            rows.push_back ({ 2, g, 0 });
            continue;
        }

        rows.push_back ({ 0, g, -1 });

        // A search shows its matches under folded groups without touching openSet, so the folds
        // return once the filter is cleared.
        if (isOpen (group.target) || filter.isNotEmpty())
            for (auto e : matching)
                rows.push_back ({ 1, g, e });
    }

    int height = 0;

    // A header with two open entries gives 34 + 28 + 28 = 90, raised to the minimum of 102; with
    // three it gives 118.
    for (int i = 0; i < (int) rows.size(); ++i)
        height += getRowBounds (i).getHeight();

    setSize (getWidth(), juce::jmax (minimumHeight, height));
    repaint();
}

bool UserKeyEditor::List::hasClosedGroup() const
{
    for (const auto& group : groups)
        if (group.entries.size() > 1 && ! isOpen (group.target))
            return true;

    return false;
}

void UserKeyEditor::List::openOrCloseAll()
{
    if (hasClosedGroup())
        for (const auto& group : groups)
            openSet.insert (group.target);
    else
        openSet.clear();

    rebuildRows();
}

juce::Rectangle<int> UserKeyEditor::List::getRowBounds (int index) const
{
    const auto heightOf = [] (const Row& row) { return row.type == 1 ? entryHeight : (row.type == 0 ? headerHeight : singleHeight); };
    int y = 0;

    // Sums the heights above the row: after a header and one entry, row 2 starts at 34 + 28 = 62.
    // An index out of range gets height 0.
    for (int i = 0; i < index && i < (int) rows.size(); ++i)
        y += heightOf (rows[(size_t) i]);

    const auto h = index >= 0 && index < (int) rows.size() ? heightOf (rows[(size_t) index]) : 0;
    return { 0, y, getWidth(), h };
}

juce::Rectangle<int> UserKeyEditor::List::chipBounds (juce::Rectangle<int> row) const
{
    // In a row 400 wide the chip spans x 304 to 392, inside the value column that mouseDown starts
    // at 300.
    return { row.getRight() - chipRightGap, row.getY() + 4, chipWidth, juce::jmax (0, row.getHeight() - 8) };
}

int UserKeyEditor::List::rowAt (int y) const
{
    for (int i = 0; i < (int) rows.size(); ++i)
        if (getRowBounds (i).contains (0, y))
            return i;

    return -1;
}

//==============================================================================
bool UserKeyEditor::List::setTicked (const Entry& entry, bool on)
{
    auto& k = key();

    if (! isDelayMode())
    {
        // Null when the mixer finds no slot with this uid. The uid can still be added or removed
        // then; only the bypass step is skipped.
        auto* slot = engine.mixer().findSlotByUid (entry.uid, nullptr, nullptr);

        if (on)
        {
            const auto added = k.plugins.addIfNotAlreadyThere (entry.uid);

            // A plug-in joins a key that is off as off, so the key keeps telling the truth.
            if (slot != nullptr && slot->bypassed.load() != k.off)
            {
                slot->bypassed.store (k.off);
                engine.mixer().updateLatencyCompensation();
            }

            return added;
        }

        // Tested before the bypass step, so unticking a plug-in the key doesn't hold leaves its
        // bypass state alone.
        if (! k.plugins.contains (entry.uid))
            return false;

        k.plugins.removeString (entry.uid);

        // Left bypassed, the plug-in would stay off with no key to switch it on.
        if (k.off && slot != nullptr && slot->bypassed.load())
        {
            slot->bypassed.store (false);
            engine.mixer().updateLatencyCompensation();
        }

        return true;
    }

    if (! on)
    {
        const auto before = k.tempoTargets.size();
        k.tempoTargets.erase (std::remove_if (k.tempoTargets.begin(), k.tempoTargets.end(),
                                              [&] (const TempoTarget& t) { return t.uid == entry.uid; }),
                              k.tempoTargets.end());
        return k.tempoTargets.size() != before;
    }

    if (findDelay (entry.uid) != nullptr)
        return false;

    auto* slot = engine.mixer().findSlotByUid (entry.uid, nullptr, nullptr);

    // Has to come before findTempoParameter, which is handed the dereferenced processor.
    if (slot == nullptr || slot->processor == nullptr || slot->isCrashedOrHung())
    {
        if (onMessage)
            onMessage (entry.name + " isn't running, so its time can't be found.");

        return false;
    }

    juce::String paramName;
    bool isMs = true;
    const auto param = findTempoParameter (*slot->processor, paramName, isMs);

    if (param < 0)
    {
        if (onMessage)
            onMessage ("No time or tempo control found on " + entry.name + " (" + entry.group + ").");

        return false;
    }

    // The note starts at 1.0 beat, a 1/4. The push comes before setTempo, so the new target is
    // already in the key when its bpm is set again.
    k.tempoTargets.push_back ({ entry.uid, param, paramName, isMs, 1.0 });
    engine.userKeys.setTempo (engine, keyIndex, k.bpm);
    return true;
}

void UserKeyEditor::List::changed()
{
    repaint();

    if (onChanged)
        onChanged();
}

//==============================================================================
void UserKeyEditor::List::mouseDown (const juce::MouseEvent& event)
{
    const auto index = rowAt (event.getPosition().y);

    if (index < 0)
        return;

    const auto row = rows[(size_t) index];
    const auto& group = groups[(size_t) row.group];
    const auto area = getRowBounds (index);
    const auto x = event.getPosition().x;

    if (row.type != 0)
    {
        const auto entry = group.entries[(size_t) juce::jmax (0, row.entry)];

        // At width 400, clicks from x 300 on fall in the value column. Only a ticked delay timed
        // in ms has a note to choose; otherwise the click goes on to toggle the tick.
        if (isDelayMode() && x >= getWidth() - valueColumnWidth)
        {
            if (auto* delay = findDelay (entry.uid); delay != nullptr && delay->ms)
            {
                showNoteMenu (entry, area);
                return;
            }
        }

        if (setTicked (entry, ! isTicked (entry)))
            changed();

        return;
    }

    if (x >= tickBoxLeft && x <= tickBoxRight)
    {
        // A partly ticked group is completed first: with 2 of 3 ticked, all is false and the third
        // is ticked; with 3 of 3 they are all unticked.
        const auto all = countTicked (group) == (int) group.entries.size();
        bool any = false;

        // A copy: setTicked may reach the engine, never the list's groups, but stay safe.
        const auto members = group.entries;

        // setTicked stands first in the ||, or the short circuit would skip the remaining entries
        // after the first success. changed then runs once for the whole group.
        for (const auto& entry : members)
            any = setTicked (entry, ! all) || any;

        if (any)
            changed();

        return;
    }

    if (isOpen (group.target))
        openSet.erase (group.target);
    else
        openSet.insert (group.target);

    rebuildRows();
}

void UserKeyEditor::List::showNoteMenu (const Entry& entry, juce::Rectangle<int> row)
{
    const auto* delay = findDelay (entry.uid);

    if (delay == nullptr)
        return;

    juce::PopupMenu menu;
    // Ids start at 1 because PopupMenu reports 0 when it is dismissed.
    int id = 1;

    for (const auto& [name, beats] : noteValues())
        menu.addItem (id++, name, true, std::abs (delay->note - beats) < noteTolerance);

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withTargetScreenArea (localAreaToGlobal (chipBounds (row)));

    // The menu answers later, when the list may be gone and the safe pointer reads null. The uid
    // is captured instead of the delay pointer, which a change to the targets could leave
    // dangling.
    juce::Component::SafePointer<List> safe (this);
    const auto uid = entry.uid;

    showMenu (std::move (menu), options, [safe, uid] (int result) {
        if (safe == nullptr || result < 1 || result > (int) noteValues().size())
            return;

        // The target is found again: the key may have changed while the menu was open.
        if (auto* target = safe->findDelay (uid))
        {
            // Id 6 gives index 5, the "1/8" at 0.5 beats. The note is stored before setTempo is
            // called with the unchanged bpm.
            target->note = noteValues()[(size_t) result - 1].second;
            safe->engine.userKeys.setTempo (safe->engine, safe->keyIndex, safe->key().bpm);
            safe->changed();
        }
    });
}

} // namespace tarvik
