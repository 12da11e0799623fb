// The window's side of the 33 ms heartbeat (its schedule lives in Heartbeat):
// the meters, strips and views each duty refreshes, the top bar's status, and
// the change handling.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"
#include "engine/session/RunningMarker.h"
#include "routing/RoutingState.h"
#include "telemetry/Session.h"

namespace tarvik
{
namespace
{
    juce::String twoDigits (juce::int64 value)
    {
        return juce::String (value).paddedLeft ('0', 2);
    }
}

/** The window's side of the heartbeat. Owned by the main component. */
class MainComponent::HeartbeatHost final : public Heartbeat::Host
{
public:
    explicit HeartbeatHost (MainComponent& m) : owner (m) {}

    double now() override { return owner.now(); }
    void deviceTick() override { owner.devices().getDeviceChanges().tick(); }
    bool stripLayoutChanged() override { return owner.stripLayoutChanged(); }
    void rebuildStrips() override { owner.rebuildStrips(); }
    bool isHomeScreenShowing() override { return owner.homeScreen.isVisible(); }
    void showInputLevels (const std::vector<float>& levels) override { owner.homeScreen.setInputLevels (levels); }
    void refreshWelcome() override { owner.home().refreshWelcome(); }

    void pollStripMeters() override
    {
        for (auto* strip : owner.channelStrips)
            strip->pollMeters();

        for (auto* strip : owner.busStrips)
            strip->pollMeters();
    }

    void pollMasterMeters() override { owner.masterPanel.pollMeters(); }
    void updateFadeProgress() override { owner.sceneBar.updateFadeProgress(); }
    bool wantsStatusSnapshot() override { return owner.remote().isRunning() || owner.volunteerView.isVisible(); }
    void publishStatusSnapshot() override { owner.remote().publishStatusSnapshot(); }
    void followFade() override { owner.followFade(); }
    void updateRecordingStatus() override { owner.updateRecordingStatus(); }
    void runHousekeeping() override { owner.runHousekeeping(); }
    void updateModeBand() override { owner.routing().updateModeBand(); }
    void autosaveSession() override { owner.sessions().autosaveSession(); }

private:
    MainComponent& owner;
};

void MainComponent::makeHeartbeat()
{
    auto host = std::make_unique<HeartbeatHost> (*this);
    heartbeats = std::make_unique<Heartbeat> (engine, *host);
    heartbeatHost = std::move (host);
}

bool MainComponent::stripLayoutChanged() const
{
    return stripArea.layoutChanged();
}

void MainComponent::followFade()
{
    for (auto* strip : stripArea.getChannelStrips())
        strip->refreshMixTarget();

    for (auto* strip : stripArea.getBusStrips())
    {
        strip->refreshRouting();
        strip->refreshFader();
    }

    masterPanel.refreshChainList();
}

void MainComponent::runHousekeeping()
{
    sessions().lookForSessionChanges();

    stripArea.refreshInserts();

    masterPanel.refreshChainList();
    refreshTopBar();
}

juce::String MainComponent::formatElapsed (juce::int64 milliseconds)
{
    const auto seconds = juce::jmax ((juce::int64) 0, milliseconds) / 1000;
    return twoDigits (seconds / 3600) + ":" + twoDigits ((seconds / 60) % 60) + ":" + twoDigits (seconds % 60);
}

juce::String MainComponent::sessionNameFor (const juce::File& sessionFile)
{
    if (sessionFile == juce::File() || ! sessionFile.existsAsFile())
        return "Untitled";

    return sessionFile.getFileNameWithoutExtension();
}

TopBar::Status MainComponent::buildTopBarStatus()
{
    TopBar::Status status;
    status.sessionName = sessionNameFor (sessions().getCurrentSessionFile());
    status.elapsed = formatElapsed ((juce::int64) (juce::Time::getMillisecondCounter() - elapsedStartMs));
    status.cpuLoad = juce::jlimit (0.0, 1.0, engine.deviceManager.getCpuUsage());
    status.latencyMs = engine.chains().getLatencyMs();
    status.safeMode = safeMode().isHoldingPluginsBack();

    status.autoBypassed = engine.chains().countAutoBypassed();

    if (status.autoBypassed > autoBypassedSeen)
        orvel::telemetry::Session::reportError ("plugin_auto_bypassed");

    autoBypassedSeen = status.autoBypassed;

    status.deviceName = engine.deviceLabels().getDeviceName();
    const auto mode = engine.getRoutingMode();
    status.routingText = mode == RoutingMode::oneToOne ? juce::String (juce::CharPointer_UTF8 ("1 to 1 \xc2\xb7 desk mixes"))
                       : mode == RoutingMode::mixed    ? juce::String ("Mixed in Orvel Rack")
                                                       : juce::String ("Custom");
    status.deskMixes = mode == RoutingMode::oneToOne;
    return status;
}

void MainComponent::refreshTopBar()
{
    const auto status = buildTopBarStatus();
    topBar.setStatus (status);

    const auto rate = engine.sampleRate.load();
    auto tooltip = status.deviceName + "  " + juce::String (rate / 1000.0, 1) + " kHz, " + juce::String (engine.maxBlock.load())
                 + " samples";
    const auto compensatedMs = rate > 0.0 ? engine.compensatedLatency.load() * 1000.0 / rate : 0.0;

    if (engine.latencyCompensation.load() && compensatedMs >= 10.0)
        tooltip << "\nA plugin is adding " << juce::String (compensatedMs, 1)
                << " ms and every channel is waiting for it. Look for the amber latency badge, or switch off "
                   "Menu > Engine > Line up channels.";

    topBar.setTooltip (tooltip);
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
