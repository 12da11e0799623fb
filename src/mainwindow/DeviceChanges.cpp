// Audio devices that come and go: the remembered routing given back, new
// devices routed, a lost desk held silent until it returns.
#include "mainwindow/DeviceChanges.h"

#include "engine/AudioEngine.h"
#include "routing/DeviceRouting.h"
#include "routing/EngineRouting.h"
#include "telemetry/Session.h"

namespace tarvik
{

namespace
{
bool isKnown (const InterfaceInfo& info) noexcept
{
    return info.kind != InterfaceKind::generic;
}

juce::String countsText (int inputs, int outputs)
{
    return " (" + juce::String (inputs) + " in / " + juce::String (outputs) + " out)";
}
} // namespace

DeviceChanges::DeviceChanges (Host& h, AudioEngine& e, juce::PropertySet& s, Shared shared_)
    : host (h), engine (e), settings (s), shared (shared_)
{
}

void DeviceChanges::rememberDevices()
{
    host.listDevices ([this] (const juce::StringArray& list) { knownDevices = list; });
}

void DeviceChanges::switchToAudioDevice (const juce::String& key)
{
    host.openDevice (key, [this, key] (const juce::String& error) {
        if (error.isEmpty())
            return;

        const auto name = key.contains ("|") ? key.fromFirstOccurrenceOf ("|", false, false) : juce::String();
        host.showBanner (RouteBanner::problem, "Couldn't switch to " + name, error,
                         { { "Audio settings", [this] { host.showAudioSettings(); } } }, 0);
    });
}

void DeviceChanges::deviceListChanged()
{
    host.refreshWelcomeAudio();
    host.listDevices ([this] (const juce::StringArray& list) { decideListChanged (list); });
}

void DeviceChanges::decideListChanged (const juce::StringArray& list)
{
    juce::StringArray newKeys;

    for (const auto& key : list)
        if (! knownDevices.contains (key))
            newKeys.add (key);

    knownDevices = list;

    const auto key = host.openDeviceKey();

    if (key != shared.currentDeviceKey)
    {
        // A burst (desk, then nothing, then this computer's device) is handled
        // once, from the device before it: a loss must not be seen as a change
        // from "nothing".
        if (! pending)
            pendingOldKey = shared.currentDeviceKey;

        pending = true;
        pendingDueMs = host.now() + settleMs;
        shared.currentDeviceKey = key;
    }

    if (! shared.autoSwitchToDesk)
        return;

    for (const auto& candidate : newKeys)
    {
        if (! isKnown (host.identify (candidate)) || candidate == shared.currentDeviceKey)
            continue;

        const auto current = host.identify (shared.currentDeviceKey);

        if (isKnown (current) && ! engine.outputsSilenced.load() && candidate != shared.awaitedDeskKey)
        {
            const auto name = host.identify (candidate).displayName();
            host.showBanner (RouteBanner::neutral, name + " connected",
                             "Orvel Rack is using " + deviceNameOfKey (shared.currentDeviceKey) + ". Switch to the new desk?",
                             { { "Switch to it", [this, candidate] { switchToAudioDevice (candidate); } } },
                             connectedSeconds);
        }
        else
        {
            switchToAudioDevice (candidate);
        }

        break;
    }
}

void DeviceChanges::tick()
{
    if (pending && host.now() >= pendingDueMs)
    {
        pending = false;

        // A device that went and came back within the burst changed nothing.
        if (pendingOldKey != shared.currentDeviceKey)
            onAudioDeviceChanged (pendingOldKey, shared.currentDeviceKey);
    }

    checkSilentDevice();
}

void DeviceChanges::checkSilentDevice()
{
    // ALSA and JACK leave a device that went away current but silent, with no
    // change message; the blocks it runs tell.
    const auto blocks = engine.deviceBlocks.load();
    const auto now = host.now();

    if (blocks != lastBlocks || ! engine.running || shared.currentDeviceKey.isEmpty())
    {
        lastBlocks = blocks;
        lastBlockMs = now;
        return;
    }

    if (now - lastBlockMs < silentDeviceMs)
        return;

    lastBlockMs = now; // one look a second at the most

    if (! host.isOpenDeviceRunning())
    {
        host.closeDevice();
        return;
    }

    if (silentLookListing)
        return;

    // Closed when the list has no such device, unless the device was
    // replaced or played a block while the list was scanned.
    silentLookListing = true;
    host.listDevices ([this, key = shared.currentDeviceKey, blocks] (const juce::StringArray& list) {
        silentLookListing = false;

        if (key == shared.currentDeviceKey && blocks == engine.deviceBlocks.load() && ! list.contains (key))
            host.closeDevice();
    });
}

void DeviceChanges::storeRouting (const juce::String& key)
{
    storeDeviceRouting (shared.deviceRouting, key, makeRoutingTree (engine));
    settings.setValue ("deviceRouting", routingStoreToXml (shared.deviceRouting));
}

void DeviceChanges::hold (const juce::String& awaitedKey)
{
    engine.outputsSilenced.exchange (true);
    shared.awaitedDeskKey = awaitedKey;
}

void DeviceChanges::release()
{
    engine.outputsSilenced.exchange (false);
}

void DeviceChanges::showLostBanner (const InterfaceInfo& lost, const juce::String& deviceName)
{
    host.showBanner (RouteBanner::problem, "Lost " + lost.displayName(),
                     "Outputs are held silent. Orvel Rack switches back as soon as it is reconnected.",
                     { { "Use " + (deviceName.isNotEmpty() ? deviceName : juce::String ("this computer")) + " instead",
                         [this] { useThisComputerAfterLoss(); } } },
                     0);
}

void DeviceChanges::onAudioDeviceChanged (const juce::String& oldKey, const juce::String& newKey)
{
    host.listDevices ([this, oldKey, newKey] (const juce::StringArray& list) { decideDeviceChanged (oldKey, newKey, list); });
}

void DeviceChanges::decideDeviceChanged (const juce::String& oldKey, const juce::String& newKey,
                                         const juce::StringArray& available)
{
    const auto oldListed = available.contains (oldKey);

    if (oldKey.isNotEmpty() && ! oldListed)
        orvel::telemetry::Session::reportError ("audio_device_lost");

    const auto held = engine.outputsSilenced.load();

    if (oldKey.isNotEmpty() && ! held)
        storeRouting (oldKey);

    const auto lost = host.identify (oldKey);
    const auto arrived = host.identify (newKey);
    const auto newName = deviceNameOfKey (newKey);

    if (newKey.isNotEmpty())
        host.enableAllChannels(); // a set-up copied from a smaller device keeps its channel bits

    if (isKnown (lost) && ! isKnown (arrived) && ! oldListed)
    {
        hold (oldKey);
        showLostBanner (lost, newName);
        return;
    }

    if (newKey.isEmpty())
        return;

    // A fall-back in two steps (desk, nothing, this computer) must stay held:
    // only the awaited desk, a known device or the user's choice lets go.
    if (held && shared.awaitedDeskKey.isNotEmpty() && ! isKnown (arrived) && newKey != shared.awaitedDeskKey)
    {
        showLostBanner (host.identify (shared.awaitedDeskKey), newName);
        return;
    }

    release();

    if (isKnown (arrived))
    {
        settings.setValue ("lastDesk", newKey);
        shared.awaitedDeskKey = {};
    }

    int inputs = 0, outputs = 0;
    host.channelCounts (inputs, outputs);
    host.takeRoutingUndo();

    if (! shared.autoRoute)
    {
        const auto result = adaptRoutingToInterface (engine, inputs, outputs);

        if (! result.notes.isEmpty())
            host.showRoutingReport (newName, result, false);

        return;
    }

    const auto stored = findDeviceRouting (shared.deviceRouting, newKey);

    if (stored.isValid())
    {
        applyRoutingTree (engine, stored, inputs, outputs);
        host.showBanner (RouteBanner::good, (isKnown (arrived) ? arrived.displayName() : newName) + " is back",
                         "The routing you used with it last time is restored.",
                         { { "Desk setup steps", [this] { host.showDeskGuide(); } },
                           { "Undo", [this] { host.undoRouting(); } } },
                         backSeconds);
    }
    else if (isKnown (arrived))
    {
        const auto result = autoRouteOneToOne (engine, inputs, outputs);
        host.showRoutingReport (arrived.displayName() + " connected" + countsText (inputs, outputs), result, true);
    }
    else if (host.isDeskRoutingMode())
    {
        const auto result = autoRouteOneToOne (engine, inputs, outputs);
        host.showRoutingReport (newName + countsText (inputs, outputs), result, true);
    }
    else
    {
        const auto result = adaptRoutingToInterface (engine, inputs, outputs);

        if (! result.notes.isEmpty())
            host.showRoutingReport (newName, result, false);
    }
}

void DeviceChanges::checkLastDesk()
{
    const auto last = settings.getValue ("lastDesk");

    if (last.isEmpty() || last == shared.currentDeviceKey)
        return;

    if (isKnown (host.identify (shared.currentDeviceKey)))
        return;

    auto anyDirectOut = false;
    const auto inUse = juce::jlimit (0, juce::jmin (routing::numChannels, engine.channels.size()), engine.channelsInUse.load());

    for (int i = 0; i < inUse && ! anyDirectOut; ++i)
        anyDirectOut = engine.channels.getUnchecked (i)->directOut.load() >= 0;

    if (! anyDirectOut)
        return;

    if (! shared.autoSwitchToDesk)
    {
        decideLastDesk (last, false);
        return;
    }

    // The desk's routing must not play through this computer while the list
    // is scanned: held until the list tells, and let go as it was when the
    // desk is there to switch to.
    const auto wasHeld = engine.outputsSilenced.load();
    const auto wasAwaited = shared.awaitedDeskKey;
    hold (last);

    host.listDevices ([this, last, wasHeld, wasAwaited] (const juce::StringArray& list) {
        const auto listed = list.contains (last);

        if (listed)
        {
            engine.outputsSilenced.exchange (wasHeld);
            shared.awaitedDeskKey = wasAwaited;
        }

        decideLastDesk (last, listed);
    });
}

void DeviceChanges::decideLastDesk (const juce::String& last, bool listed)
{
    if (listed)
    {
        switchToAudioDevice (last);
        return;
    }

    hold (last);
    host.showBanner (RouteBanner::problem, "Waiting for " + host.identify (last).displayName(),
                     "Outputs are held silent until it is connected, so its routing can't play through this computer.",
                     { { "Use this computer instead", [this] { useThisComputerWhileWaiting(); } } }, 0);
}

void DeviceChanges::useThisComputer (const juce::String& key)
{
    release();
    shared.awaitedDeskKey = {};

    int inputs = 0, outputs = 0;
    host.channelCounts (inputs, outputs);
    const auto stored = findDeviceRouting (shared.deviceRouting, key);

    if (stored.isValid())
        applyRoutingTree (engine, stored, inputs, outputs);
    else
        autoRouteToMix (engine, inputs, outputs);
}

void DeviceChanges::useThisComputerWhileWaiting()
{
    useThisComputer (shared.currentDeviceKey);
}

void DeviceChanges::useThisComputerAfterLoss()
{
    // The device in use when the choice is made: the one the loss fell back
    // to may have been replaced since.
    useThisComputer (shared.currentDeviceKey);
}

} // namespace tarvik
