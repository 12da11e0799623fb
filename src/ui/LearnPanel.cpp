/*
 * Lays out and paints a scrolling column of lesson cards under a fixed header with a close cross.
 * Texts are wrapped and measured once per width, and layoutCards turns those heights into card
 * rectangles shifted by the scroll offset. Painting reads the same heights again by lesson index,
 * so layout must have run before it and both sides must agree on insets and gaps. The wheel moves
 * the offset and lays out again, while a click on the cross just calls onClose.
 */
#include "ui/LearnPanel.h"

#include "ui/KitDrawing.h"
#include "ui/SkinPalette.h"
#include "ui/Typefaces.h"

#include <cmath>

namespace orvelui
{
namespace
{
    void drawWrapped (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                      juce::Rectangle<int> area, float spacing)
    {
        if (text.isEmpty() || area.isEmpty())
            return;

        // A row cut short by a small card shows what fits and nothing below it.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area);
        wrappedTextLayout (text, font, colour, (float) area.getWidth(), spacing).draw (g, area.toFloat());
    }

    juce::Font summaryFont() { return skinFont (0, LearnPanel::summarySize); }
    juce::Font stepFont() { return skinFont (0, LearnPanel::stepSize); }

    /** The rows of a card from the top down: each takes at most what is left. */
    struct Rows
    {
        int x, width, y, bottom;

        juce::Rectangle<int> take (int height)
        {
            // A row is cut to what is left: with y 90, bottom 100 and height 16 it is 10 high, and
            // the next take gives 0.
            const auto h = juce::jlimit (0, juce::jmax (0, bottom - y), height);
            const juce::Rectangle<int> row (x, y, width, h);
            y += h;
            return row;
        }

        void gap (int height) { y = juce::jmin (y + height, bottom); }
    };
}

LearnPanel::LearnPanel (juce::String product, juce::String versionText, std::vector<Lesson> lessonList)
    : productName (std::move (product)), version (std::move (versionText)), lessons (std::move (lessonList))
{
    setOpaque (true);
}

int LearnPanel::wrappedHeight (const juce::String& text, const juce::Font& font, float width, float spacing)
{
    if (text.isEmpty())
        return 0;

    return juce::roundToInt (wrappedTextLayout (text, font, juce::Colours::white, width, spacing).getHeight());
}

void LearnPanel::measureTexts (int width)
{
    // The lessons are set once in the constructor, so the width and the count are enough to tell
    // whether the heights still apply.
    if (width == measuredWidth && textHeights.size() == lessons.size())
        return;

    measuredWidth = width;
    textHeights.clear();

    for (const auto& lesson : lessons)
    {
        // The 56 is 14 px outside and 14 px inside the card on both sides; a step loses 22 more to
        // its number. paintCard wraps at the same widths, else the measured heights would not fit
        // the drawn text. The summary's entry is there even when it is 0, so front() is valid and
        // step i is at i + 1.
        std::vector<int> heights { wrappedHeight (lesson.summary, summaryFont(), (float) (width - 56), summarySpacing) };

        for (const auto& step : lesson.steps)
            heights.push_back (wrappedHeight (step, stepFont(), (float) (width - 78), stepSpacing));

        textHeights.push_back (std::move (heights));
    }
}

int LearnPanel::layoutCards (int width)
{
    measureTexts (width);
    auto y = firstCardY - scrollOffset;
    cards.clear();

    for (size_t i = 0; i < lessons.size(); ++i)
    {
        const auto& heights = textHeights[i];
        // The extra holds paintCard's 12 above, 20 for the title, 6 gap and 12 below, for a new
        // card also the 16 of the caption, and 2 spare. A plain card with a summary of 35 and two
        // steps of 16 gets 35 + 52 + 2 * 24 = 135.
        auto height = heights.front() + (lessons[i].isNew ? newCardExtra : cardExtra);

        for (size_t step = 1; step < heights.size(); ++step)
            height += heights[step] + stepGap;

        cards.emplace_back (cardX, y, width - 2 * cardX, height);
        y += height + cardGap;
    }

    // The offset cancels out, so the height is the same at any scroll position: one card of 100
    // gives 64 + 100 + 10 + 14 = 188.
    contentHeight = scrollOffset + y + bottomMargin;
    return contentHeight;
}

void LearnPanel::resized()
{
    closeArea = { getWidth() - 40, 14, closeSize, closeSize };
    // The first pass finds the content height that maxScroll needs; the second places the cards
    // with the clamped offset, which matters when a taller panel leaves less to scroll.
    layoutCards (getWidth());
    scrollOffset = juce::jlimit (0, maxScroll(), scrollOffset);
    layoutCards (getWidth());
}

void LearnPanel::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A positive deltaY lowers the offset and so shows earlier cards: 0.25 moves by 60 px.
    scrollOffset = juce::jlimit (0, maxScroll(), scrollOffset - juce::roundToInt (wheel.deltaY * wheelStep));
    layoutCards (getWidth());
    repaint();
}

