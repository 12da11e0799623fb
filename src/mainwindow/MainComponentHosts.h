#pragma once

#include "mainwindow/MainComponent.h"

#include <functional>
#include <memory>

namespace tarvik
{

/** The window's side of every controller and view that calls back into it:
    one host per interface, each holding only a reference to the window and
    defined with the wiring of its concern in the file named beside it (the
    hosts are nested here, so they reach the window's private members).

    Private to the window's files. The main component makes them all at
    once before any view or controller (a host's constructor only stores
    the window) and they go after every view and controller, so each
    outlives whoever calls it. Message thread only. */
struct MainComponent::Hosts
{
    explicit Hosts (MainComponent& window);

    class VolunteerHost; // MainComponentVolunteer.cpp
    class HeartbeatHost; // MainComponentHeartbeat.cpp
    class HeaderHost; // MainComponentStripHosts.cpp
    class StripHost;
    class DevicesHost; // MainComponentRoutingHosts.cpp
    class RoutingHost;
    class SelectionHost; // MainComponentSelectionHost.cpp
    class GangHost;
    class MainMenuHost; // MainComponentMenuHost.cpp
    class SlotHost; // MainComponentSlotHost.cpp
    class ShowHost; // MainComponentShowHost.cpp
    class UserKeysHost;
    class UndoHost; // MainComponentCommandHosts.cpp
    class ChannelsHost;
    class BusesHost;
    class DesksHost;
    class SessionsHost; // MainComponentSessionHosts.cpp
    class RemoteHost; // MainComponentRemoteHost.cpp

    // Each is defined where its host is.
    static std::unique_ptr<VolunteerMode::Host> makeVolunteerHost (MainComponent&);
    static std::unique_ptr<Heartbeat::Host> makeHeartbeatHost (MainComponent&);
    static std::unique_ptr<HeaderRow::Host> makeHeaderHost (MainComponent&);
    static std::unique_ptr<StripArea::Host> makeStripHost (MainComponent&);
    static std::unique_ptr<AudioDevices::Host> makeDevicesHost (MainComponent&);
    static std::unique_ptr<RoutingCommands::Host> makeRoutingHost (MainComponent&);
    static std::unique_ptr<StripSelection::Host> makeSelectionHost (MainComponent&);
    static std::unique_ptr<GangEdits::Host> makeGangHost (MainComponent&);
    static std::unique_ptr<MainMenu::Host> makeMainMenuHost (MainComponent&);
    static std::unique_ptr<SlotCommands::Host> makeSlotHost (MainComponent&);
    static std::unique_ptr<ShowControl::Host> makeShowHost (MainComponent&);
    static std::unique_ptr<UserKeyCommands::Host> makeUserKeysHost (MainComponent&);
    static std::unique_ptr<CommandUndo::Host> makeUndoHost (MainComponent&);
    static std::unique_ptr<Channels::Host> makeChannelsHost (MainComponent&);
    static std::unique_ptr<Buses::Host> makeBusesHost (MainComponent&);
    static std::unique_ptr<Desks::Host> makeDesksHost (MainComponent&);
    static std::unique_ptr<SessionCommands::Host> makeSessionsHost (MainComponent&);
    static std::unique_ptr<PhoneRemote::Host> makeRemoteHost (MainComponent&);

    const std::unique_ptr<VolunteerMode::Host> volunteer;
    const std::unique_ptr<Heartbeat::Host> heartbeat;
    const std::unique_ptr<HeaderRow::Host> header;
    const std::unique_ptr<StripArea::Host> strips;
    const std::unique_ptr<AudioDevices::Host> devices;
    const std::unique_ptr<RoutingCommands::Host> routing;
    const std::unique_ptr<StripSelection::Host> selection;
    const std::unique_ptr<GangEdits::Host> gang;
    const std::unique_ptr<MainMenu::Host> mainMenu;
    const std::unique_ptr<SlotCommands::Host> slots;
    const std::unique_ptr<ShowControl::Host> show;
    const std::unique_ptr<UserKeyCommands::Host> userKeys;
    const std::unique_ptr<CommandUndo::Host> undo;
    const std::unique_ptr<Channels::Host> channels;
    const std::unique_ptr<Buses::Host> buses;
    const std::unique_ptr<Desks::Host> desks;
    const std::unique_ptr<SessionCommands::Host> sessions;
    const std::unique_ptr<PhoneRemote::Host> remote;

    /** The millisecond clock the hosts hand out (the window's now()); empty:
        the system's. Tests put in their own through setClock. */
    std::function<double()> clock;
};

} // namespace tarvik
