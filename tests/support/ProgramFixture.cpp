#include "support/ProgramFixture.h"

#include "support/ProgramLock.h"

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace tarvik::test
{
namespace
{
    juce::PropertiesFile::Options settingsOptions (const juce::File& file)
    {
        juce::PropertiesFile::Options options;
        options.applicationName = file.getFileNameWithoutExtension();
        options.filenameSuffix = file.getFileExtension();
        options.folderName = file.getParentDirectory().getFullPathName();
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.millisecondsBeforeSaving = -1;
        return options;
    }

    /** A copy this process started a moment ago may still be ending (its
        shutdown holds the lock to the last): this returns once the lock has
        been free for half a second, or at once when a copy that this process
        did not start holds it (the caller stops then). */
    void waitForFreeLock (juce::uint32 giveUpAt)
    {
        constexpr juce::uint32 quietMs = 500;
        auto freeSince = juce::Time::getMillisecondCounter();

        while (juce::Time::getMillisecondCounter() - freeSince < quietMs && juce::Time::getMillisecondCounter() < giveUpAt)
        {
            if (anotherCopyIsRunning())
                return;

            if (instanceLockHolder() != 0)
                freeSince = juce::Time::getMillisecondCounter();

            juce::Thread::sleep (10);
        }
    }

    /** Stops the test at once, saying why, when another copy holds the lock:
        every copy the test starts would only hand over to it and end. */
    bool failWhenAnotherCopyRuns()
    {
        if (! anotherCopyIsRunning())
            return false;

        ADD_FAILURE() << anotherCopySentence;
        return true;
    }

    bool heldByChildOfOurs()
    {
        const auto holder = instanceLockHolder();
        return holder != 0 && parentOf (holder) == (int) ::getpid();
    }

    juce::String currentTestName()
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        return info == nullptr ? juce::String ("program") : juce::String (info->test_suite_name()) + "." + info->name();
    }
}

ProgramTest::ProgramTest()
    : config ("XDG_CONFIG_HOME", folder.file ("config").getFullPathName()),
      home ("HOME", folder.file ("home").getFullPathName()),
      support ("ORVEL_AUDIO_SUPPORT_DIR", folder.file ("support").getFullPathName()),
      usageService ("ORVEL_CONNECT_SERVER", "http://127.0.0.1:9/"),
      reduceMotion ("ORVEL_REDUCE_MOTION", "1"),
      remoteListen ("ORVEL_REMOTE_LISTEN", "127.0.0.1")
{
    folder.file ("home/Documents").createDirectory();
    folder.file ("support").createDirectory();

    // Asked and answered: no consent question over the window.
    folder.file ("support/privacy.json")
        .replaceWithText (R"({"v": 1, "usage": false, "crash": false, "deviceId": "program-test", "policyVersion": 1, "askedAt": "2026-01-01T00:00:00Z"})");

    // A first start routes one to one, which shows the routing-mode line under
    // the top bar and moves everything below it down. The tests of other views
    // place them by the layout without it; the band's own test shows it again.
    seedSetting ("routing.bandHidden", "1");
}

void ProgramTest::seedSetting (const juce::String& key, const juce::String& value)
{
    appData().createDirectory();
    juce::PropertiesFile file (settingsOptions (settingsFile()));
    file.setValue (key, value);
    ASSERT_TRUE (file.save()) << "could not seed " << key;
}

void ProgramTest::seedAutosave (const juce::String& text)
{
    appData().createDirectory();
    ASSERT_TRUE (autosaveFile().replaceWithText (text));
}

std::unique_ptr<juce::PropertiesFile> ProgramTest::readSettings() const
{
    return std::make_unique<juce::PropertiesFile> (settingsOptions (settingsFile()));
}

juce::File ProgramTest::keptShot() const
{
    return buildFolder().getChildFile ("program-shots").getChildFile (currentTestName() + ".png");
}

juce::Image ProgramTest::shot (const juce::StringArray& arguments, int& exitCode, int seconds, juce::String* output)
{
    const auto file = folder.file ("shot.png");
    auto all = arguments;
    all.addArray ({ "--shot", file.getFullPathName(), juce::String (seconds) });
    exitCode = run (all, 60000 + seconds * 1000, output);

    if (! file.existsAsFile())
        return {};

    keptShot().getParentDirectory().createDirectory();
    file.copyFileTo (keptShot());
    return juce::ImageFileFormat::loadFrom (file);
}

