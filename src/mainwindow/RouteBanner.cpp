#include "mainwindow/RouteBanner.h"

namespace tarvik
{

RouteBanner::RouteBanner() : PlaceholderView ("RouteBanner") {}

void RouteBanner::show (int, const juce::String& newHeadline, const juce::String& newDetail,
                        std::vector<Action> newActions, int)
{
    headline = newHeadline;
    detail = newDetail;
    actions = std::move (newActions);
    const auto wasVisible = isVisible();
    setVisible (true);
    repaint();

    if (! wasVisible && onVisibilityChanged != nullptr)
        onVisibilityChanged();
}

} // namespace tarvik
