#include "setup/DeskGuideView.h"

#include "ui/Theme.h"
#include "ui/Typefaces.h"

namespace tarvik
{

namespace
{
constexpr float boxCorner = 8.0f;
constexpr float boxMargin = 24.0f;
constexpr float boxTextInset = 14.0f;
constexpr float noteToStepsGap = 18.0f;
constexpr float stepGapUnderBox = 18.0f;
constexpr float stepMinimumText = 34.0f;
constexpr float titleToTextGap = 6.0f;
constexpr float closingGap = 10.0f;
constexpr float closingPadding = 44.0f;
constexpr float closingHeadingTop = 12.0f, closingHeadingHeight = 14.0f, closingTextTop = 22.0f;

juce::Colour atAlpha (juce::Colour colour, int alpha)
{
    return colour.withAlpha ((juce::uint8) alpha);
}

void paintBox (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour, int fillAlpha, int lineAlpha)
{
    g.setColour (atAlpha (colour, fillAlpha));
    g.fillRoundedRectangle (box, boxCorner);
    g.setColour (atAlpha (colour, lineAlpha));
    g.drawRoundedRectangle (box.reduced (0.5f), boxCorner, 1.0f);
}
} // namespace

//==============================================================================
juce::TextLayout DeskGuideView::layoutText (const juce::String& text, const juce::Font& font, juce::Colour colour,
                                            float width)
{
    juce::AttributedString attributed;
    attributed.setText (text);
    attributed.setFont (font);
    attributed.setColour (colour);
    attributed.setJustification (juce::Justification::topLeft);
    attributed.setWordWrap (juce::AttributedString::byWord);

    juce::TextLayout layout;
    layout.createLayout (attributed, juce::jmax (1.0f, width), 1.0e7f);
    layout.recalculateSize();
    return layout;
}

//==============================================================================
DeskGuideView::Body::Body (const DeskGuide& guideToShow, juce::String noteText)
    : guide (guideToShow), note (std::move (noteText)), ticked (guideToShow.steps.size(), false)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

int DeskGuideView::Body::layOut (int width)
{
    steps.clear();
    const auto content = (float) width - 2.0f * boxMargin;

    noteLayout = layoutText (note, orvelui::skinFont (0, 13.0f), Theme::greenLight, content - 2.0f * boxTextInset);
    noteBox = { boxMargin, boxMargin, content, noteLayout.getHeight() + 20.0f };

    auto y = noteBox.getBottom() + noteToStepsGap;

    for (const auto& step : guide.steps)
    {
        StepLayout laid;
        laid.title = layoutText (step.title, orvelui::skinFont (2, 15.0f), Theme::text, content - textIndent);
        laid.text = layoutText (step.text, orvelui::skinFont (0, 13.5f), Theme::textDim, content - textIndent);
        const auto height = juce::jmax (laid.title.getHeight() + titleToTextGap + laid.text.getHeight(), stepMinimumText)
                            + stepGapUnderBox;
        laid.box = { boxMargin, y, content, height };
        y += height;
        steps.push_back (std::move (laid));
    }

    closingLayout = layoutText (guide.goBack, orvelui::skinFont (0, 13.5f), Theme::text, content - 2.0f * boxTextInset);
    closingBox = { boxMargin, y + closingGap, content, closingLayout.getHeight() + closingPadding };

    const auto height = (int) std::ceil (closingBox.getBottom() + boxMargin);
    setSize (width, height);
    return height;
}

juce::Rectangle<float> DeskGuideView::Body::getStepBox (int step) const
{
    return step >= 0 && step < (int) steps.size() ? steps[(size_t) step].box : juce::Rectangle<float>();
}

void DeskGuideView::Body::paint (juce::Graphics& g)
{
    paintBox (g, noteBox, Theme::ok, 0x14, 0x59);
    noteLayout.draw (g, noteBox.reduced (boxTextInset, 10.0f));

    for (int i = 0; i < (int) steps.size(); ++i)
        paintStep (g, i);

    paintClosing (g);
}

void DeskGuideView::Body::paintStep (juce::Graphics& g, int index) const
{
    const auto& step = steps[(size_t) index];
    const auto x = step.box.getX(), y = step.box.getY(), w = step.box.getWidth(), h = step.box.getHeight();
    const juce::Rectangle<float> circle (x, y + 2.0f, circleSize, circleSize);

    if (isTicked (index))
    {
        g.setColour (Theme::accent);
        g.fillEllipse (circle);

        juce::Path tick;
        tick.startNewSubPath (x + 8.0f, y + 16.0f);
        tick.lineTo (x + 12.5f, y + 20.5f);
        tick.lineTo (x + 20.5f, y + 11.0f);
        g.setColour (Theme::onAccent);
        g.strokePath (tick, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    else
    {
        g.setColour (Theme::raised);
        g.fillEllipse (circle);
        g.setColour (Theme::text);
        g.setFont (orvelui::skinFont (2, 13.0f));
        g.drawText (juce::String (index + 1), circle, juce::Justification::centred, false);
    }

    const auto titleHeight = juce::jmin (step.title.getHeight(), h);
    step.title.draw (g, { x + textIndent, y, step.title.getWidth() + 1.0f, titleHeight });

    const auto textTop = y + titleHeight + juce::jmin (titleToTextGap, h - titleHeight);
    step.text.draw (g, { x + textIndent, textTop, w - textIndent, juce::jmax (0.0f, y + h - textTop) });

    if (index + 1 < (int) steps.size())
    {
        g.setColour (Theme::outline);
        g.fillRect (juce::Rectangle<float> (x + textIndent, y + h - 9.0f, w - textIndent, 1.0f));
    }
}

void DeskGuideView::Body::paintClosing (juce::Graphics& g) const
{
    paintBox (g, closingBox, Theme::warn, 0x14, 0x73);

    const auto x = closingBox.getX(), y = closingBox.getY(), w = closingBox.getWidth();
    g.setColour (Theme::warn);
    orvelui::drawTrackedText (g, goBackHeading, { x + boxTextInset, y + closingHeadingTop, w - 2.0f * boxTextInset, closingHeadingHeight },
                              orvelui::skinFont (2, 11.0f), 0.08f, juce::Justification::centredLeft);

    const auto textTop = y + closingHeadingTop + closingTextTop;
    closingLayout.draw (g, { x + boxTextInset, textTop, w - 2.0f * boxTextInset,
                             juce::jmax (0.0f, closingBox.getBottom() - 12.0f - textTop) });
}

void DeskGuideView::Body::mouseUp (const juce::MouseEvent& event)
{
    const auto where = event.position;

    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].box.contains (where))
            ticked[i] = ! ticked[i];

    repaint();
}

void DeskGuideView::Body::lookAndFeelChanged()
{
    // The layouts carry their colours; a skin change must not leave the old ones.
    if (getWidth() > 0)
        layOut (getWidth());

    repaint();
}

//==============================================================================
DeskGuideView::DeskGuideView (DeskGuide guideToShow, juce::String note)
    : guide (std::move (guideToShow))
{
    body = std::make_unique<Body> (guide, std::move (note));
    viewport.setViewedComponent (body.get(), false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    doneButton.getProperties().set ("primary", true);
    doneButton.onClick = [this] {
        if (onDone)
            onDone();
    };
    addAndMakeVisible (doneButton);

    setSize (defaultWidth, defaultHeight);
}

DeskGuideView::~DeskGuideView()
{
    viewport.setViewedComponent (nullptr, false);
}

void DeskGuideView::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    g.fillAll (Theme::panel);

    g.setColour (Theme::text);
    g.setFont (orvelui::skinFont (2, 20.0f));
    g.drawText (guide.title, juce::Rectangle<int> (sideMargin, 18, w - 2 * sideMargin, 34), juce::Justification::centredLeft, true);

    g.setColour (Theme::textDim);
    g.setFont (orvelui::skinFont (0, 13.0f));
    g.drawFittedText (guide.intro, juce::Rectangle<int> (sideMargin, 52, w - 2 * sideMargin, 46), juce::Justification::topLeft, 3, 1.0f);

    g.setColour (Theme::outline);
    g.fillRect (0, headerHeight - 1, w, 1);
    g.fillRect (0, h - footerHeight, w, 1);

    g.setColour (Theme::textMuted);
    g.setFont (orvelui::skinFont (0, 12.5f));
    g.drawText (footerHint, juce::Rectangle<int> (sideMargin, h - footerHeight, w - 2 * sideMargin, footerHeight),
                juce::Justification::centredLeft, true);
}

void DeskGuideView::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto buttonWidth = juce::jlimit (0, doneWidth, w - 2 * sideMargin);
    doneButton.setBounds (w - sideMargin - buttonWidth, h - footerHeight + doneTop, buttonWidth, doneHeight);

    viewport.setBounds (0, headerHeight, w, juce::jmax (0, h - headerHeight - footerHeight));
    body->layOut (juce::jmax (0, viewport.getWidth() - viewport.getScrollBarThickness()));
}

} // namespace tarvik