void LearnPanel::mouseUp (const juce::MouseEvent& event)
{
    // The callback comes last because the owner may delete the panel in it.
    if (closeArea.contains (event.getPosition()) && onClose != nullptr)
        onClose();
}

void LearnPanel::mouseMove (const juce::MouseEvent& event)
{
    setCloseHot (closeArea.contains (event.getPosition()));
}

void LearnPanel::mouseExit (const juce::MouseEvent&)
{
    setCloseHot (false);
}

void LearnPanel::setCloseHot (bool hot)
{
    if (closeHot != hot)
    {
        closeHot = hot;
        repaint (closeArea);
    }
}

void LearnPanel::paint (juce::Graphics& g)
{
    g.fillAll (SkinPalette::bgWindow);
    g.setColour (SkinPalette::outline);
    g.fillRect (0, 0, 1, getHeight());

    for (size_t i = 0; i < lessons.size() && i < cards.size(); ++i)
        if (cards[i].getBottom() > headerHeight && cards[i].getY() < getHeight())
            paintCard (g, i, cards[i]);

    // Drawn last so that it covers cards scrolled up under it.
    paintHeader (g);
}

void LearnPanel::paintCard (juce::Graphics& g, size_t index, juce::Rectangle<int> card) const
{
    const auto& lesson = lessons[index];
    const auto& heights = textHeights[index];

    drawCard (g, card.toFloat(), 10.0f, lesson.isNew);

    if (lesson.isNew)
    {
        g.setColour (SkinPalette::accent);
        g.fillRoundedRectangle ((float) card.getX() + 14.0f, (float) card.getY(), 26.0f, 2.0f, 1.0f);
    }

    Rows rows { card.getX() + 14, card.getWidth() - 28, card.getY() + 12, card.getBottom() - 12 };

    if (lesson.isNew)
        drawCaption (g, juce::String (juce::CharPointer_UTF8 ("What\xe2\x80\x99s new in ")) + version,
                     rows.take (16).toFloat(), SkinPalette::accent, 9.0f, juce::Justification::centredLeft);

    g.setColour (SkinPalette::text);
    g.setFont (skinFont (2, 14.5f));
    g.drawText (lesson.title, rows.take (20), juce::Justification::centredLeft, true);
    rows.gap (6);

    drawWrapped (g, lesson.summary, summaryFont(), SkinPalette::textDim, rows.take (heights.front()), summarySpacing);

    const auto discFill = lesson.isNew ? SkinPalette::accent.withAlpha ((juce::uint8) 56) : SkinPalette::bgRaised;
    const auto numberColour = lesson.isNew ? SkinPalette::accentPale : SkinPalette::textDim;

    for (int i = 0; i < lesson.steps.size(); ++i)
    {
        rows.gap (stepGap);

        // The disc has a fixed size and would be drawn even for a row of height 0, so stop once
        // the card is full.
        if (rows.y >= rows.bottom)
            break;

        const auto& step = lesson.steps[i];
        const auto top = rows.y;
        const auto row = rows.take (heights[(size_t) i + 1]);

        const juce::Rectangle<float> disc ((float) rows.x, (float) top - 1.0f, 16.0f, 16.0f);
        juce::Graphics::ScopedSaveState state (g);
        // The disc starts 1 px above its row and can be taller than it; the clip keeps it inside
        // the card.
        g.reduceClipRegion (card);
        g.setColour (discFill);
        g.fillEllipse (disc);
        g.setColour (numberColour);
        g.setFont (skinFont (2, 9.5f));
        g.drawText (juce::String (i + 1), disc, juce::Justification::centred, false);

        drawWrapped (g, step, stepFont(), SkinPalette::text, row.withTrimmedLeft (22), stepSpacing);
    }
}

void LearnPanel::paintHeader (juce::Graphics& g) const
{
    const auto w = getWidth();
    g.setColour (SkinPalette::bgWindow);
    g.fillRect (1, 0, w - 1, headerHeight);
    g.setColour (SkinPalette::hairline);
    g.fillRect (1, headerHeight - 1, w - 1, 1);

    drawLogoMark (g, { 14.0f, 16.0f, 24.0f, 24.0f });

    g.setColour (SkinPalette::text);
    g.setFont (skinFont (2, 15.0f));
    g.drawText (getTitle(), juce::Rectangle<int> (46, 14, w - 100, 28), juce::Justification::centredLeft, true);

    const auto cross = closeArea.toFloat().reduced ((float) closeInset);
    g.setColour (closeHot ? SkinPalette::text : SkinPalette::textDim);
    g.drawLine (cross.getX(), cross.getY(), cross.getRight(), cross.getBottom(), 1.6f);
    g.drawLine (cross.getRight(), cross.getY(), cross.getX(), cross.getBottom(), 1.6f);
}

} // namespace orvelui
