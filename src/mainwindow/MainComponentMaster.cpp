// The master panel's callbacks: the footer's dialogs, Main's routing menus
// and the two cards' right-click menus.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

void MainComponent::wireMasterPanel()
{
    views().masterPanel.onAudioSettings = [this] { windowSettings().showAudioSettings(); };
    views().masterPanel.onPluginManager = [this] { safeMode().showPluginManager(); };
    views().masterPanel.onRouting = [this] { routing().showRoutingWindow(); };
    views().masterPanel.onMainOutput = [this] { routing().showBusOutputMenu (-1, views().masterPanel.getOutputButton()); };
    views().masterPanel.onMainInput = [this] { routing().showBusInputMenu (-1, views().masterPanel.getInputButton()); };
    views().masterPanel.onMainMenu = [this] (juce::Component* anchor) { routing().showMainLRMenu (anchor); };

    // The menu is the one of the channel the chain card lists (the
    // selection's anchor), and opens only for a channel in use.
    views().masterPanel.onChainMenu = [this] (juce::Component* anchor) {
        const auto channel = views().masterPanel.getListedChannel();

        if (channel < engine.channelsInUse.load())
            channels().showChannelMenu (channel, anchor);
    };

    addAndMakeVisible (views().masterPanel);
}

} // namespace tarvik
