// The patch grid's drawing: the cells, and the names column, column header
// and corner that its panes show. Message thread only.
#include "setup/AudioIOGrid.h"

#include "engine/AudioEngine.h"
#include "ui/Theme.h"
#include "ui/Typefaces.h"

namespace tarvik
{

namespace
{
const juce::String& middleDot()
{
    static const juce::String dot (juce::CharPointer_UTF8 ("\xc2\xb7"));
    return dot;
}

juce::Colour alpha (juce::Colour colour, int a)
{
    return colour.withAlpha ((juce::uint8) a);
}

void drawBox (juce::Graphics& g, juce::Rectangle<float> box, float radius, juce::Colour fill, const juce::String& text,
              juce::Colour ink, const juce::Font& font)
{
    g.setColour (fill);
    g.fillRoundedRectangle (box, radius);
    g.setColour (ink);
    g.setFont (font);
    g.drawText (text, box, juce::Justification::centred, false);
}

bool outStereo (const EngineChannel& channel)
{
    const auto width = channel.outWidth.load();
    return width == 2 || (width == 0 && channel.stereo.load());
}
} // namespace

void AudioIOPanel::Grid::paintRowBand (juce::Graphics& g, const Row& row, int y, int width) const
{
    if (isSelected (row))
    {
        g.setColour (alpha (Theme::accent, 0x24));
        g.fillRect (0, y, width, rowHeight);
    }

    g.setColour (alpha (Theme::hairline, 0x73));
    g.fillRect (0, y + rowHeight - 1, width, 1);
}

void AudioIOPanel::Grid::paint (juce::Graphics& g)
{
    const auto clip = g.getClipBounds();
    const auto columns = getNumColumns();
    const auto firstColumn = juce::jlimit (0, columns, clip.getX() / columnWidth);
    const auto lastColumn = juce::jlimit (0, columns, clip.getRight() / columnWidth + 1);
    const auto markFont = orvelui::skinFont (2, 11.0f);
    int y = 0;

    for (const auto& row : rows)
    {
        const auto height = heightOf (row);

        if (row.kind == sectionRow || y + height <= clip.getY() || y >= clip.getBottom())
        {
            y += height;
            continue;
        }

        paintRowBand (g, row, y, getWidth());
        const auto busLike = row.kind == mainRow || row.kind == busRow;

        for (int i = firstColumn; i < lastColumn; ++i)
        {
            const juce::Rectangle<float> box ((float) (i * columnWidth + 4), (float) (y + 4), 26.0f, 18.0f);
            const auto mark = markOf (row, i);
            const auto taken = busLike && isPortTaken (row, i);

            if (mark != Mark::none)
                drawBox (g, box, 4.0f, taken ? Theme::warn : Theme::accent,
                         mark == Mark::mono ? "M" : (mark == Mark::left ? "L" : "R"), Theme::window, markFont);
            else if (taken)
            {
                g.setColour (alpha (Theme::hairline, 0x59));
                g.fillRoundedRectangle (box, 3.0f);
            }
        }

        y += height;
    }

    g.setColour (alpha (Theme::hairline, 0x80));

    for (int n = firstColumn; n <= lastColumn; ++n)
        g.fillRect (n * columnWidth, clip.getY(), 1, clip.getHeight());
}

void AudioIOPanel::Grid::paintNames (juce::Graphics& g, int height)
{
    const auto width = outputs ? outputsNamesWidth : inputsNamesWidth;
    const auto clip = g.getClipBounds();
    g.fillAll (Theme::panel);
    int y = -scrollY;

    for (const auto& row : rows)
    {
        const auto rowH = heightOf (row);

        if (y + rowH > clip.getY() && y < juce::jmin (height, clip.getBottom()))
        {
            if (row.kind == sectionRow)
            {
                g.setColour (Theme::textMuted);
                orvelui::drawTrackedText (g, "MAIN AND MIXES  " + middleDot() + (outputs ? "  WHERE THEY GO" : "  WHAT THEY HEAR"),
                                          { 14.0f, (float) (y + 8), 320.0f, 22.0f }, orvelui::skinFont (2, 10.0f), 0.08f,
                                          juce::Justification::centredLeft);
            }
            else
            {
                paintNameRow (g, row, y, width);
            }
        }

        y += rowH;
    }

    g.setColour (Theme::hairline);
    g.fillRect (width - 1, 0, 1, height);
}

void AudioIOPanel::Grid::paintNameRow (juce::Graphics& g, const Row& row, int y, int width)
{
    paintRowBand (g, row, y, width);

    juce::Colour barColour = Theme::green;

    if (row.kind == channelRow)
        barColour = juce::Colour (engine->channels[row.index]->colour);
    else if (row.kind == mainRow)
        barColour = Theme::accent;

    g.setColour (barColour);
    g.fillRoundedRectangle (2.0f, (float) (y + 5), 4.0f, 16.0f, 2.0f);

    g.setColour (Theme::text);
    g.setFont (orvelui::skinFont (1, 12.5f));
    g.drawFittedText (nameOf (row), 14, y, 146, rowHeight, juce::Justification::centredLeft, 1);

    if (row.kind == channelRow && ! outputs)
    {
        const auto level = levels[row.index];
        g.setColour (level > 0.003f
                         ? Theme::ok.withAlpha (juce::jmin (1.0f, juce::jmax (0.35f, level * 4.0f + 0.35f)))
                         : Theme::outline);
        g.fillEllipse ((float) meterX + 11.0f, (float) (y + 9), 8.0f, 8.0f);
    }

    paintBadges (g, row, y);
    paintNone (g, row, y);
}

void AudioIOPanel::Grid::paintBadges (juce::Graphics& g, const Row& row, int y) const
{
    const auto badgeFont = orvelui::skinFont (2, 11.0f);
    const juce::Rectangle<float> first (188.0f, (float) (y + 4), 60.0f, 18.0f);
    const auto busLike = row.kind != channelRow;
    juce::String text;
    bool lit = false, stereo = false;

    if (! busLike)
    {
        const auto& channel = *engine->channels[row.index];
        stereo = outputs ? outStereo (channel) : channel.stereo.load();
        text = stereo ? "Stereo" : "Mono";
    }
    else
    {
        const auto& bus = row.kind == mainRow ? engine->main : *engine->buses[row.index];

        if (outputs)
        {
            const auto twoSided = row.kind == mainRow || bus.stereo.load();
            text = twoSided ? "Stereo" : "Mono";
            lit = twoSided;
        }
        else
        {
            text = row.kind == mainRow ? "Channels" : "Sends";
            lit = bus.input.load() == -2;
        }
    }

    if (lit)
        drawBox (g, first, 4.0f, alpha (Theme::ok, 0xd9), text, Theme::window, badgeFont);
    else
        drawBox (g, first, 4.0f, busLike && outputs ? Theme::well : Theme::controlHigh, text,
                 stereo ? Theme::accentLight : Theme::textDim, badgeFont);

    if (outputs)
    {
        juce::String when = "-";

        if (row.kind == busRow)
            when = engine->buses[row.index]->preFader.load() ? "Before" : "After";
        else if (row.kind == channelRow)
            when = engine->channels[row.index]->directOutPre.load() ? "Before" : "After";

        drawBox (g, { 258.0f, (float) (y + 4), 60.0f, 18.0f }, 4.0f,
                 row.kind == mainRow ? Theme::well : Theme::controlHigh, when, Theme::textDim, badgeFont);
    }
    else if (row.kind == channelRow)
    {
        g.setColour (Theme::textMuted);
        g.setFont (orvelui::skinFont (1, 11.0f));
        g.drawText (juce::String (row.index + 1), 258, y, 34, rowHeight, juce::Justification::centred, false);
    }
}

void AudioIOPanel::Grid::paintNone (juce::Graphics& g, const Row& row, int y) const
{
    const auto x = outputs ? outputsNoneX : inputsNoneX;

    if (rowHasNothing (row))
    {
        const auto channel = row.kind == channelRow;
        drawBox (g, { (float) (x + 6), (float) (y + 4), 44.0f, 18.0f }, 4.0f,
                 channel ? alpha (Theme::textMuted, 0x40) : alpha (Theme::warn, 0xd9), "NONE",
                 channel ? Theme::textDim : Theme::window, orvelui::skinFont (2, 10.5f));
        return;
    }

    g.setColour (Theme::outline);
    g.setFont (orvelui::skinFont (0, 10.5f));
    g.drawText ("-", x, y, noneWidth, rowHeight, juce::Justification::centred, false);
}

void AudioIOPanel::Grid::paintColumnHeader (juce::Graphics& g, int width)
{
    g.fillAll (Theme::panel);
    g.setColour (Theme::textDim);
    g.setFont (orvelui::skinFont (4, 11.0f));
    const auto columns = getNumColumns();

    for (int n = juce::jmax (0, scrollX / columnWidth); n < columns; ++n)
    {
        const auto x = n * columnWidth - scrollX;

        if (x >= width)
            break;

        if (x + columnWidth <= 0)
            continue;

        const auto number = outputs ? engine->deviceLabels().getPhysicalOutputNumber (n)
                                    : engine->deviceLabels().getPhysicalInputNumber (n);
        g.drawText (juce::String (number), x, 0, columnWidth, headerHeight, juce::Justification::centred, false);
    }

    g.setColour (Theme::hairline);
    g.fillRect (0, headerHeight - 1, width, 1);
}

void AudioIOPanel::Grid::paintCorner (juce::Graphics& g, int width)
{
    g.fillAll (Theme::panel);
    g.setColour (Theme::textMuted);
    const auto font = orvelui::skinFont (2, 10.0f);
    const auto heading = outputs ? "BACK TO THE DESK  " + middleDot() + "  EACH CHANNEL" : juce::String ("CHANNEL");
    orvelui::drawTrackedText (g, heading, { 14.0f, 0.0f, 276.0f, 30.0f }, font, 0.08f,
                              juce::Justification::centredLeft);

    if (outputs)
        orvelui::drawTrackedText (g, "WHEN", { 250.0f, 0.0f, 70.0f, 30.0f }, font, 0.08f,
                                  juce::Justification::centred);

    orvelui::drawTrackedText (g, "NONE", { (float) (outputs ? outputsNoneX : inputsNoneX), 0.0f, 56.0f, 30.0f }, font,
                              0.08f, juce::Justification::centred);

    g.setColour (Theme::hairline);
    g.fillRect (0, headerHeight - 1, width, 1);
    g.fillRect (width - 1, 0, 1, headerHeight);
}

//==============================================================================
AudioIOPanel::Pane::Pane (Grid& g, int r) : grid (g), role (r)
{
    setOpaque (true);
}

void AudioIOPanel::Pane::paint (juce::Graphics& g)
{
    switch (role)
    {
        case names: grid.paintNames (g, getHeight()); break;
        case columnHeader: grid.paintColumnHeader (g, getWidth()); break;
        default: grid.paintCorner (g, getWidth()); break;
    }
}

void AudioIOPanel::Pane::mouseDown (const juce::MouseEvent& event)
{
    if (role == names)
        grid.clickName (event, event.x, event.y + grid.scrollY);
}

void AudioIOPanel::Pane::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (onWheel)
        onWheel (wheel);
}

} // namespace tarvik
