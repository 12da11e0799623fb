#include "views/BusStripView.h"

namespace tarvik
{

BusStripView::BusStripView (AudioEngine& engineToUse, int index, MixerActions& actionsToUse)
    : PlaceholderView ("BusStripView"), engine (engineToUse), busIndex (index), actions (actionsToUse)
{
    juce::ignoreUnused (engine, actions);
}

void BusStripView::setSelected (bool shouldBeSelected)
{
    if (selected != shouldBeSelected)
    {
        selected = shouldBeSelected;
        repaint();
    }
}

void BusStripView::setMixTarget (bool isTarget)
{
    if (mixTarget != isTarget)
    {
        mixTarget = isTarget;
        repaint();
    }
}

void BusStripView::refreshRouting() {}
void BusStripView::refreshFader() {}
void BusStripView::pollMeters() {}
void BusStripView::refreshInserts() {}

} // namespace tarvik
