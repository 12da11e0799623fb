// The 33 ms heartbeat and the change handling. Every tick is cheap: meters
// and holds each tick, the show state every 3rd, housekeeping and the status
// every 10th, the autosave every 3600th. Peaks come from the audio thread as
// atomics and are read with an exchange against 0, so a peak between two
// ticks shows once.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"
#include "engine/session/RunningMarker.h"
#include "routing/RoutingState.h"
#include "telemetry/Session.h"

namespace tarvik
{
namespace
{
    constexpr float holdFall = 0.8f;

    float takePeak (std::atomic<float>& peak) noexcept { return peak.exchange (0.0f); }

    juce::String twoDigits (juce::int64 value)
    {
        return juce::String (value).paddedLeft ('0', 2);
    }
}

void MainComponent::timerCallback()
{
    heartbeat();
}

void MainComponent::setHeartbeatRunning (bool shouldRun)
{
    if (shouldRun)
        startTimer (timerIntervalMs);
    else
        stopTimer();
}

float MainComponent::getMeterHold (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, (int) std::size (meterHolds)) ? meterHolds[channel] : 0.0f;
}

void MainComponent::heartbeat()
{
    ++tickCount;
    devices().getDeviceChanges().tick();
    updateStripLayoutIfChanged();
    pushMeters();

    const auto fading = engine.sceneManager != nullptr && engine.sceneManager->isFading();
    sceneBar.updateFadeProgress();

    updateHolds();

    if (tickCount % 3 == 0 && (remote().isRunning() || volunteerView.isVisible()))
    {
        ++heartbeatCounts.snapshots;
        remote().publishStatusSnapshot();
    }

    if (fading)
        followFade();

    if (tickCount % 10 == 0)
        engine.mixer().refreshChannelRoles();

    if (tickCount % 10 == 5)
        updateRecordingStatus();

    if (tickCount % 5 == 2)
    {
        ++heartbeatCounts.keySources;
        engine.chains().resolveKeySources();
    }

    if (tickCount % 10 == 0)
        runHousekeeping();

    if (tickCount % 3600 == 0)
    {
        ++heartbeatCounts.autosaves;
        sessions().autosaveSession();
    }
}

bool MainComponent::stripLayoutChanged() const
{
    return stripArea.layoutChanged();
}

void MainComponent::updateStripLayoutIfChanged()
{
    if (stripLayoutChanged())
    {
        ++heartbeatCounts.rebuilds;
        rebuildStrips();
    }
}

void MainComponent::pushMeters()
{
    if (homeScreen.isVisible())
    {
        const auto count = juce::jlimit (0, engine.channels.size(), engine.channelsInUse.load());
        std::vector<float> levels ((size_t) count);

        for (int i = 0; i < count; ++i)
        {
            auto& channel = *engine.channels[i];
            const auto left = takePeak (channel.peakLeft);
            levels[(size_t) i] = juce::jmax (left, takePeak (channel.peakRight));
        }

        homeScreen.setInputLevels (levels);

        if (tickCount % 30 == 0)
        {
            ++heartbeatCounts.welcomeRefreshes;
            home().refreshWelcome();
        }
    }
    else
    {
        stripArea.pollMeters();
    }

    masterPanel.pollMeters();
}

void MainComponent::updateHolds()
{
    const auto count = juce::jlimit (0, (int) std::size (meterHolds), engine.channelsInUse.load());
    auto loud = false;

    for (int i = 0; i < count; ++i)
    {
        auto& hold = meterHolds[i];
        hold = juce::jmax (hold * holdFall, takePeak (engine.channels[i]->peak));
        loud = loud || hold > loudnessThreshold;
    }

    if (loud)
        lastLoudTimeMs = now();
}

void MainComponent::followFade()
{
    ++heartbeatCounts.fadeFollows;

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
    ++heartbeatCounts.housekeeping;
    engine.chains().checkSandboxedPlugins();
    sessions().lookForSessionChanges();

    stripArea.refreshInserts();

    masterPanel.refreshChainList();
    refreshTopBar();

    if (tickCount % 15 == 0)
    {
        ++heartbeatCounts.modeBands;
        routing().updateModeBand();
    }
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
