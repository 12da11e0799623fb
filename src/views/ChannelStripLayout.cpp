/*
 * Splits a strip's width and height into rectangles without touching any component. A column
 * cursor is consumed from the top for the name box, plug-in rows and knobs, then from the bottom
 * for the buttons and level readout, and whatever height is left in the middle becomes the fader
 * area. That order is what makes the fader the part that stretches or shrinks. Inside a row, a
 * running remainder named rest is cut from the left, so x0 + W - rest is the left edge of the next
 * part.
 */
#include "views/ChannelStripLayout.h"

#include "views/StripColumn.h"

namespace tarvik
{
ChannelStripLayout ChannelStripLayout::compute (const Input& in)
{
    ChannelStripLayout l;
    const auto W = juce::jmax (0, in.width - 2 * margin);
    const auto H = juce::jmax (0, in.height - 2 * margin);
    const auto x0 = margin;
    StripColumn column { margin, H };
    const auto cut = &StripColumn::cut;

    // The name box with the label and the width and input buttons.
    l.name = { x0, margin, W, column.take (nameHeight) };
    l.nameLabel = { l.name.getX() + 5, l.name.getY() + 9, juce::jmax (0, l.name.getWidth() - 22), 16 };
    {
        const auto inner = juce::jmax (0, l.name.getWidth() - 10);
        const auto rowX = l.name.getX() + 5, rowY = l.name.getY() + 27;
        auto rest = inner;
        // The width button is cut first and set against the right end, so on a narrow strip the
        // input button gets only what remains.
        const auto widthW = cut (rest, in.widthTextWidth + 8);
        l.widthButton = { rowX + inner - widthW, rowY, widthW, 14 };
        cut (rest, 3);
        l.inputButton = { rowX, rowY, cut (rest, in.inputTextWidth + 8), 14 };
    }

    // The plug-ins caption and switch, then the insert rows.
    column.gap (8);
    {
        const auto y = column.y;
        const auto h = column.take (18);
        const auto fxW = juce::jmin (W, 36);
        l.fxButton = { x0 + W - fxW, y, fxW, h };
        l.pluginsCaption = { x0, y, W - fxW, h };
    }

    column.gap (4);
    // Slots from visibleSlots up keep their default empty rectangle, so read only the first
    // visibleSlots entries.
    l.visibleSlots = juce::jlimit (0, numSlots, in.shownSlots);

    for (int i = 0; i < l.visibleSlots; ++i)
    {
        const auto y = column.y;
        l.slots[i] = { x0, y, W, column.take (slotHeight) };
        column.gap (slotGap);
    }

    // Trim and pan.
    column.gap (5);
    {
        const auto y = column.y;
        const auto row = column.take (58);
        // With W = 100, half is 50 and each 32 px knob is inset by 9. The pan column takes W -
        // half, so an odd pixel goes to it.
        const auto half = W / 2, k = juce::jmin (row, 32);
        l.trimKnob = { x0 + (half - 32) / 2, y + (k - 32) / 2, 32, 32 };
        l.panKnob = { half + x0 + (W - half - 32) / 2, y + (k - 32) / 2, 32, 32 };
        l.trimCaption = { x0, y + k + 2, half, 12 };
        l.panCaption = { half + x0, y + k + 2, W - half, 12 };
        l.trimValue = { x0, y + k + 13, half, 14 };
        l.panValue = { half + x0, y + k + 13, W - half, 14 };
    }

    // From the bottom up: focus and output, the switches, the level readout.
    column.gap (6);
    {
        const auto row = column.takeBottom (x0, W, 20);
        auto rest = W;
        l.focusButton = row.withWidth (cut (rest, juce::jmax (40, 2 * W / 5)));
        cut (rest, 3);
        l.outputButton = row.withX (x0 + W - rest).withWidth (rest);
    }

    column.gapBottom (5);
    {
        const auto row = column.takeBottom (x0, W, 30);
        const auto third = juce::jmax (0, (W - 8) / 3);
        auto rest = W;
        l.muteButton = row.withWidth (cut (rest, third));
        cut (rest, 4);
        // The left edge is computed before cut shrinks rest. With W = 100, third is 30: mute 30,
        // gap 4, solo 30, gap 4, and arm takes the remaining 32.
        l.soloButton = row.withX (x0 + W - rest).withWidth (cut (rest, third));
        cut (rest, 4);
        l.armButton = row.withX (x0 + W - rest).withWidth (rest);
    }

    column.gapBottom (6);
    l.level = column.takeBottom (x0, W, 26);

    // The fader area: scale, meters and fader side by side.
    column.gapBottom (8);
    l.faderArea = { x0, column.y, W, column.left };
    {
        const auto& area = l.faderArea;
        auto rest = W;
        l.scale = { x0, area.getY(), cut (rest, 20), area.getHeight() };
        cut (rest, 4);
        const auto meterX = x0 + W - rest;
        const auto meterW = cut (rest, 8);
        cut (rest, 2);
        const auto faderX = x0 + W - rest;
        const auto faderW = cut (rest, 40);

        l.meter = { meterX, area.getY() + 15, meterW, juce::jmax (0, area.getHeight() - 30) };

        if (in.stereo)
        {
            // Two 3 px bars with a 2 px gap fill the 8 px meter. In mono one 6 px bar is centred
            // and meterRight stays empty.
            l.meterLeft = l.meter.withWidth (3);
            l.meterRight = { l.meter.getX() + 5, l.meter.getY(), juce::jmax (0, l.meter.getWidth() - 5), l.meter.getHeight() };
        }
        else
        {
            l.meterLeft = { l.meter.getX() + (l.meter.getWidth() - 6) / 2, l.meter.getY(), 6, l.meter.getHeight() };
        }

        l.fader = { faderX, area.getY() - 6, faderW, area.getHeight() + 12 };

        // The overlay runs from the scale to the fader's right edge: with W = 100 that is 20 + 4 +
        // 8 + 2 + 40 = 74 px.
        const auto left = l.scale.getWidth() > 0 ? l.scale.getX() : faderX;
        const auto right = faderW > 0 ? l.fader.getRight() : l.scale.getRight();
        l.overlay = { left, area.getY(), juce::jmax (0, right - left), area.getHeight() };

        if (l.scale.getWidth() == 0 && faderW == 0)
            l.overlay = {};
    }

    return l;
}

} // namespace tarvik
