/*
 * Shows a key's channel choice as two columns of tick boxes and turns a press into an edit of that
 * key. refresh() decides which engine channels appear; paint() and mouseDown() both work from that
 * snapshot, so a drawn cell and a pressed one stand for the same channel index. Ticks are read
 * from the key at paint time, so a changed key needs just a repaint, while a changed channel count
 * or hidden flag needs refresh().
 */
#include "show/UserKeyChannels.h"

#include "engine/AudioEngine.h"
#include "show/UserKeyDrawing.h"
#include "ui/Skins.h"
#include "ui/Typefaces.h"

namespace tarvik
{

using orvelui::shown;
using orvelui::skinFont;

UserKeyEditor::Channels::Channels (AudioEngine& e, UserKey& k) : engine (e), key (k) {}

void UserKeyEditor::Channels::refresh()
{
    shownChannels.clearQuick();
    // Clamped to the array's size because getUnchecked() below does no range check of its own.
    const auto inUse = juce::jlimit (0, engine.channels.size(), engine.channelsInUse.load());

    for (int i = 0; i < inUse; ++i)
        if (! engine.channels.getUnchecked (i)->hidden.load())
            shownChannels.add (i);

    // Rounds up so that an odd last channel gets a row: 7 channels give 4 rows, 112 pixels.
    const auto rows = (shownChannels.size() + 1) / 2;
    setSize (getWidth(), juce::jmax (minimumHeight, rows * rowHeight));
    repaint();
}

void UserKeyEditor::Channels::paint (juce::Graphics& g)
{
    const auto columnWidth = getWidth() / 2;

    for (int n = 0; n < shownChannels.size(); ++n)
    {
        const auto index = shownChannels[n];
        const auto x0 = (n % 2) * columnWidth;
        const auto y0 = (n / 2) * rowHeight;

        if (! g.clipRegionIntersects ({ x0, y0, columnWidth, rowHeight }))
            continue;

        const auto& channel = *engine.channels.getUnchecked (index);
        const auto box = juce::Rectangle<float> (15.0f, 15.0f).withPosition ((float) x0 + 10.0f, (float) y0 + 14.0f - 7.5f);
        drawTickBox (g, box, key.channels.contains (index) ? TickState::all : TickState::none);

        g.setColour (juce::Colour (channel.colour));
        g.fillRoundedRectangle ((float) x0 + 32.0f, (float) y0 + 7.0f, 4.0f, 14.0f, 2.0f);

        g.setColour (shown (keycolours::text));
        g.setFont (skinFont (0, 12.5f));
        g.drawFittedText (channel.name, { x0 + 44, y0, juce::jmax (0, columnWidth - 50), rowHeight },
                          juce::Justification::centredLeft, 1);
    }
}

void UserKeyEditor::Channels::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.getPosition();

    if (position.y < 0)
        return;

    // Inverse of the layout in paint(): at width 400, a press at x 250, y 60 is row 2, right
    // column, so n is 5.
    const auto n = (position.y / rowHeight) * 2 + (position.x >= getWidth() / 2 ? 1 : 0);

    if (n >= shownChannels.size())
        return;

    const auto index = shownChannels[n];

    if (key.kind == UserKey::Kind::solo)
    {
        // A solo key holds one channel, so a press replaces the choice; pressing the ticked
        // channel again leaves it ticked.
        key.channels.clearQuick();
        key.channels.add (index);
    }
    else if (key.channels.contains (index))
    {
        key.channels.removeAllInstancesOf (index);
    }
    else
    {
        key.channels.add (index);
    }

    repaint();

    if (onChanged)
        onChanged();
}

} // namespace tarvik
