#pragma once

#include "engine/userkeys/UserKey.h"
#include "show/UserKeyEditor.h"

#include <optional>
#include <vector>

namespace tarvik
{

/** One heading of the kind chooser and its kinds, in order. */
struct UserKeyKindGroup
{
    juce::String heading;
    std::vector<UserKey::Kind> kinds;
};

/** The eight groups of the 21 kinds, built once: PLUG-INS, TEMPO, SCENES,
    CHANNELS, MIXES, RECORDING, VIEWS, OUT TO OTHER GEAR. */
const std::vector<UserKeyKindGroup>& userKeyKindGroups();

/** The editor's left column: every kind under its heading, the key's kind
    highlighted; a click on a kind row picks it. Holds no state beyond the
    key's record, which outlives it. Owned by the editor. Message thread only. */
class UserKeyEditor::Kinds final : public juce::Component
{
public:
    static constexpr int top = 4;
    static constexpr int headingHeight = 26;
    static constexpr int rowHeight = 30;

    explicit Kinds (const UserKey& key);

    /** 8 + the sum over the groups of 26 + 30 per kind (846). */
    static int preferredHeight();

    /** The kind of the row at y; none on a heading, above or below the rows. */
    static std::optional<UserKey::Kind> kindAt (int y);

    /** The row of a kind, across the given width. */
    static juce::Rectangle<int> rowOf (UserKey::Kind kind, int width);

    /** Called with the kind of a pressed row (also the current one). */
    std::function<void (UserKey::Kind)> onPick;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    const UserKey& key;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Kinds)
};

} // namespace tarvik