int ProgramTest::run (const juce::StringArray& arguments, int timeoutMs, juce::String* output)
{
    for (const auto& argument : arguments)
    {
        if (argument.startsWith ("--tarvik-sandbox:"))
        {
            bool tookLock = false;
            return runOnce (arguments, timeoutMs, output, tookLock);
        }
    }

    constexpr juce::uint32 giveUpMs = 150000;
    const auto giveUp = juce::Time::getMillisecondCounter() + giveUpMs;
    int tries = 0;

    while (juce::Time::getMillisecondCounter() < giveUp)
    {
        waitForFreeLock (giveUp);

        if (failWhenAnotherCopyRuns())
            return -3;

        bool tookLock = false;
        juce::String text;
        const auto result = runOnce (arguments, timeoutMs, &text, tookLock);
        ++tries;

        if (output != nullptr)
            *output = text;

        // A copy that met another one ends before it took the lock: at once
        // with 0, or, with a screenshot or benchmark asked, non-zero saying so.
        const auto metAnother = ! tookLock && (result == 0 || text.contains ("Another copy of Orvel Rack is running"));

        if (! metAnother)
            return result;
    }

    ADD_FAILURE() << "the program never held its single-instance lock in " << tries
                  << " tries (another copy kept it, or the program no longer takes it)";
    return -3;
}

int ProgramTest::runOnce (juce::StringArray arguments, int timeoutMs, juce::String* output, bool& tookLock)
{
    arguments.insert (0, program().getFullPathName());
    juce::ChildProcess child;

    if (! child.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return -2;

    // The child holds the lock from its first moment to its exit; a watcher
    // sees it while the output is read.
    std::atomic<bool> reading { true }, sawOwnChild { false };
    std::thread watcher ([&reading, &sawOwnChild] {
        while (reading.load() && ! sawOwnChild.load())
        {
            if (heldByChildOfOurs())
                sawOwnChild = true;

            juce::Thread::sleep (2);
        }
    });

    auto text = child.readAllProcessOutput();
    reading = false;
    watcher.join();
    tookLock = sawOwnChild.load();

    if (! child.waitForProcessToFinish (timeoutMs))
    {
        child.kill();
        return -1;
    }

    if (output != nullptr)
        *output = text;

    return (int) child.getExitCode();
}

HeldProgram ProgramTest::startHeld (const juce::StringArray& arguments, int holdTimeoutMs)
{
    const auto giveUp = juce::Time::getMillisecondCounter() + 150000;

    while (juce::Time::getMillisecondCounter() < giveUp)
    {
        waitForFreeLock (giveUp);

        if (failWhenAnotherCopyRuns())
            return {};

        auto child = std::make_unique<juce::ChildProcess>();
        auto all = arguments;
        all.insert (0, program().getFullPathName());

        if (! child->start (all, 0))
            return {};

        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) holdTimeoutMs;

        while (juce::Time::getMillisecondCounter() < deadline && child->isRunning())
        {
            if (heldByChildOfOurs())
                return HeldProgram (child.release());

            juce::Thread::sleep (5);
        }

        // It met another copy and handed over, or it did not come up: again.
        child->kill();
        child->waitForProcessToFinish (5000);
    }

    return {};
}

int colourDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs ((int) a.getAlpha() - (int) b.getAlpha()), std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()), std::abs ((int) a.getBlue() - (int) b.getBlue()));
}

testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance)
{
    if (! image.isValid() || x < 0 || y < 0 || x >= image.getWidth() || y >= image.getHeight())
        return testing::AssertionFailure() << "(" << x << ", " << y << ") is outside the picture";

    const auto actual = image.getPixelAt (x, y);

    if (colourDistance (actual, expected) <= tolerance)
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (true)
                                       << ", expected " << expected.toDisplayString (true);
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    area = area.getIntersection (image.getBounds());
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (colourDistance (image.getPixelAt (x, y), colour) <= tolerance)
                ++count;

    return count;
}

juce::String runTool (const juce::StringArray& command, int timeoutMs)
{
    juce::ChildProcess tool;

    if (! tool.start (command))
        return {};

    const auto text = tool.readAllProcessOutput();
    return tool.waitForProcessToFinish (timeoutMs) && tool.getExitCode() == 0 ? text : juce::String();
}

namespace
{
    /** The visible windows whose title matches, of the running program when
        one holds the lock (so another test program's window on the shared
        display never counts). */
    juce::StringArray visibleWindows (const juce::String& titlePattern)
    {
        juce::StringArray command { "xdotool", "search", "--all", "--onlyvisible" };

        if (const auto holder = instanceLockHolder(); holder != 0)
            command.addArray ({ "--pid", juce::String (holder) });

        command.addArray ({ "--name", titlePattern });
        auto ids = juce::StringArray::fromLines (runTool (command).trim());
        ids.removeEmptyStrings();
        return ids;
    }
}

