#pragma once

#include "mainwindow/DeviceChanges.h"
#include "routing/InterfaceInfo.h"
#include "routing/RoutingState.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace tarvik
{

class AudioEngine;
class DeviceListScanner;
class RouteBanner;

/** The audio devices and the routing kept with each of them: how a device
    is known (its "type|name" key), classified and counted, the routing
    remembered per device ("deviceRouting") and the one forgotten, the
    user's own desks ("manualDesks"), the automatic routing with its report
    and its Undo snapshot, the desk the held outputs wait for, and the
    device rules of DeviceChanges, whose Host it is.

    Owns the device list scanner, whose lists the home screen shows and the
    device rules decide on. Owned by the main component; the engine, the
    settings and the banner outlive it. What it asks of the window
    (the strips, the routing-mode band, the desk pages, the audio settings)
    goes through its Host. Message thread only. */
class AudioDevices
{
public:
    static constexpr int reportSeconds = 25;

    /** What the controller asks of the window. */
    struct Host
    {
        virtual ~Host() = default;
        /** Every strip re-reads its routing. */
        virtual void refreshStrips() = 0;
        /** The routing-mode button and band follow the routing now. */
        virtual void updateModeBand() = 0;
        /** The desk network page on that page for the family. */
        virtual void showDeskNetworkPage (int page, const juce::String& family) = 0;
        virtual void showDeskGuide() = 0;
        virtual void showAudioSettings() = 0;
        /** The home screen's audio status, while it shows. */
        virtual void refreshWelcomeAudio() = 0;
        /** A scan found another device list than the one before: the home
            screen shows it, while it shows, without asking for a scan. */
        virtual void showScannedDevices() = 0;
        /** True unless the routing mode is "mixer". */
        virtual bool isDeskRoutingMode() = 0;
        /** The milliseconds of a steady clock. */
        virtual double now() = 0;
    };

    /** Reads "autoRoute", "autoSwitchToDesk", "deviceRouting", the forgotten
        device and "manualDesks", takes the key of the open device and
        remembers the device list as it is now, once scanned. makeTypes
        makes the device types the scanner scans, on its thread. */
    AudioDevices (Host& host, AudioEngine& engine, juce::PropertySet& settings, RouteBanner& banner,
                  std::function<void (juce::OwnedArray<juce::AudioIODeviceType>&)> makeTypes = {});
    ~AudioDevices();

    //==============================================================================
    // Device keys and routing memory (AudioDevicesKeys.cpp).

    /** What the device of a key is: its name classified by the interface
        table; a generic device whose whole key the user listed in
        "manualDesks" counts as a desk. */
    InterfaceInfo identifyDevice (const juce::String& key) const;
    /** Every channel the open device offers, active or not; without a device
        the engine's prepared counts. Each at most 128. */
    void getDeviceChannelCounts (int& inputs, int& outputs) const;
    /** One key per input device name of every device type, in the device
        manager's order, from the list the scanner's thread made last (the
        device manager's own list for a type it does not cover, as last
        scanned). Scans nothing. */
    juce::StringArray availableAudioDevices() const;
    /** The device keys the home screen lists: availableAudioDevices, after
        asking for a new scan unless told not to. */
    juce::StringArray homeScreenDeviceKeys (bool askForScan = true);
    /** Asks the scanner for a list scanned from now on; done hears it on
        the message thread when it comes, the dones in the order asked. */
    void listDevices (std::function<void (const juce::StringArray& list)> done);
    /** True while a device rule waits for a list (tests). */
    bool isListingDevices() const noexcept { return ! waitingLists.empty(); }
    /** The scanner of the device lists, for tests and the benchmark. */
    DeviceListScanner& getDeviceScanner() noexcept { return *scanner; }
    /** The key of the open device, empty without one. */
    juce::String makeCurrentDeviceKey() const;
    /** Lets channels win over the mixes (with a banner naming what gave way),
        then stores the routing under the device in use and in "deviceRouting";
        nothing is stored while the outputs wait for a desk. */
    void rememberDeviceRouting();
    /** The banner headline for that many mixes giving way. */
    static juce::String gaveWayHeadline (int lines);
    const juce::String& getCurrentDeviceKey() const noexcept { return currentDeviceKey; }
    /** The device change sets the key of the device in use (tests too). */
    void setCurrentDeviceKey (const juce::String& key) { currentDeviceKey = key; }
    const juce::ValueTree& getDeviceRouting() const noexcept { return deviceRouting; }

    /** Removes the routing kept for the device in use and keeps that device
        forgotten: rememberDeviceRouting stores nothing for it again (the
        autosave and the shutdown call it) until its routing changes, an
        automatic routing runs or a new session starts. */
    void forgetDeviceRouting();
    /** True while the device of that key is forgotten so. */
    bool isDeviceRoutingForgotten (const juce::String& key) const { return key.isNotEmpty() && key == forgottenRoutingKey; }
    /** The user set the routing anew (an automatic routing, a new session):
        the forgotten device is remembered again from the next store. */
    void clearForgottenRouting();

    /** The devices the user treats as desks ("manualDesks"), by whole key. */
    const juce::StringArray& getManualDesks() const noexcept { return manualDesks; }
    /** The main menu's "Treat ... as a desk": lists or unlists the device in
        use; a device listed becomes "lastDesk" and, with automatic routing
        on, is routed as inserts. */
    void toggleManualDesk();
    bool isAutoRouting() const noexcept { return autoRoute; }
    bool isAutoSwitchingToDesk() const noexcept { return autoSwitchToDesk; }
    /** Flip "autoRoute" and "autoSwitchToDesk", stored at once. */
    void toggleAutoRoute();
    void toggleAutoSwitchToDesk();

    //==============================================================================
    // Automatic routing and its report (AudioDevicesAutoRouting.cpp).

    /** Routes the whole session for the device in use, one to one as inserts
        on a desk (true) or into the mix (false): keeps the routing, the hold
        and the awaited desk for Undo, lets the held outputs play, tells what
        it did in the report and remembers the routing for the device. */
    void routeAutomatically (bool asInserts);
    /** The banner of an automatic routing: the summary and its notes, the
        desk set-up actions the device allows, Undo and, when offerMix, the
        offer to mix here instead. Good for 25 s without notes; with notes it
        stays until closed. */
    void showRoutingReport (const juce::String& headline, const RoutingResult& result, bool offerMix);
    /** Sets the default routing of the routing mode for the current device
        (a start without autosave, a new session). */
    void resetRoutingForDevice();
    /** Keeps the engine's routing, the output hold, the awaited desk and
        every channel's arm switch as the one Undo snapshot. The arm switches
        sit beside the routing tree, not in it: that tree is also what the
        per-device store keeps. */
    void takeRoutingUndo();
    /** Keeps the routing tree alone as the Undo snapshot's routing (a desk
        match, whose own Undo puts back more). */
    void keepRoutingForUndo (const juce::ValueTree& routing) { routingUndo = routing; }
    /** Puts the Undo snapshot back with the device's counts, the hold, the
        awaited desk and the arm switches too; nothing when there is none. */
    void undoRouting();
    /** The routing before the last automatic routing, desk match or device
        change: what every Undo of the set-up views applies. */
    const juce::ValueTree& getRoutingUndo() const noexcept { return routingUndo; }
    /** The key of the desk the held outputs wait for; empty when none. */
    const juce::String& getAwaitedDeskKey() const noexcept { return awaitedDeskKey; }
    void setAwaitedDeskKey (const juce::String& key) { awaitedDeskKey = key; }

    //==============================================================================
    // Audio devices that come and go (the rules live in DeviceChanges).

    /** Opens the device of a "type|name" key; a refusal shows a banner with
        the audio settings. Every channel of the device is switched on. */
    void switchToAudioDevice (const juce::String& deviceKey);
    /** The device manager's change message: new devices, a changed device. */
    void checkAudioDevices();
    /** At start-up: switches to the last desk or holds the outputs for it. */
    void checkLastDesk();
    DeviceChanges& getDeviceChanges() noexcept { return *deviceChanges; }

private:
    class ChangesHost;
    void readForgottenRouting();
    void scanned (bool changed);

    // Opening a device (AudioDevicesOpen.cpp): one the device manager's
    // types have not listed opens on types the scanner scanned.
    void openDevice (const juce::String& key, std::function<void (const juce::String& error)> done);
    juce::String openOnManagerTypes (const juce::String& key);
    bool takeScannedTypes (juce::OwnedArray<juce::AudioIODeviceType>& scannedTypes);
    int opensAsked = 0; // the last open asked for wins over one still waiting for its types

    Host& host;
    AudioEngine& engine;
    juce::PropertySet& settings;
    RouteBanner& banner;
    std::unique_ptr<DeviceListScanner> scanner;
    // The device rules waiting for a list, each with the scan request it
    // needs answered, in the order asked.
    std::deque<std::pair<int, std::function<void (const juce::StringArray&)>>> waitingLists;

    juce::ValueTree deviceRouting = juce::ValueTree ("DeviceRouting");
    juce::String currentDeviceKey;
    juce::ValueTree routingUndo;
    bool routingUndoHeld = false;           // the hold when the snapshot was taken
    juce::String routingUndoAwaitedKey;     // and the desk it waited for
    std::vector<bool> routingUndoArmed;     // and every channel's arm switch
    juce::String awaitedDeskKey;
    bool autoRoute = true, autoSwitchToDesk = true;
    // The device whose remembered routing the user forgot, and the routing
    // in force then: nothing is stored for it while the routing stays so.
    juce::String forgottenRoutingKey;
    juce::ValueTree forgottenRouting;
    juce::StringArray manualDesks;
    std::unique_ptr<DeviceChanges::Host> changesHost; // the device rules' side of this controller
    std::unique_ptr<DeviceChanges> deviceChanges;

    JUCE_DECLARE_NON_COPYABLE (AudioDevices)
};

} // namespace tarvik
