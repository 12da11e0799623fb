// The top bar's status: what each of its boxes shows and the bar's tooltip.
#include "mainwindow/TopBarStatus.h"

#include "engine/AudioEngine.h"
#include "mainwindow/SafeMode.h"
#include "routing/RoutingState.h"
#include "telemetry/Session.h"

namespace tarvik
{
namespace
{
    // Gathers the engine's figures, safe mode and the session's name into one status record, and
    // hands it to the top bar with a tooltip. A refresh builds the record first and then reuses
    // its device name for the tooltip. Building is not a pure read: it also updates the count of
    // bypassed plug-ins last seen, which decides whether a usage error is reported.
    juce::String twoDigits (juce::int64 value)
    {
        return juce::String (value).paddedLeft ('0', 2);
    }
}

TopBarStatus::TopBarStatus (AudioEngine& engineToUse, SafeMode& safeModeToUse, TopBar& topBarToUse,
                            SessionFile sessionFileToUse)
    : engine (engineToUse),
      safeMode (safeModeToUse),
      topBar (topBarToUse),
      sessionFile (std::move (sessionFileToUse)),
      elapsedStartMs (juce::Time::getMillisecondCounter())
{
}

void TopBarStatus::restartElapsed() noexcept
{
    elapsedStartMs = juce::Time::getMillisecondCounter();
}

juce::String TopBarStatus::formatElapsed (juce::int64 milliseconds)
{
    // A negative duration counts as zero, and the part below a second is dropped: 3725900 ms gives
    // 3725 s, shown as 01:02:05.
    const auto seconds = juce::jmax ((juce::int64) 0, milliseconds) / 1000;
    return twoDigits (seconds / 3600) + ":" + twoDigits ((seconds / 60) % 60) + ":" + twoDigits (seconds % 60);
}

juce::String TopBarStatus::sessionNameFor (const juce::File& sessionFile)
{
    // A file that was set but is no longer on the disk counts as no session too.
    if (sessionFile == juce::File() || ! sessionFile.existsAsFile())
        return "Untitled";

    return sessionFile.getFileNameWithoutExtension();
}

TopBar::Status TopBarStatus::buildTopBarStatus()
{
    TopBar::Status status;
    status.sessionName = sessionNameFor (sessionFile());
    // The subtraction is done in unsigned 32-bit numbers before the cast, so it stays right when
    // the millisecond counter wraps to zero between the start and now.
    status.elapsed = formatElapsed ((juce::int64) (juce::Time::getMillisecondCounter() - elapsedStartMs));
    status.cpuLoad = juce::jlimit (0.0, 1.0, engine.deviceManager.getCpuUsage());
    status.latencyMs = engine.chains().getLatencyMs();
    status.safeMode = safeMode.isHoldingPluginsBack();

    status.autoBypassed = engine.chains().countAutoBypassed();

    // One rise makes one report, however large: going from 2 to 5 reports once.
    if (status.autoBypassed > autoBypassedSeen)
        orvel::telemetry::Session::reportError ("plugin_auto_bypassed");

    // Stored on a fall as well, so that a plug-in bypassed after others were switched back on
    // counts as a new rise.
    autoBypassedSeen = status.autoBypassed;

    status.deviceName = engine.deviceLabels().getDeviceName();
    const auto mode = engine.getRoutingMode();
    // The middle dot is outside ASCII, so its bytes must be passed as UTF-8 explicitly; a plain
    // juce::String literal expects ASCII.
    status.routingText = mode == RoutingMode::oneToOne
                           ? juce::String (juce::CharPointer_UTF8 ("1 to 1 \xc2\xb7 desk mixes"))
                           : mode == RoutingMode::mixed ? juce::String ("Mixed in Orvel Rack")
                                                        : juce::String ("Custom");
    status.deskMixes = mode == RoutingMode::oneToOne;
    return status;
}

void TopBarStatus::refreshTopBar()
{
    const auto status = buildTopBarStatus();
    topBar.setStatus (status);

    // Read once, so that the tooltip's rate and the latency below rest on the same value.
    const auto rate = engine.sampleRate.load();
    auto tooltip = status.deviceName + "  " + juce::String (rate / 1000.0, 1) + " kHz, "
                 + juce::String (engine.maxBlock.load()) + " samples";
    // Samples become milliseconds: 960 samples at 48000 Hz are 20 ms. A rate of zero gives 0
    // instead of a division by zero.
    const auto compensatedMs = rate > 0.0 ? engine.compensatedLatency.load() * 1000.0 / rate : 0.0;

    // The hint appears from 10 ms upwards and only while the compensation is on, since otherwise
    // no channel waits.
    if (engine.latencyCompensation.load() && compensatedMs >= 10.0)
        tooltip << "\nA plugin is adding " << juce::String (compensatedMs, 1)
                << " ms and every channel is waiting for it. Look for the amber latency badge, or switch off "
                   "Menu > Engine > Line up channels.";

    topBar.setTooltip (tooltip);
}

} // namespace tarvik
