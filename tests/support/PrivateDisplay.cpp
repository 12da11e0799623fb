#include "support/PrivateDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace tarvik::test
{
namespace
{
    constexpr int startTimeoutMs = 15000;

    /** Reads the display number Xvfb writes to the pipe once it accepts
        connections; empty when it wrote nothing within the time. */
    juce::String readDisplayNumber (int fd)
    {
        std::string text;
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) startTimeoutMs;

        while (text.find ('\n') == std::string::npos)
        {
            const auto now = juce::Time::getMillisecondCounter();

            if (now >= deadline)
                return {};

            pollfd wait { fd, POLLIN, 0 };

            if (::poll (&wait, 1, (int) (deadline - now)) <= 0)
                return {};

            char buffer[32];
            const auto got = ::read (fd, buffer, sizeof (buffer));

            if (got <= 0)
                return {};

            text.append (buffer, (size_t) got);
        }

        return juce::String (text).trim();
    }
}

PrivateDisplay::PrivateDisplay()
{
    const auto* inherited = std::getenv ("DISPLAY");
    hadPrevious = inherited != nullptr;
    previous = hadPrevious ? juce::String (inherited) : juce::String();

    // Without a display of the run the window tests skip, as they always did.
    if (! hadPrevious || previous.isEmpty())
        return;

    // This process's own connection opens lazily: it must go to the run's
    // display, not to this server, which ends before the process does.
    juce::Desktop::getInstance().getDisplays();

    int fds[2];

    if (::pipe (fds) != 0)
        return;

    ::fcntl (fds[0], F_SETFD, FD_CLOEXEC);

    std::vector<std::string> args { "Xvfb", "-displayfd", std::to_string (fds[1]), "-screen", "0", "1920x1080x24",
                                    "-nolisten", "tcp" };
    std::vector<char*> argv;

    for (auto& arg : args)
        argv.push_back (arg.data());

    argv.push_back (nullptr);

    const auto quiet = ::open ("/dev/null", O_WRONLY | O_CLOEXEC);
    const auto child = ::fork();

    if (child == 0)
    {
        // Ends with the test program however it ends, so no server is left.
        ::prctl (PR_SET_PDEATHSIG, SIGTERM);
        ::dup2 (quiet, 1);
        ::dup2 (quiet, 2);
        ::execvp (argv[0], argv.data());
        ::_exit (127);
    }

    ::close (quiet);
    const auto spawned = child > 0;
    ::close (fds[1]);

    if (! spawned)
    {
        ::close (fds[0]);
        return;
    }

    pid = child;
    const auto number = readDisplayNumber (fds[0]);
    ::close (fds[0]);

    if (number.isEmpty() || ! number.containsOnly ("0123456789"))
    {
        stop();
        return;
    }

    name = ":" + number;
    ::setenv ("DISPLAY", name.toRawUTF8(), 1);
}

PrivateDisplay::~PrivateDisplay()
{
    if (! isOwn())
        return;

    if (hadPrevious)
        ::setenv ("DISPLAY", previous.toRawUTF8(), 1);
    else
        ::unsetenv ("DISPLAY");

    stop();
}

void PrivateDisplay::stop()
{
    if (pid <= 0)
        return;

    ::kill (pid, SIGTERM);

    for (int tries = 0; tries < 100; ++tries)
    {
        const auto result = ::waitpid (pid, nullptr, WNOHANG);

        if (result == pid || (result < 0 && ::kill (pid, 0) != 0))
        {
            pid = -1;
            return;
        }

        juce::Thread::sleep (50);
    }

    ::kill (pid, SIGKILL);
    ::waitpid (pid, nullptr, 0);
    pid = -1;
}

} // namespace tarvik::test
