// The window's side of the header row (HeaderRow::Host) and the wiring of
// the row's buttons to the commands.
#include "mainwindow/MainComponent.h"

namespace tarvik
{

/** The window side of the header row. Owned by the main component. */
class MainComponent::HeaderHost final : public HeaderRow::Host
{
public:
    explicit HeaderHost (MainComponent& m) : owner (m) {}

    int getMixTarget() override { return owner.mixTarget; }
    void setMixTarget (int target) override { owner.setMixTarget (target); }
    void showBusMenu (int bus, juce::Component* anchor) override { owner.showBusMenu (bus, anchor); }

    void showMenu (juce::PopupMenu menu, juce::Component* anchor, std::function<void (int)> onResult) override
    {
        owner.showRoutingMenuAt (std::move (menu), anchor, std::move (onResult));
    }

    void headerLaidOut() override { owner.repaint (owner.legendArea.getIntersection (owner.getLocalBounds())); }

private:
    MainComponent& owner;
};

std::unique_ptr<HeaderRow::Host> MainComponent::makeHeaderHost()
{
    return std::make_unique<HeaderHost> (*this);
}

void MainComponent::buildHeaderRow()
{
    addAndMakeVisible (headerRow);

    headerRow.getAddBusButton().onClick = [this] { busCommands->showAddMixMenu (headerRow.addBusAnchor()); };
    headerRow.getChannelCountButton().onClick = [this] { channelCommands->showChannelCountMenu(); };

    auto& swatches = headerRow.getSwatches();
    swatches.onColourChosen = [this] (juce::uint32 colour) { channelCommands->setSelectionColour (colour); };
    swatches.currentColour = [this] { return channelCommands->selectionAnchorColour(); };
}

} // namespace tarvik
