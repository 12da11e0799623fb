#pragma once

#include "platform/MessageThreadWaits.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarvik::test
{

/** Runs the message loop until condition() holds or timeoutMs passes.
    Returns whether the condition held. Call from the message thread. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

/** Runs work on a thread of its own, as the program runs every wait on a
    sandbox child, the network or a device scan, and runs the message loop
    meanwhile, so whatever work posts to the message thread arrives. Returns
    when the work has ended. Call from the message thread. */
void offMessageThread (const std::function<void()>& work);

/** The same for work that returns what it found (a default-constructible
    value): returns what work returned. */
template <typename Work>
auto offMessageThreadValue (Work&& work) -> decltype (work())
{
    decltype (work()) result {};
    offMessageThread ([&] { result = work(); });
    return result;
}

/** A wait on a sandbox child, the network or a device scan that runs on
    the message thread fails the running test (the program only writes a
    line). Every test program has this on from its first test to its last
    (TestMain's environment); it returns the reporter it replaced. */
platform::LongWaitReporter failLongWaitsOnMessageThread();

/** For its scope such a wait on the message thread is let pass: for a test
    that drives a child, a desk or a device scan on the message thread on
    purpose, where the wait itself is what it tests (say why beside it). The
    window's roads never hold one; a road of the program that still waits
    on the message thread is named beside the one that lets it pass. */
class ScopedLongWaitsAllowed
{
public:
    ScopedLongWaitsAllowed();
    ~ScopedLongWaitsAllowed();

private:
    platform::LongWaitReporter previous = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ScopedLongWaitsAllowed)
};

/** Runs the message loop for about the given time. */
void pumpFor (int milliseconds);

/** Gives the component the keyboard focus and runs the message loop until
    it has it (or, with orChild, one of its children has it); false when it
    did not within the time. The test programs of a run share one virtual
    display, where another program's window may take the focus at any
    moment, so the grab is repeated until it holds. Call from the message
    thread, with the component's window on the desktop. */
bool grabFocusUntilHeld (juce::Component& component, bool orChild, int timeoutMs = 20000);

/** Paints a component (and its children) into an image of its size, at
    scale 1, without putting it on the desktop; works with no display. */
juce::Image renderComponent (juce::Component& component);

/** True when a real window can be put on the desktop (an X display is set).
    Tests that need one skip themselves visibly without it. */
bool haveDisplay();

/** The folder holding the test VST3 bundles, "<Name>.vst3". */
juce::File testPluginFolder();

/** The bundle of one test plug-in, for example testPluginBundle ("OrvelTestGain"). */
juce::File testPluginBundle (const juce::String& name);

/** The build tree and the source tree, for tests that run programs or read
    fixtures. */
juce::File buildFolder();
juce::File sourceFolder();

/** A fresh, empty folder deleted with everything in it at the end of scope. */
class ScopedTempFolder
{
public:
    ScopedTempFolder();
    ~ScopedTempFolder();

    const juce::File& get() const noexcept { return folder; }
    juce::File file (const juce::String& relativePath) const { return folder.getChildFile (relativePath); }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (ScopedTempFolder)
};

/** Sets an environment variable for the scope and puts the old value back. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* name, const juce::String& value);
    ~ScopedEnvironment();

private:
    juce::String name, oldValue;
    bool hadValue = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedEnvironment)
};

} // namespace tarvik::test

/** Skips the test visibly when no display is there for a real window. */
#define ORVEL_REQUIRE_DISPLAY()                                                     \
    do {                                                                            \
        if (! tarvik::test::haveDisplay())                                          \
            GTEST_SKIP() << "needs a display for a real window (run under xvfb-run)"; \
    } while (false)
