/*
 * Lays out and paints the consent question and passes clicks on its buttons and link to callbacks
 * set from outside. Painting and child placement both take their rectangles from layoutFor, so
 * text and controls agree at every size. The preferred height is the sum of the same rows, so a
 * change to a row or gap has to be made in both places.
 */
#include "privacy/QuestionCard.h"

#include "privacy/PrivacyKit.h"

namespace orvel::privacy
{
namespace
{
    constexpr int margin = 34;
    constexpr int top = 32;
    constexpr int bottomMargin = 28;
    constexpr float bodyFactor = 1.55f;

    juce::Font bodyFont() { return privacyFont (15.0f, false); }
}

const char* const QuestionCard::titleText = "Help make Orvel Audio better?";
const char* const QuestionCard::bodyText = "Share anonymous usage and crash reports so we can fix things faster and "
                                           "build what you need. Never your audio or file names.";

QuestionCard::QuestionCard()
{
    // The text is painted rather than held in child components, so it is also given as accessible
    // title and description for screen readers.
    setTitle (titleText);
    setDescription (bodyText);

    // The callbacks are tested at the click, since they are set after construction; until then a
    // click does nothing.
    yes.onClick = [this] { if (choice) choice (true); };
    no.onClick = [this] { if (choice) choice (false); };
    detailsLink.onClick = [this] { if (details) details(); };

    addAndMakeVisible (yes);
    addAndMakeVisible (no);
    addAndMakeVisible (detailsLink);
}

QuestionCard::Layout QuestionCard::layoutFor (int width, int height) const
{
    const auto cw = juce::jmax (0, width - 2 * margin);
    const auto bodyHeight = wrappedTextHeight (bodyText, bodyFont(), (float) cw, bodyFactor);
    CardColumn column (top, height - bottomMargin);
    Layout layout;

    const auto markRow = column.take (margin, cw, 34);
    // The mark has a fixed place inside the 34 pixel row. Intersecting it with the row leaves it
    // empty when the row got no height, and paint then skips it.
    layout.mark = juce::Rectangle<int> (37, 35, 28, 28).getIntersection (markRow);
    layout.makerName = markRow.withLeft (80);

    column.gap (18);
    layout.title = column.take (margin, cw, 32);
    column.gap (18);
    layout.body = column.take (margin, cw, bodyHeight);
    column.gap (22);

    const auto buttons = column.take (margin, cw, 46);
    // At width 600 the content is 532 wide, so both buttons get 260 with 12 between them. With an
    // odd content width the spare pixel goes to the "no" button.
    const auto yesWidth = (cw - 12) / 2;
    layout.yes = buttons.withWidth (yesWidth);
    layout.no = buttons.withTrimmedLeft (yesWidth + 12);

    column.gap (18);
    const auto links = column.take (margin, cw, 18);
    // The link and the note share one row: the link takes its ideal width from the left, the note
    // is drawn right-aligned over the full row.
    layout.detailsLink = links.withWidth (juce::jmin (cw, detailsLink.getIdealWidth()));
    layout.changeNote = links;
    return layout;
}

int QuestionCard::getPreferredHeight (int width)
{
    // 266 is everything but the body: margins 32 and 28, rows 34, 32, 46 and 18, and gaps 18, 18,
    // 22 and 18.
    return wrappedTextHeight (bodyText, bodyFont(), (float) (width - 2 * margin), bodyFactor) + 266;
}

void QuestionCard::paint (juce::Graphics& g)
{
    Card::paint (g);
    const auto layout = layoutFor (getWidth(), getHeight());

    if (! layout.mark.isEmpty())
    {
        juce::Graphics::ScopedSaveState state (g);
        // The strip spans the full width, so this clip limits the mark in height alone.
        g.reduceClipRegion (layout.makerName.withX (0).withWidth (getWidth()));
        g.setColour (colour (colours::accent));
        g.drawEllipse (37.0f, 35.0f, 28.0f, 28.0f, 2.0f);
        g.fillRect (37.0f, 48.0f, 28.0f, 2.0f);
    }

    drawTextLine (g, "ORVEL AUDIO", privacyFont (13.0f, false).withExtraKerningFactor (0.12f),
                  colour (colours::mutedText), layout.makerName, juce::Justification::centredLeft);
    drawTextLine (g, titleText, privacyFont (26.0f, true), colour (colours::brightText),
                  layout.title, juce::Justification::centredLeft);
    drawWrappedText (g, bodyText, bodyFont(), colour (colours::bodyText), layout.body.toFloat(), bodyFactor);
    drawTextLine (g, "Change it any time in Settings", privacyFont (13.0f, false), colour (colours::mutedText),
                  layout.changeNote, juce::Justification::centredRight);
}

void QuestionCard::resized()
{
    const auto layout = layoutFor (getWidth(), getHeight());
    yes.setBounds (layout.yes);
    no.setBounds (layout.no);
    detailsLink.setBounds (layout.detailsLink);
}

} // namespace orvel::privacy
