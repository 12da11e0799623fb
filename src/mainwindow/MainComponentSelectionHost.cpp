// The window's side of the selections and the gang edits (StripSelection,
// GangEdits): the strips they show on, the master panel, the swatches and
// the strip viewport.
#include "mainwindow/MainComponent.h"
#include "mainwindow/MainComponentHosts.h"

#include "engine/AudioEngine.h"

namespace tarvik
{
namespace
{
constexpr int scrollMargin = 8;
} // namespace

/** What the selection asks of the window. Owned by the main component. */
class MainComponent::Hosts::SelectionHost final : public StripSelection::Host
{
public:
    explicit SelectionHost (MainComponent& m) : owner (m) {}

    juce::Array<int> stripChannels() override { return owner.getStripChannels(); }

    juce::Array<int> stripBuses() override
    {
        juce::Array<int> buses;

        for (auto* strip : owner.views().stripArea.getBusStrips())
            buses.add (strip->getBusIndex());

        return buses;
    }

    juce::uint32 channelColour (int channel) override { return owner.engine.channels[channel]->colour; }
    void showChannelSelection() override { owner.applyChannelSelection(); }

    void showBusSelection() override
    {
        for (auto* strip : owner.views().stripArea.getBusStrips())
            strip->setSelected (owner.selection().isBusSelected (strip->getBusIndex()));
    }

    void scrollChannelIntoView (int channel) override { owner.scrollChannelIntoView (channel); }

private:
    MainComponent& owner;
};

std::unique_ptr<StripSelection::Host> MainComponent::Hosts::makeSelectionHost (MainComponent& window)
{
    return std::make_unique<SelectionHost> (window);
}

/** What the gang edits ask of the window. Owned by the main component. */
class MainComponent::Hosts::GangHost final : public GangEdits::Host
{
public:
    explicit GangHost (MainComponent& m) : owner (m) {}

    ChannelStripView* findChannelStrip (int channel) override { return owner.views().stripArea.findChannelStrip (channel); }
    const juce::OwnedArray<BusStripView>& busStrips() override { return owner.views().stripArea.getBusStrips(); }
    int mixTarget() override { return owner.views().stripArea.getMixTarget(); }

private:
    MainComponent& owner;
};

std::unique_ptr<GangEdits::Host> MainComponent::Hosts::makeGangHost (MainComponent& window)
{
    return std::make_unique<GangHost> (window);
}

void MainComponent::makeSelection()
{
    stripSelection = std::make_unique<StripSelection> (*hosts->selection);
    gang = std::make_unique<GangEdits> (*hosts->gang, engine, *stripSelection);
}

//==============================================================================
juce::Array<int> MainComponent::getStripChannels() const
{
    juce::Array<int> channels;

    for (auto* strip : windowViews.stripArea.getChannelStrips())
        channels.add (strip->getChannelIndex());

    return channels;
}

void MainComponent::applyChannelSelection()
{
    // setSelected recolours the card and the meters' background, and
    // repaints, only where the state changed.
    for (auto* strip : views().stripArea.getChannelStrips())
        strip->setSelected (selection().isChannelSelected (strip->getChannelIndex()));

    // The panel lists the anchor's chain and shows how many are linked; it
    // rebuilds its list here.
    views().masterPanel.setSelection (selection().getSelectionAnchor(), selection().getChannelSelection().size());
    views().headerRow.getSwatches().repaint();
}

void MainComponent::scrollChannelIntoView (int channel)
{
    const auto* strip = views().stripArea.findChannelStrip (channel);

    if (strip == nullptr)
        return;

    const auto viewX = views().stripArea.getStripViewport().getViewPositionX();
    const auto viewWidth = views().stripArea.getStripViewport().getViewWidth();
    auto x = viewX;

    if (strip->getX() < viewX)
        x = strip->getX() - scrollMargin;
    else if (strip->getRight() > viewX + viewWidth)
        x = strip->getRight() + scrollMargin - viewWidth;

    x = juce::jmax (0, x);

    if (x != viewX)
        views().stripArea.getStripViewport().setViewPosition (x, views().stripArea.getStripViewport().getViewPositionY());
}

} // namespace tarvik
