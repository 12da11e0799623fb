/*
 * Makes or opens a file and maps it, so that two processes work on the same bytes. Both factories
 * finish every step that can fail before they construct the object, so an object that exists has a
 * valid descriptor and mapping, and the destructor can release both without checks. The owner flag
 * decides whether the path is removed as well.
 */
#include "platform/SharedMemoryFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik::platform
{
namespace
{
    // MAP_FAILED is not null, so it is turned into null here for the callers' tests.
    void* mapShared (int fd, size_t size)
    {
        auto* data = ::mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        return data == MAP_FAILED ? nullptr : data;
    }
}

SharedMemoryFile::SharedMemoryFile (juce::File f, int descriptor, void* mapped, size_t bytes, bool isOwner)
    : file (std::move (f)), fd (descriptor), data (mapped), size (bytes), owner (isOwner)
{
}

SharedMemoryFile::~SharedMemoryFile()
{
    ::munmap (data, size);

    // The name goes before close drops the lock, so the file never stands at its path unlocked
    // here.
    if (owner)
        ::unlink (file.getFullPathName().toRawUTF8());

    ::close (fd);
}

std::unique_ptr<SharedMemoryFile> SharedMemoryFile::create (const juce::File& file, size_t size, juce::String& error)
{
    const auto path = file.getFullPathName();
    const int fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);

    if (fd < 0)
    {
        error = "Couldn't create the shared file " + path + ".";
        return nullptr;
    }

    // ftruncate fills with zeros; fallocate makes sure the pages exist, so a
    // full disk shows now and not as a fault on the audio thread later.
    void* data = nullptr;

    // The length is set before mapping, because touching a mapped page beyond the end of a file
    // raises SIGBUS. O_EXCL means the file is new, so the failure path may delete it.
    if (::flock (fd, LOCK_SH | LOCK_NB) != 0 || ::ftruncate (fd, (off_t) size) != 0
        || ::posix_fallocate (fd, 0, (off_t) size) != 0 || (data = mapShared (fd, size)) == nullptr)
    {
        ::unlink (path.toRawUTF8());
        ::close (fd);
        error = "Couldn't map the shared file " + path + ".";
        return nullptr;
    }

    return std::unique_ptr<SharedMemoryFile> (new SharedMemoryFile (file, fd, data, size, true));
}

std::unique_ptr<SharedMemoryFile> SharedMemoryFile::open (const juce::File& file, size_t size, juce::String& error)
{
    const auto path = file.getFullPathName();
    const int fd = ::open (path.toRawUTF8(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};

    // The checks use the descriptor, not the path, so they hold for the very file that gets
    // mapped.
    if (fd < 0 || ::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode) || info.st_uid != ::getuid()
        || (size_t) info.st_size < size)
    {
        if (fd >= 0)
            ::close (fd);

        error = "Couldn't open the shared file " + path + ".";
        return nullptr;
    }

    auto* data = mapShared (fd, size);

    if (data == nullptr)
    {
        ::close (fd);
        error = "Couldn't map the shared file " + path + ".";
        return nullptr;
    }

    return std::unique_ptr<SharedMemoryFile> (new SharedMemoryFile (file, fd, data, size, false));
}

} // namespace tarvik::platform
