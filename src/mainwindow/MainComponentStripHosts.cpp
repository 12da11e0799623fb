// The window's side of the header row (HeaderRow::Host) and of the strip area
// (StripArea::Host), and the wiring of the row's buttons to the commands.
#include "mainwindow/MainComponent.h"
#include "mainwindow/MainComponentHosts.h"

namespace tarvik
{

/** The window side of the header row. Owned by the main component. */
class MainComponent::Hosts::HeaderHost final : public HeaderRow::Host
{
public:
    explicit HeaderHost (MainComponent& m) : owner (m) {}

    int getMixTarget() override { return owner.views().stripArea.getMixTarget(); }
    void setMixTarget (int target) override { owner.views().stripArea.setMixTarget (target); }
    void showBusMenu (int bus, juce::Component* anchor) override { owner.buses().showBusMenu (bus, anchor); }

    void showMenu (juce::PopupMenu menu, juce::Component* anchor, std::function<void (int)> onResult) override
    {
        owner.showRoutingMenuAt (std::move (menu), anchor, std::move (onResult));
    }

    void headerLaidOut() override { owner.views().stripArea.repaintLegend(); }

private:
    MainComponent& owner;
};

std::unique_ptr<HeaderRow::Host> MainComponent::Hosts::makeHeaderHost (MainComponent& window)
{
    return std::make_unique<HeaderHost> (window);
}

/** The window side of the strip area. Owned by the main component. */
class MainComponent::Hosts::StripHost final : public StripArea::Host
{
public:
    explicit StripHost (MainComponent& m) : owner (m) {}

    void mixTargetChanged() override { owner.views().headerRow.mixTargetChanged(); }
    bool sendsInLegend() override { return owner.views().headerRow.getHeaderLayout().sendsInLegend; }
    juce::String sendsText() override { return owner.views().headerRow.sendsText(); }

private:
    MainComponent& owner;
};

std::unique_ptr<StripArea::Host> MainComponent::Hosts::makeStripHost (MainComponent& window)
{
    return std::make_unique<StripHost> (window);
}

void MainComponent::buildHeaderRow()
{
    addAndMakeVisible (views().headerRow);

    views().headerRow.getAddBusButton().onClick = [this] { controllers.busCommands->showAddMixMenu (views().headerRow.addBusAnchor()); };
    views().headerRow.getChannelCountButton().onClick = [this] { controllers.channelCommands->showChannelCountMenu(); };

    auto& swatches = views().headerRow.getSwatches();
    swatches.onColourChosen = [this] (juce::uint32 colour) { controllers.channelCommands->setSelectionColour (colour); };
    swatches.currentColour = [this] { return controllers.channelCommands->selectionAnchorColour(); };
}

} // namespace tarvik
