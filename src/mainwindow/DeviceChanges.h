#pragma once

#include "mainwindow/RouteBanner.h"
#include "routing/InterfaceInfo.h"
#include "routing/RoutingState.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

namespace tarvik
{

class AudioEngine;

/** Keeps the routing right as audio devices come and go: a device that
    returns gets its remembered routing back, a new one is routed, a desk
    that goes away holds every output silent until it returns or the user
    chooses this computer, and a desk that is plugged in is switched to.

    Owned by the audio devices controller (AudioDevices), which feeds it the
    device manager's change messages (deviceListChanged) and every heartbeat
    tick (tick). Everything it does to the world goes through its Host, the
    engine, the settings and the fields it shares with its owner, so event
    sequences can be
    played without a device. A rule that decides on the device list (the
    start, a change message, a settled change, a silent device, the last
    desk) asks its Host for the list and decides when it comes, in the order
    of the events. Message thread only. */
class DeviceChanges
{
public:
    static constexpr int settleMs = 400;          // a burst of changes is handled once, this long after its last
    static constexpr int silentDeviceMs = 1000;   // an open device that ran no block this long is looked at
    static constexpr int connectedSeconds = 30, backSeconds = 20;

    /** What the controller asks of the window and the device manager. */
    struct Host
    {
        virtual ~Host() = default;
        /** Asks for every device of every type as its key, from a scan that
            begins after this call; done hears the list on the message
            thread, later (a scan takes tens of milliseconds with a JACK
            server, so it runs where the window does not wait on it) or at
            once. The lists come to the dones in the order they were asked. */
        virtual void listDevices (std::function<void (const juce::StringArray& list)> done) = 0;
        /** The key of the open device; empty without one. */
        virtual juce::String openDeviceKey() = 0;
        /** Whether the open device is open and running. */
        virtual bool isOpenDeviceRunning() = 0;
        virtual InterfaceInfo identify (const juce::String& key) = 0;
        virtual void channelCounts (int& inputs, int& outputs) = 0;
        /** Opens the device of the key and gives done the manager's error
            text, empty when it opened: at once, or later on the message
            thread when the device is one the manager's types have not
            listed yet (they are scanned where the window does not wait). */
        virtual void openDevice (const juce::String& key, std::function<void (const juce::String& error)> done) = 0;
        /** Switches every channel of the open device on (at most 128). */
        virtual void enableAllChannels() = 0;
        /** Closes the open device (a change message follows). */
        virtual void closeDevice() = 0;
        virtual void showBanner (int tone, const juce::String& headline, const juce::String& detail,
                                 std::vector<RouteBanner::Action> actions, int seconds) = 0;
        virtual void showRoutingReport (const juce::String& headline, const RoutingResult& result, bool offerMix) = 0;
        virtual void showDeskGuide() = 0;
        virtual void showAudioSettings() = 0;
        /** The home screen's audio status, while it shows. */
        virtual void refreshWelcomeAudio() = 0;
        virtual bool isDeskRoutingMode() = 0;
        virtual void takeRoutingUndo() = 0;
        virtual void undoRouting() = 0;
        /** The milliseconds of a steady clock. */
        virtual double now() = 0;
    };

    /** What the controller shares with its owner, which outlives it. */
    struct Shared
    {
        juce::String& currentDeviceKey;
        juce::String& awaitedDeskKey;
        bool& autoRoute;
        bool& autoSwitchToDesk;
        juce::ValueTree& deviceRouting;
    };

    DeviceChanges (Host& host, AudioEngine& engine, juce::PropertySet& settings, Shared shared);

    /** The device list as it is now becomes the known one (start-up), once
        it is scanned. */
    void rememberDevices();

    /** Sets the device type and device of the key; a refusal shows
        "Couldn't switch to " + name with the manager's text. */
    void switchToAudioDevice (const juce::String& key);

    /** The device manager sent a change message. */
    void deviceListChanged();

    /** One heartbeat tick: a settled device change is handled, and an open
        device that stopped running blocks is looked at. */
    void tick();

    /** The current device changed from oldKey to newKey (handled once per
        burst), decided once the device list is scanned. */
    void onAudioDeviceChanged (const juce::String& oldKey, const juce::String& newKey);

    /** At start-up: the last desk used is switched to, or waited for with
        every output held. The outputs are held while the device list is
        scanned and let go when the desk is listed and switched to. */
    void checkLastDesk();

    /** The banner actions that play the routing on the device in use. */
    void useThisComputerWhileWaiting();
    void useThisComputerAfterLoss();

    const juce::StringArray& getKnownDevices() const noexcept { return knownDevices; }
    bool isChangePending() const noexcept { return pending; }

private:
    void hold (const juce::String& awaitedKey);
    void release();
    void useThisComputer (const juce::String& key);
    void storeRouting (const juce::String& key);
    void showLostBanner (const InterfaceInfo& lost, const juce::String& deviceName);
    void checkSilentDevice();
    void decideListChanged (const juce::StringArray& list);
    void decideDeviceChanged (const juce::String& oldKey, const juce::String& newKey, const juce::StringArray& available);
    void decideLastDesk (const juce::String& last, bool listed);

    Host& host;
    AudioEngine& engine;
    juce::PropertySet& settings;
    Shared shared;

    juce::StringArray knownDevices;
    bool pending = false;
    juce::String pendingOldKey;
    double pendingDueMs = 0.0;
    juce::uint32 lastBlocks = 0;
    double lastBlockMs = 0.0;
    bool silentLookListing = false; // a silent device waits for the list

    JUCE_DECLARE_NON_COPYABLE (DeviceChanges)
};

} // namespace tarvik
