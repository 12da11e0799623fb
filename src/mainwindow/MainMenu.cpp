// The main menu behind the top bar's menu button: built afresh from the
// state of the moment on every click, the unlock alone while volunteer mode
// is locked, and what each of its items does.
#include "mainwindow/MainMenu.h"

#include "engine/AudioEngine.h"
#include "mainwindow/AudioDevices.h"
#include "mainwindow/Desks.h"
#include "mainwindow/DialogPresenter.h"
#include "mainwindow/MenuPresenter.h"
#include "mainwindow/RoutingCommands.h"
#include "mainwindow/SafeMode.h"
#include "mainwindow/SessionCommands.h"
#include "mainwindow/VolunteerMode.h"
#include "platform/SettingsValues.h"
#include "routing/DeviceRouting.h"
#include "setup/DeskSwitch.h"
#include "telemetry/Session.h"
#include "ui/HelpCards.h"
#include "ui/Skins.h"

namespace tarvik
{

namespace
{
enum MainMenuItem
{
    newSessionItem = 1, openSessionItem = 2, saveSessionItem = 3, saveSessionAsItem = 4,
    audioSettingsItem = 5, pluginManagerItem = 6, autoBypassItem = 7, aboutItem = 8,
    sandboxItem = 9, latencyItem = 10, quickSetupItem = 11, autoRouteItem = 12,
    autoSwitchItem = 13, routeInsertsItem = 14, routeMixerItem = 15, forgetRoutingItem = 16,
    deskGuideItem = 17, treatAsDeskItem = 18, wingUsbItem = 19, deskOnlyItem = 20,
    deskThroughItem = 21, matchStripsItem = 22, sendRoutingItem = 23, channelNamesItem = 24,
    x32Item = 25, wingCardItem = 26, remoteItem = 27, volunteerItem = 28, routingWindowItem = 29,
    privacyItem = 30, learnItem = 31, helpCardsItem = 32, welcomePageItem = 33,
    welcomeAtStartItem = 34, closeSessionItem = 36, audioIOItem = 37
};

constexpr int unlockItem = 1;

bool helpCardsOn()
{
    return orvelui::HelpCards::instance() != nullptr && orvelui::HelpCards::isEnabled();
}

/** Flips an engine switch in one step and returns its new value. */
bool flip (std::atomic<bool>& flag)
{
    auto old = flag.load();

    while (! flag.compare_exchange_weak (old, ! old))
    {
    }

    return ! old;
}
} // namespace

MainMenu::MainMenu (Host& h, AudioEngine& e, juce::PropertySet& s, DialogPresenter& d, MenuPresenter& m,
                    juce::Component& a, const Controllers& c, const juce::String& title)
    : host (h), engine (e), settings (s), dialogs (d), menus (m), anchor (a), controllers (c), aboutTitle (title)
{
}

void MainMenu::showMainMenu()
{
    const auto options = juce::PopupMenu::Options().withTargetComponent (&anchor).withMinimumWidth (mainMenuMinWidth);
    juce::WeakReference<MainMenu> self (this);
    juce::PopupMenu menu;
    std::function<void (int)> onResult;

    if (controllers.volunteer.isVolunteerLocked())
    {
        menu = VolunteerMode::makeLockedMenu();
        onResult = [self] (int result) {
            if (self != nullptr && result == unlockItem)
                self->controllers.volunteer.showEngineerUnlock();
        };
    }
    else
    {
        menu = makeMainMenu();
        onResult = [self] (int result) {
            if (self != nullptr)
                self->handleMainMenuResult (result);
        };
    }

    menus.showMenu (MenuPresenter::Kind::main, std::move (menu), options, std::move (onResult));
}

juce::PopupMenu MainMenu::makeMainMenu()
{
    juce::PopupMenu menu;

    menu.addSectionHeader ("Session");
    menu.addItem (welcomePageItem, "Welcome page (audio setup and sessions)");
    menu.addItem (closeSessionItem, "Close session (back to the home screen)", ! host.isHomeScreenShown());
    menu.addItem (quickSetupItem, "Quick setup...");
    menu.addItem (newSessionItem, "New session");
    menu.addItem (openSessionItem, "Open session...");
    menu.addItem (saveSessionItem, "Save session");
    menu.addItem (saveSessionAsItem, "Save session as...");
    menu.addSeparator();

    menu.addSectionHeader ("Settings");
    menu.addItem (audioSettingsItem, "Audio settings...");
    menu.addItem (pluginManagerItem, "Plugin manager...");
    menu.addItem (privacyItem, "Privacy (usage sharing and crash reports)...");
    menu.addItem (autoBypassItem, "Turn auto-bypassed plugins back on", engine.chains().countAutoBypassed() > 0);

    juce::PopupMenu skins;
    for (int i = 0; i < orvelui::numSkins; ++i)
        skins.addItem (skinItemBase + i, orvelui::skinName (i), true, orvelui::currentSkin() == i);
    menu.addSubMenu ("Skin", skins);

    menu.addItem (helpCardsItem, "Help cards when you point at a control", true, helpCardsOn());
    menu.addItem (welcomeAtStartItem, "Show the welcome page when Orvel Rack opens", true,
                  platform::readSettingBool (settings, "welcome.atStart", true));
    menu.addSeparator();

    menu.addSectionHeader ("Remote & volunteers");
    menu.addItem (remoteItem, juce::String ("Phone & tablet remote") + (host.isRemoteRunning() ? " (on)..." : "..."));
    menu.addItem (volunteerItem, "Volunteer mode (lock everything but scenes and mutes)...");
    menu.addSeparator();

    menu.addSectionHeader ("Engine");
    menu.addItem (sandboxItem, "Run third-party plugins in a sandbox", true, engine.sandboxThirdParty.load());
    menu.addItem (latencyItem, "Line up channels (latency compensation)", true, engine.latencyCompensation.load());
    menu.addSeparator();

    addRoutingSection (menu);
    menu.addSeparator();

    menu.addItem (learnItem, "Learn Orvel Rack (and what's new)", true, host.isLearnShown());
    menu.addItem (aboutItem, "About Orvel Rack");
    return menu;
}

void MainMenu::addRoutingSection (juce::PopupMenu& menu)
{
    auto& devices = controllers.devices;
    const auto& currentDeviceKey = devices.getCurrentDeviceKey();
    const auto hasKey = currentDeviceKey.isNotEmpty();
    const auto deviceName = currentDeviceKey.contains ("|") ? currentDeviceKey.fromFirstOccurrenceOf ("|", false, false)
                                                            : juce::String();
    const auto device = devices.identifyDevice (currentDeviceKey);
    const auto byName = identifyInterface (deviceName);
    const auto family = controllers.desks.currentDeskFamily() == "X32" ? juce::String ("X32 / M32")
                                                                       : juce::String ("WING");
    const auto hasDevice = engine.deviceManager.getCurrentAudioDevice() != nullptr;
    const juce::String arrow (juce::CharPointer_UTF8 (" \xe2\x86\x92 ")); // " → "

    menu.addSectionHeader ("Routing");
    menu.addItem (routingWindowItem, "Routing window (every channel and output at once)...");
    menu.addItem (audioIOItem, "Audio I/O setup (inputs and outputs grid, add or remove channels)...");
    menu.addItem (deskGuideItem,
                  device.kind != InterfaceKind::generic ? "Desk setup steps for the " + device.displayName() + "..."
                                                        : juce::String ("Desk setup steps..."),
                  hasKey);

    if (byName.kind != InterfaceKind::generic)
        menu.addItem (treatAsDeskItem, deviceName + " is recognised as a desk", false, true);
    else
        menu.addItem (treatAsDeskItem, "Treat " + (deviceName.isNotEmpty() ? deviceName : juce::String ("this interface")) + " as a desk",
                      hasKey, hasKey && devices.getManualDesks().contains (currentDeviceKey));

    menu.addItem (wingUsbItem, "Set up a WING over the network (USB audio)...");
    menu.addItem (wingCardItem, "Set up a WING over the network (its SoundGrid / Dante card)...");
    menu.addItem (x32Item, "Set up an X32 / M32 over the network...");

    if (hasSavedDeskRouting (settings))
    {
        const auto saved = savedDeskName (settings);
        menu.addItem (deskOnlyItem, saved + ": desk only (bypass Orvel Rack)");
        menu.addItem (deskThroughItem, saved + ": back through Orvel Rack");
    }

    menu.addItem (channelNamesItem, family + ": get channel names (routing stays as it is)...");
    menu.addItem (matchStripsItem, family + arrow + "Orvel Rack: match the strips to the desk...");
    menu.addItem (sendRoutingItem, juce::String ("Orvel Rack") + arrow + family + ": send the strips' routing to the desk...");
    menu.addItem (autoRouteItem, "Route automatically when a desk is connected", true, devices.isAutoRouting());
    menu.addItem (autoSwitchItem, "Switch to a desk as soon as it's plugged in", true, devices.isAutoSwitchingToDesk());
    menu.addItem (routeInsertsItem, "Route as inserts now (channel N back on output N)", hasDevice);
    menu.addItem (routeMixerItem, "Route as a mixer now (Main L/R on outputs 1-2)", hasDevice);
    menu.addItem (forgetRoutingItem, "Forget the routing remembered for this interface",
                  hasDeviceRouting (devices.getDeviceRouting(), currentDeviceKey));
}

void MainMenu::handleMainMenuResult (int itemId)
{
    if (itemId >= skinItemBase && itemId < skinItemBase + orvelui::numSkins)
    {
        host.changeSkin (itemId - skinItemBase);
        return;
    }

    switch (itemId)
    {
        case newSessionItem:     controllers.sessions.confirmNewSession ({}); break;
        case openSessionItem:    controllers.sessions.showOpenSessionDialog ({}); break;
        case saveSessionItem:    controllers.sessions.saveSession (false); break;
        case saveSessionAsItem:  controllers.sessions.saveSession (true); break;
        case audioSettingsItem:  host.showAudioSettings(); break;
        case pluginManagerItem:  controllers.safeMode.showPluginManager(); break;
        case autoBypassItem:     engine.chains().clearAutoBypass(); host.refreshStrips(); break;
        case aboutItem:          showAbout(); break;
        case sandboxItem:        toggleSandbox(); break;
        case latencyItem:        toggleLatencyCompensation(); break;
        case quickSetupItem:     host.showQuickSetup(); break;
        case autoRouteItem:      controllers.devices.toggleAutoRoute(); break;
        case autoSwitchItem:     controllers.devices.toggleAutoSwitchToDesk(); break;
        case routeInsertsItem:   controllers.devices.routeAutomatically (true); break;
        case routeMixerItem:     controllers.devices.routeAutomatically (false); break;
        case forgetRoutingItem:  controllers.devices.forgetDeviceRouting(); break;
        case deskGuideItem:      controllers.desks.showDeskGuide(); break;
        case treatAsDeskItem:    controllers.devices.toggleManualDesk(); break;
        case wingUsbItem:        controllers.desks.showDeskNetworkPage (0, juce::String ("WING")); break;
        case deskOnlyItem:       controllers.desks.switchDesk (false); break;
        case deskThroughItem:    controllers.desks.switchDesk (true); break;
        case matchStripsItem:    controllers.desks.showDeskNetworkPage (1, juce::String()); break;
        case sendRoutingItem:    controllers.desks.showDeskNetworkPage (2, juce::String()); break;
        case channelNamesItem:   controllers.desks.showDeskNetworkPage (3, juce::String()); break;
        case x32Item:            controllers.desks.showDeskNetworkPage (0, juce::String ("X32")); break;
        case wingCardItem:       controllers.desks.showDeskNetworkPage (0, juce::String ("WING card")); break;
        case remoteItem:         host.showRemotePanel(); break;
        case volunteerItem:      controllers.volunteer.showVolunteerLock(); break;
        case routingWindowItem:  controllers.routing.showRoutingWindow(); break;
        case privacyItem:        host.showPrivacyPanel(); break;
        case learnItem:          host.showLearn (! host.isLearnShown()); break;
        case helpCardsItem:      toggleHelpCards(); break;
        case welcomePageItem:    host.showHomeScreen(); break;
        case welcomeAtStartItem:
            platform::writeSettingBool (settings, "welcome.atStart",
                                        ! platform::readSettingBool (settings, "welcome.atStart", true));
            break;
        case closeSessionItem:   host.requestHomeScreen(); break;
        case audioIOItem:        controllers.routing.showAudioIOPage (0); break;
        default:                 break; // dismissed, or no item of this menu
    }
}

void MainMenu::showAbout()
{
    dialogs.showMessage (aboutTitle,
                          "The live plug-in host and mixer: VST3 effects on every channel, scenes and a phone "
                          "remote, built for volunteers at live shows.",
                          {});
}

void MainMenu::toggleSandbox()
{
    // Plug-ins already running stay where they are; only new ones follow.
    const auto on = flip (engine.sandboxThirdParty);
    orvel::telemetry::Session::countFeature (on ? "sandbox_on" : "sandbox_off");
    platform::writeSettingBool (settings, "sandboxThirdParty", on);
    dialogs.showMessage ("Plugin sandbox",
                          on ? "Third-party plugins you add from now on run in their own sandbox. If one crashes, "
                               "only that plugin stops."
                             : "Third-party plugins you add from now on run inside Orvel Rack. Slightly lighter on "
                               "CPU, but a crashing plugin can close the app.",
                          {});
}

void MainMenu::toggleLatencyCompensation()
{
    const auto on = flip (engine.latencyCompensation);
    engine.mixer().updateLatencyCompensation();
    orvel::telemetry::Session::countFeature (on ? "latency_comp_on" : "latency_comp_off");
    platform::writeSettingBool (settings, "latencyCompensation", on);
    host.refreshStrips();
}

void MainMenu::applyHelpCardsSetting()
{
    orvelui::HelpCards::setEnabled (platform::readSettingBool (settings, "helpCards", true));
}

void MainMenu::toggleHelpCards()
{
    auto* cards = orvelui::HelpCards::instance();
    const auto on = ! helpCardsOn();

    if (cards != nullptr)
    {
        orvelui::HelpCards::setEnabled (on);

        if (! on)
            cards->dismiss();
    }

    platform::writeSettingBool (settings, "helpCards", helpCardsOn());
}

} // namespace tarvik
