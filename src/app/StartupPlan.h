#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tarvik
{

/** What start-up found, once the engine, the autosave and the audio device
    are set up and the window is open. */
struct StartupFacts
{
    bool safeMode = false;              // the running marker was left by an unclean end
    bool setupDone = false;             // settings "setupDone"
    bool autosaveExisted = false;       // the autosave file was there at start
    bool autosaveUnreadable = false;    // it was no session and has been moved aside
    juce::String unreadableAutosaveName; // the name it was moved to
    juce::StringArray autosaveProblems; // what the restored autosave could not load
    bool welcomeAtStart = true;         // settings "welcome.atStart"
    bool noWelcome = false;             // "--no-welcome"
    bool setup = false;                 // "--setup"
    bool deviceFailed = false;          // the audio device was not opened
    juce::String deviceError;           // why (never empty when it failed)
};

/** One message box of start-up (asynchronous, no icon, one default button). */
struct StartupBox
{
    juce::String title, text;

    bool operator== (const StartupBox& other) const { return title == other.title && text == other.text; }
};

/** What the last steps of start-up do, in this order: the routing reset,
    "setupDone", the quick setup or the boxes, the home screen. */
struct StartupPlan
{
    bool firstRun = false;
    bool resetRouting = false;      // no session came back: the device's default routing
    bool storeSetupDone = false;
    bool showQuickSetup = false;
    bool showHomeScreen = false;
    std::vector<StartupBox> boxes;  // shown in this order; the home screen comes between
    int boxesBeforeHome = 0;        // boxes[0 .. boxesBeforeHome) come before the home screen
};

/** Decides the first run, the quick setup, the boxes and the home screen
    from what start-up found. Pure; any thread. */
StartupPlan planStartup (const StartupFacts& facts);

/** The box texts, shared with the tests. */
namespace startupText
{
    inline constexpr const char* deviceTitle = "Audio device";
    inline constexpr const char* noDeviceError = "No audio interface was found.";
    inline constexpr const char* recoveredTitle = "Recovered your session";
    inline constexpr const char* problemsTitle = "Some plugins didn't load";
    inline constexpr const char* unreadableTitle = "Couldn't read the autosaved session";

    juce::String deviceText (const juce::String& error);
    juce::String recoveredText();
    juce::String unreadableText (const juce::String& movedName);
}

} // namespace tarvik
