/*
 * Draws the kind chooser as one painted column and turns a press into a kind. The group table
 * fixes the order, and the height, the hit test, the row lookup and the painting each walk it with
 * the same steps, so a change to one walk has to be made in all four. A press goes through the hit
 * test to the onPick callback; the highlight is read from the key's record at the next paint.
 */
#include "show/UserKeyKinds.h"

#include "show/UserKeyDrawing.h"
#include "ui/Skins.h"
#include "ui/Typefaces.h"

namespace tarvik
{

using Kind = UserKey::Kind;
using orvelui::shown;
using orvelui::skinFont;

const std::vector<UserKeyKindGroup>& userKeyKindGroups()
{
    // A kind missing from this table has no row, so it cannot be picked in the chooser.
    static const std::vector<UserKeyKindGroup> groups {
        { "PLUG-INS", { Kind::plugins, Kind::channelFx, Kind::masterFx, Kind::openPlugin } },
        { "TEMPO", { Kind::tap, Kind::setTempo } },
        { "SCENES", { Kind::sceneGo, Kind::sceneBack, Kind::sceneRecall, Kind::sceneUpdate } },
        { "CHANNELS", { Kind::mute, Kind::solo, Kind::arm, Kind::recallSafe } },
        { "MIXES", { Kind::mixOnFaders, Kind::mainOnOff } },
        { "RECORDING", { Kind::record, Kind::marker } },
        { "VIEWS", { Kind::openWindow, Kind::select } },
        { "OUT TO OTHER GEAR", { Kind::midiOut } },
    };
    return groups;
}

UserKeyEditor::Kinds::Kinds (const UserKey& k) : key (k) {}

int UserKeyEditor::Kinds::preferredHeight()
{
    int height = 2 * top;

    for (const auto& group : userKeyKindGroups())
        height += headingHeight + rowHeight * (int) group.kinds.size();

    return height;
}

std::optional<Kind> UserKeyEditor::Kinds::kindAt (int y)
{
    // The first heading starts at y 4, so its four rows run from 30 to 149 and the first TEMPO row
    // begins at 150 + 26 = 176. A row's lower edge belongs to the next one: y 60 is already the
    // second kind.
    int rowTop = top;

    for (const auto& group : userKeyKindGroups())
    {
        rowTop += headingHeight;

        for (auto kind : group.kinds)
        {
            if (y >= rowTop && y < rowTop + rowHeight)
                return kind;

            rowTop += rowHeight;
        }
    }

    return std::nullopt;
}

juce::Rectangle<int> UserKeyEditor::Kinds::rowOf (Kind kind, int width)
{
    int rowTop = top;

    for (const auto& group : userKeyKindGroups())
    {
        rowTop += headingHeight;

        for (auto k : group.kinds)
        {
            if (k == kind)
                return { 0, rowTop, width, rowHeight };

            rowTop += rowHeight;
        }
    }

    // A kind that is in no group gets an empty rectangle.
    return {};
}

void UserKeyEditor::Kinds::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    int y = top;

    for (const auto& group : userKeyKindGroups())
    {
        g.setColour (shown (keycolours::dim).withMultipliedAlpha (0.8f));
        orvelui::drawTrackedText (g, group.heading, juce::Rectangle<int> (18, y + 8, w - 20, 16).toFloat(),
                                  skinFont (2, 9.0f), 0.12f, juce::Justification::centredLeft);
        y += headingHeight;

        for (auto kind : group.kinds)
        {
            const juce::Rectangle<int> row (0, y, w, rowHeight);
            const auto current = kind == key.kind;

            if (current)
            {
                g.setColour (shown (keycolours::goldWell));
                g.fillRect (row);
                g.setColour (shown (keycolours::gold));
                g.fillRect (row.withWidth (juce::jmin (3, w)));
            }

            g.setColour (shown (current ? keycolours::goldText : keycolours::row));
            g.setFont (skinFont (current ? 2 : 0, 12.5f));
            g.drawFittedText (userKeyKindLabel (kind), { 22, y, w - 30, rowHeight }, juce::Justification::centredLeft, 1);
            y += rowHeight;
        }
    }
}

void UserKeyEditor::Kinds::mouseDown (const juce::MouseEvent& event)
{
    if (const auto kind = kindAt (event.getPosition().y))
    {
        if (onPick)
            onPick (*kind);

        // Comes after the handler, which may have changed the kind that paint highlights. The
        // handler must not delete this component, since it is still used here.
        repaint();
    }
}

} // namespace tarvik
