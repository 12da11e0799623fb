#include "views/BusStripView.h"

#include "engine/AudioEngine.h"
#include "ui/Theme.h"
#include "ui/Typefaces.h"

namespace tarvik
{

BusStripView::BusStripView (AudioEngine& engineToUse, int index, MixerActions& actionsToUse)
    : PlaceholderView ("BusStripView"), engine (engineToUse), busIndex (index), actions (actionsToUse)
{
    juce::ignoreUnused (actions);
    setOpaque (false); // rounded card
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

void BusStripView::setInsertRows (int rows)
{
    insertRows = rows;
}

void BusStripView::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour (mixTarget ? Theme::raisedHigh : (selected ? Theme::raised : Theme::panelHigh));
    g.fillRoundedRectangle (area, 8.0f);

    g.setColour (Theme::accent);
    g.fillRect (area.withHeight (colourBarHeight).reduced (6.0f, 0.0f));

    g.setColour (Theme::text);
    g.setFont (orvelui::skinFont (2, 13.0f));
    g.drawText (engine.buses[busIndex]->name, getLocalBounds().reduced (8).withHeight (24).translated (0, 8),
                juce::Justification::centred, true);
}

void BusStripView::refreshRouting() { repaint(); }
void BusStripView::refreshFader() {}
void BusStripView::pollMeters() {}

void BusStripView::setMeterLevels (float left, float right)
{
    meterLeft = left;
    meterRight = right;
}
void BusStripView::refreshInserts() {}

} // namespace tarvik
