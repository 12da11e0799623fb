#pragma once

#include "support/PrivateDisplay.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tarvik::test
{

/** Kills a program the test lets go of while it still runs (a failed
    assertion leaves the test early), so no copy is left holding the
    single-instance lock that every later program test waits for. */
struct KillIfRunning
{
    void operator() (juce::ChildProcess* process) const
    {
        if (process->isRunning())
        {
            process->kill();
            process->waitForProcessToFinish (5000);
        }

        delete process;
    }
};

/** A program started by ProgramTest::startHeld. */
using HeldProgram = std::unique_ptr<juce::ChildProcess, KillIfRunning>;

/** Runs the built program itself, as a user would start it, in a world of
    its own: settings, application data, support folder and home folder in a
    temporary folder, the usage service on a closed loopback port, the phone
    remote listening on loopback only, motion reduced, the consent question
    already answered (no sharing) and the one-to-one routing line under the
    top bar hidden ("routing.bandHidden"), so nothing but what a test seeds
    changes what the window shows. It shows on an X display of the test's
    own (PrivateDisplay), which no other test's window shares.

    The main program allows one instance per machine; a copy started while
    another runs hands over and ends. When a copy this process did not start
    holds the single-instance lock, run() and startHeld() fail the test at
    once with the sentence that says so (the run's first check, the CTest
    fixture ProgramTestsRunAlone, stops the whole run on it); a copy of this
    process's own that is still ending is waited for.
    The tests that use this take turns (their CTest resource lock). */
class ProgramTest : public testing::Test
{
protected:
    ProgramTest();

    /** The application data folder (settings, autosave, marker). */
    juce::File appData() const { return folder.file ("config/Orvel Audio/Orvel Rack"); }
    juce::File settingsFile() const { return appData().getChildFile ("Orvel Rack.settings"); }
    juce::File autosaveFile() const { return appData().getChildFile ("Autosave.orvelrack"); }
    juce::File markerFile() const { return appData().getChildFile ("running.marker"); }

    /** Seeds one settings value before the program starts (kept as the
        program stores it: "1"/"0", numbers as text, XML as one line). */
    void seedSetting (const juce::String& key, const juce::String& value);

    /** Seeds the autosave file with this text. */
    void seedAutosave (const juce::String& text);

    /** The settings the program left, read the way it reads them. */
    std::unique_ptr<juce::PropertiesFile> readSettings() const;

    /** Runs the program with the arguments; returns its exit code, -1 when it
        did not end within the time. output, when given, gets stdout and stderr. */
    int run (const juce::StringArray& arguments, int timeoutMs, juce::String* output = nullptr);

    /** Runs the program with the arguments plus "--shot <png> seconds" and
        returns the window's picture (invalid when there was none). The PNG
        is kept in the build folder under "program-shots/<test name>.png" for
        a look afterwards. exitCode gets the program's exit code. */
    juce::Image shot (const juce::StringArray& arguments, int& exitCode, int seconds = 1,
                      juce::String* output = nullptr);

    /** Starts the program and returns it once it holds the single-instance
        lock (so it is the one copy running); null when it never did. Its
        output is thrown away. */
    HeldProgram startHeld (const juce::StringArray& arguments, int holdTimeoutMs = 20000);

    /** Where shot() keeps this test's PNG. */
    juce::File keptShot() const;

    juce::File program() const { return buildFolder().getChildFile ("bin/Orvel Rack"); }

    /** The test's own X display, first made and last gone. */
    PrivateDisplay display;
    ScopedTempFolder folder;

private:
    int runOnce (juce::StringArray arguments, int timeoutMs, juce::String* output, bool& tookLock);

    ScopedEnvironment config, home, support, usageService, reduceMotion, remoteListen;
};

/** Runs an outside tool (xdotool, import) and returns its output; empty
    when it could not start, failed or did not end within the time. */
juce::String runTool (const juce::StringArray& command, int timeoutMs = 10000);

/** The X id of the visible window whose title matches the pattern (the
    running program's, when one runs), once it has stood alone, mapped and
    with a size on every look for a moment: an id that is about to be
    replaced is never handed out. Waits up to timeoutMs; empty when no such
    window showed. Every program test finds its windows through this, and
    asks again after anything that may make a window anew. */
juce::String waitForWindow (const juce::String& titlePattern, int timeoutMs = 20000);

/** Waits up to timeoutMs until no visible window's title matches; false when
    one still shows. */
bool waitForNoWindow (const juce::String& titlePattern, int timeoutMs = 10000);

/** Raises the window and gives it the keyboard, again and again, until the
    display says it has the input focus; false when it never did. Keys typed
    before that would go nowhere. */
bool focusWindow (const juce::String& window, int timeoutMs = 20000);

/** Moves the pointer to x, y in the window and waits until the display has
    it there. */
void moveTo (const juce::String& window, juce::Point<int> at);

/** moveTo, then a click of the button (1 left, 3 right). */
void clickAt (const juce::String& window, juce::Point<int> at, int button = 1);

/** Takes pictures of the whole screen into file until condition holds for
    one and returns that one; at the deadline, an invalid image (the last
    picture stays in the file for a look). For what a click or a key makes
    the program show: it may take long on a loaded machine. */
juce::Image waitForScreen (const juce::File& file, const std::function<bool (const juce::Image&)>& condition,
                           int timeoutMs = 20000);

/** Takes pictures of the whole screen into file until two in a row are the
    same outside the ignored areas (screen coordinates), so whatever was
    still being drawn has settled, and returns the last; invalid at the
    deadline. */
juce::Image waitForSteadyScreen (const juce::File& file, const std::vector<juce::Rectangle<int>>& ignored = {},
                                 int timeoutMs = 20000);

/** Ends the program as a user does: Ctrl+W on its window (found anew each
    time) until it has ended, since the first close may only go to the home
    screen. Its shutdown runs, so the autosave and the settings are written.
    False when it still runs at the deadline. */
bool closeProgram (juce::ChildProcess& program, int timeoutMs = 60000);

/** The geometry xdotool reports for a window (X, Y, WIDTH and HEIGHT). */
juce::Rectangle<int> windowArea (const juce::String& window);

/** The largest difference of one channel (alpha, red, green, blue) between
    two colours. */
int colourDistance (juce::Colour a, juce::Colour b);

/** Checks the pixel at x, y against the expected colour within tolerance
    per channel; the failure names the place and both colours. */
testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 2);

/** How many pixels of the area are within tolerance of the colour. */
int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 2);

} // namespace tarvik::test
