#pragma once

#include "views/TopBar.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace tarvik
{

class AudioEngine;
class SafeMode;

/** The top bar's status as the heartbeat's housekeeping refreshes it: the
    session's name, ELAPSED since the window was made or its box was last
    clicked, the CPU load, the latency, safe mode, the plug-ins the engine
    bypassed (a rise counts one usage error), the device and the routing
    mode, and the bar's tooltip with the device's rate and block.

    Owns the time ELAPSED counts from and the count of bypassed plug-ins last
    seen. Calls the engine, safe mode, the top bar and the window's session
    file (sessionFile). Owned by the main component; the engine, safe mode
    and the top bar outlive it. Message thread only. */
class TopBarStatus final
{
public:
    /** The session file the window shows now (none before a save or an open). */
    using SessionFile = std::function<juce::File()>;

    TopBarStatus (AudioEngine& engine, SafeMode& safeMode, TopBar& topBar, SessionFile sessionFile);

    /** "hh:mm:ss" of a duration, hours not wrapped ("100:00:00"). */
    static juce::String formatElapsed (juce::int64 milliseconds);
    /** The session file's name without folder and extension, or "Untitled"
        when there is none or it is not a file. */
    static juce::String sessionNameFor (const juce::File& sessionFile);

    /** The top bar's record as the heartbeat builds it now. */
    TopBar::Status buildTopBarStatus();
    /** Shows the record now in the top bar, with its tooltip. */
    void refreshTopBar();
    /** ELAPSED counts again from now (a click in its box). */
    void restartElapsed() noexcept;

private:
    AudioEngine& engine;
    SafeMode& safeMode;
    TopBar& topBar;
    SessionFile sessionFile;
    juce::uint32 elapsedStartMs;
    int autoBypassedSeen = 0;

    JUCE_DECLARE_NON_COPYABLE (TopBarStatus)
};

} // namespace tarvik
