#include "support/JackServer.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tarvik::test
{

ScopedProcess::ScopedProcess (std::vector<std::string> args)
{
    std::vector<char*> argv;

    for (auto& arg : args)
        argv.push_back (arg.data());

    argv.push_back (nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init (&quiet);
    posix_spawn_file_actions_addopen (&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&quiet, 2, "/dev/null", O_WRONLY, 0);
    started = posix_spawnp (&pid, argv[0], &quiet, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy (&quiet);
}

ScopedProcess::~ScopedProcess()
{
    if (! started || exited)
        return;

    kill (pid, SIGTERM);

    for (int tries = 0; tries < 100; ++tries)
    {
        if (waitpid (pid, nullptr, WNOHANG) == pid)
            return;

        juce::Thread::sleep (50);
    }

    kill (pid, SIGKILL);
    waitpid (pid, nullptr, 0);
}

int ScopedProcess::waitForExit()
{
    int status = 0;

    if (! started || waitpid (pid, &status, 0) != pid)
        return -1;

    exited = true;
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

bool waitForJackServer (int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        if (ScopedProcess ({ "jack_lsp" }).waitForExit() == 0)
            return true;

        juce::Thread::sleep (100);
    }

    return false;
}

ScopedJackServer::ScopedJackServer (int sampleRate, int blockSize)
    : name ("orvel-test-" + juce::String (getpid()) + "-" + juce::String (juce::Random().nextInt (1 << 30))),
      server ("JACK_DEFAULT_SERVER", name)
{
    juce::InterProcessLock starting ("OrvelRackTestJackServerStart");

    if (! starting.enter (60000))
        return;

    jackd = std::make_unique<ScopedProcess> (std::vector<std::string> { "jackd", "-n", name.toStdString(), "-r", "-d", "dummy",
                                                                        "-r", std::to_string (sampleRate),
                                                                        "-p", std::to_string (blockSize) });
    running = jackd->hasStarted() && waitForJackServer (10000);
    starting.exit();
}

} // namespace tarvik::test
