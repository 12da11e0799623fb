// The 33 ms heartbeat: which duty runs on which tick, the peak holds and
// the loudness that keeps the show live.
#include "mainwindow/Heartbeat.h"

#include "engine/AudioEngine.h"
#include "engine/scenes/SceneManager.h"

namespace tarvik
{
namespace
{
    // Runs the window's periodic duties from one tick counter, spreading the slower ones over
    // different ticks so that they don't pile up. Each tick goes from device and strip layout to
    // meters, fade and peak holds, then to whatever the counter makes due. The holds also feed
    // isShowLive, through the time of the last loud tick.
    constexpr float holdFall = 0.8f;

    // Empties the peak as it reads it, so a second reader in the same tick would get 0.
    float takePeak (std::atomic<float>& peak) noexcept { return peak.exchange (0.0f); }
}

Heartbeat::Heartbeat (AudioEngine& engineToUse, Host& hostToUse) : engine (engineToUse), host (hostToUse) {}

Heartbeat::~Heartbeat()
{
    stopTimer();
}

void Heartbeat::setHeartbeatRunning (bool shouldRun)
{
    if (shouldRun)
        startTimer (timerIntervalMs);
    else
        stopTimer();
}

float Heartbeat::getMeterHold (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, (int) std::size (meterHolds)) ? meterHolds[channel] : 0.0f;
}

bool Heartbeat::isShowLive() const
{
    // The last loud time starts far in the past, so a window that has heard nothing is not live.
    if (host.now() - lastLoudTimeMs < liveHoldMs)
        return true;

    return engine.sceneManager != nullptr && engine.sceneManager->isFading();
}

void Heartbeat::heartbeat()
{
    ++tickCount;
    host.deviceTick();

    // Checked before the meters are pushed, so they go to strips that match the engine's layout.
    if (host.stripLayoutChanged())
    {
        ++heartbeatCounts.rebuilds;
        host.rebuildStrips();
    }

    pushMeters();

    const auto fading = engine.sceneManager != nullptr && engine.sceneManager->isFading();
    host.updateFadeProgress();

    updateHolds();

    if (tickCount % 3 == 0 && host.wantsStatusSnapshot())
    {
        ++heartbeatCounts.snapshots;
        host.publishStatusSnapshot();
    }

    if (fading)
    {
        ++heartbeatCounts.fadeFollows;
        host.followFade();
    }

    if (tickCount % 10 == 0)
        engine.mixer().refreshChannelRoles();

    if (tickCount % 10 == 5)
    {
        ++heartbeatCounts.recordingStatus;
        host.updateRecordingStatus();
    }

    // Falls on ticks ending in 2 or 7, clear of the recording status (5) and housekeeping (0).
    if (tickCount % 5 == 2)
    {
        ++heartbeatCounts.keySources;
        engine.chains().resolveKeySources();
    }

    if (tickCount % 10 == 0)
    {
        ++heartbeatCounts.housekeeping;
        engine.chains().checkSandboxedPlugins();
        host.runHousekeeping();

        // Nested in the every-10th branch, so both must divide the count: it runs on every 30th
        // tick, about once a second.
        if (tickCount % 15 == 0)
        {
            ++heartbeatCounts.modeBands;
            host.updateModeBand();
        }
    }

    // 3600 ticks of 33 ms are about two minutes.
    if (tickCount % 3600 == 0)
    {
        ++heartbeatCounts.autosaves;
        host.autosaveSession();
    }
}

void Heartbeat::pushMeters()
{
    if (host.isHomeScreenShowing())
    {
        const auto count = juce::jlimit (0, engine.channels.size(), engine.channelsInUse.load());
        std::vector<float> levels ((size_t) count);

        for (int i = 0; i < count; ++i)
        {
            // Uses peakLeft and peakRight, while updateHolds takes the separate peak, so neither
            // empties the other's.
            auto& channel = *engine.channels[i];
            const auto left = takePeak (channel.peakLeft);
            levels[(size_t) i] = juce::jmax (left, takePeak (channel.peakRight));
        }

        host.showInputLevels (levels);

        if (tickCount % 30 == 0)
        {
            ++heartbeatCounts.welcomeRefreshes;
            host.refreshWelcome();
        }
    }
    else
    {
        host.pollStripMeters();
    }

    host.pollMasterMeters();
}

void Heartbeat::updateHolds()
{
    const auto count = juce::jlimit (0, (int) std::size (meterHolds), engine.channelsInUse.load());
    auto loud = false;

    for (int i = 0; i < count; ++i)
    {
        auto& hold = meterHolds[i];
        // A new peak lifts the hold at once, and silence lowers it by a fifth per tick. From 1.0
        // it takes 26 ticks, under a second, to drop below the loudness threshold.
        hold = juce::jmax (hold * holdFall, takePeak (engine.channels[i]->peak));
        loud = loud || hold > loudnessThreshold;
    }

    if (loud)
        lastLoudTimeMs = host.now();
}

} // namespace tarvik
