#pragma once

#include "mainwindow/AppContext.h"
#include "mainwindow/AudioDevices.h"
#include "mainwindow/Buses.h"
#include "mainwindow/ChainPresetCommands.h"
#include "mainwindow/Channels.h"
#include "mainwindow/CommandUndo.h"
#include "mainwindow/Desks.h"
#include "mainwindow/DialogPresenter.h"
#include "mainwindow/EngineerPin.h"
#include "mainwindow/GangEdits.h"
#include "mainwindow/Heartbeat.h"
#include "mainwindow/HomeScreen.h"
#include "mainwindow/MainLayout.h"
#include "mainwindow/MainMenu.h"
#include "mainwindow/MenuPresenter.h"
#include "mainwindow/MixerCommands.h"
#include "mainwindow/OpenWindows.h"
#include "mainwindow/PhoneRemote.h"
#include "mainwindow/PluginWindows.h"
#include "mainwindow/RecordingCommands.h"
#include "mainwindow/RoutingCommands.h"
#include "mainwindow/SafeMode.h"
#include "mainwindow/SessionCommands.h"
#include "mainwindow/ShowControl.h"
#include "mainwindow/SlotCommands.h"
#include "mainwindow/TopBarStatus.h"
#include "mainwindow/StripSelection.h"
#include "mainwindow/UserKeyCommands.h"
#include "mainwindow/VolunteerLock.h"
#include "mainwindow/VolunteerMode.h"
#include "mainwindow/WindowSettings.h"
#include "mainwindow/WindowViews.h"
#include "routing/InterfaceInfo.h"
#include "routing/RoutingState.h"
#include "setup/AudioIOPanel.h"
#include "setup/DeskSwitch.h"
#include "setup/WingPanel.h"
#include "show/SceneListPanel.h"
#include "show/UserKeyEditor.h"
#include "views/BusStripView.h"
#include "views/ChannelStripView.h"
#include "views/Swatches.h"
#include "views/AddTile.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace tarvik
{

class AudioEngine;

/** The window's content and the hub of the program's views: owns every view
    of the window and the controllers (the phone remote's among them),
    hands the views the mixer actions (MixerCommands), and wires each view's callbacks
    to the feature operations. Owned by the MainWindow; the engine, the
    settings and the marker of its AppContext outlive it. Message thread
    only, except the MIDI input callback (the MIDI thread, which only posts).

    Its bodies live in files per concern: construction and wiring here in
    MainComponent.cpp, layout and painting, sessions and autosave, the show
    controls, devices and recording, menus and dialogs. */
class MainComponent final : public juce::Component,
                            public juce::DragAndDropContainer,
                            public juce::ChangeListener
{
public:
    /** The colour swatches of the header row and the tile after the last
        channel strip (views/Swatches.h, views/AddTile.h). */
    using Swatches = ::tarvik::Swatches;
    using AddTile = ::tarvik::AddTile;

    static constexpr int defaultWidth = 1440;
    static constexpr int defaultHeight = 900;
    static constexpr int recoveryDelayMs = 1200;
    static constexpr const char* versionText = "0.28.0";
    static constexpr const char* productName = "Orvel Rack";

    /** Builds everything from the context's engine and settings, which must
        not be null. */
    explicit MainComponent (AppContext context);
    ~MainComponent() override;

    // The application's calls.
    /** The close road, the home screen's data and the quick setup (HomeScreen). */
    HomeScreen& home() noexcept { return *controllers.homeController; }
    /** The session files, their changes, the autosave and the state reads
        of the sandboxed plug-ins (SessionCommands). */
    SessionCommands& sessions() noexcept { return *controllers.sessionCommands; }

    // Volunteer mode (VolunteerMode; the window's side in MainComponentVolunteer.cpp).
    VolunteerMode& volunteer() noexcept { return *volunteerMode; }

    /** The learn panel, the skin, the audio settings dialog and the privacy
        card (WindowSettings). */
    WindowSettings& windowSettings() noexcept { return *controllers.settingsController; }

    /** Every box, question and text dialog of the window goes through this;
        tests put in their own presenter with its setPresenter. */
    DialogRelay& getDialogs() noexcept { return *dialogs; }
    /** The owner of every dialog, box, call-out and overlay this window
        opens; its closeAll closes them all at once (the tear-down does so
        first of all). */
    OpenWindows& getOpenWindows() noexcept { return openWindows; }
    /** Every pop-up menu of the window goes through this; tests put in
        their own presenter with its setPresenter. */
    MenuRelay& getMenus() noexcept { return menus; }

    /** The millisecond clock of the loudness hold and of the MIDI trigger's
        repeat guard (tests put in their own). Message thread. */
    void setClock (std::function<double()> clock);

    /** The REC button's menus, takes, the recording status and the start-up
        recovery (MainComponentRecording.cpp). */
    RecordingCommands& getRecordingCommands() noexcept { return *controllers.recording; }

    /** The window's views (WindowViews), for the application and for tests. */
    WindowViews& views() noexcept { return windowViews; }

    /** The audio devices and the routing kept with each of them. */
    AudioDevices& devices() noexcept { return *controllers.audioDevices; }

    // The selections (StripSelection) and the gang edits (GangEdits), behind
    // the Host of MainComponentSelectionHost.cpp.

    StripSelection& selection() noexcept { return *controllers.stripSelection; }
    GangEdits& gangEdits() noexcept { return *controllers.gang; }

    // The strips and the header row anew (MainComponentStrips.cpp).

    /** Makes every strip and the mix selector anew from the engine's layout. */
    void rebuildStrips();
    /** Every strip re-reads its routing, the master panel its chain list. */
    void refreshStrips();

    // The channel and bus commands and their undo (Channels, Buses and
    // CommandUndo, behind the Hosts of MainComponentCommandHosts.cpp).
    /** The channel commands, the vocal focus and the colours. */
    Channels& channels() noexcept { return *controllers.channelCommands; }
    /** The undo of the channel and bus commands. */
    CommandUndo& undo() noexcept { return *controllers.commandUndo; }
    /** The bus and group commands. */
    Buses& buses() noexcept { return *controllers.busCommands; }

    // The plug-in controllers (PluginWindows, SlotCommands behind the Host of
    // MainComponentSlotHost.cpp, ChainPresetCommands and SafeMode).
    /** The plug-in editor windows and the side-chain picker. */
    PluginWindows& pluginWindows() noexcept { return *controllers.pluginEditors; }
    /** The insert slots' commands and menus, the plug-in search and the recent plug-ins. */
    SlotCommands& slots() noexcept { return *controllers.slotCommands; }
    /** The presets submenu, saving and loading chain presets. */
    ChainPresetCommands& chainPresets() noexcept { return *controllers.presetCommands; }
    /** Safe mode's notice and recoveries, the plug-in manager. */
    SafeMode& safeMode() noexcept { return *controllers.safeModeCommands; }

    /** The main menu, About, the sandbox, latency and help-card switches and
        the windows opened by name (MainMenu, behind the Host of
        MainComponentMenuHost.cpp). */
    MainMenu& mainMenu() noexcept { return *controllers.mainMenuCommands; }

    /** The desk switch, the desk pages and guide, the strip naming and matching. */
    Desks& desks() noexcept { return *controllers.deskCommands; }

    // The routing menus, the routing mode and the Audio I/O page (RoutingCommands).
    RoutingCommands& routing() noexcept { return *controllers.routingCommands; }

    // The heartbeat (MainComponentHeartbeat.cpp).
    /** The 33 ms heartbeat: its ticks, the peak holds, the show's
        loudness and its duties' counts. */
    Heartbeat& heartbeat() noexcept { return *heartbeats; }

    /** The top bar's status boxes, ELAPSED and the tooltip. */
    TopBarStatus& topBarStatus() noexcept { return *controllers.barStatus; }

    /** The mixer actions the strips, the insert slots, the master panel and
        the Routing windows call (MixerCommands). */
    MixerCommands& mixer() noexcept { return mixerCommands; }

    /** The phone remote: its server, state text, actions and panel (PhoneRemote). */
    PhoneRemote& remote() noexcept { return *controllers.phoneRemote; }

    /** MIDI and keyboard show control and the running order (ShowControl). */
    ShowControl& showControl() noexcept { return *controllers.showController; }
    /** The user keys' window commands and their editor (UserKeyCommands). */
    UserKeyCommands& userKeyCommands() noexcept { return *controllers.userKeyController; }

    /** The one-to-one routing line under the top bar (mainwindow/ModeBand.h). */
    using ModeBand = ::tarvik::ModeBand;

private:
    // juce::Component
    void paint (juce::Graphics&) override;
    void resized() override;
    /** While locked, a child added is disabled as the mixer is. */
    void childrenChanged() override;
    /** While locked, the focus order holds the volunteer view's controls only. */
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    void parentHierarchyChanged() override;
    // juce::ChangeListener
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // Construction steps, in order (MainComponent.cpp).
    void makeShowControl(); // MainComponentShowHost.cpp
    void makeCommands(); // MainComponentCommandHosts.cpp
    void makeVolunteerMode(); // MainComponentVolunteer.cpp
    void makeHeartbeat(); // MainComponentHeartbeat.cpp
    void makeSelection(); // MainComponentSelectionHost.cpp
    void makeMainMenu(); // MainComponentMenuHost.cpp, after the controllers it calls
    void buildTopAndScenes();
    void wireTopBar(); // MainComponentTopBar.cpp
    void buildRecordingCommands(); // MainComponentRecording.cpp
    void buildHeaderRow(); // MainComponentStripHosts.cpp
    void buildStripArea();
    void wireMasterPanel();
    void makeAudioDevices(); // MainComponentRoutingHosts.cpp
    void makeSessionCommands(); // and the home screen: MainComponentSessionHosts.cpp
    void makeRoutingCommands();
    void wireVolunteerView(); // MainComponentVolunteer.cpp
    void guardEngineerControls(); // once every callback it wraps is wired
    void closeWindowsForLock();
    void wireHomeScreen();
    void buildAddTile();
    void buildRoutingControls();
    void makeRemote(); // MainComponentRemoteHost.cpp
    void scheduleStartupCalls();

    juce::PropertiesFile& settings() const noexcept { return *context.settings; }
    void makeSlotCommands(); // MainComponentSlotHost.cpp
    /** Shows a routing menu at the anchor (may be null) through the menu presenter. */
    void showRoutingMenuAt (juce::PopupMenu menu, juce::Component* anchor, std::function<void (int)> onResult);
    double now() const;

    // Feature operations whose bodies later parts of the window fill in.
    /** Shows a channel, focus, count or bus menu at the anchor, through the menu presenter. */
    void showCommandMenu (juce::PopupMenu menu, juce::Component* anchor, std::function<void (int)> onResult);
    void followFade();
    void runHousekeeping();
    bool stripLayoutChanged() const;

    // Members, in construction order.

    AppContext context;
    AudioEngine& engine;
    /** The window's side of each controller and view (MainComponentHosts.h),
        made before all of them and gone after them. */
    struct Hosts;
    std::unique_ptr<Hosts> hosts;
    OpenWindows openWindows; // before the presenter, which hands it its boxes
    std::unique_ptr<DialogRelay> dialogs;
    MenuRelay menus;
    /** Before every view: a child that goes in the tear-down still asks it (childrenChanged). */
    std::unique_ptr<VolunteerMode> volunteerMode;
    std::unique_ptr<Heartbeat> heartbeats;

    /** Before every view that holds it; connected once the controllers it calls exist. */
    MixerCommands mixerCommands;
    /** Before every controller that holds a view (the lock and the
        heartbeat above are made in the constructor's body), so those go first. */
    WindowViews windowViews;
    /** The controllers, made by the construction steps in this order and
        gone in reverse, before the views (MainComponentCommandHosts.cpp and
        the other MainComponent*Host*.cpp make them). */
    struct Controllers
    {
        std::unique_ptr<WindowSettings> settingsController; // owns the learn panel, a child placed by the layout
        std::unique_ptr<RecordingCommands> recording;
        std::unique_ptr<AudioDevices> audioDevices;
        std::unique_ptr<RoutingCommands> routingCommands;
        std::unique_ptr<PluginWindows> pluginEditors;
        std::unique_ptr<ChainPresetCommands> presetCommands;
        std::unique_ptr<StripSelection> stripSelection;
        std::unique_ptr<GangEdits> gang;
        std::unique_ptr<MainMenu> mainMenuCommands;
        std::unique_ptr<SlotCommands> slotCommands;
        std::unique_ptr<SafeMode> safeModeCommands;
        std::unique_ptr<TopBarStatus> barStatus;
        std::unique_ptr<UserKeyCommands> userKeyController;
        std::unique_ptr<ShowControl> showController;
        // After all they use.
        std::unique_ptr<CommandUndo> commandUndo;
        std::unique_ptr<Channels> channelCommands;
        std::unique_ptr<Buses> busCommands;
        std::unique_ptr<Desks> deskCommands;
        std::unique_ptr<SessionCommands> sessionCommands;
        std::unique_ptr<HomeScreen> homeController;
        std::unique_ptr<PhoneRemote> phoneRemote;
    };
    Controllers controllers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

} // namespace tarvik
