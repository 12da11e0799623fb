// The window's side of the routing and device controllers: what they ask of
// the strips, the routing-mode band, the desk pages and the home screen.
#include "mainwindow/MainComponent.h"
#include "mainwindow/MainComponentHosts.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

/** What the audio devices ask of the window. Owned by the main component. */
class MainComponent::Hosts::DevicesHost final : public AudioDevices::Host
{
public:
    explicit DevicesHost (MainComponent& m) : owner (m) {}

    void refreshStrips() override { owner.refreshStrips(); }
    void updateModeBand() override { owner.routing().updateModeBand(); }
    void showDeskNetworkPage (int page, const juce::String& family) override { owner.desks().showDeskNetworkPage (page, family); }
    void showDeskGuide() override { owner.desks().showDeskGuide(); }
    void showAudioSettings() override { owner.windowSettings().showAudioSettings(); }

    void refreshWelcomeAudio() override
    {
        if (owner.views().homeScreen.isVisible())
            owner.home().refreshWelcomeAudio();
    }

    void showScannedDevices() override
    {
        if (owner.views().homeScreen.isVisible())
            owner.home().showWelcomeAudio (owner.devices().homeScreenDeviceKeys (false));
    }

    bool isDeskRoutingMode() override { return owner.routing().isDeskRoutingMode(); }
    double now() override { return owner.now(); }

private:
    MainComponent& owner;
};

std::unique_ptr<AudioDevices::Host> MainComponent::Hosts::makeDevicesHost (MainComponent& window)
{
    return std::make_unique<DevicesHost> (window);
}

/** What the routing commands ask of the window. Owned by the main component. */
class MainComponent::Hosts::RoutingHost final : public RoutingCommands::Host
{
public:
    explicit RoutingHost (MainComponent& m) : owner (m) {}

    void showMenu (juce::PopupMenu menu, juce::Component* anchor, std::function<void (int)> onResult) override
    {
        owner.showRoutingMenuAt (std::move (menu), anchor, std::move (onResult));
    }

    std::vector<int> commandChannels (int channel) override { return owner.channels().getCommandChannels (channel); }
    void refreshStrips() override { owner.refreshStrips(); }
    void rebuildStrips() override { owner.rebuildStrips(); }

    void showModeLook (const RoutingCommands::ModeLook& look) override
    {
        auto changed = false;

        if (owner.views().headerRow.setRoutingModeTexts (look.text, look.shortText))
            changed = true; // the header row measures the button's text

        if (owner.views().modeBand.isVisible() != look.showBand)
        {
            owner.views().modeBand.setVisible (look.showBand);
            changed = true;
        }

        if (changed)
            owner.resized();
    }

    void refreshWelcome() override
    {
        if (owner.views().homeScreen.isVisible())
            owner.home().refreshWelcome();
    }

    void showNewGroupDialog (const std::vector<int>& channels) override { owner.buses().showNewGroupDialog (channels); }
    void addChannels (int position, bool stereo, int count) override { owner.channels().addChannels (position, stereo, count); }
    void showAddChannelsDialog() override { owner.channels().showAddChannelsDialog(); }
    void confirmRemoveChannels (const juce::Array<int>& channels) override { owner.channels().confirmRemoveChannels (channels); }
    void makeStereo (int channel) override { owner.channels().makeStereo (channel); }
    void resetOutputsOneToOne() override { owner.channels().resetOutputsOneToOne(); }
    void closeAllPluginWindows() override { owner.pluginWindows().closeAllPluginWindows(); }
    DialogPresenter& dialogs() override { return owner.getDialogs(); }

private:
    MainComponent& owner;
};

std::unique_ptr<RoutingCommands::Host> MainComponent::Hosts::makeRoutingHost (MainComponent& window)
{
    return std::make_unique<RoutingHost> (window);
}

void MainComponent::makeAudioDevices()
{
    controllers.audioDevices = std::make_unique<AudioDevices> (*hosts->devices, engine, settings(), views().banner);
}

void MainComponent::makeRoutingCommands()
{
    controllers.routingCommands = std::make_unique<RoutingCommands> (*hosts->routing, engine, settings(), openWindows, views().banner,
                                                         *controllers.audioDevices, views().masterPanel, mixerCommands, *this);
}

void MainComponent::showRoutingMenuAt (juce::PopupMenu menu, juce::Component* anchor,
                                       std::function<void (int)> onResult)
{
    auto options = juce::PopupMenu::Options();

    if (anchor != nullptr)
        options = options.withTargetComponent (anchor);

    menus.showMenu (MenuPresenter::Kind::routing, std::move (menu), options, std::move (onResult));
}

} // namespace tarvik
