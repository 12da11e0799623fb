#include "platform/PrivateFiles.h"

#include <cerrno>
#include <sys/stat.h>

namespace tarvik::platform
{

bool makePrivate (const juce::File& fileOrFolder)
{
    const auto path = fileOrFolder.getFullPathName();
    struct stat info {};

    if (::lstat (path.toRawUTF8(), &info) != 0 || S_ISLNK (info.st_mode))
        return false;

    const mode_t wanted = S_ISDIR (info.st_mode) ? 0700 : 0600;

    if ((info.st_mode & 07777) == wanted)
        return true;

    return ::chmod (path.toRawUTF8(), wanted) == 0;
}

bool createPrivateFolderLevel (const juce::File& folder)
{
    const auto path = folder.getFullPathName();

    if (::mkdir (path.toRawUTF8(), 0700) != 0 && errno != EEXIST)
        return false;

    return folder.isDirectory() && makePrivate (folder);
}

} // namespace tarvik::platform
