#pragma once

#include "setup/AudioIOPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tarvik
{

class AudioDevices;
class AudioEngine;
class DialogPresenter;
class MasterPanel;
class MixerActions;
class OpenWindows;
class RouteBanner;

/** The routing commands: the routing menus of Main L/R, the buses
    (RoutingCommandsBuses.cpp) and the channels (RoutingCommandsChannels.cpp),
    the routing mode with its menu and confirmation and the Routing windows
    (RoutingCommandsMode.cpp), and the "Audio I/O setup" page
    (RoutingCommandsAudioIO.cpp). It owns the Routing windows and the page
    through the window's OpenWindows, which closes them first in the
    tear-down; their buttons act through the mixer actions and this
    controller.

    Each menu shows at its anchor through the Host; its answer does nothing
    once this controller is gone or when the menu was dismissed (0). The bus
    menus take -1 for Main L/R; a bus out of use or out of range, or a
    channel outside the channels in use, opens no menu.

    Owned by the main component; the engine, the settings, the
    banner, the audio devices and the master panel outlive it. What it asks
    of the window (menus, the strips, the channel and bus commands, the
    routing-mode look) goes through its Host. Message thread only. */
class RoutingCommands
{
public:
    /** The routing-mode button's long and short texts and whether the one to
        one band shows. */
    struct ModeLook
    {
        juce::String text, shortText;
        bool showBand = false;
    };

    /** What the controller asks of the window. */
    struct Host
    {
        virtual ~Host() = default;
        /** Shows a routing menu at the anchor (may be null); onResult gets the
            chosen item id, 0 when it was dismissed. */
        virtual void showMenu (juce::PopupMenu menu, juce::Component* anchor, std::function<void (int)> onResult) = 0;
        /** The channels a menu command on this channel applies to. */
        virtual std::vector<int> commandChannels (int channel) = 0;
        virtual void refreshStrips() = 0;
        virtual void rebuildStrips() = 0;
        /** The button texts and the band as updateModeBand found them. */
        virtual void showModeLook (const ModeLook& look) = 0;
        /** The home screen shows the routing anew, while it shows. */
        virtual void refreshWelcome() = 0;
        virtual void showNewGroupDialog (const std::vector<int>& channels) = 0;
        virtual void addChannels (int position, bool stereo, int count) = 0;
        virtual void showAddChannelsDialog() = 0;
        virtual void confirmRemoveChannels (const juce::Array<int>& channels) = 0;
        virtual void makeStereo (int channel) = 0;
        virtual void resetOutputsOneToOne() = 0;
        virtual void closeAllPluginWindows() = 0;
        /** Every box and question (tests put in their own presenter). */
        virtual DialogPresenter& dialogs() = 0;
    };

    static constexpr int routingWindowMinWidth = 820, routingWindowMinHeight = 420;
    static constexpr int routingWindowMaxWidth = 1800, routingWindowMaxHeight = 1400;
    static constexpr int pairBannerSeconds = 8;

    /** window is the main window's content: the dialogs centre on it and
        the routing-mode question is asked only from inside it. */
    RoutingCommands (Host& host, AudioEngine& engine, juce::PropertySet& settings, OpenWindows& openWindows, RouteBanner& banner, AudioDevices& devices, MasterPanel& masterPanel,
                     MixerActions& actions, juce::Component& window);
    ~RoutingCommands();

    //==============================================================================
    // Main L/R and the buses (RoutingCommandsBuses.cpp).

    /** The Main L/R menu of the master panel's Main card: its input and
        output menus, "Master effects on", the Audio I/O page and the
        Routing window. */
    void showMainLRMenu (juce::Component* anchor);
    enum MainLRMenuItem
    {
        mainInputItem = 1,
        mainOutputItem = 2,
        mainEffectsItem = 3,
        mainAudioIOItem = 4,
        mainRoutingWindowItem = 5
    };

    /** The ids of the bus input and output menus: 1 none, 2 the usual mix
        (input) or the Routing window (output), 3 the disabled count line,
        routingPortItemBase + the 0-based interface input or output. */
    static constexpr int busNoneItem = 1, busSecondItem = 2, routingCountItem = 3, routingPortItemBase = 100;

    void showBusInputMenu (int bus, juce::Component* anchor);
    void applyBusInputChoice (int bus, int itemId);
    void showBusOutputMenu (int bus, juce::Component* anchor);
    void applyBusOutputChoice (int bus, int itemId);

    //==============================================================================
    // The channels (RoutingCommandsChannels.cpp).

    /** The channel output menu's ids besides routingPortItemBase + output. */
    enum ChannelOutputItem
    {
        channelToMainItem = 1,
        channelNoDirectOutItem = 2,
        channelPreFaderItem = 3,
        channelWidthSameItem = 4,
        channelWidthMonoItem = 5,
        channelWidthStereoItem = 6,
        channelRoutingWindowItem = 7,
        channelNewGroupItem = 8,
        channelNotInMixItem = 9,
        channelGroupItemBase = 600
    };
    /** The channel input menu's automatic and none entries. */
    static constexpr int channelAutomaticItem = 1, channelNoInputItem = 2;

    void showChannelInputMenu (int channel, juce::Component* anchor);
    void applyChannelInputChoice (const std::vector<int>& chosen, int itemId);
    void showChannelOutputMenu (int channel, juce::Component* anchor);
    void applyChannelOutputChoice (int channel, const std::vector<int>& chosen, int itemId);

    //==============================================================================
    // The routing mode and the Routing window (RoutingCommandsMode.cpp).

    /** The routing-mode button's text and the band's visibility from the
        engine's routing now, handed to the window. */
    void updateModeBand();
    /** The "How are you using Orvel Rack?" menu at the anchor. */
    void showRoutingModeMenu (juce::Component* anchor);
    /** Asks before routing every channel for a mode; "Route it" applies it
        while the parent and this controller exist. Nothing when the parent
        is not (inside) the window. */
    void confirmRoutingMode (juce::Component* parent, bool desk);
    /** Stores the mode, routes automatically for it and refreshes the strips,
        the band and the home screen. */
    void applyRoutingMode (bool desk);
    /** True unless "routing.mode" (default "desk") is "mixer". */
    bool isDeskRoutingMode() const;
    /** The band's Hide button: stored in "routing.bandHidden". */
    void hideModeBand();
    /** Opens another Routing window (its own dialog, which owns it) and
        returns it. */
    juce::DialogWindow* showRoutingWindow();
    /** Closes every open Routing window (the volunteer lock does). */
    void closeRoutingWindows();

    //==============================================================================
    // The Audio I/O page (RoutingCommandsAudioIO.cpp).

    /** Counts "page_audio_io" and opens the page on tab (1 = Outputs) in its
        own dialog; when it is open already, switches it to that tab and
        brings it to the front instead. */
    void showAudioIOPage (int tab);
    /** The open page, else null. */
    AudioIOPanel* getAudioIOPanel() const noexcept { return audioIOPanel.getComponent(); }
    /** The open page's dialog, else null. */
    juce::DialogWindow* getAudioIODialog() const noexcept { return audioIODialog.getComponent(); }
    /** The open page re-reads the channels and mixes; nothing when it is closed. */
    void refreshAudioIOPage();
    /** Closes the page when it is open. */
    void closeAudioIOPage();
    /** Removes a mix from the page: its plug-in windows closed, the bus out
        of use, the strips made anew and the page refreshed. */
    void removeMixFromAudioIO (int bus);
    /** A mix for the Audio I/O page, "Mix n" (stereo) or "Wedge n", on no outputs. */
    void addMixFromAudioIO (bool stereo);

private:
    void showWidthBanner (int channel, int before, int after);

    Host& host;
    AudioEngine& engine;
    juce::PropertySet& settings;
    OpenWindows& openWindows;
    RouteBanner& banner;
    AudioDevices& devices;
    MasterPanel& masterPanel;
    MixerActions& actions;
    juce::Component& window;

    juce::Component::SafePointer<AudioIOPanel> audioIOPanel;
    juce::Component::SafePointer<juce::DialogWindow> audioIODialog;
    /** The open Routing windows: their buttons call the mixer actions, so
        they never outlive the window. */
    juce::Array<juce::Component::SafePointer<juce::DialogWindow>> routingWindows;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RoutingCommands)
    JUCE_DECLARE_NON_COPYABLE (RoutingCommands)
};

} // namespace tarvik
