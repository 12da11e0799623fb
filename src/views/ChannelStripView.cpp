#include "views/ChannelStripView.h"

#include "engine/AudioEngine.h"
#include "ui/Theme.h"
#include "ui/Typefaces.h"

namespace tarvik
{

ChannelStripView::ChannelStripView (AudioEngine& engineToUse, int index, MixerActions& actionsToUse)
    : PlaceholderView ("ChannelStripView"), engine (engineToUse), channelIndex (index), actions (actionsToUse)
{
    juce::ignoreUnused (actions);
    setOpaque (false); // rounded card
}

void ChannelStripView::setSelected (bool shouldBeSelected)
{
    if (selected != shouldBeSelected)
    {
        selected = shouldBeSelected;
        repaint();
    }
}

void ChannelStripView::setInsertRows (int rows)
{
    insertRows = rows;
}

void ChannelStripView::paint (juce::Graphics& g)
{
    const auto& channel = *engine.channels[channelIndex];
    const auto area = getLocalBounds().toFloat();
    g.setColour (selected ? Theme::raised : Theme::panelHigh);
    g.fillRoundedRectangle (area, 8.0f);

    // The channel's colour as a bar along the top.
    g.setColour (juce::Colour (channel.colour));
    g.fillRect (area.withHeight (colourBarHeight).reduced (6.0f, 0.0f));

    g.setColour (Theme::text);
    g.setFont (orvelui::skinFont (2, 13.0f));
    g.drawText (channel.name, getLocalBounds().reduced (8).withHeight (24).translated (0, 8), juce::Justification::centred, true);
}

void ChannelStripView::refreshMixTarget() {}
void ChannelStripView::refreshRouting() { repaint(); }
void ChannelStripView::pollMeters()
{
    auto& channel = *engine.channels[channelIndex];
    meterLeft = channel.peakLeft.exchange (0.0f);
    meterRight = channel.peakRight.exchange (0.0f);
}
void ChannelStripView::refreshInserts() {}

} // namespace tarvik
