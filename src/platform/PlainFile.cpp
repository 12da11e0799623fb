#include "platform/PlainFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik::platform
{

bool readPlainFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes, juce::String& error)
{
    bytes.reset();

    // O_NONBLOCK: opening a pipe for reading would otherwise wait for a writer.
    int fd;

    do
        fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);

    if (fd < 0)
    {
        error = "Cannot open " + file.getFullPathName() + ": " + juce::String (std::strerror (errno));
        return false;
    }

    struct stat info {};
    bool ok = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode);

    if (! ok)
        error = file.getFullPathName() + " is not a regular file.";
    else if ((juce::int64) info.st_size > maxBytes)
        error = file.getFullPathName() + " is larger than " + juce::String (maxBytes) + " bytes.", ok = false;

    if (ok)
    {
        // One byte more than allowed shows a file that grew past the limit.
        const auto limit = (size_t) maxBytes + 1;
        bytes.setSize (std::min (limit, (size_t) info.st_size + 1));
        size_t done = 0;

        for (;;)
        {
            if (done == bytes.getSize())
            {
                if (done >= limit)
                    break;

                bytes.setSize (std::min (limit, done * 2 + 4096));
            }

            const auto n = ::read (fd, static_cast<char*> (bytes.getData()) + done, bytes.getSize() - done);

            if (n < 0 && errno == EINTR)
                continue;

            if (n < 0)
            {
                error = "Cannot read " + file.getFullPathName() + ": " + juce::String (std::strerror (errno));
                ok = false;
                break;
            }

            if (n == 0)
                break;

            done += (size_t) n;
        }

        if (ok && done > (size_t) maxBytes)
        {
            error = file.getFullPathName() + " is larger than " + juce::String (maxBytes) + " bytes.";
            ok = false;
        }

        bytes.setSize (ok ? done : 0);
    }

    ::close (fd);
    return ok;
}

} // namespace tarvik::platform
