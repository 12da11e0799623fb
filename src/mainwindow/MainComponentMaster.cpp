// The master panel's callbacks: the footer's dialogs, Main's routing menus
// and the two cards' right-click menus.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

void MainComponent::wireMasterPanel()
{
    masterPanel.onAudioSettings = [this] { windowSettings().showAudioSettings(); };
    masterPanel.onPluginManager = [this] { safeMode().showPluginManager(); };
    masterPanel.onRouting = [this] { routing().showRoutingWindow(); };
    masterPanel.onMainOutput = [this] { showBusOutputMenu (-1, masterPanel.getOutputButton()); };
    masterPanel.onMainInput = [this] { showBusInputMenu (-1, masterPanel.getInputButton()); };
    masterPanel.onMainMenu = [this] (juce::Component* anchor) { routing().showMainLRMenu (anchor); };

    // The menu is the one of the channel the chain card lists (the
    // selection's anchor), and opens only for a channel in use.
    masterPanel.onChainMenu = [this] (juce::Component* anchor) {
        const auto channel = masterPanel.getListedChannel();

        if (channel < engine.channelsInUse.load())
            showChannelMenu (channel, anchor);
    };

    addAndMakeVisible (masterPanel);
}

} // namespace tarvik
