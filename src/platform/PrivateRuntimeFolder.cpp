#include "platform/PrivateRuntimeFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik::platform
{
namespace
{
    bool isPrivateFolderOfOurs (const juce::String& path)
    {
        struct stat info {};

        if (::lstat (path.toRawUTF8(), &info) != 0)
            return false;

        return S_ISDIR (info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
    }

    bool isUsableBase (const juce::String& path)
    {
        struct stat info {};
        return path.startsWithChar ('/') && ::stat (path.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode)
            && info.st_uid == ::getuid();
    }

    juce::String folderPath()
    {
        const auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});

        if (isUsableBase (runtime))
            return runtime.trimCharactersAtEnd ("/") + "/orvel-rack";

        return "/tmp/orvel-rack-" + juce::String ((int) ::getuid());
    }
}

juce::File privateRuntimeFolder (juce::String& error)
{
    const auto path = folderPath();

    // mkdir never follows a link at the last step; lstat then checks that
    // what stands there is our own closed folder, whoever made it.
    if (::mkdir (path.toRawUTF8(), 0700) != 0 && errno != EEXIST)
    {
        error = "Couldn't create the private folder " + path + ".";
        return {};
    }

    if (! isPrivateFolderOfOurs (path))
    {
        error = "The folder " + path + " is not a private folder of this user.";
        return {};
    }

    return juce::File (path);
}

bool isDirectlyInFolder (const juce::File& file, const juce::File& folder)
{
    struct stat info {};
    return file.getParentDirectory() == folder && ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0
        && S_ISREG (info.st_mode);
}

int removeStaleRuntimeFiles (const juce::File& folder, const juce::StringArray& wildcards, int minAgeSeconds)
{
    int removed = 0;
    const auto now = ::time (nullptr);

    for (const auto& wildcard : wildcards)
    {
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, wildcard))
        {
            const auto path = file.getFullPathName();
            const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);

            if (fd < 0)
                continue;

            struct stat info {};
            const bool old = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_uid == ::getuid()
                          && now - info.st_mtime >= minAgeSeconds;

            // The process that made a file holds a shared lock on it as long as
            // it lives, so an exclusive lock succeeds only on leftovers.
            if (old && ::flock (fd, LOCK_EX | LOCK_NB) == 0 && ::unlink (path.toRawUTF8()) == 0)
                ++removed;

            ::close (fd);
        }
    }

    return removed;
}

} // namespace tarvik::platform
