#pragma once

#include "mainwindow/RemotePluginRequests.h"
#include "mainwindow/VolunteerLock.h"
#include "remote/RemoteServer.h"
#include "remote/StatusSnapshot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tarvik
{

class AudioEngine;
class Desks;
class OpenWindows;
class RouteBanner;
class SafeMode;
struct PluginSlot;

/** A remote action's result object: exactly "ok" and "message", in that order. */
juce::var makeActionResult (bool ok, const juce::String& message);

/** "offline" (no loaded plug-in), else "auto" (auto-bypassed), else "off"
    (bypassed), else "on". Message thread. */
juce::String pluginStatusText (const PluginSlot& slot);

/** The phone remote's host: the server the phones talk to, its PIN and its
    switch, the state text the phones poll (built from the status snapshot),
    the phone's actions and the show actions the volunteer view shares, the
    channel sheet's detail, and the "Phone & tablet remote" panel
    (PhoneRemotePanel.cpp).

    Owns the server, the state text and its lock, the phone's requests that
    wait on sandbox children (RemotePluginRequests, with the quiet list) and
    the open panel's dialog (kept by OpenWindows too). Owned by the main
    component; the engine, the settings, the banner, the window owner, the
    desks and safe mode outlive it. It reads the engine, switches the desk
    through Desks and asks the window through its Host for the strips, the
    meter holds, the session's name and the volunteer lock.

    Message thread, except getRemoteState: the server's pool threads call it
    and only copy the state text under the state lock, never reading the
    window or the engine. The sandbox children are asked on the requests'
    own pool, whose answers go to the server's waiting pool thread. */
class PhoneRemote final : public RemoteServer::Host
{
public:
    /** What the remote asks of the window. */
    struct Host
    {
        virtual ~Host() = default;
        /** The volunteer lock's check (VolunteerMode::refuseWhileLocked). */
        virtual bool refuseWhileLocked (std::optional<volunteer::Allowed> request) = 0;
        virtual bool isVolunteerLocked() = 0;
        /** The session file's name as the phones show it ("Untitled" without one). */
        virtual juce::String sessionName() = 0;
        /** The channels of the channel strips in display order. */
        virtual juce::Array<int> getStripChannels() = 0;
        /** A channel's peak hold. */
        virtual float getMeterHold (int channel) = 0;
        /** Every strip re-reads its routing, the master panel its chain list. */
        virtual void refreshStrips() = 0;
        /** The channel's strip, when it has one, re-reads its routing. */
        virtual void refreshChannelStrip (int channel) = 0;
        /** A phone's action counts as a change of the session. */
        virtual void noteSessionChange() = 0;
        /** The snapshot just built goes to the volunteer view while it shows. */
        virtual void showOnVolunteerView (const StatusSnapshot& snapshot) = 0;
        /** Where the panel's dialog centres. */
        virtual juce::Component* window() = 0;
    };

    PhoneRemote (Host& host, AudioEngine& engine, juce::PropertySet& settings, RouteBanner& banner,
                 OpenWindows& openWindows, Desks& desks, SafeMode& safeMode);

    //==============================================================================
    // RemoteServer::Host
    /** The state text the heartbeat last built, "{}" before; any thread. */
    juce::String getRemoteState() override;
    juce::var handleRemoteAction (const juce::var& request) override;

    /** The engineer actions "channel", "fader", "plugin" and "control";
        refused while volunteer mode is locked. Message thread. */
    juce::var handleRemoteChannelAction (const juce::var& request);

    /** The show actions "go", "back", "mute" and "desk" of the phone and the
        volunteer view; returns the result object ("ok", "message"). */
    juce::var performShowAction (const juce::String& action, int channel = -1, bool state = false);

    //==============================================================================
    /** The show state as the phones and the volunteer view see it now. */
    StatusSnapshot buildStatusSnapshot();
    /** Builds the snapshot and gives it to the volunteer view (through the
        Host) and, while the server runs, to the phones as the state text. */
    void publishStatusSnapshot();
    /** Replaces the phone remote's state text under the state lock. */
    void publishRemoteState (const juce::String& json);

    //==============================================================================
    /** The stored PIN (a new one stored when it is no PIN) goes to the
        server, which starts when "remote.enabled" is set. Once, at the
        window's construction. */
    void startFromSettings();
    /** Stores the wish in "remote.enabled" first, then starts or stops the
        phone remote. Returns false (with a banner) when no port of the range
        could be listened on. */
    bool setRemoteEnabled (bool enabled);
    /** Stops the server; no queued action runs afterwards (the tear-down). */
    void stop() { remoteServer.stop(); }
    bool isRunning() const noexcept { return remoteServer.isRunning(); }
    RemoteServer& getRemoteServer() noexcept { return remoteServer; }

    /** Opens the "Phone & tablet remote" panel on the server and settings in
        a dialog of its own and returns that dialog at once; while one is open
        it is brought to the front instead. Null while volunteer mode is
        locked (PhoneRemotePanel.cpp). */
    juce::DialogWindow* showRemotePanel();
    /** Deletes the open panel's dialog, if any (the volunteer lock closes it). */
    void closeRemotePanel();

    //==============================================================================
    /** How long the remote waits for a sandboxed plug-in's child, and how
        long one that missed that wait is left alone. */
    static constexpr int remoteRequestTimeoutMs = RemotePluginRequests::requestTimeoutMs;
    static constexpr int remoteActionBudgetMs = RemotePluginRequests::sheetBudgetMs;
    static constexpr juce::uint32 remoteQuietMs = RemotePluginRequests::quietMs;

    /** The PIN kept when the stored text is exactly four ASCII digits, else
        a new random one; sets stored true when the settings must be written. */
    static juce::String chooseRemotePin (const juce::String& storedText, bool& mustStore);

    /** The phone remote's options: the product's ports, listening on every
        interface, or only on the address in "ORVEL_REMOTE_LISTEN" when that
        is set (the program tests keep it on loopback). */
    static RemoteServer::Options remoteServerOptions();

private:
    bool isRemoteChannel (int channel) const;
    juce::var makeChannelDetail (int channel, std::vector<RemotePluginRequests::Insert>& asks);

    Host& host;
    AudioEngine& engine;
    juce::PropertySet& settings;
    RouteBanner& banner;
    OpenWindows& openWindows;
    Desks& desks;
    SafeMode& safeMode;

    juce::CriticalSection stateLock;
    juce::String stateText { "{}" };
    /** The phone's requests that wait on sandbox children, off the message thread. */
    RemotePluginRequests remoteRequests;
    /** The open panel's dialog: its panel reads remoteServer, so it never
        outlives this (OpenWindows closes it first in the tear-down). */
    juce::Component::SafePointer<juce::DialogWindow> remotePanelDialog;
    RemoteServer remoteServer { *this, remoteServerOptions() }; // last: stopped and gone first

    JUCE_DECLARE_WEAK_REFERENCEABLE (PhoneRemote)
    JUCE_DECLARE_NON_COPYABLE (PhoneRemote)
};

} // namespace tarvik
