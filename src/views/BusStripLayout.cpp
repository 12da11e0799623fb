#include "views/BusStripLayout.h"

#include "views/StripColumn.h"

namespace tarvik
{

BusStripLayout BusStripLayout::compute (int width, int height, int shownSlots)
{
    BusStripLayout l;
    const auto W = juce::jmax (0, width - 2 * margin);
    const auto H = juce::jmax (0, height - 2 * margin);
    const auto x0 = margin;
    StripColumn column { margin, H };
    const auto cut = &StripColumn::cut;

    l.header = { x0, margin, W, column.take (46) };
    column.gap (8);

    {
        const auto y = column.y;
        const auto h = column.take (18);
        const auto fxW = juce::jmin (W, 36);
        l.fxButton = { x0 + W - fxW, y, fxW, h };
        l.pluginsCaption = { x0, y, W - fxW, h };
    }

    column.gap (4);
    l.visibleSlots = juce::jlimit (0, numSlots, shownSlots);

    for (int i = 0; i < l.visibleSlots; ++i)
    {
        const auto y = column.y;
        l.slots[i] = { x0, y, W, column.take (24) };
        column.gap (3);
    }

    column.gap (emptyBand);

    {
        const auto row = column.takeBottom (x0, W, 20);
        auto rest = W;
        l.inButton = row.withWidth (cut (rest, juce::jmax (0, juce::jmin (W, W / 2 - 2))));
        cut (rest, 4);
        l.outButton = row.withX (x0 + W - rest).withWidth (rest);
    }

    column.gapBottom (5);
    l.muteButton = column.takeBottom (x0, W, 30);
    column.gapBottom (6);
    l.levelWell = column.takeBottom (x0, W, 26);
    column.gapBottom (8);

    l.meterArea = { x0, column.y, W, column.left };
    {
        const auto& area = l.meterArea;
        const auto meterY = area.getY() + 15, meterH = juce::jmax (0, area.getHeight() - 30);
        auto rest = W;
        cut (rest, 12);
        l.meterLeft = { x0 + W - rest, meterY, cut (rest, 6), meterH };
        cut (rest, 3);
        l.meterRight = { x0 + W - rest, meterY, cut (rest, 6), meterH };
        cut (rest, 6);
        l.fader = { x0 + W - rest, area.getY() - 6, cut (rest, 40), area.getHeight() + 12 };
    }

    return l;
}

} // namespace tarvik