juce::String waitForWindow (const juce::String& titlePattern, int timeoutMs)
{
    // Seen alone, mapped and with a size on every look for this long.
    constexpr juce::uint32 steadyMs = 300;
    juce::String candidate;
    juce::uint32 since = 0;

    for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;;)
    {
        const auto ids = visibleWindows (titlePattern);
        const auto now = juce::Time::getMillisecondCounter();

        if (ids.size() == 1 && ! windowArea (ids[0]).isEmpty())
        {
            if (ids[0] != candidate)
            {
                candidate = ids[0];
                since = now;
            }
            else if (now - since >= steadyMs)
            {
                return candidate;
            }
        }
        else
        {
            candidate.clear();
        }

        if (now > end)
            return {};

        juce::Thread::sleep (50);
    }
}

bool waitForNoWindow (const juce::String& titlePattern, int timeoutMs)
{
    for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;;)
    {
        if (visibleWindows (titlePattern).isEmpty())
            return true;

        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::Thread::sleep (50);
    }
}

bool focusWindow (const juce::String& window, int timeoutMs)
{
    for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;;)
    {
        runTool ({ "xdotool", "windowraise", window });
        runTool ({ "xdotool", "windowfocus", "--sync", window });

        if (runTool ({ "xdotool", "getwindowfocus" }).trim() == window)
            return true;

        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::Thread::sleep (50);
    }
}

void clickAt (const juce::String& window, juce::Point<int> at, int button)
{
    moveTo (window, at);
    runTool ({ "xdotool", "click", juce::String (button) });
}

void moveTo (const juce::String& window, juce::Point<int> at)
{
    const auto wanted = windowArea (window).getPosition() + at;

    for (const auto end = juce::Time::getMillisecondCounter() + 10000;;)
    {
        runTool ({ "xdotool", "mousemove", "--window", window, juce::String (at.x), juce::String (at.y) });
        juce::StringPairArray values;

        for (const auto& line : juce::StringArray::fromLines (runTool ({ "xdotool", "getmouselocation", "--shell" })))
            values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));

        if (juce::Point<int> (values["X"].getIntValue(), values["Y"].getIntValue()) == wanted
            || juce::Time::getMillisecondCounter() > end)
            break;

        juce::Thread::sleep (20);
    }
}

bool closeProgram (juce::ChildProcess& program, int timeoutMs)
{
    for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
         program.isRunning() && juce::Time::getMillisecondCounter() < end;)
    {
        const auto window = waitForWindow ("^Orvel Rack$", 5000);

        if (window.isNotEmpty() && focusWindow (window, 5000))
            runTool ({ "xdotool", "key", "--clearmodifiers", "ctrl+w" });

        program.waitForProcessToFinish (3000);
    }

    return ! program.isRunning();
}

namespace
{
    juce::Image screenPicture (const juce::File& file)
    {
        file.deleteFile();

        // Only a picture import finished and said it wrote: one it gave up on
        // can leave half a PNG, and JUCE's reader does not survive a broken one.
        juce::ChildProcess import;

        if (! import.start (juce::StringArray { "import", "-window", "root", file.getFullPathName() }, 0)
            || ! import.waitForProcessToFinish (20000) || import.getExitCode() != 0 || ! file.existsAsFile())
        {
            import.kill();
            return {};
        }

        return juce::ImageFileFormat::loadFrom (file);
    }
}

juce::Image waitForScreen (const juce::File& file, const std::function<bool (const juce::Image&)>& condition, int timeoutMs)
{
    for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;;)
    {
        if (const auto picture = screenPicture (file); picture.isValid() && condition (picture))
            return picture;

        if (juce::Time::getMillisecondCounter() > end)
            return {};

        juce::Thread::sleep (50);
    }
}

juce::Image waitForSteadyScreen (const juce::File& file, const std::vector<juce::Rectangle<int>>& ignored, int timeoutMs)
{
    juce::Image previous;

    return waitForScreen (file, [&] (const juce::Image& picture) {
        auto same = previous.isValid() && previous.getBounds() == picture.getBounds();

        for (int y = 0; same && y < picture.getHeight(); ++y)
            for (int x = 0; same && x < picture.getWidth(); ++x)
                if (colourDistance (picture.getPixelAt (x, y), previous.getPixelAt (x, y)) > 0
                    && std::none_of (ignored.begin(), ignored.end(), [x, y] (auto r) { return r.contains (x, y); }))
                    same = false;

        previous = picture.createCopy();
        return same;
    }, timeoutMs);
}

juce::Rectangle<int> windowArea (const juce::String& window)
{
    juce::StringPairArray values;

    for (const auto& line : juce::StringArray::fromLines (runTool ({ "xdotool", "getwindowgeometry", "--shell", window })))
        values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));

    return { values["X"].getIntValue(), values["Y"].getIntValue(), values["WIDTH"].getIntValue(),
             values["HEIGHT"].getIntValue() };
}

} // namespace tarvik::test
