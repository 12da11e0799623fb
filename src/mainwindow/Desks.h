#pragma once

#include "remote/RemoteServer.h"
#include "routing/InterfaceInfo.h"
#include "routing/RoutingState.h"
#include "setup/DeskSwitch.h"
#include "setup/WingPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

namespace tarvik
{

class AudioEngine;
class Channels;
class ChannelStripView;
class OpenWindows;
class RouteBanner;

/** The desks: the one-action desk switch of the main menu, the banner, the
    phone remote and the volunteer view (Desks.cpp), and the desk pages
    around it (DesksPages.cpp): the desk network panel in its dialog, the
    desk guide, and the strip naming and matching the panel asks for.

    Owns the family of the page opened last, where the pages look for desks,
    the open desk dialogs (kept by OpenWindows too), the switch's desk job
    and the saved desk's status. Owned by the main component, which outlives
    it with the engine, the settings, the banner and the window owner; it
    asks the window through its Host for the device in use and the strips.
    Message thread only; the switch waits on the desk on a desk job
    (WingPanel::Job) whose result comes back posted and does nothing once
    this is gone. */
class Desks
{
public:
    /** What the desks ask of the window. */
    struct Host
    {
        virtual ~Host() = default;
        /** What the device of a key is (the interface table, the manual desks). */
        virtual InterfaceInfo identifyDevice (const juce::String& key) = 0;
        /** The key of the device in use. */
        virtual juce::String currentDeviceKey() = 0;
        virtual void getDeviceChannelCounts (int& inputs, int& outputs) = 0;
        virtual void showAudioSettings() = 0;
        /** The channels of the channel strips in display order. */
        virtual juce::Array<int> getStripChannels() = 0;
        virtual ChannelStripView* findChannelStrip (int channel) = 0;
        /** The master panel's chain list re-reads the channels. */
        virtual void refreshChainList() = 0;
        /** The routing every Undo of the set-up views applies becomes this tree. */
        virtual void setRoutingUndo (juce::ValueTree routing) = 0;
        virtual void rebuildStrips() = 0;
        virtual void rememberDeviceRouting() = 0;
        /** Where the desk dialogs centre. */
        virtual juce::Component* window() = 0;
    };

    Desks (Host& host, AudioEngine& engine, juce::PropertySet& settings, RouteBanner& banner, OpenWindows& windows,
           Channels& channels);

    //==============================================================================
    // The desk switch (Desks.cpp).

    /** Switches the desk the desk pages set up through the computer or to its
        own inputs, on a "Desk remote" job; the banner then tells what the desk
        confirmed, with the switch the other way or the desk setup. A press
        while a switch still runs is refused with a banner. */
    void switchDesk (bool through);
    bool isDeskSwitchRunning() const;
    /** Starts the switch on a desk job in the saved desk's lane; its result
        comes back posted (showDeskSwitchResult), and later, when given, gets
        the phone's answer. */
    void startDeskSwitch (bool through, bool fromShow, RemoteServer::LaterAnswer::Ptr later);
    /** The desk's OSC port for the switch; 0 (the default) is the driver's.
        Tests give their loopback desk's. */
    void setDeskPort (int port) noexcept { deskPort = port; }
    /** Whether a desk is set up and its name, read again only when its settings changed. */
    const SavedDeskStatus::Info& readSavedDesk() { return savedDeskStatus.read (settings); }
    /** The tear-down: a running switch is handed over to finish on its own. */
    void handOverSwitchJob();

    //==============================================================================
    // The desk pages (DesksPages.cpp).

    /** A desk page finished an operation: a title ending in "desk only" or
        "restored" clears "remote.deskThrough", one ending in "through Orvel
        Rack" or "set up" sets it; then the result banner for 12 seconds. */
    void onDeskPanelResult (const juce::String& title, const juce::String& message, bool ok);
    /** Opens the desk network panel on page 0 (set-up), 1 (match the strips),
        2 (push the strips' routing) or 3 (channel names) for the family, in
        a dialog of its own; an empty family becomes currentDeskFamily, in
        the caller's variable too. The panel hears the desk's channels only
        when the audio device is that desk's link. Returns the dialog. */
    juce::DialogWindow* showDeskNetworkPage (int page, juce::String& family);
    juce::DialogWindow* showDeskNetworkPage (int page, const juce::String& family);
    /** Whether the audio device in use is the family's audio link: an X32 or
        M32 for "X32", a Dante or SoundGrid driver for "WING card", a device
        of the family's model otherwise. */
    bool isDeskOnAudioDevice (const juce::String& family) const;
    /** The family a desk page speaks to: the device's own desk when it is
        one, else "remote.family" (a WING over a network driver is "WING card"). */
    juce::String currentDeskFamily() const;
    /** Opens the "Desk setup" guide of the device's desk in a resizable
        dialog of its own and returns the dialog. */
    juce::DialogWindow* showDeskGuide();
    /** The strips that carry a desk channel, with 1-based inputs and outputs. */
    std::vector<wing::Strip> deskStrips() const;
    /** What a desk page asks for as the application's strips: deskStrips. */
    std::vector<wing::Strip> provideDeskStrips() const;
    /** Names the strips after the desk channels they hear (keyed by 1-based
        input), with a banner; refused when the device is not the desk. */
    void nameStripsFromDesk (const std::map<int, juce::String>& namesByInput);
    /** Makes the strips follow the desk's channels (1-based inputs and
        outputs), with a banner offering Undo; refused when the device is not
        the desk. Undo puts the whole routing back: names, pairs, output
        widths, inputs, direct outs and desk channels. */
    void matchDesk (const std::vector<wing::Strip>& strips);
    /** The family of the desk page opened last. */
    const juce::String& getDeskFamilyOfPages() const noexcept { return deskFamily; }
    /** Where the desk pages look for desks; empty members are the driver's
        own (broadcast). Tests aim them at their loopback desks. */
    void setDeskNetwork (WingPanel::Network network) { deskNetwork = std::move (network); }
    /** Deletes every open desk page and guide. */
    void closeDeskDialogs();

private:
    /** What the desk confirmed: the banner and "remote.deskThrough". A show
        action's banner offers nothing (the phone or the volunteer view asked). */
    void showDeskSwitchResult (bool through, bool ok, const juce::String& message, const juce::StringArray& behind,
                               bool fromShow);
    void undoDeskMatch (const RoutingState& before);
    juce::DialogWindow* keepDeskDialog (juce::DialogWindow* dialog);

    Host& host;
    AudioEngine& engine;
    juce::PropertySet& settings;
    RouteBanner& banner;
    OpenWindows& openWindows;
    Channels& channels;

    juce::String deskFamily { "WING" };
    WingPanel::Network deskNetwork;
    std::vector<juce::Component::SafePointer<juce::DialogWindow>> deskDialogs; // the desk pages and guides open now
    std::unique_ptr<WingPanel::Job> deskSwitchJob;
    int deskPort = 0;
    SavedDeskStatus savedDeskStatus;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Desks)
    JUCE_DECLARE_NON_COPYABLE (Desks)
};

} // namespace tarvik
