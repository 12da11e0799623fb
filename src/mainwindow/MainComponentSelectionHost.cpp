// The window's side of the selections and the gang edits (StripSelection,
// GangEdits): the strips they show on, the master panel, the swatches and
// the strip viewport.
#include "mainwindow/MainComponent.h"
#include "mainwindow/MainComponentHosts.h"

#include "engine/AudioEngine.h"

namespace tarvik
{
/** What the selection asks of the window. Owned by the main component. */
class MainComponent::Hosts::SelectionHost final : public StripSelection::Host
{
public:
    explicit SelectionHost (MainComponent& m) : owner (m) {}

    juce::Array<int> stripChannels() override { return owner.views().stripArea.getStripChannels(); }

    juce::Array<int> stripBuses() override
    {
        juce::Array<int> buses;

        for (auto* strip : owner.views().stripArea.getBusStrips())
            buses.add (strip->getBusIndex());

        return buses;
    }

    juce::uint32 channelColour (int channel) override { return owner.engine.channels[channel]->colour; }

    /** Every change of the channel selection ends here, and so does the
        window's making anew of the strips. */
    void showChannelSelection() override
    {
        // setSelected recolours the card and the meters' background, and
        // repaints, only where the state changed.
        for (auto* strip : owner.views().stripArea.getChannelStrips())
            strip->setSelected (owner.selection().isChannelSelected (strip->getChannelIndex()));

        // The panel lists the anchor's chain and shows how many are linked; it
        // rebuilds its list here.
        owner.views().masterPanel.setSelection (owner.selection().getSelectionAnchor(),
                                                owner.selection().getChannelSelection().size());
        owner.views().headerRow.getSwatches().repaint();
    }

    void showBusSelection() override
    {
        for (auto* strip : owner.views().stripArea.getBusStrips())
            strip->setSelected (owner.selection().isBusSelected (strip->getBusIndex()));
    }

    void scrollChannelIntoView (int channel) override { owner.views().stripArea.scrollChannelIntoView (channel); }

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
    controllers.stripSelection = std::make_unique<StripSelection> (*hosts->selection);
    controllers.gang = std::make_unique<GangEdits> (*hosts->gang, engine, *controllers.stripSelection);
}

} // namespace tarvik
