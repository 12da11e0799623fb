// Automatic routing of the whole session for the device in use and the
// report that tells what it did, with Undo and, for a desk, its set-up.
#include "mainwindow/AudioDevices.h"
#include "mainwindow/RouteBanner.h"

#include "engine/AudioEngine.h"
#include "routing/EngineRouting.h"
#include "telemetry/Session.h"

namespace tarvik
{

void AudioDevices::takeRoutingUndo()
{
    routingUndo = makeRoutingTree (engine);
    // A show routed on this computer while its desk is away must come back
    // held: the routing alone would play the desk's direct outs here.
    routingUndoHeld = engine.outputsSilenced.load();
    routingUndoAwaitedKey = awaitedDeskKey;

    // Routing one to one arms every channel; the routing tree holds no arm
    // switches (the per-device store keeps that tree), so they wait here.
    routingUndoArmed.clear();

    for (auto* channel : engine.channels)
        routingUndoArmed.push_back (channel->armed.load());
}

void AudioDevices::undoRouting()
{
    if (! routingUndo.isValid())
        return;

    int inputs = 0, outputs = 0;
    getDeviceChannelCounts (inputs, outputs);

    // The hold goes back on before the routing, so the awaited desk's routing
    // never plays for a block.
    if (routingUndoHeld)
        engine.outputsSilenced.store (true);

    applyRoutingTree (engine, routingUndo, inputs, outputs);

    for (size_t i = 0; i < routingUndoArmed.size() && i < (size_t) engine.channels.size(); ++i)
        engine.channels.getUnchecked ((int) i)->armed.store (routingUndoArmed[i]);

    engine.outputsSilenced.store (routingUndoHeld);
    awaitedDeskKey = routingUndoAwaitedKey;
    host.refreshStrips();
    host.updateModeBand();
}

void AudioDevices::resetRoutingForDevice()
{
    int inputs = 0, outputs = 0;
    getDeviceChannelCounts (inputs, outputs);

    if (host.isDeskRoutingMode())
        autoRouteOneToOne (engine, inputs, outputs);
    else
        autoRouteToMix (engine, inputs, outputs);

    host.updateModeBand();
}

void AudioDevices::routeAutomatically (bool asInserts)
{
    int inputs = 0, outputs = 0;
    getDeviceChannelCounts (inputs, outputs);
    orvel::telemetry::Session::countFeature ("route_auto");

    takeRoutingUndo();
    engine.outputsSilenced.store (false);
    clearForgottenRouting(); // routed anew on purpose: kept even when it comes out the same

    const auto result = asInserts ? autoRouteOneToOne (engine, inputs, outputs) : autoRouteToMix (engine, inputs, outputs);
    showRoutingReport (asInserts ? "Routed as inserts" : "Routed as a mixer", result, false);
    rememberDeviceRouting();
}

void AudioDevices::showRoutingReport (const juce::String& headline, const RoutingResult& result, bool offerMix)
{
    auto detail = result.summary;

    if (! result.notes.isEmpty())
        detail << "  " << result.notes.joinIntoString ("  ");

    const auto device = identifyDevice (currentDeviceKey);
    std::vector<RouteBanner::Action> actions;

    if (device.model == "WING")
        actions.push_back ({ "Set up the WING for me", [this] { host.showDeskNetworkPage (0, "WING"); } });
    else if (device.model == "X32" || device.model == "M32")
        actions.push_back ({ "Set up the " + device.model + " for me", [this] { host.showDeskNetworkPage (0, "X32"); } });

    if (device.kind != InterfaceKind::generic)
        actions.push_back ({ "Desk setup steps", [this] { host.showDeskGuide(); } });

    actions.push_back ({ "Undo", [this] { undoRouting(); } });

    if (offerMix)
        actions.push_back ({ "Mix in Orvel Rack instead", [this] { routeAutomatically (false); } });

    if (result.notes.isEmpty())
        banner.show (RouteBanner::good, headline, detail, std::move (actions), reportSeconds);
    else
        banner.show (RouteBanner::neutral, headline, detail, std::move (actions), 0);
}

} // namespace tarvik
