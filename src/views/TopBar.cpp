#include "views/TopBar.h"

namespace tarvik
{

TopBar::TopBar() : PlaceholderView ("TopBar") {}

void TopBar::setStatus (const Status& newStatus)
{
    status = newStatus;
    repaint();
}

void TopBar::setLearnDot (bool shouldShow)
{
    if (learnDot != shouldShow)
    {
        learnDot = shouldShow;
        repaint();
    }
}

juce::Rectangle<int> TopBar::getSceneArea() const
{
    // Between the title and the status group, until the bar lays itself out.
    const auto width = juce::jmax (0, getWidth() - 1100);
    return { 260, 14, width, juce::jmax (0, getHeight() - 28) };
}

} // namespace tarvik
