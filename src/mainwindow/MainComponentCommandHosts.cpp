// The window's side of the channel and bus commands and their undo
// (Channels, Buses, CommandUndo) and of the desks (Desks): the
// strips, the selections, the menus, the plug-in windows and the routing
// they act on.
#include "mainwindow/MainComponent.h"
#include "mainwindow/MainComponentHosts.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

/** The window side of the undo of the commands. Owned by the main component. */
class MainComponent::Hosts::UndoHost final : public CommandUndo::Host
{
public:
    explicit UndoHost (MainComponent& m) : owner (m) {}

    void noteSessionChange() override { owner.sessions().noteSessionChange(); }
    void clearChannelSelection() override { owner.selection().clearChannels(); }
    void rebuildStrips() override { owner.rebuildStrips(); }
    void refreshStrips() override { owner.refreshStrips(); }
    void rememberDeviceRouting() override { owner.devices().rememberDeviceRouting(); }
    void autosaveSession() override { owner.sessions().autosaveSession(); }

private:
    MainComponent& owner;
};

std::unique_ptr<CommandUndo::Host> MainComponent::Hosts::makeUndoHost (MainComponent& window)
{
    return std::make_unique<UndoHost> (window);
}

/** The window side of the channel commands. Owned by the main component. */
class MainComponent::Hosts::ChannelsHost final : public Channels::Host
{
public:
    explicit ChannelsHost (MainComponent& m) : owner (m) {}

    void showCommandMenu (juce::PopupMenu menu, juce::Component* anchor, std::function<void (int)> onResult) override
    {
        owner.showCommandMenu (std::move (menu), anchor, std::move (onResult));
    }

    DialogPresenter& dialogs() override { return owner.getDialogs(); }
    ChannelStripView* findChannelStrip (int channel) override { return owner.views().stripArea.findChannelStrip (channel); }
    const juce::OwnedArray<ChannelStripView>& channelStrips() override { return owner.views().stripArea.getChannelStrips(); }
    int stripChannelCount() override { return owner.views().stripArea.getStripChannelCount(); }
    const juce::SortedSet<int>& channelSelection() override { return owner.selection().getChannelSelection(); }
    int selectionAnchor() override { return owner.selection().getSelectionAnchor(); }
    void selectChannelsOfColour (juce::uint32 colour) override { owner.selection().selectChannelsOfColour (colour); }

    void showAudioIOPage (int tab) override { owner.routing().showAudioIOPage (tab); }
    void showChannelInputMenu (int channel, juce::Component* anchor) override { owner.routing().showChannelInputMenu (channel, anchor); }
    void showChannelOutputMenu (int channel, juce::Component* anchor) override { owner.routing().showChannelOutputMenu (channel, anchor); }
    void getDeviceChannelCounts (int& inputs, int& outputs) override { owner.devices().getDeviceChannelCounts (inputs, outputs); }
    void rememberDeviceRouting() override { owner.devices().rememberDeviceRouting(); }
    void rebuildStrips() override { owner.rebuildStrips(); }
    void refreshStrips() override { owner.refreshStrips(); }
    void refreshChainList() override { owner.views().masterPanel.refreshChainList(); }

    void repaintColours() override
    {
        owner.views().masterPanel.repaint();
        owner.views().headerRow.getSwatches().repaint();
    }

    void showUndoBanner (const juce::String& headline, const juce::String& detail, juce::ValueTree snapshot) override
    {
        owner.controllers.commandUndo->showUndoBanner (headline, detail, std::move (snapshot));
    }

    bool readyForSnapshot (std::function<void()> again) override
    {
        return owner.sessions().readyForSnapshot (std::move (again));
    }

    PluginSlotJobs& slotJobs() override { return owner.slots().getSlotJobs(); }

    void scrollStripsToShow (int position) override
    {
        auto& viewport = owner.views().stripArea.getStripViewport();
        const auto x = juce::jmax (0, StripLayout::stripPitch * position - viewport.getViewWidth() / 2);
        viewport.setViewPosition (x, 0);
    }

    juce::Component* channelCountAnchor() override { return &owner.views().headerRow.getChannelCountButton(); }

private:
    MainComponent& owner;
};

std::unique_ptr<Channels::Host> MainComponent::Hosts::makeChannelsHost (MainComponent& window)
{
    return std::make_unique<ChannelsHost> (window);
}

/** The window side of the bus commands. Owned by the main component. */
class MainComponent::Hosts::BusesHost final : public Buses::Host
{
public:
    explicit BusesHost (MainComponent& m) : owner (m) {}

    void showCommandMenu (juce::PopupMenu menu, juce::Component* anchor, std::function<void (int)> onResult) override
    {
        owner.showCommandMenu (std::move (menu), anchor, std::move (onResult));
    }

