#include "views/ChannelStripView.h"

namespace tarvik
{

ChannelStripView::ChannelStripView (AudioEngine& engineToUse, int index, MixerActions& actionsToUse)
    : PlaceholderView ("ChannelStripView"), engine (engineToUse), channelIndex (index), actions (actionsToUse)
{
    juce::ignoreUnused (engine, actions);
}

void ChannelStripView::setSelected (bool shouldBeSelected)
{
    if (selected != shouldBeSelected)
    {
        selected = shouldBeSelected;
        repaint();
    }
}

void ChannelStripView::refreshMixTarget() {}
void ChannelStripView::refreshRouting() {}
void ChannelStripView::pollMeters() {}
void ChannelStripView::refreshInserts() {}

} // namespace tarvik
