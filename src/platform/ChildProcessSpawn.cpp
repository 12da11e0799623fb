#include "platform/ChildProcessSpawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace tarvik::platform
{

int spawnChildProcess (const juce::StringArray& arguments, juce::String& error)
{
    if (arguments.isEmpty() || arguments[0].isEmpty())
    {
        error = "No program was given to start.";
        return 0;
    }

    std::vector<std::string> texts;

    for (const auto& argument : arguments)
        texts.push_back (argument.toStdString());

    std::vector<char*> argv;

    for (auto& text : texts)
        argv.push_back (text.data());

    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    // Pipes and files of ours (many made without close-on-exec by the
    // framework) stay out of the child: each child would otherwise inherit
    // the pipes of every child before it.
    posix_spawn_file_actions_addclosefrom_np (&actions, 3);

    pid_t pid = 0;
    const auto result = ::posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);

    if (result != 0 || pid <= 0)
    {
        error = "Couldn't start " + juce::File (arguments[0]).getFileName() + ": " + juce::String (std::strerror (result)) + ".";
        return 0;
    }

    return (int) pid;
}

} // namespace tarvik::platform
