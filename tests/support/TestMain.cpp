#include <gtest/gtest.h>
#include "platform/WindowSystem.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <dlfcn.h>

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
} // namespace

// Every test program runs its tests on the thread that JUCE takes as the
// message thread, with the message loop available to pump.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    tarvik::platform::prepareWindowSystem();
    installXErrorHandler();
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
