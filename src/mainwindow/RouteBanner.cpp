/*
 * Shows one notice at a time in a strip, with its text on the left and its buttons packed against
 * the right edge. show() replaces the text, buttons and countdown together, and the close button,
 * an action button and the timer all end in close(). Button visibility is the shared state: the
 * lock sets it, resized() gives room only to visible buttons, and textArea() measures what they
 * leave. So a change of visibility must be followed by resized() and then repaint().
 */
#include "mainwindow/RouteBanner.h"

#include "ui/Theme.h"
#include "ui/Typefaces.h"

namespace tarvik
{
namespace
{
    juce::Font headlineFont() { return orvelui::skinFont (2, 14.0f); }
    juce::Font detailFont() { return orvelui::skinFont (0, 13.0f); }
    juce::Font actionFont() { return orvelui::skinFont (1, 13.0f); }
}

RouteBanner::RouteBanner()
    : closeButton (juce::String (juce::CharPointer_UTF8 ("\xc3\x97")))
{
    closeButton.setTooltip ("Close");
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (closeButton);
    setVisible (false);
}

void RouteBanner::show (int newTone, const juce::String& newHeadline, const juce::String& newDetail,
                        std::vector<Action> actions, int seconds)
{
    tone = newTone;
    headline = newHeadline;
    detail = newDetail;
    setTooltip (detail);

    // Both lists are emptied and refilled together, because setActionsLocked pairs a button with
    // its flag by index.
    actionButtons.clear();
    buttonsWhileLocked.clear();

    for (auto& action : actions)
    {
        auto* button = actionButtons.add (new juce::TextButton (action.label));
        buttonsWhileLocked.add (action.whileLocked);

        if (actionButtons.size() == 1)
            button->getProperties().set ("primary", true);

        // The banner goes first, so an action that shows a new notice keeps it.
        button->onClick = [this, callback = std::move (action.callback)] {
            close();

            if (callback != nullptr)
                callback();
        };

        // Added hidden, then shown by the lock as it stands now, so a notice that arrives while
        // locked never offers a barred action.
        addChildComponent (button);
        button->setVisible (! actionsLocked || action.whileLocked);
    }

    // The timer repeats by nature, but its first tick calls close(), which stops it. A notice
    // without a countdown must also stop the one left by its predecessor.
    if (seconds >= 1)
        startTimer (seconds * 1000);
    else
        stopTimer();

    // Replacing a visible notice leaves the window's layout alone; only the change from hidden to
    // shown is reported. The banner's own size may be unchanged, so resized() is called by hand to
    // place the new buttons.
    const auto wasVisible = isVisible();
    setVisible (true);
    resized();
    repaint();

    if (! wasVisible && onVisibilityChanged != nullptr)
        onVisibilityChanged();
}

void RouteBanner::close()
{
    // Stopped before the early return, so a hidden banner keeps no countdown.
    stopTimer();

    if (! isVisible())
        return;

    setVisible (false);

    if (onVisibilityChanged != nullptr)
        onVisibilityChanged();
}

void RouteBanner::setActionsLocked (bool locked)
{
    actionsLocked = locked;

    for (int i = 0; i < actionButtons.size(); ++i)
        actionButtons[i]->setVisible (! locked || buttonsWhileLocked[i]);

    resized();
    repaint();
}

juce::StringArray RouteBanner::getOfferedActions() const
{
    juce::StringArray labels;

    for (auto* button : actionButtons)
        if (button->isVisible())
            labels.add (button->getButtonText());

    return labels;
}

void RouteBanner::timerCallback()
{
    close();
}

void RouteBanner::resized()
{
    const auto h = juce::jmax (0, getHeight() - 16);
    auto right = getWidth() - 12;
    // In a banner 600 wide the close button spans 558 to 588 and the actions start from 550. Below
    // 54 it shrinks, down to nothing at 24, instead of getting a negative width.
    const auto closeWidth = juce::jlimit (0, juce::jmax (0, getWidth() - 24), 30);
    closeButton.setBounds (right - closeWidth, 8, closeWidth, h);
    right -= closeWidth + 8;

    // From the last action to the first, right to left: the first stands leftmost.
    for (int i = actionButtons.size(); --i >= 0;)
    {
        auto* button = actionButtons[i];

        if (! button->isVisible())
            continue;

        // With right at 550 and a label 66 wide, the button is 100 wide and spans 450 to 550, and
        // the next one ends at 442. When the room runs out the width is cut, at worst to 0.
        const auto w = juce::jlimit (0, juce::jmax (0, right), orvelui::textWidth (button->getButtonText(), actionFont()) + 34);
        button->setBounds (right - w, 8, w, h);
        right -= w + 8;
    }
}

juce::Colour RouteBanner::accentColour() const
{
    // A tone other than problem or good, neutral included, takes the plain accent colour.
    return tone == problem ? Theme::warn : tone == good ? Theme::ok : Theme::accent;
}

juce::Rectangle<int> RouteBanner::textArea() const
{
    // The text ends 12 before the leftmost visible button: if that starts at 450, the area runs
    // from 20 to 438. With no visible action the close button sets the limit.
    auto left = closeButton.getX();

    for (auto* button : actionButtons)
        if (button->isVisible())
            left = juce::jmin (left, button->getX());

    return { 20, 0, juce::jmax (0, left - 12 - 20), getHeight() };
}

juce::Rectangle<int> RouteBanner::getHeadlineArea() const
{
    const auto area = textArea();
    // The extra 14 is the gap before the detail. A headline too long for the area takes all of it,
    // which leaves the detail a width of 0.
    return area.withWidth (juce::jmin (area.getWidth(), orvelui::textWidth (headline, headlineFont()) + 14));
}

juce::Rectangle<int> RouteBanner::getDetailArea() const
{
    const auto area = textArea();
    return area.withLeft (getHeadlineArea().getRight());
}

void RouteBanner::paint (juce::Graphics& g)
{
    const auto accent = accentColour();
    // The half-pixel inset puts the one-pixel outline on whole pixels and keeps it inside the
    // bounds.
    const auto body = juce::Rectangle<float> (0.5f, 0.5f, (float) getWidth() - 1.0f, (float) getHeight() - 1.0f);

    g.setColour (Theme::panelHigh);
    g.fillRoundedRectangle (body, 8.0f);
    // The accent is laid thinly over the opaque panel colour, about a tenth for the fill and just
    // over half for the outline.
    g.setColour (accent.withAlpha ((juce::uint8) 26));
    g.fillRoundedRectangle (body, 8.0f);
    g.setColour (accent.withAlpha ((juce::uint8) 140));
    g.drawRoundedRectangle (body, 8.0f, 1.0f);

    g.setColour (accent);
    g.fillRoundedRectangle ({ 0.5f, 0.5f, 5.0f, (float) getHeight() - 1.0f }, 2.5f);

    g.setColour (Theme::text);
    g.setFont (headlineFont());
    g.drawText (headline, getHeadlineArea(), juce::Justification::centredLeft, true);

    g.setColour (Theme::textDim);
    g.setFont (detailFont());
    g.drawText (detail, getDetailArea(), juce::Justification::centredLeft, true);
}

} // namespace tarvik
