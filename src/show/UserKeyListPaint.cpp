// Painting of the user key editor's plug-in and delay list.
#include "show/UserKeyList.h"

#include "show/UserKeyDrawing.h"
#include "ui/Skins.h"
#include "ui/Typefaces.h"

namespace tarvik
{

using orvelui::shown;
using orvelui::skinFont;
using orvelui::textWidth;

namespace
{
constexpr float faintLineAlpha = 0.4f;

// Centres the square vertically in the row: size 16 in a 34-high row at y 34 starts at 34 + 9 =
// 43. The x is used as given.
juce::Rectangle<float> boxAt (float x, juce::Rectangle<int> row, float size)
{
    return { x, (float) row.getY() + ((float) row.getHeight() - size) * 0.5f, size, size };
}

void drawColourBar (juce::Graphics& g, juce::Colour colour, juce::Rectangle<int> row)
{
    g.setColour (colour);
    // The square of 16 is narrowed to 4, so the bar fills x 56 to 60 at the height of the 16-pixel
    // tick box and ends before the name at 68.
    g.fillRoundedRectangle (boxAt (56.0f, row, 16.0f).withWidth (4.0f), 2.0f);
}

/** The group name at x 68 in its own width + 4, at most maxWidth; returns its width. */
int drawGroupName (juce::Graphics& g, const juce::String& name, juce::Rectangle<int> row, int maxWidth)
{
    const auto font = skinFont (2, 13.0f);
    // A text 60 wide gets 64. A negative maxWidth, possible in a very narrow list, becomes 0.
    // Callers place their next text from the returned width.
    const auto width = juce::jmin (textWidth (name, font) + 4, juce::jmax (0, maxWidth));
    g.setColour (shown (keycolours::text));
    g.setFont (font);
    g.drawFittedText (name, { 68, row.getY(), width, row.getHeight() }, juce::Justification::centredLeft, 1, 0.9f);
    return width;
}

TickState tickState (int ticked, int total)
{
    // Zero is tested first; in a group of three, 0 gives none, 1 or 2 give some, and 3 gives all.
    return ticked == 0 ? TickState::none : (ticked == total ? TickState::all : TickState::some);
}
} // namespace

void drawTickBox (juce::Graphics& g, juce::Rectangle<float> box, TickState state)
{
    constexpr float radius = 3.0f;

    if (state == TickState::none)
    {
        g.setColour (shown (keycolours::tickOutline));
        // Half a pixel in, so that the 1-pixel stroke stays inside the box.
        g.drawRoundedRectangle (box.reduced (0.5f), radius, 1.0f);
        return;
    }

    g.setColour (shown (keycolours::gold));
    g.fillRoundedRectangle (box, radius);
    g.setColour (shown (keycolours::tickMark));

    if (state == TickState::some)
    {
        // In a 16-pixel box this is a bar 8 wide and 2 high across the middle.
        g.fillRect (juce::Rectangle<float> (box.getWidth() * 0.5f, 2.0f).withCentre (box.getCentre()));
        return;
    }

    g.setFont (skinFont (2, 11.0f));
    g.drawText (juce::CharPointer_UTF8 ("\xe2\x9c\x93"), box, juce::Justification::centred, false);
}

//==============================================================================
void UserKeyEditor::List::paint (juce::Graphics& g)
{
    if (rows.empty())
    {
        g.setColour (shown (keycolours::dim));
        g.setFont (skinFont (0, 12.0f));
        // With an empty filter each group yields at least one row, so entries without rows mean
        // that the search hid them all.
        const auto text = entries.empty()
                              ? juce::String ("No plug-ins in this session yet. Add some to the channels, then choose them here.")
                              : "Nothing matches \"" + filter + "\".";
        g.drawFittedText (text, getLocalBounds().reduced (12), juce::Justification::centredLeft, 3);
        return;
    }

    for (int i = 0; i < (int) rows.size(); ++i)
    {
        const auto area = getRowBounds (i);

        if (! g.clipRegionIntersects (area))
            continue;

        const auto& row = rows[(size_t) i];
        const auto& group = groups[(size_t) row.group];
        // The same rule as in rebuildRows, where a filter shows entries whatever openSet holds;
        // the two have to change together.
        const auto open = isOpen (group.target) || filter.isNotEmpty();

        if (row.type == 1 || (row.type == 0 && open))
        {
            g.setColour (shown (row.type == 1 ? keycolours::openRow : keycolours::openHeader));
            g.fillRect (area);
        }

        g.setColour (shown (keycolours::faintLine).withMultipliedAlpha (faintLineAlpha));
        // The last pixel line of the row, y 33 for a row from 0 to 34. The background would cover
        // it if it were filled afterwards.
        g.fillRect (area.withTop (area.getBottom() - 1));

        // Only a type 1 row is looked up by row.entry, which is -1 on a header.
        if (row.type == 0)
            paintHeader (g, group, area);
        else if (row.type == 1)
            paintEntry (g, group.entries[(size_t) row.entry], area);
        else
            paintSingle (g, group, area);
    }
}

void UserKeyEditor::List::paintHeader (juce::Graphics& g, const Group& group, juce::Rectangle<int> area) const
{
    const auto open = isOpen (group.target) || filter.isNotEmpty();
    const auto total = (int) group.entries.size();
    const auto ticked = countTicked (group);
    const auto w = getWidth();

    // The fold mark: a right-pointing triangle, turned down when open.
    const auto mark = boxAt (14.0f, area, 9.0f).withWidth (7.0f);
    juce::Path triangle;
    // The tip lies at the middle of the right edge. With y growing downwards, a positive quarter
    // turn about the centre makes it point down.
    triangle.addTriangle (mark.getTopLeft(), mark.getBottomLeft(), { mark.getRight(), mark.getCentreY() });

    if (open)
        triangle.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi,
                                                                  mark.getCentreX(), mark.getCentreY()));

    g.setColour (shown (keycolours::mid));
    g.fillPath (triangle);

    drawTickBox (g, boxAt (32.0f, area, 16.0f), tickState (ticked, total));
    drawColourBar (g, group.colour, area);

    // withCentre settles the final place: at width 400 the badge spans x 330 to 390 and is centred
    // on the row, whatever y it was built with.
    const auto badge = juce::Rectangle<float> ((float) (w - 70), 0.0f, 60.0f, 20.0f).withCentre (
        { (float) (w - 40), (float) area.getCentreY() });
    g.setColour (shown (ticked > 0 ? keycolours::goldWell : keycolours::chip));
    g.fillRoundedRectangle (badge, badge.getHeight() * 0.5f);
    g.setColour (shown (ticked > 0 ? keycolours::goldText : keycolours::dim));
    g.setFont (skinFont (2, 10.5f));
    g.drawText (ticked > 0 ? juce::String (ticked) + " of " + juce::String (total) : juce::String ("none"),
                badge, juce::Justification::centred, false);

    const auto nameWidth = drawGroupName (g, group.name, area, (w - 146) / 2);

    juce::StringArray names;

    for (const auto& entry : group.entries)
        names.add (entry.name);

    // At width 400 a long group name is held to (400 - 146) / 2 = 127, so the plug-in names start
    // at 205 and get 400 - 78 - 205 = 117. They end at 322, 8 before the badge, and longer text is
    // cut with an ellipsis.
    const auto left = 68 + nameWidth + 10;
    g.setColour (shown (keycolours::dim));
    g.setFont (skinFont (0, 11.5f));
    g.drawText (names.joinIntoString (juce::CharPointer_UTF8 (" \xc2\xb7 ")),
                juce::Rectangle<int> (left, area.getY(), juce::jmax (0, w - 78 - left), area.getHeight()),
                juce::Justification::centredLeft, true);
}

