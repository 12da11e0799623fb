#include <gtest/gtest.h>
#include "platform/WindowSystem.h"
#include "support/TestSupport.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <dlfcn.h>
#include <unistd.h>

#include <X11/Xlib.h> // last: its macros (None, Bool, Status) stay out of the headers above

namespace
{
// All test programs of a run share one virtual display, so the X server may
// name a window of another program (the input focus, the window stack) that
// is gone by the time JUCE asks about it. Xlib's default handler ends the
// process on the BadWindow that follows; a JUCE application installs a
// handler that lets such errors pass, and a test program gets the same here.
int letXErrorPass (Display*, XErrorEvent* event)
{
    std::fprintf (stderr, "X error %d on request %d let pass\n", (int) event->error_code, (int) event->request_code);
    return 0;
}

void installXErrorHandler()
{
    using SetErrorHandler = XErrorHandler (*) (XErrorHandler);

    if (auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL))
        if (auto set = reinterpret_cast<SetErrorHandler> (dlsym (library, "XSetErrorHandler")))
            set (letXErrorPass);
}
/** Every test program runs in a world of its own under the build tree: its
    home (with no user-dirs.dirs, so Music is $HOME/Music), its settings, data
    and cache folders, the maker's support folder and its temporary folder.
    Nothing a test does, nor any program it starts, writes into the user's
    own home or leaves files in /tmp. Removed when the program ends. */
class OwnWorld
{
public:
    OwnWorld (const char* programPath)
    {
        // A test program that a test starts as its child keeps the world its
        // parent gave it (and the folders the parent set for it).
        if (std::getenv (worldVariable) != nullptr)
            return;

        root = tarvik::test::buildFolder().getChildFile ("test-homes")
                   .getChildFile (juce::File (juce::String (programPath)).getFileName() + "-" + juce::String ((int) ::getpid()));
        root.deleteRecursively();
        setenv (worldVariable, root.getFullPathName().toRawUTF8(), 1);

        for (const auto& [name, folder] : { std::pair<const char*, const char*> { "HOME", "home" },
                                            { "XDG_CONFIG_HOME", "home/.config" },
                                            { "XDG_DATA_HOME", "home/.local/share" },
                                            { "XDG_CACHE_HOME", "home/.cache" },
                                            { "ORVEL_AUDIO_SUPPORT_DIR", "support" },
                                            { "TMPDIR", "tmp" } })
        {
            const auto path = root.getChildFile (folder);
            path.createDirectory();
            setenv (name, path.getFullPathName().toRawUTF8(), 1);
        }
    }

    ~OwnWorld()
    {
        if (root != juce::File())
            root.deleteRecursively();
    }

private:
    static constexpr const char* worldVariable = "ORVEL_TEST_WORLD";
    juce::File root;
};

/** From the first test to the last, a wait on a sandbox child, the network
    or a device scan on the message thread fails the test it runs in; the
    program's own reporter is back for what runs after the tests (the
    objects that outlive them). */
class LongWaitsFail : public testing::Environment
{
public:
    void SetUp() override { previous = tarvik::test::failLongWaitsOnMessageThread(); }
    void TearDown() override { tarvik::platform::setLongWaitReporter (previous); }

private:
    tarvik::platform::LongWaitReporter previous = nullptr;
};
} // namespace

// Every test program runs its tests on the thread that JUCE takes as the
// message thread, with the message loop available to pump.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    const OwnWorld world (argv[0]);
    tarvik::platform::prepareWindowSystem();
    installXErrorHandler();
    juce::ScopedJuceInitialiser_GUI juce;
    testing::AddGlobalTestEnvironment (new LongWaitsFail()); // gtest owns it
    return RUN_ALL_TESTS();
}
