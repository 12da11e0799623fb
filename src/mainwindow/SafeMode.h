#pragma once

#include "mainwindow/AppContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tarvik
{

class DialogPresenter;
class OpenWindows;
class PluginSlotJobs;
class RouteBanner;

/** The SAFE MODE status's notice and its two recoveries (starting the
    plug-ins held back after an unclean exit, restarting the ones taken out
    for safety), the plug-in manager, and the banner of a scan that found
    no sandbox.

    Owned by the main component; the engine, the settings, the marker, the
    banner, the window's dialog presenter, the open windows' owner and the
    slot jobs outlive it. The
    recoveries run on the slot jobs; the manager's dialog goes to the open
    windows' owner. It installs the engine's scan-unavailable handler (the
    scanning thread, which only posts) and takes it out again when it goes.
    Message thread otherwise; answers and results do nothing once it is
    gone. */
class SafeMode
{
public:
    /** window: what the manager's dialog centres around; refreshStrips:
        the strips re-read their chains. */
    SafeMode (const AppContext& context, RouteBanner& banner, DialogPresenter& dialogs, OpenWindows& openWindows,
              PluginSlotJobs& slotJobs, juce::Component& window, std::function<void()> refreshStrips);
    ~SafeMode();

    /** After an unclean exit offers to start the held-back plug-ins, with
        plug-ins taken out for safety offers to restart them, else tells that
        Safe Mode is armed. */
    void showSafeModeNotice();
    /** True while this run is in safe mode ("SAFE MODE Recovering"): the
        last run did not end cleanly and the held-back plug-ins were not
        started yet. */
    bool isHoldingPluginsBack() const noexcept;
    /** "Start them": loads every held-back slot, ends Safe Mode for the run
        and lists what failed. Nothing when it is gone or result is 0. */
    static void startHeldBackPlugins (juce::WeakReference<SafeMode> self, int result);
    /** "Restart": restarts crashed and hung plug-ins, turns the others on
        again and lists what failed. Same guard. */
    static void restartBypassedPlugins (juce::WeakReference<SafeMode> self, int result);

    /** A slot a recovery round loads, with its summary line's beginning
        (target and plug-in names), taken before any load replaces it. */
    struct RecoveryEntry
    {
        int target = 0, index = 0;
        juce::String lineStart;
    };

    /** Starts (tryLoad) or restarts every entry side by side off the message
        thread, shows how far the round got in the banner while it runs, and
        names the failures in one message box when the last one ended. */
    void runRecoveryRound (const std::vector<RecoveryEntry>& entries, bool restart);
    /** Opens the modal "Plugin manager" dialog and returns it at once. */
    juce::DialogWindow* showPluginManager();

private:
    AppContext context;
    AudioEngine& engine;
    RouteBanner& banner;
    DialogPresenter& dialogs;
    OpenWindows& openWindows;
    PluginSlotJobs& slotJobs;
    juce::Component& window;
    std::function<void()> refreshStrips;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SafeMode)
    JUCE_DECLARE_NON_COPYABLE (SafeMode)
};

} // namespace tarvik