void UserKeyEditor::List::paintEntry (juce::Graphics& g, const Entry& entry, juce::Rectangle<int> area) const
{
    const auto delay = isDelayMode();
    drawTickBox (g, boxAt (74.0f, area, 15.0f), isTicked (entry) ? TickState::all : TickState::none);

    // In delay mode the name stops 210 from the right, 10 before the parameter name that
    // paintValue draws. The room is kept for unticked delays too, so a tick doesn't shift the
    // name.
    const auto right = getWidth() - (delay ? 210 : 10);
    g.setColour (shown (keycolours::row));
    g.setFont (skinFont (0, 12.5f));
    g.drawFittedText (entry.name, { 98, area.getY(), juce::jmax (0, right - 98), area.getHeight() },
                      juce::Justification::centredLeft, 1);

    paintValue (g, entry, area);
}

void UserKeyEditor::List::paintSingle (juce::Graphics& g, const Group& group, juce::Rectangle<int> area) const
{
    // addGroup stores no empty group, so there is a front entry.
    const auto& entry = group.entries.front();
    drawTickBox (g, boxAt (32.0f, area, 16.0f), isTicked (entry) ? TickState::all : TickState::none);
    drawColourBar (g, group.colour, area);

    const auto nameWidth = drawGroupName (g, group.name, area, getWidth());
    // The 78 is the name's start at 68 plus a gap of 10. A wide group name can use up the room,
    // and jmax then gives the plug-in name a width of 0.
    const auto left = nameWidth + 78;
    const auto right = getWidth() - (isDelayMode() ? 226 : 16);
    g.setColour (shown (keycolours::mid));
    g.setFont (skinFont (0, 12.5f));
    g.drawFittedText (juce::String (juce::CharPointer_UTF8 ("\xc2\xb7  ")) + entry.name,
                      { left, area.getY(), juce::jmax (0, right - left), area.getHeight() },
                      juce::Justification::centredLeft, 1);

    paintValue (g, entry, area);
}

