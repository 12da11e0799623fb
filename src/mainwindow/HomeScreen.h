#pragma once

#include "mainwindow/AppContext.h"
#include "setup/WelcomeView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarvik
{

class AudioDevices;
class AudioEngine;
class DialogPresenter;
class OpenWindows;
class SessionCommands;
class VolunteerMode;

/** The close road and the home screen: the window's close button and Ctrl+W
    go to the home screen first (asking while a take runs), showing and
    leaving the screen, the quick-setup dialog, and the sample rate and
    buffer size the screen changes (HomeScreen.cpp); what the screen shows,
    the audio status, the last mix, the recent sessions and the name it
    greets, and the dialog that sets that name (HomeScreenData.cpp).

    Owns the quick-setup dialog's pointer (the dialog itself is kept by the
    open windows' owner), the logon name source and the quit handler. Fills
    the window's WelcomeView, which it does not own; calls the session
    commands, the audio devices, the volunteer lock, the engine's device
    manager and the settings; the dialogs through its Host. Owned by the main
    component, which outlives it with all of those. Message thread only; the
    answers of its dialogs do nothing once it is gone. */
class HomeScreen
{
public:
    /** window: what leaving the screen gives the focus, and what the
        quick-setup dialog centres around. */
    HomeScreen (AudioEngine& engine, const AppContext& context, DialogPresenter& dialogs, OpenWindows& openWindows,
                WelcomeView& view, juce::Component& window, SessionCommands& sessions, AudioDevices& devices,
                VolunteerMode& volunteer);

    //==============================================================================
    // The close road and the screen (HomeScreen.cpp).

    /** The window's close button asks here first. Returns true when the close
        was taken (for example by going to the home screen, or by asking
        before a quit while a take runs). */
    bool requestHomeScreen();
    /** What quits the program once the close from the home screen was
        confirmed; null: the application's quit. Tests put in their own. */
    void setQuitHandler (std::function<void()> handler) { quitHandler = std::move (handler); }
    /** Fills the home screen and shows it in front with the focus; nothing
        while volunteer mode is locked. */
    void showHomeScreen();
    /** Hides the home screen and gives the window the focus. */
    void leaveHomeScreen();
    /** The quick-setup wizard in its own dialog; its Build or Skip ends it. */
    void showQuickSetup();
    /** The quick-setup dialog while it is up, else null. */
    juce::DialogWindow* getQuickSetupDialog() const noexcept { return quickSetupDialog.getComponent(); }
    /** Closes the quick-setup dialog, if it is up. */
    void closeQuickSetup();
    /** Sets the device's sample rate (sampleRate true) or its buffer size; a
        set-up the device refuses is undone and said in a box. */
    void applyDeviceSetup (bool sampleRate, double rate, int bufferSize);

    //==============================================================================
    // The home screen's data (HomeScreenData.cpp).

    static constexpr int maxUserNameLength = 30;

    /** Fills every card of the screen afresh. */
    void refreshWelcome();
    /** The audio card afresh, from the devices' keys. */
    void refreshWelcomeAudio();
    /** The audio card with these device keys. */
    void showWelcomeAudio (const juce::StringArray& deviceKeys);
    /** The name the greeting uses, possibly empty: the stored "userName",
        else the first name of the logon name. */
    juce::String getUserName() const;
    /** The rule of getUserName on a stored name and a logon name. */
    static juce::String chooseGreetingName (const juce::String& stored, const juce::String& logon);
    /** Tests put in their own logon name; null restores the system's. */
    void setLogonNameSource (std::function<juce::String()> source);
    /** The "Your name" dialog. */
    void showNameDialog();
    /** The name dialog's result: on Save (1) the text, trimmed and cut, is
        stored (an empty one too) and greeted. */
    void saveUserNameFromDialog (int result, const juce::String& text);
    /** The Continue card of the last mix as the home screen shows it now. */
    WelcomeView::LastSession makeLastSession() const;
    /** The picker's name of each "type|device" key: the device name, with
        " (type)" when two keys share it. */
    static juce::StringArray deviceDisplayNames (const juce::StringArray& keys);

private:
    DialogPresenter& dialogs() const noexcept { return dialogPresenter; }
    juce::PropertiesFile& settings() const noexcept { return *context.settings; }

    AudioEngine& engine;
    AppContext context;
    DialogPresenter& dialogPresenter; // the window's, which stays while it lives
    OpenWindows& openWindows;
    WelcomeView& homeScreen;
    juce::Component& window;
    SessionCommands& sessions;
    AudioDevices& audioDevices;
    VolunteerMode& volunteerMode;

    juce::Component::SafePointer<juce::DialogWindow> quickSetupDialog;
    std::function<juce::String()> logonNameSource;
    std::function<void()> quitHandler;

    JUCE_DECLARE_WEAK_REFERENCEABLE (HomeScreen)
    JUCE_DECLARE_NON_COPYABLE (HomeScreen)
};

} // namespace tarvik
