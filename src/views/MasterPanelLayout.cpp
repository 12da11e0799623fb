/*
 * Spends two height budgets in turn: the panel's own goes to the footer, the chain card and then
 * the Main card, whose inner height is split again from the top down and finally from the bottom
 * up, leaving the fader the remainder. The order of the takes is therefore the layout. ChainCard
 * divides the chain rectangle separately.
 */
#include "views/MasterPanelLayout.h"

#include "views/StripColumn.h"

namespace tarvik
{

MasterPanelLayout MasterPanelLayout::compute (int width, int height, bool mainOff)
{
    MasterPanelLayout l;
    const auto w = juce::jmax (0, width);
    const auto cut = &StripColumn::cut;
    StripColumn column { 0, juce::jmax (0, height) };

    // The footer: Routing, Audio and Plugins.
    {
        const auto row = column.takeBottom (0, w, 44);
        auto rest = w;
        l.routingButton = row.withWidth (cut (rest, (w - 16) / 3));
        cut (rest, 8);
        // The x has to come from rest before cut shortens it. At w = 300 the buttons are 94, 104
        // and 86 wide at x = 0, 102 and 214.
        l.audioButton = row.withX (w - rest).withWidth (cut (rest, (w - 16) / 3 + 10));
        cut (rest, 8);
        l.pluginsButton = row.withX (w - rest).withWidth (rest);
    }

    column.gapBottom (14);
    // At height 700 the footer and gap leave 642, a third of which is capped to 190; at height 500
    // the third, 147, applies.
    l.chainArea = { 0, 0, w, column.take (juce::jmin (column.left / 3, 190)) };
    column.gap (14);
    l.mainArea = { 0, column.y, w, column.left };

    // Inside the Main card.
    const auto ix = l.mainArea.getX() + inset, iw = juce::jmax (0, w - 2 * inset);
    StripColumn card { l.mainArea.getY() + inset, juce::jmax (0, l.mainArea.getHeight() - 2 * inset) };
    card.take (24);
    card.gap (6);
    l.ioCaptionArea = { ix, card.y, iw, 0 };
    l.ioCaptionArea.setHeight (card.take (14));

    {
        const auto y = card.y;
        const auto h = card.take (28);
        auto rest = iw;
        l.inButton = { ix, y, cut (rest, (iw - 8) / 2), h };
        cut (rest, 8);
        l.outButton = { ix + iw - rest, y, rest, h };
    }

    card.gap (10);

    if (mainOff)
    {
        const auto y = card.y;
        l.messageArea = { ix, y, iw, card.take (34) };
        card.gap (8);
    }

    {
        const auto y = card.y;
        const auto h = card.take (18);
        const auto fxW = juce::jmin (iw, 36);
        l.fxButton = { ix + iw - fxW, y, fxW, h };
        l.fxCaptionArea = { ix, y, iw - fxW, h };
    }

    card.gap (4);
    {
        // Slots fill the left column first: slot 7 is column 1, row 2, so 54 px below top.
        constexpr int rows = (numSlots + 1) / 2;
        const auto columnWidth = juce::jmax (0, (iw - 6) / 2);
        const auto top = card.y;

        for (int i = 0; i < numSlots; ++i)
            l.slots[i] = { ix + (i / rows) * (columnWidth + 6), top + (i % rows) * slotPitch, columnWidth, 24 };

        // The last row needs no 3 px gap below it, so five rows take 132, not 135.
        card.take (rows * slotPitch - 3);
    }

    card.gap (14);

    // The fader block: the readout at its bottom, meters and fader above.
    {
        const auto label = card.takeBottom (ix, iw, 28);
        l.levelLabel = { ix + (iw - 110) / 2, label.getY(), 110, label.getHeight() };
        card.gapBottom (10);
        // Read after the readout and its gap are taken, so h is what remains for meters and fader.
        const auto top = card.y, h = card.left;
        const auto x0 = ix + (iw - 130) / 2;
        l.meterLeft = { x0, top + 15, 14, juce::jmax (0, h - 30) };
        l.meterRight = { x0 + 22, top + 15, 14, juce::jmax (0, h - 30) };
        l.fader = { x0 + 70, top - 6, 46, h + 12 };
    }

    return l;
}

MasterPanelLayout::ChainCard::ChainCard (juce::Rectangle<int> chainArea, bool withRouting)
{
    const auto inner = chainArea.reduced (inset);
    auto y = inner.getY();
    caption = { inner.getX(), y, inner.getWidth(), 16 };
    y += 16 + 6;
    name = { inner.getX(), y, inner.getWidth(), 30 };
    y += 30;

    if (withRouting)
    {
        routing = { inner.getX(), y, inner.getWidth(), 18 };
        y += 18;
    }

    y += 6;
    footer = { inner.getX(), inner.getBottom() - 18, inner.getWidth(), 18 };
    // In a card 190 high at y = 0 the rows get 68 px with a routing line (three rows of 21) and 86
    // without (four).
    rows = { inner.getX(), y, inner.getWidth(), juce::jmax (0, footer.getY() - y) };
}

} // namespace tarvik