void UserKeyEditor::List::paintValue (juce::Graphics& g, const Entry& entry, juce::Rectangle<int> area) const
{
    if (! isDelayMode())
        return;

    // In delay mode isTicked makes this same lookup, so an unticked row shows no value.
    const auto* delay = findDelay (entry.uid);

    if (delay == nullptr)
        return;

    const auto w = getWidth();
    g.setColour (shown (keycolours::dim));
    g.setFont (skinFont (0, 11.0f));
    g.drawFittedText (delay->paramName + (delay->ms ? " (ms)" : " (BPM)"),
                      { w - 2 * valueColumnWidth, area.getY(), valueColumnWidth, area.getHeight() },
                      juce::Justification::centredRight, 1);

    const auto chip = chipBounds (area).toFloat();
    g.setColour (shown (keycolours::chip));
    g.fillRoundedRectangle (chip, 4.0f);
    const auto font = skinFont (1, 11.0f);
    g.setFont (font);

    // A control in BPM has no note length to choose, and mouseDown opens no menu for it either.
    if (! delay->ms)
    {
        g.setColour (shown (keycolours::dim));
        g.drawFittedText ("follows BPM", chip.toNearestInt(), juce::Justification::centred, 1);
        return;
    }

    // The note name and " ▾"; the faces have no ▾, so the mark is drawn.
    const auto name = noteValueText (delay->note);
    constexpr float markWidth = 7.0f, markHeight = 4.0f;
    const auto space = (float) textWidth (" ", font);
    // Leaves room for the space, the mark and 4 spare pixels: with a space 3 wide in the 88-wide
    // chip, the name gets at most 88 - 3 - 7 - 4 = 74.
    const auto nameWidth = juce::jmin ((float) textWidth (name, font), chip.getWidth() - space - markWidth - 4.0f);
    // Centres name, space and mark as one block: 30 + 3 + 7 = 40 starts 20 left of the chip's
    // centre.
    const auto left = chip.getCentreX() - (nameWidth + space + markWidth) * 0.5f;
    g.setColour (shown (keycolours::text));
    g.drawFittedText (name, juce::Rectangle<float> (left, chip.getY(), nameWidth, chip.getHeight()).toNearestInt(),
                      juce::Justification::centredLeft, 1);

    const auto markLeft = left + nameWidth + space;
    const auto markTop = chip.getCentreY() - markHeight * 0.5f;
    juce::Path mark;
    mark.addTriangle (markLeft, markTop, markLeft + markWidth, markTop, markLeft + markWidth * 0.5f, markTop + markHeight);
    g.fillPath (mark);
}

} // namespace tarvik
