#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace tarvik::test
{

/** An X display of the test's own: an Xvfb server (1920x1080, 24 bits, no
    TCP) that DISPLAY names while this lives, for the program a test starts
    and for the tools that look at it (xdotool, import). The other test
    programs of a parallel run put their windows on the run's shared display,
    where one could cover the program's window or take a click meant for it.
    Without a display of the run, or when no Xvfb starts within its time,
    DISPLAY stays as it was.
    The server ends, and removes its socket and lock file, with this. */
class PrivateDisplay
{
public:
    PrivateDisplay();
    ~PrivateDisplay();

    /** True when DISPLAY names this server; false on the inherited display. */
    bool isOwn() const noexcept { return pid > 0; }

    /** ":N" of the server, or empty. */
    const juce::String& getName() const noexcept { return name; }

    /** The display of the run, which DISPLAY named before (empty: none). */
    const juce::String& getRunDisplay() const noexcept { return previous; }

private:
    void stop();

    pid_t pid = -1;
    juce::String name, previous;
    bool hadPrevious = false;

    JUCE_DECLARE_NON_COPYABLE (PrivateDisplay)
};

} // namespace tarvik::test