    DialogPresenter& dialogs() override { return owner.getDialogs(); }
    ChannelStripView* findChannelStrip (int channel) override { return owner.views().stripArea.findChannelStrip (channel); }
    const juce::SortedSet<int>& channelSelection() override { return owner.selection().getChannelSelection(); }
    std::vector<int> getGangedBuses (int bus) override { return owner.selection().getGangedBuses (bus); }
    void selectAllBuses() override { owner.selection().selectAllBuses(); }
    int getMixTarget() override { return owner.views().stripArea.getMixTarget(); }
    void setMixTarget (int target) override { owner.views().stripArea.setMixTarget (target); }

    void showBusInputMenu (int bus, juce::Component* anchor) override { owner.routing().showBusInputMenu (bus, anchor); }
    void showBusOutputMenu (int bus, juce::Component* anchor) override { owner.routing().showBusOutputMenu (bus, anchor); }
    void rebuildStrips() override { owner.rebuildStrips(); }
    void refreshStrips() override { owner.refreshStrips(); }
    void rebuildMixSelector() override
    {
        owner.views().headerRow.rebuildMixSelector();
        owner.resized();
    }

    void showUndoBanner (const juce::String& headline, const juce::String& detail, juce::ValueTree snapshot) override
    {
        owner.controllers.commandUndo->showUndoBanner (headline, detail, std::move (snapshot));
    }

    bool readyForSnapshot (std::function<void()> again) override
    {
        return owner.sessions().readyForSnapshot (std::move (again));
    }

    void scrollStripsToRightEnd() override
    {
        auto& viewport = owner.views().stripArea.getStripViewport();
        const auto& container = owner.views().stripArea.getStripContainer();
        viewport.setViewPosition (juce::jmax (0, container.getWidth() - viewport.getViewWidth()), 0);
    }

    juce::Component* addBusAnchor() override { return owner.views().headerRow.addBusAnchor(); }
    juce::Component* window() override { return &owner; }

private:
    MainComponent& owner;
};

std::unique_ptr<Buses::Host> MainComponent::Hosts::makeBusesHost (MainComponent& window)
{
    return std::make_unique<BusesHost> (window);
}

/** The window side of the desks. Owned by the main component. */
class MainComponent::Hosts::DesksHost final : public Desks::Host
{
public:
    explicit DesksHost (MainComponent& m) : owner (m) {}

    InterfaceInfo identifyDevice (const juce::String& key) override { return owner.devices().identifyDevice (key); }
    juce::String currentDeviceKey() override { return owner.devices().getCurrentDeviceKey(); }
    void getDeviceChannelCounts (int& inputs, int& outputs) override { owner.devices().getDeviceChannelCounts (inputs, outputs); }
    void showAudioSettings() override { owner.windowSettings().showAudioSettings(); }
    juce::Array<int> getStripChannels() override { return owner.views().stripArea.getStripChannels(); }
    ChannelStripView* findChannelStrip (int channel) override { return owner.views().stripArea.findChannelStrip (channel); }
    void refreshChainList() override { owner.views().masterPanel.refreshChainList(); }
    void setRoutingUndo (juce::ValueTree routing) override { owner.devices().keepRoutingForUndo (routing); }
    void rebuildStrips() override { owner.rebuildStrips(); }
    void rememberDeviceRouting() override { owner.devices().rememberDeviceRouting(); }
    juce::Component* window() override { return &owner; }

private:
    MainComponent& owner;
};

std::unique_ptr<Desks::Host> MainComponent::Hosts::makeDesksHost (MainComponent& window)
{
    return std::make_unique<DesksHost> (window);
}

//==============================================================================
void MainComponent::showCommandMenu (juce::PopupMenu menu, juce::Component* anchor, std::function<void (int)> onResult)
{
    const auto options = juce::PopupMenu::Options().withTargetComponent (anchor);

    menus.showMenu (MenuPresenter::Kind::channel, std::move (menu), options, std::move (onResult));
}

void MainComponent::makeCommands()
{
    controllers.commandUndo = std::make_unique<CommandUndo> (*hosts->undo, engine, context, views().banner, *controllers.pluginEditors, controllers.slotCommands->getSlotJobs());
    controllers.channelCommands = std::make_unique<Channels> (*hosts->channels, engine, views().banner, *controllers.presetCommands, *controllers.pluginEditors);
    controllers.busCommands = std::make_unique<Buses> (*hosts->buses, engine, views().banner, *controllers.presetCommands, *controllers.pluginEditors);
    controllers.deskCommands = std::make_unique<Desks> (*hosts->desks, engine, settings(), views().banner, openWindows, *controllers.channelCommands);
}

} // namespace tarvik
