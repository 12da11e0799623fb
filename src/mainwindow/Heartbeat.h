#pragma once

#include <juce_events/juce_events.h>

#include <vector>

namespace tarvik
{

class AudioEngine;

/** The window's 33 ms heartbeat: the schedule of its duties (meters and
    holds each tick, the show state every 3rd, housekeeping and the status
    every 10th, the autosave every 3600th), the channels' peak holds and the
    loudness that keeps the show live, and how often each later duty ran.
    Every tick is cheap. Peaks come from the audio thread as atomics and are
    read with an exchange against 0, so a peak between two ticks shows once.

    Owns its timer, the tick count, the holds, the time of the last sound
    and the counts. Calls the engine and, through its Host, the window's
    views and commands. Owned by the main component; the engine outlives it.
    Message thread only. */
class Heartbeat final : private juce::Timer
{
public:
    static constexpr int timerIntervalMs = 33;
    /** A channel peak above this counts as sound (about -50 dBFS). */
    static constexpr float loudnessThreshold = 0.00316f;
    /** How long after the last sound the show counts as live. */
    static constexpr double liveHoldMs = 60000.0;

    /** What the heartbeat's duties ask of the window. */
    struct Host
    {
        virtual ~Host() = default;
        /** The window's millisecond clock (tests put in their own). */
        virtual double now() = 0;
        /** The device rules' tick. */
        virtual void deviceTick() = 0;
        /** Whether the strips were built from another layout than the engine's now. */
        virtual bool stripLayoutChanged() = 0;
        virtual void rebuildStrips() = 0;
        virtual bool isHomeScreenShowing() = 0;
        /** The home screen's input meters. */
        virtual void showInputLevels (const std::vector<float>& levels) = 0;
        virtual void refreshWelcome() = 0;
        /** The strips' meters (while the home screen is away). */
        virtual void pollStripMeters() = 0;
        virtual void pollMasterMeters() = 0;
        /** The scene bar's fade. */
        virtual void updateFadeProgress() = 0;
        /** Whether a phone or the volunteer view reads the show state. */
        virtual bool wantsStatusSnapshot() = 0;
        virtual void publishStatusSnapshot() = 0;
        /** The strips follow a scene fade. */
        virtual void followFade() = 0;
        virtual void updateRecordingStatus() = 0;
        /** The window's share of housekeeping: session changes, the insert
            rows, the chain lists and the top bar. */
        virtual void runHousekeeping() = 0;
        virtual void updateModeBand() = 0;
        virtual void autosaveSession() = 0;
    };

    /** How often each of the heartbeat's later duties ran, for diagnostics. */
    struct HeartbeatCounts
    {
        int rebuilds = 0, welcomeRefreshes = 0, snapshots = 0, recordingStatus = 0, keySources = 0,
            housekeeping = 0, modeBands = 0, autosaves = 0, fadeFollows = 0;
    };

    Heartbeat (AudioEngine& engine, Host& host);
    ~Heartbeat() override;

    /** One tick of the 33 ms heartbeat; the timer calls it, tests may too. */
    void heartbeat();
    /** Stops or restarts the 33 ms timer (tests drive the ticks by hand). */
    void setHeartbeatRunning (bool shouldRun);
    juce::uint32 getTickCount() const noexcept { return tickCount; }
    /** A channel's peak hold, 0 outside 0..127. */
    float getMeterHold (int channel) const noexcept;
    const HeartbeatCounts& getHeartbeatCounts() const noexcept { return heartbeatCounts; }
    /** True while uploads should wait: sound on a channel less than a minute
        ago, or a scene fade running. */
    bool isShowLive() const;

private:
    void timerCallback() override { heartbeat(); }
    void pushMeters();
    void updateHolds();

    AudioEngine& engine;
    Host& host;
    juce::uint32 tickCount = 0;
    float meterHolds[128] {};
    double lastLoudTimeMs = -1.0e9;
    HeartbeatCounts heartbeatCounts;

    JUCE_DECLARE_NON_COPYABLE (Heartbeat)
};

} // namespace tarvik
