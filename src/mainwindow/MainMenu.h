#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvik
{

class AudioDevices;
class AudioEngine;
class Desks;
class DialogPresenter;
class MenuPresenter;
class RoutingCommands;
class SafeMode;
class SessionCommands;
class ShowControl;
class UserKeyCommands;
class VolunteerMode;

/** The main menu behind the top bar's menu button (MainMenu.cpp): built
    afresh from the state of the moment on every click (the unlock alone
    while volunteer mode is locked) and what each of its items does; About,
    the sandbox and latency switches, the help cards' setting, and the
    windows the command line opens by name (MainMenuNamedWindows.cpp).

    Owns no window: it shows its menu through the menu presenter and its
    boxes through the dialog presenter, and calls the controllers that own
    what its items open; the window's own commands (the home screen, the
    settings, the remote panel, the learn column) go through its Host.
    Owned by the main component, made after the controllers it calls.
    Message thread only; a menu's answer does nothing once this is gone. */
class MainMenu
{
public:
    /** What the main menu asks of the window. */
    struct Host
    {
        virtual ~Host() = default;
        virtual bool isHomeScreenShown() = 0;
        virtual bool isLearnShown() = 0;
        virtual bool isRemoteRunning() = 0;
        virtual void showHomeScreen() = 0;
        /** The close of a session, back to the home screen. */
        virtual void requestHomeScreen() = 0;
        virtual void showQuickSetup() = 0;
        virtual void showAudioSettings() = 0;
        virtual void showPrivacyPanel() = 0;
        virtual void changeSkin (int index) = 0;
        virtual void showRemotePanel() = 0;
        virtual void showLearn (bool open) = 0;
        virtual void refreshStrips() = 0;
        /** The plug-in search of the slot, anchored nowhere. */
        virtual void showPluginSearch (int target, int slot) = 0;
    };

    /** The controllers its items reach; each outlives the menu. */
    struct Controllers
    {
        AudioDevices& devices;
        Desks& desks;
        RoutingCommands& routing;
        SafeMode& safeMode;
        SessionCommands& sessions;
        ShowControl& show;
        UserKeyCommands& userKeys;
        VolunteerMode& volunteer;
    };

    /** aboutTitle: the product's name and version, About's title. */
    MainMenu (Host& host, AudioEngine& engine, juce::PropertySet& settings, DialogPresenter& dialogs,
              MenuPresenter& menus, juce::Component& anchor, const Controllers& controllers,
              const juce::String& aboutTitle);

    static constexpr int mainMenuMinWidth = 240;
    /** The skin items' ids: this plus the skin index. */
    static constexpr int skinItemBase = 900;

    /** Builds the main menu afresh from the state now (only the unlock while
        volunteer mode is locked) and shows it against the anchor (the top
        bar); returns at once. The top bar's menu button calls it. */
    void showMainMenu();
    /** Carries out the main menu's item; nothing for 0 (dismissed) or an
        id the menu does not have. */
    void handleMainMenuResult (int itemId);
    void showAbout();

    /** Gives the help cards the stored "helpCards" (default on); the
        application calls it once the cards exist. */
    void applyHelpCardsSetting();
    /** The main menu's help-card item: switches the cards off when they are
        on (hiding a card that shows), else on; stores "helpCards" true only
        when the cards exist and are on now. */
    void toggleHelpCards();

    /** The names openNamedWindow knows, in the order it is best called. */
    static juce::StringArray namedWindows();
    /** Opens the window of that name ("audio-settings", "main-menu"...) as
        its command does (nothing over a locked volunteer view, which says
        so); false for a name it does not know. */
    bool openNamedWindow (const juce::String& name);

private:
    juce::PopupMenu makeMainMenu();
    void addRoutingSection (juce::PopupMenu& menu);
    void toggleSandbox();
    void toggleLatencyCompensation();

    Host& host;
    AudioEngine& engine;
    juce::PropertySet& settings;
    DialogPresenter& dialogs;
    MenuPresenter& menus;
    juce::Component& anchor;
    Controllers controllers;
    juce::String aboutTitle;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MainMenu)
    JUCE_DECLARE_NON_COPYABLE (MainMenu)
};

} // namespace tarvik
