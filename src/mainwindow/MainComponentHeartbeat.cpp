// The window's side of the 33 ms heartbeat (its schedule lives in Heartbeat):
// the meters, strips and views each duty refreshes, and the change handling.
#include "mainwindow/MainComponent.h"
#include "mainwindow/MainComponentHosts.h"

#include "engine/AudioEngine.h"
#include "engine/session/RunningMarker.h"

namespace tarvik
{
/** The window's side of the heartbeat. Owned by the main component. */
class MainComponent::Hosts::HeartbeatHost final : public Heartbeat::Host
{
public:
    explicit HeartbeatHost (MainComponent& m) : owner (m) {}

    double now() override { return owner.now(); }
    void deviceTick() override { owner.devices().getDeviceChanges().tick(); }
    bool stripLayoutChanged() override { return owner.stripLayoutChanged(); }
    void rebuildStrips() override { owner.rebuildStrips(); }
    bool isHomeScreenShowing() override { return owner.views().homeScreen.isVisible(); }
    void showInputLevels (const std::vector<float>& levels) override { owner.views().homeScreen.setInputLevels (levels); }
    void refreshWelcome() override { owner.home().refreshWelcome(); }

    void pollStripMeters() override { owner.views().stripArea.pollMeters(); }

    void pollMasterMeters() override { owner.views().masterPanel.pollMeters(); }
    void updateFadeProgress() override { owner.views().sceneBar.updateFadeProgress(); }
    bool wantsStatusSnapshot() override { return owner.remote().isRunning() || owner.views().volunteerView.isVisible(); }
    void publishStatusSnapshot() override { owner.remote().publishStatusSnapshot(); }
    void followFade() override { owner.followFade(); }
    void updateRecordingStatus() override { owner.getRecordingCommands().updateRecordingStatus(); }
    void runHousekeeping() override { owner.runHousekeeping(); }
    void updateModeBand() override { owner.routing().updateModeBand(); }
    void autosaveSession() override { owner.sessions().autosaveSession(); }

private:
    MainComponent& owner;
};

std::unique_ptr<Heartbeat::Host> MainComponent::Hosts::makeHeartbeatHost (MainComponent& window)
{
    return std::make_unique<HeartbeatHost> (window);
}

void MainComponent::makeHeartbeat()
{
    heartbeats = std::make_unique<Heartbeat> (engine, *hosts->heartbeat);
}

bool MainComponent::stripLayoutChanged() const
{
    return windowViews.stripArea.layoutChanged();
}

void MainComponent::followFade()
{
    for (auto* strip : views().stripArea.getChannelStrips())
        strip->refreshMixTarget();

    for (auto* strip : views().stripArea.getBusStrips())
    {
        strip->refreshRouting();
        strip->refreshFader();
    }

    views().masterPanel.refreshChainList();
}

void MainComponent::runHousekeeping()
{
    sessions().lookForSessionChanges();

    views().stripArea.refreshInserts();

    views().masterPanel.refreshChainList();
    controllers.barStatus->refreshTopBar();
}

void MainComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &engine.deviceManager)
    {
        devices().checkAudioDevices();
        return;
    }

    if (source == &engine)
    {
        if (stripLayoutChanged())
            rebuildStrips();
        else
            refreshStrips();
    }
}


} // namespace tarvik
